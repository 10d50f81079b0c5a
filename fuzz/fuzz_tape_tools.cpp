// The tape tools on real files: a tape image in a folder of its own, the report the stand-in
// console writes for it (or a report from the input), then split, editor and repair write
// their outputs beside it, as they do beside the user's tape.
//
// Input: [report text "\n--tape--\n"] tape image, then control bytes at the end. Without the
// separator the whole payload is the tape and its report is derived.
//
// Whatever the report says, the tools never change their source tape, also not through an
// output name that already leads to it; a tool that cannot write its output leaves nothing
// behind; every tape they write carries its real data size.
#include "fuzz_targets.h"
#include "harness_support.h"
#include "scan_checks.h"

#include <glib.h>
#include <glib/gstdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <set>

#include "console_report.h"
#include "report/report_parse.h"
#include "common/text_printf.h"
#include "tape/cbm_repair.h"
#include "tape/tape_editor.h"
#include "tape/tape_split.h"

namespace
{

constexpr std::string_view tape_separator = "\n--tape--\n";

// A tape a tool wrote carries its real data size; its bytes.
std::vector<std::uint8_t> check_written_tape(const std::string &path, const char *tool)
{
    const auto bytes = fuzz_scratch::read_file(path);
    tape_header header;
    if (!FUZZ_CHECK(bytes && tape_header_parse(*bytes, header), std::string(tool) + " output " + path))
        return {};
    FUZZ_CHECK(header.data_size == bytes->size() - tape_header_size,
               std::string(tool) + " writes the real data size, not " + std::to_string(header.data_size) +
                   " for " + std::to_string(bytes->size()) + " bytes");
    return *bytes;
}

std::vector<report_entry> derived_rows(std::span<const std::uint8_t> tape, std::uint8_t choice)
{
    tape_header header;
    if (!tape_header_parse(tape, header))
        return {};
    cbm_scan_options options;
    options.tolerance = choice & 0x0F;
    options.end_marker_mandatory = (choice & 0x10) == 0;
    console_scan scan;
    scan.tape_name = "tape.tap";
    scan.file_size = tape.size();
    scan.header = header;
    scan.entries = console_scan_entries(tape, header, options, (choice & 0x20) != 0);
    scan.tolerance = options.tolerance;

    report_summary summary;
    std::vector<report_entry> entries;
    report_parse_text(console_report_text(scan), entries, summary);
    // The front end reads the report as the console wrote it.
    if (FUZZ_CHECK(entries.size() == scan.entries.size(), "an entry per File Type line"))
        for (std::size_t i = 0; i < entries.size(); ++i) {
            const tape_scan_entry &s = scan.entries[i];
            const report_entry &r = entries[i];
            FUZZ_CHECK(r.offset == s.offset && r.data_start == s.data_start && r.data_end == s.data_end &&
                           r.end_offset == s.end_offset,
                       "positions of entry " + std::to_string(i + 1));
            FUZZ_CHECK(r.first_copy == (fuzz_is_copy(s) && s.first_copy),
                       "File ID of entry " + std::to_string(i + 1));
        }
    return fuzz_store_rows(entries);
}

} // namespace

int fuzz_tape_tools(const std::uint8_t *data, std::size_t size)
{
    fuzz_input in(data, size);
    const std::uint8_t name_choice = in.take_byte();
    const std::uint8_t scan_choice = in.take_byte();
    const std::uint8_t traps = in.take_byte();
    const std::uint32_t marks = in.take_u32();
    const std::uint32_t repair_choice = in.take_u32();

    const auto [before, after] = fuzz_split(in.rest_text(), tape_separator);
    const std::span<const std::uint8_t> tape = as_bytes(after ? *after : before);
    std::vector<report_entry> rows;
    long data_size = 0;
    if (after) {
        report_summary summary;
        std::vector<report_entry> entries;
        report_parse_text(before, entries, summary);
        rows = fuzz_store_rows(entries);
        data_size = summary.data_size;
    } else {
        rows = derived_rows(tape, scan_choice);
        data_size = tape.size() > tape_header_size ? static_cast<long>(tape.size() - tape_header_size) : 0;
    }

    // The tape's own name may be one that a tool gives its output.
    std::string name = "tape.tap";
    if (name_choice & 0x80) {
        std::optional<std::string> chunk;
        if (!rows.empty())
            chunk = split_chunk_name(rows[(name_choice & 0x3F) % rows.size()].file_name);
        name = text_printf("splitted-%04d", name_choice & 0x03);
        if (chunk && (name_choice & 0x40))
            name += "-(" + *chunk + ")";
        name += ".tap";
    }
    fuzz_scratch::empty();
    fuzz_kept_file source;
    source.path = fuzz_scratch::path(name);
    source.bytes.assign(tape.begin(), tape.end());
    struct stat status;
    if (!fuzz_scratch::write(name, tape) || lstat(source.path.c_str(), &status) != 0)
        return 0; // a name no file can have
    source.inode = status.st_ino;

    // Output names that already lead to the source, or to a disk that is full.
    const std::string editor_name = text_printf("edited_%s", name.c_str());
    const std::string repair_name = text_printf("repaired_%s", name.c_str());
    std::set<std::string> trap_names;
    auto trap = [&](const std::string &trap_name, unsigned kind) {
        const std::string path = fuzz_scratch::path(trap_name);
        if (trap_name == name)
            return;
        // Only to the real device: through a dangling link the tool would create /dev/full.
        struct stat device;
        if (kind == 2 && (stat("/dev/full", &device) != 0 || !S_ISCHR(device.st_mode)))
            return;
        const char *target = kind == 2 ? "/dev/full" : source.path.c_str();
        if ((kind == 1 ? link(target, path.c_str()) : symlink(target, path.c_str())) == 0)
            trap_names.insert(trap_name);
    };
    if (traps & 0x03)
        trap(editor_name, traps & 0x03);
    if (traps & 0x0C)
        trap(repair_name, (traps >> 2) & 0x03);
    if (traps & 0x30)
        trap(text_printf("splitted-%04d.tap", (traps >> 6) & 0x01), (traps >> 4) & 0x03);

    std::set<std::string> outputs = trap_names;
    outputs.insert(name);
    const std::string &folder = fuzz_scratch::folder();

    // The tools share the rows as they share the file list: each reads only its own marks.
    // Split, with the automatic cut points or the marks of the input on the first rows. At most
    // 64 chunks: a report of ten thousand entries asks for as many files, which takes the time
    // of the file system, not of the tool.
    if (marks & 1)
        split_points_analyze(rows);
    else
        for (std::size_t i = 0; i < rows.size(); ++i)
            rows[i].cut_before = i < 31 && ((marks >> (i + 1)) & 1) != 0;
    int cuts = 0;
    for (report_entry &row : rows)
        row.cut_before = row.cut_before && ++cuts <= 64;
    const split_result split = split_write(rows, source.path, folder, data_size);
    fuzz_check_kept(source, "split", "the source tape");
    for (const std::string &path : split.written) {
        const std::vector<std::uint8_t> bytes = check_written_tape(path, "split");
        if (bytes.size() >= tape_header_size)
            FUZZ_CHECK(std::equal(bytes.begin(), bytes.begin() + 16, source.bytes.begin()),
                       "a chunk carries the source's header");
        gchar *base = g_path_get_basename(path.c_str());
        outputs.insert(base);
        g_free(base);
    }
    if (split.status == split_status::done)
        FUZZ_CHECK(static_cast<std::size_t>(std::count(split.log.begin(), split.log.end(), '\n')) ==
                       split.written.size() + 1,
                   "one log line per chunk written");

    // Editor, dropping the marked entries (or every unrecognised stretch).
    for (std::size_t i = 0; i < rows.size(); ++i)
        rows[i].exclude =
            (marks & 0x80000000u) ? editor_is_unrecognized(rows[i]) : ((marks >> (i % 29 + 2)) & 1) != 0;
    const editor_result edited = editor_save(rows, source.path, folder);
    fuzz_check_kept(source, "editor", "the source tape");
    if (edited.status == editor_status::done) {
        check_written_tape(fuzz_scratch::path(edited.output_name), "editor");
        outputs.insert(edited.output_name);
    }

    // Repair, with some regions left alone and some chains shortened.
    repair_state_record state;
    repair_analyze(rows, state);
    fuzz_repair_choose(state, repair_choice);
    const repair_result repaired = repair_write(rows, state, source.path, folder);
    fuzz_check_kept(source, "repair", "the source tape");
    if (repaired.status == repair_status::done) {
        check_written_tape(fuzz_scratch::path(repaired.output_name), "repair");
        outputs.insert(repaired.output_name);
    }

    // Nothing else is left in the folder: no partial output, nothing outside the tools' names.
    for (const std::string &left : fuzz_scratch::names())
        FUZZ_CHECK(outputs.count(left) == 1, "unexpected file " + left);
    return 0;
}
