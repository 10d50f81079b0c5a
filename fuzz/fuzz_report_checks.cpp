// The checks a report passes before the tape tools act on it, with any report and any tape:
// they never crash, and what they let through the tools carry out whole. A tool run on a report
// that passes never reads outside the tape (a stretch outside would fail its output) and writes
// exactly the bytes its stretches name; a report that fails is refused and nothing is written.
//
// Input: report "\n--tape--\n" tape, then control bytes at the end (the marks of split and
// editor, the repair's choices). Without the separator the whole payload is the report, and the
// tape a TAP image of the size the report gives (at most 1 MiB), so that a fixture report is
// an input as it is.
#include "fuzz_targets.h"
#include "harness_support.h"

#include <algorithm>
#include <set>

#include "report/report_parse.h"
#include "common/text_printf.h"
#include "tape/cbm_repair.h"
#include "tape/tape_editor.h"
#include "codec/tape_format.h"
#include "tape/tape_report_check.h"
#include "tape/tape_split.h"

namespace
{

constexpr std::string_view tape_separator = "\n--tape--\n";
constexpr long made_tape_max = 1 << 20;
// Split pieces one input may ask for: each is a file, and the file system's time is not the tools'.
constexpr int cuts_max = 64;

using bytes = std::vector<std::uint8_t>;

// A TAP image of data_size bytes of pulses that differ from offset to offset.
bytes made_tape(long data_size)
{
    bytes image;
    tap_header_append(image, 1, static_cast<std::uint32_t>(data_size));
    for (long i = 0; i < data_size; ++i)
        image.push_back(static_cast<std::uint8_t>(1 + (i + 20) % 251));
    return image;
}

bytes stretch(const bytes &tape, long from, long length)
{
    return bytes(tape.begin() + from, tape.begin() + from + length);
}

bytes with_size_field(bytes image)
{
    tap_size_field_set(image);
    return image;
}

// The entries as the checks describe a report that fits: inside the pulse data, each after the one before.
bool entries_fit(const std::vector<report_entry> &rows, long length)
{
    long before = static_cast<long>(tape_header_size) - 1;
    for (const report_entry &row : rows) {
        if (row.offset <= before || row.end_offset < row.offset || row.end_offset >= length)
            return false;
        before = row.end_offset;
    }
    return true;
}

void check_nothing_written(const std::string &tool, const std::string &tape_name)
{
    for (const std::string &left : fuzz_scratch::names())
        FUZZ_CHECK(left == tape_name, tool + " refused, and left " + left);
}

} // namespace

int fuzz_report_checks(const std::uint8_t *data, std::size_t size)
{
    fuzz_input in(data, size);
    const std::uint32_t marks = in.take_u32();
    const std::uint32_t repair_choice = in.take_u32();

    const auto [report_text, tape_part] = fuzz_split(in.rest_text(), tape_separator);
    report_summary summary;
    std::vector<report_entry> entries;
    report_parse_text(report_text, entries, summary);
    std::vector<report_entry> rows = fuzz_store_rows(entries);
    const bytes tape = tape_part ? bytes(as_bytes(*tape_part).begin(), as_bytes(*tape_part).end())
                                 : made_tape(std::clamp(summary.data_size, 0L, made_tape_max));
    const long length = static_cast<long>(tape.size());

    // The checks alone, with lengths a file may not have.
    for (long other : {0L, 19L, 20L, length + 1, 0x7FFFFFFFL})
        report_entries_check(rows, other);
    const std::optional<std::string> problem = report_entries_check(rows, length);
    FUZZ_CHECK(problem.has_value() != entries_fit(rows, length), problem.value_or("every entry fits"));

    const std::string tape_name = "tape.tap";
    fuzz_scratch::empty();
    if (!fuzz_scratch::write(tape_name, tape))
        return 0;
    const std::string path = fuzz_scratch::path(tape_name);
    const std::string &folder = fuzz_scratch::folder();
    tape_header header;
    // A tape the tools read: one of the three signatures, of a version a reader knows.
    const bool known = tape_header_parse(tape, header) && tape_image_check(header) == tape_image_fault::none;
    const report_tape_fit fit = report_tape_check(path, summary.data_size, rows);
    const bool fits = known && summary.data_size > 0 && summary.data_size == length - 20 && !problem;
    FUZZ_CHECK((fit.status == report_tape_status::fits) == fits, fit.reason);
    FUZZ_CHECK(fit.status != report_tape_status::not_a_tape || !known, "a known header taken for no tape");

    // Editor, dropping the marked entries.
    for (std::size_t i = 0; i < rows.size(); ++i)
        rows[i].exclude = ((marks >> (i % 31)) & 1) != 0;
    const editor_result edited = editor_save(rows, path, folder);
    if (problem) {
        FUZZ_CHECK(edited.status == editor_status::report_refused || edited.status == editor_status::no_changes,
                   "the editor acts on a report that does not fit: " + edited.message);
        check_nothing_written("the editor", tape_name);
    } else if (FUZZ_CHECK(edited.status == editor_status::done || edited.status == editor_status::no_changes,
                          "the editor on a report that fits: " + edited.message) &&
               edited.status == editor_status::done) {
        bytes expected;
        for (const keep_range &r : editor_keep_ranges(rows)) {
            const bytes part = stretch(tape, r.range_start, r.range_end - r.range_start + 1);
            expected.insert(expected.end(), part.begin(), part.end());
        }
        FUZZ_CHECK(fuzz_scratch::read_file(fuzz_scratch::path(edited.output_name)) == with_size_field(expected),
                   "the edited tape is its kept stretches");
    }
    fuzz_scratch::empty();
    fuzz_scratch::write(tape_name, tape);

    // Split, at the marked entries.
    int cuts = 0;
    for (std::size_t i = 0; i < rows.size(); ++i)
        rows[i].cut_before = ((marks >> ((i + 7) % 31)) & 1) != 0 && ++cuts <= cuts_max;
    const split_result split = split_write(rows, path, folder, summary.data_size);
    if (!fits || cuts == 0) {
        FUZZ_CHECK(split.status != split_status::done, "split acts on a report that does not fit its tape");
        check_nothing_written("split", tape_name);
    } else if (FUZZ_CHECK(split.status == split_status::done && split.failed.empty(),
                          "split on a report that fits: " + split.message +
                              (split.failed.empty() ? "" : split.failed.front().message))) {
        const std::vector<split_piece> pieces = split_pieces(rows, summary.data_size, split_name_limit(folder));
        FUZZ_CHECK(split.written.size() == pieces.size(), "one file per piece");
        for (std::size_t i = 0; i < pieces.size() && i < split.written.size(); ++i) {
            bytes expected = stretch(tape, 0, 16);
            expected.resize(tape_header_size);
            const bytes part = stretch(tape, pieces[i].start, pieces[i].end - pieces[i].start);
            expected.insert(expected.end(), part.begin(), part.end());
            FUZZ_CHECK(fuzz_scratch::read_file(split.written[i]) == with_size_field(expected),
                       "piece " + std::to_string(i) + " is its stretch of the tape");
        }
    }
    fuzz_scratch::empty();
    fuzz_scratch::write(tape_name, tape);

    // Repair, with some regions left alone and some chains shortened.
    repair_state_record state;
    repair_analyze(rows, state);
    fuzz_repair_choose(state, repair_choice);
    const bool parsed = tape_header_parse(tape, header);
    const bool dmp = parsed && tape_header_is_dmp(header);
    const long bytes_per_pulse = parsed && tape_header_is_half_waves(header) ? 2 : 1;
    const std::optional<std::string> region_problem = repair_regions_check(rows, state, bytes_per_pulse);
    const repair_result repaired = repair_write(rows, state, path, folder);
    if (state.fixable_count == 0) {
        FUZZ_CHECK(repaired.status == repair_status::no_file, "a repair without regions");
    } else if (dmp) {
        FUZZ_CHECK(repaired.status == repair_status::not_a_tap, "the repair writes TAP pulses into a DMP image");
        check_nothing_written("the repair", tape_name);
    } else if (problem || region_problem) {
        FUZZ_CHECK(repaired.status == repair_status::report_refused,
                   "the repair acts on a report that does not fit: " + repaired.message);
        check_nothing_written("the repair", tape_name);
    } else {
        FUZZ_CHECK(repaired.status == repair_status::done, "the repair on a report that fits: " + repaired.message);
    }
    fuzz_scratch::empty();
    return 0;
}
