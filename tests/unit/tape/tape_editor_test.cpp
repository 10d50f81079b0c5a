// Tape editor: the kept stretches and the edited copy of the tape.
#include "tape/tape_editor.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <sys/stat.h>

#include "tape_tools_fixture.h"

namespace {

// Four entries with gaps between them, so that the bytes between rows show in the output.
std::vector<report_entry> four_rows(std::vector<bool> excluded)
{
    // Both offsets of a row are inclusive, so the gaps here are 200 to 204, 300 to 309 and 600 to
    // 609. The first row starts at 40 rather than straight after the 20-byte header, which leaves
    // bytes 20 to 39 in front of it belonging to no row.
    std::vector<report_entry> rows = {
        tools_row(1, "C64 ROM-TAPE HEADER", 40, 199, "GAME"),
        tools_row(2, "UNRECOGNIZED", 205, 299),
        tools_row(3, "C64 ROM-TAPE DATA", 310, 599),
        tools_row(4, "PAUSE", 610, 899),
    };
    // The index is not checked, so a caller must pass a flag for each of the four rows.
    for (std::size_t i = 0; i < rows.size(); ++i)
        rows[i].exclude = excluded[i];
    return rows;
}

// A run of kept rows becomes one inclusive range that takes in the gaps between its rows: keeping
// 3 and 4 gives 310 to 899, with 600 to 609 inside. A gap beside an excluded row is dropped with
// that row, so excluding row 2 loses 200 to 309.
TEST(editor_keep_ranges, runs_of_kept_rows_with_the_header_first)
{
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
        // The ranges are turned into pairs so that a whole list can be compared with the expected
        // one, which also catches a missing, extra or misplaced range.
        for (const keep_range &r : editor_keep_ranges(four_rows(c.excluded)))
            found.emplace_back(r.range_start, r.range_end);
        EXPECT_EQ(found, c.expected) << c.what;
    }
}

TEST(editor_is_unrecognized, takes_the_first_nine_characters)
{
    // "UNRECOGNI" is exactly nine characters long and still matches, while the seven of "UNRECOG"
    // are too few. A label cut short in a report is thus accepted down to that length.
    EXPECT_TRUE(editor_is_unrecognized(tools_row(1, "UNRECOGNIZED", 20, 30)));
    EXPECT_TRUE(editor_is_unrecognized(tools_row(1, "UNRECOGNI", 20, 30)));
    EXPECT_FALSE(editor_is_unrecognized(tools_row(1, "UNRECOG", 20, 30)));
    EXPECT_FALSE(editor_is_unrecognized(tools_row(1, "PAUSE", 20, 30)));
    EXPECT_FALSE(editor_is_unrecognized(report_entry{}));
}

// GoogleTest builds a new fixture for each test, so no test sees another's output. Members are
// initialised in the order they are declared: the tape can only be written once source_dir and
// image exist, so that order must stay.
class editor_save_test : public ::testing::Test {
protected:
    scratch_dir source_dir;
    // Kept apart from the source folder so that a listing of it shows nothing but what a save left
    // behind.
    scratch_dir out_dir;
    bytes image = tools_tape_image(1000);  // goes on after the last row's end_offset
    std::string tape = source_dir.write("tools-four.tap", image);

    // Builds the expected file independently of the editor. Both ends of a range are inclusive,
    // hence the + 1: {0, 199} and {310, 899} give 200 + 590 = 790 bytes. The header comes from the
    // longer source image, so the size field is set last, when the joined length is known.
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
    for (const save_case &c : cases) {
        // Every case saves to the same name in the same folder, so from the second case on the
        // save also has to replace the output of the one before.
        editor_result result = editor_save(four_rows(c.excluded), tape, out_dir.path());
        EXPECT_EQ(result.status, editor_status::done) << c.what;
        EXPECT_EQ(result.output_name, "edited_tools-four.tap");
        EXPECT_EQ(out_dir.read("edited_tools-four.tap"), saved(c.expected)) << c.what;
    }
    EXPECT_EQ(source_dir.read("tools-four.tap"), image);
}

TEST_F(editor_save_test, writes_nothing_when_an_entry_does_not_fit_the_tape)
{
    // A report of a longer tape, or one whose entries run backwards, would drop kept entries
    // or give a file without a TAP header, and report success.
    struct hostile_case {
        const char *what;
        // The row index counts from 0 but the message counts entries from 1, so row 3 is reported
        // as entry 4.
        std::size_t row;
        long offset, end_offset;
        std::string message;
    } cases[] = {
        {"an entry past the end", 3, 610, 5000, "Entry 4 ends at offset 5000, past the end of the tape (1000 bytes)."},
        {"the first entry ending inside the header", 0, 40, 10, "Entry 1 ends at offset 10, before it starts at offset 40."},
        {"an entry ending before it starts", 2, 310, 250, "Entry 3 ends at offset 250, before it starts at offset 310."},
        {"an entry inside the one before", 2, 250, 599, "Entry 3 starts at offset 250, before entry 2 ends at offset 299."},
    };
    for (const hostile_case &c : cases) {
        // Each case spoils one row of an otherwise valid report. Row 2 is excluded so that the
        // save has something to do and cannot end early as no_changes. The last case overlaps that
        // excluded row, which shows that excluded entries are checked for order too.
        std::vector<report_entry> rows = four_rows({false, true, false, false});
        rows[c.row].offset = c.offset;
        rows[c.row].end_offset = c.end_offset;
        const editor_result result = editor_save(rows, tape, out_dir.path());
        EXPECT_EQ(result.status, editor_status::report_refused) << c.what;
        EXPECT_EQ(result.message, c.message) << c.what;
        // The refusal has to come before any file is created: neither an output nor a partly
        // written one may remain.
        EXPECT_TRUE(out_dir.names().empty()) << c.what;
    }
    EXPECT_EQ(source_dir.read("tools-four.tap"), image);
}

TEST_F(editor_save_test, refuses_without_changes_source_or_destination)
{
    // With no row excluded the copy would equal the source, so this has a status of its own
    // instead of being saved.
    EXPECT_EQ(editor_save(four_rows({false, false, false, false}), tape, out_dir.path()).status,
              editor_status::no_changes);
    std::vector<report_entry> rows = four_rows({false, true, false, false});
    const editor_result missing = editor_save(rows, source_dir.file("missing.tap"), out_dir.path());
    EXPECT_EQ(missing.status, editor_status::cannot_open_source);
    EXPECT_EQ(missing.message, source_dir.file("missing.tap") + ": " + g_strerror(ENOENT));
    // A folder given as the tape is refused with the same status as a missing file.
    EXPECT_EQ(editor_save(rows, source_dir.path(), out_dir.path()).status, editor_status::cannot_open_source);
    const editor_result no_folder = editor_save(rows, tape, out_dir.file("no-such-folder"));
    EXPECT_EQ(no_folder.status, editor_status::cannot_create_output);
    EXPECT_EQ(no_folder.message, out_dir.file("no-such-folder/edited_tools-four.tap") + ": " + g_strerror(ENOENT));
    // This check has to stay ahead of the hard link made below, which puts an entry into the
    // folder.
    EXPECT_TRUE(out_dir.names().empty());

    // the output's name is a second name of the source tape itself
    ASSERT_EQ(link(tape.c_str(), out_dir.file("edited_tools-four.tap").c_str()), 0);
    // A hard link shares the tape's contents under a different path, so comparing path names would
    // not reveal that source and output are one file. The source is read back afterwards because a
    // write through either name would show there.
    const editor_result same = editor_save(rows, tape, out_dir.path());
    EXPECT_EQ(same.status, editor_status::cannot_create_output);
    EXPECT_EQ(same.message, out_dir.file("edited_tools-four.tap") + " is the tape being read: a tool never writes over it.");
    EXPECT_EQ(source_dir.read("tools-four.tap"), image);
}

TEST_F(editor_save_test, refuses_a_fifo_or_a_folder_at_the_outputs_name)
{
    const std::string output = out_dir.file("edited_tools-four.tap");
    struct destination_case {
        const char *what;
        // A plain function pointer is enough because the lambdas capture nothing.
        int (*make)(const char *path);
        std::string reason;
    } cases[] = {
        // opened for writing, a FIFO without a reader would hold the tool for ever
        {"a FIFO", [](const char *path) { return mkfifo(path, 0600); }, "not a regular file"},
        {"a folder", [](const char *path) { return g_mkdir(path, 0700); }, g_strerror(EISDIR)},
    };
    for (const destination_case &c : cases) {
        ASSERT_EQ(c.make(output.c_str()), 0) << c.what;
        const editor_result result = editor_save(four_rows({false, true, false, false}), tape, out_dir.path());
        EXPECT_EQ(result.status, editor_status::cannot_create_output) << c.what;
        EXPECT_EQ(result.message, output + ": " + c.reason) << c.what;
        // The two cases differ in the reason given to the user, yet both are classed as
        // not_regular.
        EXPECT_EQ(file_destination_at(output), file_destination::not_regular) << c.what;
        EXPECT_EQ(out_dir.names(), std::vector<std::string>{"edited_tools-four.tap"}) << c.what;
        // g_remove deletes files as well as empty folders, so the name is free again for the next
        // case.
        g_remove(output.c_str());
    }
}

TEST_F(editor_save_test, replaces_a_link_at_the_name_or_asked_not_to_leaves_the_earlier_file)
{
    // The link's target lies in the other folder, so damage from writing through the link can be
    // told apart from a change to the link itself.
    const std::string target = source_dir.write("elsewhere.txt", earlier_output("the user's file"));
    ASSERT_EQ(symlink(target.c_str(), out_dir.file("edited_tools-four.tap").c_str()), 0);
    std::vector<report_entry> rows = four_rows({false, true, false, false});
    // When asked to refuse, the editor counts the link as an existing output, and the message is
    // the bare path without a reason. The link must still be there afterwards.
    const editor_result refused = editor_save(rows, tape, out_dir.path(), existing_output::refuse);
    EXPECT_EQ(refused.status, editor_status::output_exists);
    EXPECT_EQ(refused.message, out_dir.file("edited_tools-four.tap"));
    EXPECT_TRUE(g_file_test(out_dir.file("edited_tools-four.tap").c_str(), G_FILE_TEST_IS_SYMLINK));

    // Without the extra argument the save replaces what is at the name. The link gives way to a
    // regular file and its target keeps its contents, so the output was not written through the
    // link.
    EXPECT_EQ(editor_save(rows, tape, out_dir.path()).status, editor_status::done);
    EXPECT_FALSE(g_file_test(out_dir.file("edited_tools-four.tap").c_str(), G_FILE_TEST_IS_SYMLINK));
    EXPECT_EQ(out_dir.read("edited_tools-four.tap"), saved({{0, 199}, {310, 899}}));
    EXPECT_EQ(source_dir.read("elsewhere.txt"), earlier_output("the user's file"));
}

TEST_F(editor_save_test, a_full_disk_leaves_the_earlier_output_byte_for_byte_and_says_why)
{
    small_fs fs(128 * 1024);
    if (!fs.ok())
        GTEST_SKIP() << "cannot mount a small file system here";
    // a short tape fails when the output is synced, a long one already in the middle of a copy
    for (long length : {1000L, 600000L}) {
        bytes source = tools_tape_image(static_cast<std::size_t>(length));
        std::string path = source_dir.write("tools-full.tap", source);
        // The earlier output is written before the disk is filled, since it would find no room
        // afterwards.
        file_put(fs.file("edited_tools-full.tap"), earlier_output("an earlier edit"));
        fs.fill();
        // Only bytes 20 to 29 are dropped, so nearly the whole tape has to be written: 990 bytes
        // of the short one, and far more than the 131072 bytes of the file system for the long
        // one.
        std::vector<report_entry> rows = {tools_row(1, "UNRECOGNIZED", 20, 29),
                                          tools_row(2, "C64 ROM-TAPE DATA", 30, length - 1)};
        rows[0].exclude = true;
        const editor_result result = editor_save(rows, path, fs.path());
        EXPECT_EQ(result.status, editor_status::cannot_create_output) << length;
        EXPECT_EQ(result.message, fs.file("edited_tools-full.tap") + ": " + g_strerror(ENOSPC)) << length;
        EXPECT_EQ(file_bytes(fs.file("edited_tools-full.tap")), earlier_output("an earlier edit")) << length;
        EXPECT_TRUE(writer_leftovers(fs.path()).empty()) << length;
        EXPECT_EQ(source_dir.read("tools-full.tap"), source) << length;
        // Removing the filler makes room for the next length to write its own earlier output.
        g_remove(fs.file("filler").c_str());
        g_remove(fs.file("filler-rest").c_str());
    }
}

}  // namespace

namespace {

// Dropping the unreadable stretches of a recorded tape leaves every file readable.
TEST(editor_round_trip, excluding_unrecognized_entries_keeps_the_files)
{
    std::vector<cbm_file> files = {cbm_test_file("ONE", 0x0801, 200), cbm_test_file("TWO", 0xC000, 120)};
    files[0].faults.noise_after = 300;
    files[1].faults.noise_after = 50;
    bytes image = cbm_track_to_tap(cbm_encode_files(files, {}), 1);
    scratch_dir dir;
    std::string tape = dir.write("tools-noisy.tap", image);

    std::vector<report_entry> rows = tools_rows_of_scan(tools_scan(image));
    // Checks the premise first: the scan must find one unrecognized stretch after each file's
    // data, or excluding them would prove nothing.
    ASSERT_EQ(tools_kinds(tools_scan(image)), "H1 H2 P D1 D2 U P H1 H2 P D1 D2 U P ");
    for (report_entry &row : rows)
        row.exclude = editor_is_unrecognized(row);
    ASSERT_EQ(editor_save(rows, tape, dir.path()).status, editor_status::done);

    std::optional<bytes> edited = dir.read("edited_tools-noisy.tap");
    ASSERT_TRUE(edited);
    // Setting the size field again must change nothing, which means the editor already stored the
    // right length.
    EXPECT_EQ(*edited, with_size_field(*edited));
    std::vector<cbm_tape_entry> entries = tools_scan(*edited);
    // The same sequence without its two U entries. The pauses stay, and no new unrecognized
    // stretch may appear where the cut ends meet.
    EXPECT_EQ(tools_kinds(entries), "H1 H2 P D1 D2 P H1 H2 P D1 D2 P ");
    for (const cbm_tape_entry &e : entries) {
        if (e.kind == cbm_entry_kind::header || e.kind == cbm_entry_kind::data) {
            EXPECT_TRUE(e.checkbyte_ok());
        }
    }
}

}  // namespace
