// Tape split: automatic cut points, IDX lines, chunk names and the chunk files.
#include "tape/tape_split.h"

#include <gtest/gtest.h>

#include "tape_tools_fixture.h"

namespace {

// Checks how a tape is cut into one tape per program. The analysis ticks the report rows where a
// program starts, through cut_before, and returns those places as IDX lines; the writer then reads
// the same ticks, cuts the source image before each ticked row and writes every piece with a
// header of its own. The early tests feed hand-made rows to the analysis and the naming, the
// fixture tests tick rows by hand to test the writer alone, and the last test runs scan, analysis
// and writer in sequence.
constexpr const char *rom_header = "C64 ROM-TAPE HEADER";
constexpr const char *rom_data = "C64 ROM-TAPE DATA";
constexpr const char *turbo_header = "TURBOTAPE-250 HEADER";
constexpr const char *unrecognized = "UNRECOGNIZED";
constexpr const char *pause = "PAUSE";

struct typed_row {
    const char *type;
    long pulses;
};

// Lays the rows end to end from offset 20, just behind the tape header, and numbers them from 1.
// One pulse is taken as one byte and ends are inclusive: lengths 100 and 500 become 20-119 and
// 120-619.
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

// Gives the row numbers, which start at 1, not positions in the vector.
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
    // A header is ticked when data came before it. In the first case row 5 follows data and is
    // ticked, while row 6 is the repeat of that header and is not. Turbo Tape headers differ: both
    // rows of a pair are ticked. Unrecognized rows count as data from 20 pulses on, so 19 and 20
    // pin the limit from both sides.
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
        // Ticking all rows first means a row the analysis merely skips would show up as a wrong
        // tick.
        for (report_entry &row : rows)
            row.cut_before = true;  // earlier marks are replaced
        split_points_analyze(rows);
        EXPECT_EQ(ticked(rows), c.expected) << c.what;
    }
}

TEST(split_points_analyze, logs_the_cut_points_as_idx_lines)
{
    // The offsets sit on both sides of the change in the number of tabs: 0xFFFFF is the last with
    // five hex digits, 0x100000 the first with six. Row 1 has a name of blanks, which must not
    // count as a name, so the first line takes its offset from row 1 (0x14 = 20) but its name from
    // row 2.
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
    std::vector<report_entry> rows = {
        tools_row(1, rom_data, 20, 99),
        tools_row(2, rom_header, 100, 199, "LATER"),
    };
    // The data before the first cut has no named row, and LATER belongs to the piece after it, so
    // no line for offset 20 appears. 0x64 is offset 100, where row 2 starts.
    EXPECT_EQ(split_points_analyze(rows), "Split offsets as IDX entries:\n0x64\t\tLATER\n");
}

TEST(split_chunk_name, is_the_trimmed_name_made_safe_for_file_names)
{
    // Blanks and tabs are removed at the ends but kept inside the name. Each of the nine forbidden
    // characters becomes one underscore. Two dots may stay, since the writer puts the name in
    // parentheses within a longer file name. A name of blanks gives no name at all, the same as an
    // unset one.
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
    };
    for (const name_case &c : cases)
        EXPECT_EQ(split_chunk_name(c.file_name), c.expected) << c.file_name.value_or("(unset)");
}

// As the tape is written from image while the fixture is built, source_dir and image must stay
// declared before tape. Tests that split into out_dir can compare its complete list of names,
// because the source lies elsewhere.
class split_write_test : public ::testing::Test {
protected:
    scratch_dir source_dir;
    scratch_dir out_dir;
    bytes image = tools_tape_image(1000);
    std::string tape = source_dir.write("tools-two.tap", image);

    // The chunk file the writer makes: the source's first 16 header bytes, the chunk's size, its bytes.
    bytes chunk(long start, long end) const
    {
        // Copies the whole 20-byte header and lets with_size_field replace its last four bytes.
        bytes expected;
        for (long i = 0; i < 20; ++i)
            expected.push_back(image.at(i));
        // Here end is exclusive, unlike a row's end_offset: the row 20-299 is chunk(20, 300), 280
        // bytes of data.
        for (long i = start; i < end; ++i)
            expected.push_back(image.at(i));
        return with_size_field(expected);
    }
};

TEST_F(split_write_test, only_row_one_ticked_writes_the_whole_tape_named_after_the_first_named_row)
{
    std::vector<report_entry> rows = {tools_row(1, pause, 20, 99), tools_row(2, rom_header, 100, 999, " GAME ")};
    // A tick on the first row has nothing before it to cut off, but it does count as a cut point,
    // so the split goes ahead and yields a single piece.
    rows[0].cut_before = true;
    // The last argument is the length of the tape data without the header: 1000 - 20 = 980.
    split_result result = split_write(rows, tape, out_dir.path(), 980);
    EXPECT_EQ(result.status, split_status::done);
    // The piece takes its name from the first row in it that has one, here row 2, with the blanks
    // trimmed. The logged end is inclusive, so the length is 999 - 20 + 1 = 980.
    EXPECT_EQ(result.log, "Results of the split:\nFilename: GAME - Start: 20 - End: 999 - Block len: 980\n");
    EXPECT_EQ(out_dir.names(), std::vector<std::string>{"splitted-0000-(GAME).tap"});
    EXPECT_EQ(out_dir.read("splitted-0000-(GAME).tap"), chunk(20, 1000));
}

TEST_F(split_write_test, cuts_before_each_ticked_row)
{
    std::vector<report_entry> rows = {
        tools_row(1, rom_header, 20, 299),
        tools_row(2, rom_header, 300, 599, "X/Y:Z"),
        tools_row(3, rom_data, 600, 699),
        tools_row(4, rom_header, 700, 999),
    };
    // Two ticks give three pieces: whatever lies before the first tick is a piece too, though row
    // 1 is not ticked.
    rows[1].cut_before = true;
    rows[3].cut_before = true;
    split_result result = split_write(rows, tape, out_dir.path(), 980);
    // A name is looked for within the piece alone: the first piece stays (none) even though the
    // very next row is named. Row 3 has no tick and stays with row 2, so that piece runs from 300
    // to 699, 400 bytes.
    EXPECT_EQ(result.log,
              "Results of the split:\n"
              "Filename: (none) - Start: 20 - End: 299 - Block len: 280\n"
              "Filename: X_Y_Z - Start: 300 - End: 699 - Block len: 400\n"
              "Filename: (none) - Start: 700 - End: 999 - Block len: 300\n");
    EXPECT_EQ(out_dir.names(),
              (std::vector<std::string>{"splitted-0000.tap", "splitted-0001-(X_Y_Z).tap", "splitted-0002.tap"}));
    EXPECT_EQ(out_dir.read("splitted-0000.tap"), chunk(20, 300));
    EXPECT_EQ(out_dir.read("splitted-0001-(X_Y_Z).tap"), chunk(300, 700));
    EXPECT_EQ(out_dir.read("splitted-0002.tap"), chunk(700, 1000));
    EXPECT_EQ(source_dir.read("tools-two.tap"), image);
}

TEST_F(split_write_test, skips_a_chunk_that_lies_outside_the_image)
{
    // Row 2 claims bytes up to 1999 of a 1000-byte file. Its start at 500 is still inside, so a
    // check of the start alone would not be enough.
    std::vector<report_entry> rows = {tools_row(1, rom_header, 20, 499), tools_row(2, rom_header, 500, 1999)};
    rows[1].cut_before = true;
    // the report claims more data than the file holds: the last chunk cannot be read
    split_result result = split_write(rows, tape, out_dir.path(), 1980);
    // The piece is skipped whole, not shortened to the bytes that exist, and gets no log line; the
    // piece before it is unaffected.
    EXPECT_EQ(result.log, "Results of the split:\nFilename: (none) - Start: 20 - End: 499 - Block len: 480\n");
    EXPECT_EQ(out_dir.names(), std::vector<std::string>{"splitted-0000.tap"});
}

TEST_F(split_write_test, refuses_without_cut_points_or_source)
{
    std::vector<report_entry> rows = {tools_row(1, rom_header, 20, 999)};
    // Without a tick the split is refused before anything is written, even though the tape is
    // readable.
    EXPECT_EQ(split_write(rows, tape, out_dir.path(), 980).status, split_status::no_split_point);
    rows[0].cut_before = true;
    EXPECT_EQ(split_write(rows, source_dir.file("missing.tap"), out_dir.path(), 980).status,
              split_status::cannot_read);
    // 19 bytes are one less than a tape header, so the file opens but cannot be used as a source.
    source_dir.write("short.tap", slice(image, 0, 19));
    EXPECT_EQ(split_write(rows, source_dir.file("short.tap"), out_dir.path(), 980).status,
              split_status::cannot_read);
    EXPECT_TRUE(out_dir.names().empty());
}

TEST_F(split_write_test, leaves_out_a_chunk_that_could_not_be_written_whole)
{
    if (!full_disk_available())
        GTEST_SKIP() << "no /dev/full";
    // Just the first piece's name leads to the full device, so the second piece can still be
    // written normally.
    ASSERT_TRUE(out_dir.full_disk("splitted-0000.tap"));
    std::vector<report_entry> rows = {tools_row(1, rom_header, 20, 499), tools_row(2, rom_header, 500, 999)};
    rows[1].cut_before = true;
    split_result result = split_write(rows, tape, out_dir.path(), 980);
    // The split as a whole still counts as done; a caller learns of the lost piece from the log or
    // from written.
    EXPECT_EQ(result.status, split_status::done);
    // as with a chunk that cannot be created: no file, no log line, the other chunks still written
    EXPECT_EQ(result.log, "Results of the split:\nFilename: (none) - Start: 500 - End: 999 - Block len: 500\n");
    // The failed file is removed, and the second piece keeps its number 0001: pieces are numbered
    // by their place on the tape, not by how many were written.
    EXPECT_EQ(out_dir.names(), std::vector<std::string>{"splitted-0001.tap"});
    // Holds full paths, and just of the files that were written completely.
    EXPECT_EQ(result.written, std::vector<std::string>{out_dir.file("splitted-0001.tap")});
    EXPECT_EQ(out_dir.read("splitted-0001.tap"), chunk(500, 1000));
}

TEST_F(split_write_test, never_overwrites_the_source_with_a_chunk)
{
    // a tape that is itself the first piece of an earlier split, split again in its own folder
    std::string again = source_dir.write("splitted-0000.tap", image);
    // Neither row has a name, so the first piece would be called splitted-0000.tap, exactly the
    // name of the tape being read.
    std::vector<report_entry> rows = {tools_row(1, rom_header, 20, 499), tools_row(2, rom_header, 500, 999)};
    rows[1].cut_before = true;
    split_result result = split_write(rows, again, source_dir.path(), 980);
    // The first piece is given up to keep the source, while the second one is still written and is
    // the one entry in written.
    EXPECT_EQ(source_dir.read("splitted-0000.tap"), image);
    EXPECT_EQ(source_dir.read("splitted-0001.tap"), chunk(500, 1000));
    EXPECT_EQ(result.written.size(), 1u);
}

}  // namespace

namespace {

// Two recorded programs split into two tapes that each read back whole.
TEST(split_round_trip, each_chunk_holds_one_program_that_reads_back)
{
    std::vector<cbm_file> files = {cbm_test_file("ONE", 0x0801, 200), cbm_test_file("TWO", 0xC000, 120)};
    files[0].faults.noise_after = 10;  // too short to count as data
    bytes image = cbm_track_to_tap(cbm_encode_files(files, {}), 1);
    scratch_dir dir;
    std::string tape = dir.write("tools-programs.tap", image);

    // The rows come from a real scan here, so this also covers how the scan's entries, the ticks
    // and the writer's offsets fit together.
    std::vector<report_entry> rows = tools_rows_of_scan(tools_scan(image));
    split_points_analyze(rows);
    // The ticks set by the line above are what the writer cuts at; the length again leaves out the
    // 20 header bytes.
    split_result result = split_write(rows, tape, dir.path(), static_cast<long>(image.size()) - 20);
    // An assertion, since the checks below read both pieces by name.
    ASSERT_EQ(result.written.size(), 2u);
    EXPECT_EQ(dir.names(), (std::vector<std::string>{"splitted-0000-(ONE).tap", "splitted-0001-(TWO).tap",
                                                     "tools-programs.tap"}));
    for (std::size_t i = 0; i < 2; ++i) {
        std::optional<bytes> chunk = dir.read(i == 0 ? "splitted-0000-(ONE).tap" : "splitted-0001-(TWO).tap");
        ASSERT_TRUE(chunk);
        // The first 16 header bytes come unchanged from the source; the size behind them differs
        // and is checked separately below.
        EXPECT_EQ(std::vector<std::uint8_t>(chunk->begin(), chunk->begin() + 16),
                  std::vector<std::uint8_t>(image.begin(), image.begin() + 16));
        EXPECT_EQ(*chunk, with_size_field(*chunk));
        std::vector<cbm_tape_entry> entries = tools_scan(*chunk);
        // The cut lies right before the second program's header, so the short noise and the pause
        // after the first program stay in the first piece.
        EXPECT_EQ(tools_kinds(entries), i == 0 ? "H1 H2 P D1 D2 U P " : "H1 H2 P D1 D2 P ");
        for (const cbm_tape_entry &e : entries) {
            if (e.kind == cbm_entry_kind::header || e.kind == cbm_entry_kind::data) {
                EXPECT_TRUE(e.checkbyte_ok());
                // Both copies of header and data must carry the name of their own program, which
                // shows that no block ended up in the wrong piece.
                EXPECT_EQ(e.name, files[i].name);
            }
        }
    }
}

}  // namespace
