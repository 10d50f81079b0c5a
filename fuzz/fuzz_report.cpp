// The console's report as a stranger may write it: parsed, put into the file list, exported as
// text and HTML, drawn on the layout bar, and analysed by the split, editor and repair tools.
#include "fuzz_targets.h"
#include "harness_support.h"

#include <glib.h>

#include <algorithm>

#include "console/report_plain.h"
#include "report/layout_bar.h"
#include "report/report_html.h"
#include "report/report_parse.h"
#include "report/report_table.h"
#include "tape/cbm_repair.h"
#include "tape/tape_editor.h"
#include "tape/tape_split.h"

namespace
{

std::size_t count_of(std::string_view text, char c)
{
    return static_cast<std::size_t>(std::count(text.begin(), text.end(), c));
}

// The copy of the Plain page holds what the view shows: every report without a NUL byte is
// shown, as UTF-8 that reads back as the report's ISO-8859-1 bytes, each line too long to draw
// cut to its first bytes and marked.
void check_text_export(std::string_view text)
{
    std::string expected;
    // The condition is <= so that a report ending in a newline still gets its empty last line: for
    // "a\n" the second round starts at 2, the size, finds no newline, adds nothing and breaks. An
    // empty report takes the same way out in its first round.
    for (std::size_t start = 0; start <= text.size();) {
        std::size_t end = text.find('\n', start);
        const std::string_view line = text.substr(start, end == std::string_view::npos ? end : end - start);
        // The limit counts the bytes of the line without its newline, so a line of exactly
        // report_plain_line_bytes stays whole and gets no mark.
        expected += line.substr(0, report_plain_line_bytes);
        if (line.size() > report_plain_line_bytes)
            expected += report_plain_cut_mark;
        if (end == std::string_view::npos)
            break;
        expected += '\n';
        start = end + 1;
    }
    const report_plain_result plain = report_plain_convert(text);
    // The NUL is looked for in the cut text, not in the report, so a NUL beyond the cut of a long
    // line does not count.
    const bool has_nul = expected.find('\0') != std::string::npos;
    // The comparison holds in both directions: a report without NUL must load, and one with a NUL
    // must not.
    if (!FUZZ_CHECK((plain.status == report_plain_status::loaded) == !has_nul,
                    "a report without NUL is shown"))
        return;
    if (plain.status != report_plain_status::loaded)
        return;
    FUZZ_CHECK(g_utf8_validate(plain.text.data(), static_cast<gssize>(plain.text.size()), nullptr), "");
    gsize written = 0;
    // Every ISO-8859-1 character is one byte, so the converted text can be compared with the
    // report byte by byte. g_convert gives null when a character has no such byte, which is why
    // back is tested before a view is made of it; g_free accepts null.
    gchar *back = g_convert(plain.text.data(), static_cast<gssize>(plain.text.size()), "ISO-8859-1", "UTF-8",
                            nullptr, &written, nullptr);
    FUZZ_CHECK(back && std::string_view(back, written) == expected, "the copy reads back as the report");
    g_free(back);
}

// The report read in two pieces, split where the input says, gives the entries of the whole.
void check_reading_in_pieces(std::string_view text, std::uint32_t split,
                             const std::vector<report_entry> &whole, const report_summary &whole_summary)
{
    // The remainder is taken of size + 1 so that the split can also fall at the very end, leaving
    // one piece empty: with 10 bytes of text and split 21, 21 % 11 is 10 and the second piece has
    // nothing in it.
    const std::size_t at = text.empty() ? 0 : split % (text.size() + 1);
    report_summary summary;
    std::vector<report_entry> entries;
    // The callback appends to entries through a reference, so entries has to be declared before
    // the reader and outlive it.
    report_reader reader(summary, [&entries](report_entry &&e) { entries.push_back(std::move(e)); });
    reader.feed(text.substr(0, at));
    reader.feed(text.substr(at));
    // Entries and summary are compared only after finish(), which tells the reader that no further
    // piece follows.
    reader.finish();
    // The loop below uses one index for both lists, so differing counts have to end the check
    // here.
    if (!FUZZ_CHECK(entries.size() == whole.size(), "pieces give as many entries as the whole"))
        return;
    FUZZ_CHECK(summary.data_size == whole_summary.data_size &&
                   summary.recognised_total == whole_summary.recognised_total &&
                   summary.tape_name == whole_summary.tape_name,
               "pieces give the summary of the whole");
    for (std::size_t i = 0; i < entries.size(); ++i)
        FUZZ_CHECK(entries[i].end_offset == whole[i].end_offset &&
                       entries[i].type_descriptor == whole[i].type_descriptor &&
                       entries[i].file_name == whole[i].file_name && entries[i].crc32 == whole[i].crc32,
                   "pieces give the entries of the whole");
}

// The compact table holds each entry as the store would, and counts the types the list shows.
void check_table(const std::vector<report_entry> &entries, const std::vector<report_entry> &rows)
{
    report_table table;
    // The table is filled from the entries as parsed but compared with the rows fuzz_store_rows
    // made of them, so both ways of keeping a report must agree. All entries are appended before
    // seal(), and reading starts after it.
    for (const report_entry &e : entries)
        table.append(e);
    table.seal();
    if (!FUZZ_CHECK(table.size() == rows.size(), ""))
        return;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const report_entry e = table.entry(i);
        const report_entry &r = rows[i];
        FUZZ_CHECK(e.index == r.index && e.coverage == r.coverage && e.offset == r.offset &&
                       e.data_start == r.data_start && e.data_end == r.data_end &&
                       e.end_offset == r.end_offset && e.pulses == r.pulses && e.first_copy == r.first_copy,
                   "the table's numbers are the store's");
        // Going through entry_text_columns rather than naming the fields means a column added to
        // that list is compared here without a change.
        for (const entry_text_column &t : entry_text_columns)
            FUZZ_CHECK(e.*t.field == r.*t.field, "the table's texts are the store's");
        FUZZ_CHECK(e.kind == entry_kind_of(r.type_descriptor), "the kind is told by the text kept");
    }
    FUZZ_CHECK(table.type_counts() == report_count_types(rows), "types counted as the list shows them");
}

// Report texts never add markup to the summary page, and the page is UTF-8.
void check_html_export(const report_summary &summary, const std::vector<report_entry> &rows)
{
    std::string tape_name;
    if (summary.tape_name) {
        // The basename is a new string owned by the caller, hence the copy and the g_free. For an
        // empty path GLib returns ".", so tape_name stays empty only when the summary has no name.
        gchar *base = g_path_get_basename(summary.tape_name->c_str());
        tape_name = base;
        g_free(base);
    }
    const std::string page = report_html_page(tape_name, rows);
    FUZZ_CHECK(fuzz_utf8_valid(page), "summary page is UTF-8");

    // The same page with every text replaced by a harmless one has the same markup.
    std::vector<report_entry> plain_rows = rows;
    // Missing texts stay missing and empty ones stay empty, so both pages are built from rows with
    // the same fields filled. Since "x" holds none of the counted characters, any surplus in the
    // real page came from a text: a file name "<b>" written unescaped would give one more '<' than
    // the skeleton has.
    for (report_entry &e : plain_rows)
        for (const entry_text_column &column : entry_text_columns) {
            std::optional<std::string> &text = e.*column.field;
            if (text && !text->empty())
                *text = "x";
        }
    const std::string skeleton = report_html_page(tape_name.empty() ? "" : "x", plain_rows);
    for (char c : {'<', '>', '"', '\''})
        FUZZ_CHECK(count_of(page, c) == count_of(skeleton, c), std::string("markup character ") + c);
}

void check_layout_bar(const std::vector<report_entry> &rows)
{
    // Fractions are kept in row order, so a hit index means the same entry in both lists.
    std::vector<bar_fractions> fractions;
    for (const report_entry &e : rows)
        fractions.push_back({e.start_fraction, e.end_fraction});
    for (int width : {1, 7, 640, 100000}) {
        for (const report_entry &e : rows) {
            const bar_span span = layout_bar_span(e.start_fraction, e.end_fraction, width);
            // An entry whose end lies before its start has no promised width; it is still passed
            // to every function, which has to cope with it.
            if (e.end_fraction >= e.start_fraction)
                FUZZ_CHECK(span.width >= 1, "an entry is at least one pixel wide");
            // The answers of these three calls are not looked at; they are made so that every
            // entry runs through them.
            layout_bar_entry_yellow(e);
            layout_bar_entry_red(e);
            layout_bar_highlight_keeps_red(e);
        }
        // The positions reach one pixel beyond the bar on both sides. At width 640, x = -1 gives
        // pos 0, x = 639 gives exactly 1, and x = 640 gives a little more than 1.
        for (double x : {-1.0, 0.0, width / 3.0, width - 1.0, static_cast<double>(width)}) {
            // A result of -1 means that no entry is under the click, and it is the one answer
            // accepted when there are no rows.
            const int hit = layout_bar_entry_at(x, width, fractions);
            if (!FUZZ_CHECK(hit >= -1 && hit < static_cast<int>(rows.size()), ""))
                continue;
            const double pos = (x + 1) / width;
            // The start belongs to an entry and the end does not, so where one entry ends and the
            // next begins at the same fraction, the click goes to the later one.
            if (hit >= 0)
                FUZZ_CHECK(fractions[hit].start <= pos && pos < fractions[hit].end,
                           "the entry under a click");
            // After a hit, the entries before it must not cover the position, so the lowest index
            // wins where entries overlap. After a miss, no entry at all may cover it.
            for (int i = 0; i < (hit < 0 ? static_cast<int>(fractions.size()) : hit); ++i)
                FUZZ_CHECK(!(fractions[i].start <= pos && pos < fractions[i].end),
                           "the first entry under a click");
        }
    }
}

// The rows are taken by value, so cut marks set during the analysis do not reach the checks that
// fuzz_report runs afterwards.
void check_split_analysis(std::vector<report_entry> rows)
{
    const std::string log = split_points_analyze(rows);
    FUZZ_CHECK(log.starts_with("Split offsets as IDX entries:\n"), "");
    if (!rows.empty())
        FUZZ_CHECK(!rows.front().cut_before, "the start of the tape is no cut");
}

void check_editor_ranges(std::vector<report_entry> rows, std::uint32_t marks)
{
    // Unedited, the whole tape is kept.
    const std::vector<keep_range> whole = editor_keep_ranges(rows);
    // range_end is the last byte kept, not one past it, so it equals the last row's end_offset.
    // Without rows there must still be one range, but its bounds are not checked.
    if (FUZZ_CHECK(whole.size() == 1, "") && !rows.empty())
        FUZZ_CHECK(whole[0].range_start == 0 && whole[0].range_end == rows.back().end_offset, "");

    bool any = false;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        // The top bit of marks picks the mode: set, the unrecognized entries are dropped; clear,
        // the other 31 bits mark rows and repeat every 31 rows. With marks 5, rows 0, 2, 31, 33
        // and so on are excluded.
        rows[i].exclude =
            (marks & 0x80000000u) ? editor_is_unrecognized(rows[i]) : ((marks >> (i % 31)) & 1u) != 0;
        any = any || rows[i].exclude;
    }
    const std::vector<keep_range> kept = editor_keep_ranges(rows);
    if (!FUZZ_CHECK(!kept.empty(), "the header always stays"))
        return;
    FUZZ_CHECK(kept[0].range_start == 0, "the header always stays");
    // Dropping one row can break a range into at most two, so n dropped rows leave at most n + 1
    // ranges.
    if (any)
        FUZZ_CHECK(kept.size() <= rows.size() + 1, "");
}

void check_repair_analysis(const std::vector<report_entry> &rows, std::uint32_t toggles)
{
    repair_state_record state;
    repair_analyze(rows, state);
    FUZZ_CHECK(state.fixable_count == static_cast<int>(state.regions.size()), "");
    FUZZ_CHECK(state.fixable_count <= state.faulty_count, "only faulty copies are fixed");
    // Regions name rows by their index field, which counts from 1, so the row is searched for and
    // not taken by position.
    const auto is_row = [&rows](int index) {
        return std::any_of(rows.begin(), rows.end(), [index](const report_entry &r) { return r.index == index; });
    };
    for (repair_region &region : state.regions) {
        FUZZ_CHECK(is_row(region.faulty_index), "the faulty copy is a row");
        FUZZ_CHECK(is_row(region.healthy_index), "the twin is a row");
        // An empty chain has no front row, and its size would be a zero divisor in the remainder
        // below.
        if (region.chain_rows.empty())
            continue;
        FUZZ_CHECK(region.chain_rows.front().index == region.faulty_index,
                   "the chain starts at the faulty copy");
        FUZZ_CHECK(region.chain_size == repair_chain_size(region), "");
        // Whatever the user ticks, the ticked rows stay at the top and the faulty copy stays in.
        for (int k = 0; k < 4; ++k) {
            // Each round shifts toggles by 8 more bits: bit 6 says tick or untick, and bit 7 adds
            // one to the row, which can then lie just past the end. With 3 rows and toggles 0xC2,
            // 194 % 3 + 1 is row 3, one past the last; the next round unticks row 0, the faulty
            // copy, which has to stay ticked.
            const std::size_t row =
                (toggles >> (8 * k)) % region.chain_rows.size() + (toggles >> (8 * k + 7) & 1);
            repair_chain_toggle(region, row, ((toggles >> (8 * k + 6)) & 1) != 0);
            bool in_prefix = true;
            for (const repair_chain_row &r : region.chain_rows) {
                FUZZ_CHECK(!r.include || in_prefix, "ticked rows stay at the top");
                // Once an unticked row is met, in_prefix stays false, so any ticked row after it
                // fails the check.
                in_prefix = in_prefix && r.include;
            }
            FUZZ_CHECK(region.chain_rows.front().include, "the faulty copy stays ticked");
            // chain_size is a stored value that each toggle has to keep in step with the ticks;
            // repair_chain_size works it out afresh for comparison.
            FUZZ_CHECK(region.chain_size == repair_chain_size(region), "");
        }
        // Selecting all is tried on the chain as the toggles left it, so rows unticked above have
        // to come back.
        repair_chain_select_all(region);
        for (const repair_chain_row &r : region.chain_rows)
            FUZZ_CHECK(r.include, "");
    }
}

} // namespace

int fuzz_report(const std::uint8_t *data, std::size_t size)
{
    fuzz_input in(data, size);
    const std::string_view text = in.rest_text();
    // Choices of the tools (the text keeps these bytes too: they are the report's last ones).
    fuzz_input controls = in;
    // The order of these three calls decides which bytes steer which tool; changing it gives every
    // saved input a different meaning.
    const std::uint32_t marks = controls.take_u32();
    const std::uint32_t toggles = controls.take_u32();
    const std::uint32_t split = controls.take_u32();

    report_summary summary;
    std::vector<report_entry> entries;
    report_parse_text(text, entries, summary);

    FUZZ_CHECK(summary.data_size >= 0, "");
    // The number is one more than the position, and repair regions refer to rows by it.
    for (std::size_t i = 0; i < entries.size(); ++i)
        FUZZ_CHECK(entries[i].index == static_cast<int>(i) + 1, "entries are numbered from 1");
    int counted = 0;
    for (const auto &[type, n] : report_count_types(entries))
        counted += n;
    FUZZ_CHECK(counted == static_cast<int>(entries.size()), "every entry has its type counted");

    // The tools get the rows, while the check in pieces gets the entries, because it compares two
    // outputs of the parser. Checks that change rows work on their own copy, so each one starts
    // from the same rows.
    const std::vector<report_entry> rows = fuzz_store_rows(entries);
    check_reading_in_pieces(text, split, entries, summary);
    check_table(entries, rows);
    check_text_export(text);
    check_html_export(summary, rows);
    check_layout_bar(rows);
    check_split_analysis(rows);
    check_editor_ranges(rows, marks);
    check_repair_analysis(rows, toggles);
    return 0;
}
