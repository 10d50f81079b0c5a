// Tape split: automatic cut points, IDX lines, chunk names and the chunk files.
#include "tape/tape_split.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>

#include "tape_tools_fixture.h"

namespace {

// Covers splitting a tape from choosing the cuts to the files on disk. split_points_analyze marks
// rows through cut_before and returns the IDX lines; split_write takes those marks, compares the
// report with the source tape and writes a piece for each stretch between cuts, naming it after a
// row in that stretch. The name helpers are tested alone first, then through the written files and
// the log. Most tests set cut_before by hand, so that a fault in the analysis does not blur a
// fault in the writer; the round trip at the end runs both on a scanned tape.
constexpr const char *rom_header = "C64 ROM-TAPE HEADER";
constexpr const char *rom_data = "C64 ROM-TAPE DATA";
constexpr const char *turbo_header = "TURBOTAPE-250 HEADER";
constexpr const char *unrecognized = "UNRECOGNIZED";
constexpr const char *pause = "PAUSE";

// A row given by its type and length; rows_of works out the offsets.
struct typed_row {
    const char *type;
    long pulses;
};

// Lays the rows end to end from offset 20, the first byte after the header, with one byte per
// pulse. Lengths of 100 and 500 give 20 to 119 and 120 to 619.
std::vector<report_entry> rows_of(const std::vector<typed_row> &typed)
{
    std::vector<report_entry> rows;
    long offset = 20;
    for (const typed_row &t : typed) {
        rows.push_back(tools_row(static_cast<int>(rows.size()) + 1, t.type, offset, offset + t.pulses - 1));
        offset += t.pulses;
    }
    return rows;
}

// Returns the 1-based row numbers, so the expected lists below read as entry numbers and not as
// vector positions.
std::vector<int> ticked(const std::vector<report_entry> &rows)
{
    std::vector<int> found;
    for (const report_entry &row : rows)
        if (row.cut_before)
            found.push_back(row.index);
    return found;
}

TEST(split_points_analyze, ticks_the_rows_where_a_program_starts)
{
    // A header is ticked once data has come before it. In the first case rows 1 and 2 have no data
    // ahead of them, row 5 follows data and is ticked, and row 6 is the repeat of that header and
    // is not. Turbo Tape headers differ: the second in a row is ticked as well. Unrecognised
    // stretches count as data from 20 pulses on, and their type is matched on the prefix
    // UNRECOGNI, as the odd spelling shows.
    struct analysis_case {
        const char *what;
        std::vector<typed_row> rows;
        std::vector<int> expected;
    } cases[] = {
        {"two programs: only the second program's FIRST header",
         {{rom_header, 100}, {rom_header, 100}, {rom_data, 500}, {rom_data, 500},
          {rom_header, 100}, {rom_header, 100}, {rom_data, 500}, {rom_data, 500}},
         {5}},
        {"two Turbo Tape headers after data are both ticked",
         {{rom_header, 100}, {rom_data, 500}, {turbo_header, 50}, {turbo_header, 50}},
         {3, 4}},
        {"a pause between data and header changes nothing",
         {{rom_data, 500}, {pause, 1}, {rom_header, 100}},
         {3}},
        {"19 unrecognised pulses are not data", {{unrecognized, 19}, {rom_header, 100}}, {}},
        {"20 unrecognised pulses are data", {{unrecognized, 20}, {rom_header, 100}}, {2}},
        {"the first nine characters are enough", {{"UNRECOGNIsed", 20}, {rom_header, 100}}, {2}},
        {"a header at the start of the tape is never ticked", {{rom_header, 100}, {turbo_header, 50}}, {}},
    };
    for (const analysis_case &c : cases) {
        std::vector<report_entry> rows = rows_of(c.rows);
        for (report_entry &row : rows)
            row.cut_before = true;  // earlier marks are replaced
        split_points_analyze(rows);
        EXPECT_EQ(ticked(rows), c.expected) << c.what;
    }
}

TEST(split_points_analyze, logs_the_cut_points_as_idx_lines)
{
    // Rows 4, 6 and 7 get cuts, with starts on both sides of the width where the tabs change. Row
    // 2 gets none, as no data precedes it, but it lends its name to the opening line, whose offset
    // is 0x14 (20, the start of the data) and not the row's own 30. Row 1 has a name of blanks,
    // which does not count as a name.
    std::vector<report_entry> rows = {
        tools_row(1, pause, 20, 29, "   "),
        tools_row(2, rom_header, 30, 129, "  GAME ONE "),
        tools_row(3, rom_data, 130, 0xFFFFE),
        tools_row(4, rom_header, 0xFFFFF, 0xFFFFF + 99, " TWO "),
        tools_row(5, rom_data, 0xFFFFF + 100, 0xFFFFF + 1000),
        tools_row(6, turbo_header, 0x100000, 0x100010, "THREE"),
        tools_row(7, turbo_header, 0x100011, 0x100020),
    };
    std::string log = split_points_analyze(rows);
    EXPECT_EQ(log,
              "Split offsets as IDX entries:\n"
              "0x14\t\tGAME ONE\n"     // the first named row, trimmed, at the start of the data
              "0xFFFFF\t\t TWO \n"     // up to 0xFFFFF two tabs; names as stored
              "0x100000\tTHREE\n"      // above it one tab
              "0x100011\t\n");          // a row without a name
}

TEST(split_points_analyze, first_idx_entry_stops_at_the_first_cut)
{
    // Row 1 has no name and row 2 is already a cut, so no opening 0x14 line appears. Without that
    // stop, LATER would be listed twice, at 0x14 and at 0x64 (100).
    std::vector<report_entry> rows = {
        tools_row(1, rom_data, 20, 99),
        tools_row(2, rom_header, 100, 199, "LATER"),
    };
    EXPECT_EQ(split_points_analyze(rows), "Split offsets as IDX entries:\n0x64\t\tLATER\n");
}

TEST(split_chunk_name, is_the_trimmed_name_made_safe_for_file_names)
{
    // Characters that file names cannot carry everywhere become underscores one for one, while
    // control characters vanish. Blanks are trimmed after the controls are gone: a blank, \x01 and
    // another blank before the A all disappear. The C1 range ends at C2 9F, so C2 A0, a no-break
    // space, stays and is not trimmed either. The literal after \x9B is split because a hex escape
    // would otherwise swallow the 2 that follows.
    struct name_case {
        std::optional<std::string> file_name;
        std::optional<std::string> expected;
    } cases[] = {
        {"X/Y:Z", "X_Y_Z"},
        {"  A B \t", "A B"},
        {"\"*/:<>?\\|", "_________"},
        {"..", ".."},
        {"   ", std::nullopt},
        {std::nullopt, std::nullopt},
        // control characters would move a terminal's cursor or end a log line
        {"\x1b[2JGAME\r", "[2JGAME"},
        {"ONE\nTWO\x7f", "ONETWO"},
        {" \x01 A\tB \x02 ", "AB"},
        {"\x1b\r\n", std::nullopt},
        // and so would the C1 controls a name read as ISO-8859-1 brings (CSI, NEL)
        {"GAME\xC2\x9B" "2J\xC2\x85", "GAME2J"},
        {"\xC2\x80\xC2\x9F", std::nullopt},
        {"\xC2\xA0NBSP\xC2\xA9", "\xC2\xA0NBSP\xC2\xA9"},
        {"CAF\xC3\xA9", "CAF\xC3\xA9"},
    };
    for (const name_case &c : cases)
        EXPECT_EQ(split_chunk_name(c.file_name), c.expected) << c.file_name.value_or("(unset)");
}

TEST(split_piece_name, shortens_the_chunk_name_to_the_folders_name_limit)
{
    // Longer than any name the 255-byte limit leaves room for, so it has to be cut.
    const std::string long_name(300, 'N');
    // "splitted-0001" "-(" ")" ".tap": 20 bytes around the chunk name
    const std::string fitted = "splitted-0001-(" + std::string(255 - 20, 'N') + ").tap";
    // "é" is two bytes: the cut at 235 would fall inside the first one
    const std::string accents = std::string(234, 'A') + "\xC3\xA9\xC3\xA9";
    // The limit is in bytes and covers the whole file name. With 20 bytes of frame, a limit of 21
    // leaves one byte for the name; a limit of 20 leaves none, and the parentheses go as well. For
    // the accents there is room for 235 bytes, but byte 235 is the first half of a character, so
    // the cut falls back to 234. Four digits are a minimum width: 12345 is printed in full.
    struct piece_name_case {
        const char *what;
        int counter;
        std::optional<std::string> chunk;
        std::size_t limit;
        std::string expected;
    } cases[] = {
        {"a short name", 1, "GAME", 255, "splitted-0001-(GAME).tap"},
        {"no name", 7, std::nullopt, 255, "splitted-0007.tap"},
        {"a 300-character name", 1, long_name, 255, fitted},
        {"a cut on a character's boundary", 1, accents, 255, "splitted-0001-(" + std::string(234, 'A') + ").tap"},
        {"room for one byte of the name", 1, "GAME", 21, "splitted-0001-(G).tap"},
        {"no room for the name", 1, "GAME", 20, "splitted-0001.tap"},
        {"a counter past four digits", 12345, "GAME", 255, "splitted-12345-(GAME).tap"},
    };
    for (const piece_name_case &c : cases) {
        const std::string name = split_piece_name(c.counter, c.chunk, c.limit);
        EXPECT_EQ(name, c.expected) << c.what;
        // 17 bytes is the length of splitted-0001.tap, the form without a chunk name, which is not
        // shortened further.
        EXPECT_LE(name.size(), std::max<std::size_t>(c.limit, 17)) << c.what;
    }
}

// Source and output live in separate folders, so a listing of out_dir shows the pieces and nothing
// else. The order of the members matters: tape is initialised from source_dir and image, which
// must therefore be declared above it.
class split_write_test : public ::testing::Test {
protected:
    scratch_dir source_dir;
    scratch_dir out_dir;
    bytes image = tools_tape_image(1000);
    std::string tape = source_dir.write("tools-two.tap", image);

    // The chunk file the writer makes: the source's first 16 header bytes, the chunk's size, its bytes.
    bytes chunk(long start, long end) const
    {
        // The end is exclusive here but inclusive in the log, so a piece logged as 20 to 299 is
        // chunk(20, 300). All 20 header bytes are copied first; the size field at 16 to 19 is then
        // overwritten.
        bytes expected;
        for (long i = 0; i < 20; ++i)
            expected.push_back(image.at(i));
        for (long i = start; i < end; ++i)
            expected.push_back(image.at(i));
        return with_size_field(expected);
    }
};

TEST_F(split_write_test, only_row_one_ticked_writes_the_whole_tape_named_after_the_first_named_row)
{
    // The ticked row is a pause without a name, so the name has to come from a later row of the
    // same piece. A tick on the first row does not produce an empty piece in front of it.
    std::vector<report_entry> rows = {tools_row(1, pause, 20, 99), tools_row(2, rom_header, 100, 999, " GAME ")};
    rows[0].cut_before = true;
    split_result result = split_write(rows, tape, out_dir.path(), 980);
    EXPECT_EQ(result.status, split_status::done);
    EXPECT_EQ(result.log, "Results of the split:\nFilename: GAME - Start: 20 - End: 999 - Block len: 980\n");
    EXPECT_EQ(out_dir.names(), std::vector<std::string>{"splitted-0000-(GAME).tap"});
    EXPECT_EQ(out_dir.read("splitted-0000-(GAME).tap"), chunk(20, 1000));
}

TEST_F(split_write_test, cuts_before_each_ticked_row)
{
    // Two ticks give three pieces, because the stretch before the first tick is written too. The
    // second piece runs over rows 2 and 3, from 300 to 699, hence 400 bytes.
    std::vector<report_entry> rows = {
        tools_row(1, rom_header, 20, 299),
        tools_row(2, rom_header, 300, 599, "X/Y:Z"),
        tools_row(3, rom_data, 600, 699),
        tools_row(4, rom_header, 700, 999),
    };
    rows[1].cut_before = true;
    rows[3].cut_before = true;
    split_result result = split_write(rows, tape, out_dir.path(), 980);
    // A piece without a name is logged as (none), while its file name simply lacks the
    // parentheses.
    EXPECT_EQ(result.log,
              "Results of the split:\n"
              "Filename: (none) - Start: 20 - End: 299 - Block len: 280\n"
              "Filename: X_Y_Z - Start: 300 - End: 699 - Block len: 400\n"
              "Filename: (none) - Start: 700 - End: 999 - Block len: 300\n");
    EXPECT_EQ(out_dir.names(),
              (std::vector<std::string>{"splitted-0000.tap", "splitted-0001-(X_Y_Z).tap", "splitted-0002.tap"}));
    // The image holds a size field that does not match its length, so these comparisons also show
    // that the size is computed for each piece and not copied.
    EXPECT_EQ(out_dir.read("splitted-0000.tap"), chunk(20, 300));
    EXPECT_EQ(out_dir.read("splitted-0001-(X_Y_Z).tap"), chunk(300, 700));
    EXPECT_EQ(out_dir.read("splitted-0002.tap"), chunk(700, 1000));
    EXPECT_EQ(source_dir.read("tools-two.tap"), image);
}

TEST_F(split_write_test, refuses_without_cut_points_or_source)
{
    // Sound rows, but no tick yet.
    std::vector<report_entry> rows = {tools_row(1, rom_header, 20, 999)};
    EXPECT_EQ(split_write(rows, tape, out_dir.path(), 980).status, split_status::no_split_point);
    rows[0].cut_before = true;
    EXPECT_EQ(split_write(rows, source_dir.file("missing.tap"), out_dir.path(), 980).status,
              split_status::cannot_read);
    // A source too short to hold a header gets the same status as one that does not exist.
    source_dir.write("short.tap", slice(image, 0, 19));
    EXPECT_EQ(split_write(rows, source_dir.file("short.tap"), out_dir.path(), 980).status,
              split_status::cannot_read);
    EXPECT_TRUE(out_dir.names().empty());
}

TEST_F(split_write_test, writes_nothing_for_a_report_of_another_tape)
{
    std::vector<report_entry> rows = {tools_row(1, rom_header, 20, 499), tools_row(2, rom_header, 500, 999)};
    rows[1].cut_before = true;
    // The rows fit the tape, so the declared size alone causes this refusal.
    split_result longer = split_write(rows, tape, out_dir.path(), 1980);
    EXPECT_EQ(longer.status, split_status::report_refused);
    EXPECT_EQ(longer.message, "The report gives 1980 bytes of pulse data, the tape holds 980.");
    // Now the size is right and one row runs past the end. The ticks are still valid, so without
    // the check a piece would be cut from bytes the tape does not have.
    rows[1].end_offset = 1999;
    split_result outside = split_write(rows, tape, out_dir.path(), 980);
    EXPECT_EQ(outside.status, split_status::report_refused);
    EXPECT_EQ(outside.message, "Entry 2 ends at offset 1999, past the end of the tape (1000 bytes).");
    EXPECT_TRUE(out_dir.names().empty());
}

TEST_F(split_write_test, a_piece_that_cannot_be_written_is_named_with_the_reason_and_earlier_ones_stay)
{
    // A file system of its own can be filled to the last byte without touching the real disk.
    small_fs fs(64 * 1024);
    if (!fs.ok())
        GTEST_SKIP() << "cannot mount a small file system here";
    std::vector<report_entry> rows = {tools_row(1, rom_header, 20, 499), tools_row(2, rom_header, 500, 999)};
    rows[1].cut_before = true;
    // Both files must be in place before fill() takes the remaining space. They carry the names
    // the new pieces will want, so the test can see whether a failed write damages them.
    file_put(fs.file("splitted-0000.tap"), earlier_output("first of an earlier split"));
    file_put(fs.file("splitted-0001.tap"), earlier_output("second of an earlier split"));
    fs.fill();
    split_result result = split_write(rows, tape, fs.path(), 980);
    // The status stays done even though nothing was written: it tells that the split ran through,
    // and a caller has to look at failed to learn about the pieces.
    EXPECT_EQ(result.status, split_status::done);
    EXPECT_EQ(result.pieces, 2u);
    EXPECT_TRUE(result.written.empty());
    // An assertion that stops the test, since the lines below index into failed.
    ASSERT_EQ(result.failed.size(), 2u);
    EXPECT_EQ(result.failed[0].path, fs.file("splitted-0000.tap"));
    EXPECT_EQ(result.failed[0].message, fs.file("splitted-0000.tap") + ": " + g_strerror(ENOSPC));
    // Failed pieces do not appear in the log; just its heading is left.
    EXPECT_EQ(result.log, "Results of the split:\n");
    // A summary line with the counts, then one message per failed piece, with no newline at the
    // end.
    EXPECT_EQ(split_failure_text(result, fs.path()),
              "2 of 2 pieces could not be written into " + fs.path() + ".\n" + result.failed[0].message + "\n" +
                  result.failed[1].message);
    // The old files survive whole, which would not hold if the writer truncated the target before
    // it had the new content on disk.
    EXPECT_EQ(file_bytes(fs.file("splitted-0000.tap")), earlier_output("first of an earlier split"));
    EXPECT_EQ(file_bytes(fs.file("splitted-0001.tap")), earlier_output("second of an earlier split"));
    EXPECT_TRUE(writer_leftovers(fs.path()).empty());
}

TEST_F(split_write_test, a_read_only_folder_fails_every_piece)
{
    small_fs fs(64 * 1024);
    if (!fs.ok() || !fs.make_read_only())
        GTEST_SKIP() << "cannot mount a small file system here";
    std::vector<report_entry> rows = {tools_row(1, rom_header, 20, 499), tools_row(2, rom_header, 500, 999)};
    rows[1].cut_before = true;
    split_result result = split_write(rows, tape, fs.path(), 980);
    // The second piece is still tried after the first has failed.
    ASSERT_EQ(result.failed.size(), 2u);
    EXPECT_EQ(result.failed[1].message, fs.file("splitted-0001.tap") + ": " + g_strerror(EROFS));
    EXPECT_TRUE(result.written.empty());
}

TEST_F(split_write_test, replaces_a_link_at_a_pieces_name_and_leaves_its_target)
{
    // The link's target lies in the other folder. A writer that opened the piece's name directly
    // would follow the link and overwrite this file.
    const std::string target = source_dir.write("elsewhere.txt", earlier_output("the user's file"));
    ASSERT_EQ(symlink(target.c_str(), out_dir.file("splitted-0000.tap").c_str()), 0);
    std::vector<report_entry> rows = {tools_row(1, rom_header, 20, 499), tools_row(2, rom_header, 500, 999)};
    rows[1].cut_before = true;
    split_result result = split_write(rows, tape, out_dir.path(), 980);
    EXPECT_TRUE(result.failed.empty());
    // The name now belongs to a regular file holding the piece; the link itself was replaced.
    EXPECT_FALSE(g_file_test(out_dir.file("splitted-0000.tap").c_str(), G_FILE_TEST_IS_SYMLINK));
    EXPECT_EQ(out_dir.read("splitted-0000.tap"), chunk(20, 500));
    EXPECT_EQ(source_dir.read("elsewhere.txt"), earlier_output("the user's file"));
}

TEST_F(split_write_test, asked_not_to_replace_it_writes_no_piece_when_any_name_is_taken)
{
    std::vector<report_entry> rows = {tools_row(1, rom_header, 20, 499), tools_row(2, rom_header, 500, 999, "TWO")};
    rows[1].cut_before = true;
    // The name of the second piece is taken while that of the first is free. A writer that looked
    // at names one at a time would have written the first piece before noticing.
    out_dir.write("splitted-0001-(TWO).tap", earlier_output("earlier"));
    split_result result = split_write(rows, tape, out_dir.path(), 980, existing_output::refuse);
    EXPECT_EQ(result.status, split_status::output_exists);
    // The names in the way are reported with their full path.
    EXPECT_EQ(result.existing, std::vector<std::string>{out_dir.file("splitted-0001-(TWO).tap")});
    EXPECT_EQ(out_dir.names(), std::vector<std::string>{"splitted-0001-(TWO).tap"});
    EXPECT_EQ(out_dir.read("splitted-0001-(TWO).tap"), earlier_output("earlier"));
}

TEST_F(split_write_test, names_and_logs_every_piece_with_its_cleaned_name)
{
    const std::string long_name(300, 'L');
    // The names hold an escape sequence, 300 letters and a tab, one kind of trouble per piece.
    std::vector<report_entry> rows = {tools_row(1, rom_data, 20, 299, "\x1b[31mONE\r"),
                                      tools_row(2, rom_header, 300, 599, long_name),
                                      tools_row(3, rom_header, 600, 999, "TWO\tB")};
    rows[1].cut_before = rows[2].cut_before = true;
    split_result result = split_write(rows, tape, out_dir.path(), 980);
    EXPECT_TRUE(result.failed.empty());
    // 255 bytes less the 20 of the frame leave 235 letters.
    const std::string long_piece = "splitted-0001-(" + std::string(255 - 20, 'L') + ").tap";
    EXPECT_EQ(out_dir.names(),
              (std::vector<std::string>{"splitted-0000-([31mONE).tap", long_piece, "splitted-0002-(TWOB).tap"}));
    EXPECT_EQ(out_dir.read(long_piece), chunk(300, 600));
    // The log shows the name as shortened and cleaned for the file, not as the row has it.
    EXPECT_EQ(result.log, "Results of the split:\n"
                          "Filename: [31mONE - Start: 20 - End: 299 - Block len: 280\n"
                          "Filename: " + std::string(255 - 20, 'L') + " - Start: 300 - End: 599 - Block len: 300\n"
                          "Filename: TWOB - Start: 600 - End: 999 - Block len: 400\n");

    // The IDX lines drop control characters as well, on the opening line and on the cuts. Blanks
    // around a cut's name do stay there, as the earlier test with TWO shows. 0x12C is 300, the
    // start of row 2.
    std::vector<report_entry> analysed = {tools_row(1, rom_data, 20, 299, "\x1b[31mONE\r"),
                                          tools_row(2, rom_header, 300, 999, "TWO\tB\r")};
    EXPECT_EQ(split_points_analyze(analysed), "Split offsets as IDX entries:\n0x14\t\t[31mONE\n0x12C\t\tTWOB\n");
}

TEST_F(split_write_test, never_overwrites_the_source_with_a_chunk)
{
    // a tape that is itself the first piece of an earlier split, split again in its own folder
    std::string again = source_dir.write("splitted-0000.tap", image);
    // Neither row has a name, so the first piece would be called splitted-0000.tap, which is the
    // source itself.
    std::vector<report_entry> rows = {tools_row(1, rom_header, 20, 499), tools_row(2, rom_header, 500, 999)};
    rows[1].cut_before = true;
    split_result result = split_write(rows, again, source_dir.path(), 980);
    // The refusal covers just the piece that collides; the second one is still cut from the
    // untouched source.
    EXPECT_EQ(source_dir.read("splitted-0000.tap"), image);
    EXPECT_EQ(source_dir.read("splitted-0001.tap"), chunk(500, 1000));
    EXPECT_EQ(result.written.size(), 1u);
    ASSERT_EQ(result.failed.size(), 1u);
    EXPECT_EQ(result.failed[0].message, again + " is the tape being read: a tool never writes over it.");
}

}  // namespace

namespace {

// Two recorded programs split into two tapes that each read back whole.
TEST(split_round_trip, each_chunk_holds_one_program_that_reads_back)
{
    // Both programs go onto one tape, in this order, so piece i must hold files[i].
    std::vector<cbm_file> files = {cbm_test_file("ONE", 0x0801, 200), cbm_test_file("TWO", 0xC000, 120)};
    files[0].faults.noise_after = 10;  // too short to count as data
    bytes image = cbm_track_to_tap(cbm_encode_files(files, {}), 1);
    scratch_dir dir;
    std::string tape = dir.write("tools-programs.tap", image);

    // The same path the tools take: scan the image, turn the entries into rows, let the analysis
    // set the ticks in place, then split by them. The returned IDX text is not needed here.
    std::vector<report_entry> rows = tools_rows_of_scan(tools_scan(image));
    split_points_analyze(rows);
    // The size passed in comes from the image's real length less the 20-byte header.
    split_result result = split_write(rows, tape, dir.path(), static_cast<long>(image.size()) - 20);
    ASSERT_EQ(result.written.size(), 2u);
    // The pieces are written next to the source, which is why it shows up in the listing too.
    EXPECT_EQ(dir.names(), (std::vector<std::string>{"splitted-0000-(ONE).tap", "splitted-0001-(TWO).tap",
                                                     "tools-programs.tap"}));
    for (std::size_t i = 0; i < 2; ++i) {
        std::optional<bytes> chunk = dir.read(i == 0 ? "splitted-0000-(ONE).tap" : "splitted-0001-(TWO).tap");
        ASSERT_TRUE(chunk);
        // The first 16 header bytes must be the source's own.
        EXPECT_EQ(std::vector<std::uint8_t>(chunk->begin(), chunk->begin() + 16),
                  std::vector<std::uint8_t>(image.begin(), image.begin() + 16));
        // Writing the correct size into the piece must change nothing, which holds exactly when
        // the size field was right already.
        EXPECT_EQ(*chunk, with_size_field(*chunk));
        std::vector<cbm_tape_entry> entries = tools_scan(*chunk);
        // The noise and the pause behind the first program stay with it, as the cut falls right
        // before the next header. Both copies of header and data are present in each piece.
        EXPECT_EQ(tools_kinds(entries), i == 0 ? "H1 H2 P D1 D2 U P " : "H1 H2 P D1 D2 P ");
        // Reading back means more than finding the entries: the check bytes must hold and the name
        // must be that of the recorded program.
        for (const cbm_tape_entry &e : entries) {
            if (e.kind == cbm_entry_kind::header || e.kind == cbm_entry_kind::data) {
                EXPECT_TRUE(e.checkbyte_ok());
                EXPECT_EQ(e.name, files[i].name);
            }
        }
    }
}

}  // namespace
