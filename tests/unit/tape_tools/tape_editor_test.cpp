// Tape editor: the kept stretches and the edited copy of the tape.
#include "tape/tape_editor.h"

#include <gtest/gtest.h>

#include "tape_tools_fixture.h"

namespace {

// Four entries with gaps between them, so that the bytes between rows show in the output.
std::vector<report_entry> four_rows(std::vector<bool> excluded)
{
    // End offsets are inclusive. The bytes 20-39, 200-204, 300-309 and 600-609 belong to no row,
    // so a test can tell whether a stretch was copied from the header, from a row's offset or
    // across a gap.
    std::vector<report_entry> rows = {
        tools_row(1, "C64 ROM-TAPE HEADER", 40, 199, "GAME"),
        tools_row(2, "UNRECOGNIZED", 205, 299),
        tools_row(3, "C64 ROM-TAPE DATA", 310, 599),
        tools_row(4, "PAUSE", 610, 899),
    };
    // The flags are read by row position, so excluded must hold at least four of them.
    for (std::size_t i = 0; i < rows.size(); ++i)
        rows[i].exclude = excluded[i];
    return rows;
}

TEST(editor_keep_ranges, runs_of_kept_rows_with_the_header_first)
{
    // Expected pairs are first and last byte, both inclusive. With row 1 excluded the header 0-19
    // stands alone and bytes 20-204 go; rows 2 to 4 then form one run, 205-899, which keeps the
    // gaps at 300 and 600. A gap next to an excluded row is dropped: with row 2 out, the output
    // jumps from 199 to 310.
    struct range_case {
        const char *what;
        std::vector<bool> excluded;
        std::vector<std::pair<long, long>> expected;
    } cases[] = {
        {"first row excluded: the bare header, then the next run from its row's offset",
         {true, false, false, false}, {{0, 19}, {205, 899}}},
        {"first row kept: from the header on, the bytes before its offset too",
         {false, true, true, true}, {{0, 199}}},
        {"1 kept, 2 excluded, 3 and 4 kept", {false, true, false, false}, {{0, 199}, {310, 899}}},
        {"last row excluded", {false, false, false, true}, {{0, 599}}},
        {"everything excluded leaves the header", {true, true, true, true}, {{0, 19}}},
        {"alternating", {false, true, false, true}, {{0, 199}, {310, 599}}},
    };
    for (const range_case &c : cases) {
        std::vector<std::pair<long, long>> found;
        for (const keep_range &r : editor_keep_ranges(four_rows(c.excluded)))
            found.emplace_back(r.range_start, r.range_end);
        EXPECT_EQ(found, c.expected) << c.what;
    }
}

TEST(editor_is_unrecognized, takes_the_first_nine_characters)
{
    // UNRECOGNI is exactly nine characters and still matches; the seven of UNRECOG do not. An
    // entry with nothing filled in must be answered with false as well.
    EXPECT_TRUE(editor_is_unrecognized(tools_row(1, "UNRECOGNIZED", 20, 30)));
    EXPECT_TRUE(editor_is_unrecognized(tools_row(1, "UNRECOGNI", 20, 30)));
    EXPECT_FALSE(editor_is_unrecognized(tools_row(1, "UNRECOG", 20, 30)));
    EXPECT_FALSE(editor_is_unrecognized(tools_row(1, "PAUSE", 20, 30)));
    EXPECT_FALSE(editor_is_unrecognized(report_entry{}));
}

// Source and output have separate folders, so an empty out_dir proves that nothing was written.
// The order of the members matters: tape is initialized from source_dir and image, which must
// therefore be declared before it.
class editor_save_test : public ::testing::Test {
protected:
    scratch_dir source_dir;
    scratch_dir out_dir;
    bytes image = tools_tape_image(1000);  // goes on after the last row's end_offset
    std::string tape = source_dir.write("tools-four.tap", image);

    // Builds the expected file independently of the editor: the ranges are cut from the source
    // image, joined, and the size field is then set for the shorter tape. Ends are inclusive,
    // hence the + 1: {205, 899} takes 695 bytes. The first range has to bring the 20 header bytes,
    // or there is no size field to set.
    bytes saved(const std::vector<std::pair<long, long>> &ranges) const
    {
        bytes expected;
        for (auto [from, to] : ranges)
            append(expected, slice(image, from, to - from + 1));
        return with_size_field(expected);
    }
};

TEST_F(editor_save_test, writes_the_kept_stretches_byte_for_byte)
{
    struct save_case {
        const char *what;
        std::vector<bool> excluded;
        std::vector<std::pair<long, long>> expected;
    } cases[] = {
        {"first row excluded; the kept last row ends the output at its end_offset though the source goes on",
         {true, false, false, false}, {{0, 19}, {205, 899}}},
        {"last row excluded", {false, false, false, true}, {{0, 599}}},
        {"1 kept, 2 excluded, 3 and 4 kept", {false, true, false, false}, {{0, 199}, {310, 899}}},
    };
    // The cases share one output name and folder, so from the second case on the save also has to
    // replace an earlier, possibly longer result completely.
    for (const save_case &c : cases) {
        editor_result result = editor_save(four_rows(c.excluded), tape, out_dir.path());
        EXPECT_EQ(result.status, editor_status::done) << c.what;
        EXPECT_EQ(result.output_name, "edited_tools-four.tap");
        EXPECT_EQ(out_dir.read("edited_tools-four.tap"), saved(c.expected)) << c.what;
    }
    EXPECT_EQ(source_dir.read("tools-four.tap"), image);
}

TEST_F(editor_save_test, leaves_out_a_stretch_outside_the_image)
{
    std::vector<report_entry> rows = four_rows({false, true, false, false});
    // Rows 3 and 4 form one run, now 310-5000, which passes the end of the 1000-byte image. The
    // run is left out as a whole, so row 3 goes too although its own bytes 310-599 exist.
    rows[3].end_offset = 5000;  // a report that does not belong to this file
    editor_save(rows, tape, out_dir.path());
    EXPECT_EQ(out_dir.read("edited_tools-four.tap"), saved({{0, 199}}));
}

TEST_F(editor_save_test, writes_no_tape_without_the_source_header)
{
    // The first run holds the header; a report of a longer tape, or one whose first row ends
    // inside the header, would give a file without a TAP header that reports success.
    std::vector<report_entry> longer = four_rows({false, true, false, false});
    // Row 2 is excluded, so the first run is 0-5000 and cannot be read from 1000 bytes.
    longer[0].end_offset = 5000;
    std::vector<report_entry> inside = four_rows({false, true, false, false});
    // Here the first run is 0-10, which cuts the 20-byte header short.
    inside[0].end_offset = 10;
    for (const auto &rows : {longer, inside}) {
        EXPECT_EQ(editor_save(rows, tape, out_dir.path()).status, editor_status::cannot_create_output);
        // The failed save must not leave an empty or partial file either; this also gives the
        // second round a clean folder.
        EXPECT_TRUE(out_dir.names().empty());
    }
    EXPECT_EQ(source_dir.read("tools-four.tap"), image);
}

TEST_F(editor_save_test, refuses_without_changes_source_or_destination)
{
    // With no row excluded the result would be a plain copy, so the save reports that there is
    // nothing to do.
    EXPECT_EQ(editor_save(four_rows({false, false, false, false}), tape, out_dir.path()).status,
              editor_status::no_changes);
    std::vector<report_entry> rows = four_rows({false, true, false, false});
    EXPECT_EQ(editor_save(rows, source_dir.file("missing.tap"), out_dir.path()).status,
              editor_status::cannot_open_source);
    // A folder given as the source counts as a source that cannot be opened.
    EXPECT_EQ(editor_save(rows, source_dir.path(), out_dir.path()).status, editor_status::cannot_open_source);
    EXPECT_EQ(editor_save(rows, tape, out_dir.file("no-such-folder")).status,
              editor_status::cannot_create_output);
    EXPECT_TRUE(out_dir.names().empty());

    // the output's name is a second name of the source tape itself
    ASSERT_EQ(link(tape.c_str(), out_dir.file("edited_tools-four.tap").c_str()), 0);
    // The two paths differ in folder and name, yet lead to the same file, so comparing paths would
    // not catch this. Opening the output for writing would empty the tape being read.
    EXPECT_EQ(editor_save(rows, tape, out_dir.path()).status, editor_status::cannot_create_output);
    EXPECT_EQ(source_dir.read("tools-four.tap"), image);
}

TEST_F(editor_save_test, removes_an_output_that_could_not_be_written_whole)
{
    if (!full_disk_available())
        GTEST_SKIP() << "no /dev/full";
    // a short tape fails when the output is flushed, a long one already in the middle of a copy
    for (long length : {1000L, 200000L}) {
        bytes source = tools_tape_image(static_cast<std::size_t>(length));
        std::string path = source_dir.write("tools-full.tap", source);
        // Set up again for each length, because the save of the round before has to remove this
        // name.
        ASSERT_TRUE(out_dir.full_disk("edited_tools-full.tap"));
        // The small excluded row at 20-29 makes sure there is a change to save; nearly the whole
        // tape is still copied, 990 bytes for the length of 1000.
        std::vector<report_entry> rows = {tools_row(1, "UNRECOGNIZED", 20, 29),
                                          tools_row(2, "C64 ROM-TAPE DATA", 30, length - 1)};
        rows[0].exclude = true;
        EXPECT_EQ(editor_save(rows, path, out_dir.path()).status, editor_status::cannot_create_output) << length;
        EXPECT_TRUE(out_dir.names().empty()) << length;
        EXPECT_EQ(source_dir.read("tools-full.tap"), source) << length;
    }
}

}  // namespace

namespace {

// Dropping the unreadable stretches of a recorded tape leaves every file readable.
TEST(editor_round_trip, excluding_unrecognized_entries_keeps_the_files)
{
    std::vector<cbm_file> files = {cbm_test_file("ONE", 0x0801, 200), cbm_test_file("TWO", 0xC000, 120)};
    // Noise after each of the two programs puts an unrecognized entry behind each pair of data
    // blocks.
    files[0].faults.noise_after = 300;
    files[1].faults.noise_after = 50;
    bytes image = cbm_track_to_tap(cbm_encode_files(files, {}), 1);
    scratch_dir dir;
    std::string tape = dir.write("tools-noisy.tap", image);

    std::vector<report_entry> rows = tools_rows_of_scan(tools_scan(image));
    // An assertion, because the rest proves nothing unless the scan really reports the two U
    // entries that are to be removed.
    ASSERT_EQ(tools_kinds(tools_scan(image)), "H1 H2 P D1 D2 U P H1 H2 P D1 D2 U P ");
    for (report_entry &row : rows)
        row.exclude = editor_is_unrecognized(row);
    // Saved into the source's own folder; the edited_ prefix keeps the two files apart.
    ASSERT_EQ(editor_save(rows, tape, dir.path()).status, editor_status::done);

    std::optional<bytes> edited = dir.read("edited_tools-noisy.tap");
    ASSERT_TRUE(edited);
    // Setting the size field again changes nothing, which shows that the editor had stored the
    // right size.
    EXPECT_EQ(*edited, with_size_field(*edited));
    std::vector<cbm_tape_entry> entries = tools_scan(*edited);
    // The same sequence as before without the two U entries: dropping them neither joined nor
    // split the blocks around them.
    EXPECT_EQ(tools_kinds(entries), "H1 H2 P D1 D2 P H1 H2 P D1 D2 P ");
    for (const cbm_tape_entry &e : entries) {
        if (e.kind == cbm_entry_kind::header || e.kind == cbm_entry_kind::data) {
            EXPECT_TRUE(e.checkbyte_ok());
        }
    }
}

}  // namespace
