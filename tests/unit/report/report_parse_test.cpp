// Reading the console's report into entries and the summary.
#include "report/report_parse.h"

#include <glib.h>
#include <glib/gstdio.h>
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fstream>
#include <sstream>
#include <string>

#include "scratch_dir.h"

namespace {

// What one reading yields. A report_reader writes into summary by reference and its callback fills
// entries, so the object has to outlive the reader bound to it.
struct parsed {
    std::vector<report_entry> entries;
    report_summary summary;
};

// Opened in binary mode so that carriage returns in the fixtures reach the parser. A file that
// cannot be opened gives an empty text.
std::string fixture_text(const char *name)
{
    std::ifstream in(std::string(TEST_DATA_DIR) + "/" + name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

parsed parse(const std::string &text)
{
    parsed p;
    report_parse_text(text, p.entries, p.summary);
    return p;
}

// A header with a TAP Size of 1000 (980 bytes of data), then the given entry lines.
std::string with_header(const std::string &entries, const char *size = "1000")
{
    // The size is a text so that cases can pass something that is no number. The Read test line
    // comes last because entry lines count from there on.
    return std::string("TAP Name    : T.TAP\nTAP Size    : ") + size +
           "\nChecksum test     : OK\nRead test         : OK\n" + entries;
}

TEST(report_parse, reads_the_fixture_report)
{
    parsed p;
    ASSERT_TRUE(report_parse_file(TEST_DATA_DIR, "report-two-files.txt", p.entries, p.summary));
    EXPECT_EQ(p.summary.tape_name, "/tapes/GAME.TAP");
    // TAP Size 1000 less the 20 bytes of the TAP header. Offsets and shares are measured against
    // these 980 bytes.
    EXPECT_EQ(p.summary.data_size, 980);
    EXPECT_TRUE(p.summary.checkbyte_test_passed);
    EXPECT_TRUE(p.summary.read_test_passed);
    ASSERT_EQ(p.entries.size(), 2u);

    const report_entry &e = p.entries[0];
    EXPECT_EQ(e.index, 1);
    EXPECT_EQ(e.type_descriptor, "C64 ROM-TAPE HEADER");
    EXPECT_EQ(e.offset, 20);
    EXPECT_EQ(e.data_start, 0x20);
    EXPECT_EQ(e.data_end, 0x100);
    EXPECT_EQ(e.end_offset, 499);
    // Both ends belong to the entry: 499 - 20 + 1 = 480. The coverage is 480 / 980 = 48.98
    // percent, rounded to 49.
    EXPECT_EQ(e.pulses, 480);
    EXPECT_EQ(e.coverage, 49);
    // The fractions are the offsets over the data size, 20 / 980 and 499 / 980.
    EXPECT_NEAR(e.start_fraction, 0.020408163, 1e-9);
    EXPECT_NEAR(e.end_fraction, 0.509183673, 1e-9);
    EXPECT_EQ(e.load_address, "033C");
    EXPECT_EQ(e.end_address, "03FC");
    EXPECT_EQ(e.file_name, "GAME");
    EXPECT_EQ(e.checkbyte, "OK");
    EXPECT_FALSE(e.read_errors.has_value());
    EXPECT_EQ(e.crc32, "1F2E3D4C");
    EXPECT_TRUE(e.first_copy);

    const report_entry &u = p.entries[1];
    EXPECT_EQ(u.index, 2);
    EXPECT_EQ(u.pulses, 500);
    EXPECT_EQ(u.coverage, 51);  // 51.02 rounds down
    EXPECT_FALSE(u.checkbyte.has_value());
    EXPECT_FALSE(u.first_copy);
    // The unrecognised stretch does not count as recognised.
    EXPECT_EQ(p.summary.recognised_total, 480);
}

TEST(report_parse, missing_file_fails)
{
    parsed p;
    EXPECT_FALSE(report_parse_file(TEST_DATA_DIR, "report-does-not-exist.txt", p.entries, p.summary));
    EXPECT_TRUE(p.entries.empty());
}

// report_parse takes the folder and adds the file name itself. The first call runs before the file
// exists and must fail; the second fills the same object.
TEST(report_parse, reads_dvreport_in_the_console_folder)
{
    scratch_dir dir("report-parse");
    parsed p;
    EXPECT_FALSE(report_parse(dir.path(), p.entries, p.summary));  // the console wrote no report
    const std::string text = with_header("File Type: T\nLocation: $14 -> $20 -> $100 -> $1F3\n");
    ASSERT_TRUE(g_file_set_contents(dir.file("dvreport.txt").c_str(), text.c_str(), -1, nullptr));
    EXPECT_TRUE(report_parse(dir.path(), p.entries, p.summary));
    ASSERT_EQ(p.entries.size(), 1u);
    EXPECT_EQ(p.entries[0].coverage, 49);
}

// Without a size there is nothing to measure positions against, so the offsets, pulses, coverage
// and fractions stay 0 although the Location line is well formed. The texts of the entry are read
// all the same.
TEST(report_parse, report_without_a_tap_size_lists_entries_without_positions)
{
    parsed p = parse("TAP Name    : T.TAP\nChecksum test     : OK\nRead test         : OK\n"
                     "File Type: C64 DATA\nLocation: $14 -> $20 -> $100 -> $1F3\nFile Name: GAME\n"
                     "Read Errors: 2\n");
    EXPECT_EQ(p.summary.data_size, 0);
    ASSERT_EQ(p.entries.size(), 1u);
    const report_entry &e = p.entries[0];
    EXPECT_EQ(e.type_descriptor, "C64 DATA");
    EXPECT_EQ(e.file_name, "GAME");
    EXPECT_EQ(e.read_errors, "2");
    EXPECT_EQ(e.offset, 0);
    EXPECT_EQ(e.end_offset, 0);
    EXPECT_EQ(e.pulses, 0);
    EXPECT_EQ(e.coverage, 0);
    EXPECT_EQ(e.start_fraction, 0.0);
    EXPECT_EQ(e.end_fraction, 0.0);
}

TEST(report_parse, carriage_returns_belong_to_the_line_ending)
{
    parsed p;
    ASSERT_TRUE(report_parse_file(TEST_DATA_DIR, "report-crlf.txt", p.entries, p.summary));
    EXPECT_EQ(p.summary.tape_name, "DOS.TAP");
    EXPECT_EQ(p.summary.data_size, 100);
    EXPECT_FALSE(p.summary.checkbyte_test_passed);
    EXPECT_TRUE(p.summary.read_test_passed);
    ASSERT_EQ(p.entries.size(), 1u);
    // Equal to the bare word, so the carriage return has been cut off along with the newline.
    EXPECT_EQ(p.entries[0].type_descriptor, "PAUSE");
    EXPECT_FALSE(p.entries[0].file_name.has_value());  // nothing after the key
    EXPECT_EQ(p.entries[0].crc32, "ABCD");
    EXPECT_EQ(p.summary.recognised_total, 80);  // pauses count as recognised
}

TEST(report_parse, recognised_total_by_type)
{
    struct {
        const char *type;
        long long recognised;
    } cases[] = {
        {"PAUSE", 100},
        {"CBM DATA", 100},
        {"UNRECOGNIZED", 0},
        {"UNRECOGNIZED (data after gap)", 0},
        {"UNRECOGNISED", 100},  // not the console's spelling: a real type
        {"unrecognized", 100},
    };
    for (const auto &c : cases) {
        // From $14 to $77 is 20 to 119, both included, so each type has 100 pulses to count or to
        // leave out.
        parsed p = parse(with_header(std::string("File Type: ") + c.type + "\nLocation: $14 -> $0 -> $0 -> $77\n"));
        EXPECT_EQ(p.summary.recognised_total, c.recognised) << c.type;
    }
}

TEST(report_parse, entry_fields)
{
    // The expected entry is a default one with the fields that the line should set; {} means that
    // the line leaves them all unset. Index and type are not compared, since the parsed entry has
    // them from its File Type line.
    struct {
        const char *name;
        const char *lines;
        report_entry expected;
    } cases[] = {
        {"read errors 0 leaves the text unset", "Read Errors: 0\n", {}},
        {"read errors 2", "Read Errors: 2\n", [] { report_entry e; e.read_errors = "2"; return e; }()},
        {"read errors 00 is a text", "Read Errors: 00\n", [] { report_entry e; e.read_errors = "00"; return e; }()},
        {"checkbyte failure", "Checkbyte Actual/Expected: $01/$02, FAIL\n",
         [] { report_entry e; e.checkbyte = "FAIL"; return e; }()},
        {"checkbyte pass", "Checkbyte Actual/Expected: $02/$02\n",
         [] { report_entry e; e.checkbyte = "OK"; return e; }()},
        {"first copy", " - File ID : REPEATED (FIRST)\n", [] { report_entry e; e.first_copy = true; return e; }()},
        {"second copy", " - File ID : REPEATED (SECOND)\n", {}},
        {"load and end address", "LA: $0801  EA: $9FFF  SZ: 38910\n",
         [] { report_entry e; e.load_address = "0801"; e.end_address = "9FFF"; return e; }()},
        {"LA with one word is ignored", "LA: $0801\n", {}},
        {"LA with a blank end word is ignored", "LA: $0801  EA: $\n", {}},
        {"later line replaces the earlier", "File Name: A\nFile Name: B\n",
         [] { report_entry e; e.file_name = "B"; return e; }()},
        {"file name absent", "File Name: \n", {}},
        {"key without its blank is no key", "File Name:X\nCRC32:1\n", {}},
        {"unknown lines are ignored", "Something: 12\nPilot: 3\n", {}},
    };
    for (const auto &c : cases) {
        parsed p = parse(with_header(std::string("File Type: T\n") + c.lines));
        ASSERT_EQ(p.entries.size(), 1u) << c.name;
        const report_entry &e = p.entries[0];
        // These are optionals, so an unset field and an empty text count as different.
        EXPECT_EQ(e.read_errors, c.expected.read_errors) << c.name;
        EXPECT_EQ(e.checkbyte, c.expected.checkbyte) << c.name;
        EXPECT_EQ(e.first_copy, c.expected.first_copy) << c.name;
        EXPECT_EQ(e.load_address, c.expected.load_address) << c.name;
        EXPECT_EQ(e.end_address, c.expected.end_address) << c.name;
        EXPECT_EQ(e.file_name, c.expected.file_name) << c.name;
        EXPECT_EQ(e.crc32, c.expected.crc32) << c.name;
    }
}

TEST(report_parse, location_and_tap_size)
{
    // Columns after location are the results. Shares round by adding a half and cutting the
    // fraction: 1 of 200 bytes is 0.5 percent and gives 1, 1 of 201 gives 0, and -478 of 980 is
    // -48.78 percent and gives -48. A share too large for int stops at 2147483647, and fractions
    // stop at 1.0. With a single byte of data, even offset 0 gives 1.0.
    struct {
        const char *name;
        const char *size;
        const char *location;
        long data_size;
        long offset, end_offset, pulses;
        int coverage;
        double start, end;
        long long recognised;
    } cases[] = {
        {"worked example", "1000", "$14 -> $20 -> $100 -> $1F3", 980, 20, 499, 480, 49, 20 / 980.0, 499 / 980.0, 480},
        {"half a percent goes up", "220", "$0 -> $0 -> $0 -> $0", 200, 0, 0, 1, 1, 0.0, 0.0, 1},
        {"just under half goes down", "221", "$0 -> $0 -> $0 -> $0", 201, 0, 0, 1, 0, 0.0, 0.0, 1},
        {"a single byte of data", "21", "$0 -> $0 -> $0 -> $0", 1, 0, 0, 1, 100, 1.0, 1.0, 1},
        {"TAP Size 20 fills no position", "20", "$14 -> $20 -> $100 -> $1F3", 0, 0, 0, 0, 0, 0.0, 0.0, 480},
        {"TAP Size below the header", "3", "$14 -> $20 -> $100 -> $1F3", 0, 0, 0, 0, 0, 0.0, 0.0, 480},
        {"TAP Size not a number", "lots", "$14 -> $20 -> $100 -> $1F3", 0, 0, 0, 0, 0, 0.0, 0.0, 480},
        {"TAP Size too large for any number", "99999999999999999999999", "$14 -> $0 -> $0 -> $1F3", 0, 0, 0, 0, 0,
         0.0, 0.0, 480},
        {"lower case hex and blanks", "1000", "$a  ->  $0->$0 -> $13", 980, 10, 19, 10, 1, 10 / 980.0, 19 / 980.0,
         10},
        {"three positions change nothing", "1000", "$14 -> $20 -> $100", 980, 0, 0, 0, 0, 0.0, 0.0, 0},
        {"a position that is no number", "1000", "$14 -> $20 -> $100 -> $zz", 980, 0, 0, 0, 0, 0.0, 0.0, 0},
        {"a position beyond any tape", "1000", "$14 -> $0 -> $0 -> $FFFFFFFFFFFFFFFFFFFFFFFF", 980, 0, 0, 0, 0, 0.0,
         0.0, 0},
        {"a share beyond any percentage", "21", "$0 -> $0 -> $0 -> $7FFFFFFF", 1, 0, 0x7FFFFFFF, 0x80000000L,
         2147483647, 1.0, 1.0, 0x80000000LL},
        {"end before start", "1000", "$1F3 -> $0 -> $0 -> $14", 980, 499, 20, -478, -48, 499 / 980.0, 20 / 980.0,
         -478},
    };
    for (const auto &c : cases) {
        // Where no data size results, the entry keeps zeros but its 480 pulses still enter
        // recognised_total. A location that cannot be read, with three positions or a bad number,
        // changes neither the entry nor the total.
        parsed p = parse(with_header(std::string("File Type: T\nLocation: ") + c.location + "\n", c.size));
        EXPECT_EQ(p.summary.data_size, c.data_size) << c.name;
        ASSERT_EQ(p.entries.size(), 1u) << c.name;
        const report_entry &e = p.entries[0];
        EXPECT_EQ(e.offset, c.offset) << c.name;
        EXPECT_EQ(e.end_offset, c.end_offset) << c.name;
        EXPECT_EQ(e.pulses, c.pulses) << c.name;
        EXPECT_EQ(e.coverage, c.coverage) << c.name;
        EXPECT_DOUBLE_EQ(e.start_fraction, c.start) << c.name;
        EXPECT_DOUBLE_EQ(e.end_fraction, c.end) << c.name;
        EXPECT_EQ(p.summary.recognised_total, c.recognised) << c.name;
    }
}

TEST(report_parse, malformed_location_keeps_the_earlier_one)
{
    // The second Location has two positions and is dropped as a whole. It must not clear the first
    // one, nor change the total that the first one added to.
    parsed p = parse(with_header("File Type: T\nLocation: $14 -> $20 -> $100 -> $1F3\nLocation: $1 -> $2\n"));
    ASSERT_EQ(p.entries.size(), 1u);
    EXPECT_EQ(p.entries[0].offset, 20);
    EXPECT_EQ(p.entries[0].pulses, 480);
    EXPECT_EQ(p.summary.recognised_total, 480);
}

TEST(report_parse, sections_and_entries)
{
    // No entry at all, with a valid size: empty list, nothing recognised.
    parsed none = parse(with_header("\n - FILE LIST -\n\n"));
    EXPECT_TRUE(none.entries.empty());
    EXPECT_EQ(none.summary.data_size, 980);
    EXPECT_EQ(none.summary.recognised_total, 0);

    // Entry keys before the Read test line belong to the header and are ignored there,
    // as are entry lines before the first entry; header keys after it are ignored too.
    parsed p = parse(
        "File Type: EARLY\nTAP Size    : 1000\nRead test         : FAIL - 3 errors\n"
        "File Name: ORPHAN\nTAP Size    : 50\nFile Type: ONE\nFile Type: ONE\nFile Type: TWO\nFile Type: \n");
    // The later TAP Size of 50 would have given 30. After the Read test line the header keys have
    // no effect.
    EXPECT_EQ(p.summary.data_size, 980);
    // The entries are read even though the test failed: the line opens the entry part whatever its
    // result.
    EXPECT_FALSE(p.summary.read_test_passed);
    // A File Type line opens a new entry even if it repeats the type before it or names none.
    // EARLY came before the entry part and is not among the four.
    ASSERT_EQ(p.entries.size(), 4u);
    EXPECT_EQ(p.entries[0].index, 1);
    EXPECT_EQ(p.entries[3].index, 4);
    EXPECT_FALSE(p.entries[0].file_name.has_value());
    EXPECT_FALSE(p.entries[3].type_descriptor.has_value());

    // Equal types share one pair, and the entry without a type is counted under an empty text.
    auto counts = report_count_types(p.entries);
    ASSERT_EQ(counts.size(), 3u);
    EXPECT_EQ(counts[0], (std::pair<std::string, int>{"ONE", 2}));
    EXPECT_EQ(counts[1], (std::pair<std::string, int>{"TWO", 1}));
    EXPECT_EQ(counts[2], (std::pair<std::string, int>{"", 1}));
}

TEST(report_parse, report_without_its_lines_keeps_earlier_values)
{
    parsed p = parse(with_header("File Type: T\nLocation: $14 -> $0 -> $0 -> $1F3\n"));
    ASSERT_EQ(p.summary.tape_name, "T.TAP");
    // Entries are emptied by hand, so what is left over from the first reading is the summary.
    p.entries.clear();
    report_parse_text("Read test         : OK\nFile Type: X\n", p.entries, p.summary);
    // The second report has neither a TAP Name nor a Checksum test line, so both values survive
    // from the first. A caller that wants a fresh summary has to pass a fresh one.
    EXPECT_EQ(p.summary.tape_name, "T.TAP");
    EXPECT_TRUE(p.summary.checkbyte_test_passed);
    EXPECT_EQ(p.summary.data_size, 0);  // the size and the total start again
    EXPECT_EQ(p.summary.recognised_total, 0);
}

TEST(report_parse, long_lines_come_in_pieces)
{
    // A piece of 255 characters ends the first part; the rest is read as a line of its own,
    // and here begins with a key.
    std::string filler(255, 'x');
    // With the 11 characters of its key this line is longer than one piece. 244 characters of the
    // name fit; the other 56 are read as a line without a key and ignored.
    std::string long_name(300, 'N');
    parsed p = parse(with_header("File Type: T\n" + filler + "File Name: SECOND\nFile Name: " + long_name + "\n"));
    ASSERT_EQ(p.entries.size(), 1u);
    // The 300-character name is cut after the first 255 characters of its line.
    EXPECT_EQ(p.entries[0].file_name, std::string(255 - 11, 'N'));

    // The same cut can start an entry: after 255 filler characters the rest of the line begins
    // with File Type.
    parsed q = parse(with_header("File Type: T\n" + filler + "File Type: HIDDEN\n"));
    ASSERT_EQ(q.entries.size(), 2u);
    EXPECT_EQ(q.entries[1].type_descriptor, "HIDDEN");

    // A line of exactly 254 characters and its newline is one piece.
    parsed r = parse(with_header("File Type: T\nFile Name: " + std::string(243, 'a') + "\n"));
    EXPECT_EQ(r.entries[0].file_name, std::string(243, 'a'));

    // Words of any length are taken whole.
    parsed s = parse(with_header("File Type: T\nLA: $" + std::string(200, '1') + "  EA: $" + std::string(20, '2') + "\n"));
    // The whole line is 5 + 200 + 7 + 20 = 232 characters, which still fits in one piece.
    EXPECT_EQ(s.entries[0].load_address, std::string(200, '1'));
    EXPECT_EQ(s.entries[0].end_address, std::string(20, '2'));
}

TEST(report_parse, texts_become_utf8_for_the_views)
{
    report_entry e;
    e.file_name = "CAF\xc9";             // ISO-8859-1
    e.type_descriptor = "CAF\xc3\x89";  // already UTF-8
    e.crc32 = "ABCD";
    report_entry_texts_to_utf8(e);
    // The single byte C9 becomes the pair C3 89. The type text has that pair already and must not
    // be converted again, and plain ASCII stays as it is.
    EXPECT_EQ(e.file_name, "CAF\xc3\x89");
    EXPECT_EQ(e.type_descriptor, "CAF\xc3\x89");
    EXPECT_EQ(e.crc32, "ABCD");
    EXPECT_FALSE(e.load_address.has_value());
}

// Every field of an entry, to compare two readings of one report.
std::string described(const report_entry &e)
{
    std::ostringstream out;
    out << e.index << '|' << e.coverage << '|' << e.offset << '|' << e.data_start << '|' << e.data_end << '|'
        << e.end_offset << '|' << e.pulses << '|' << e.start_fraction << '|' << e.end_fraction << '|'
        << e.first_copy << '|' << static_cast<int>(e.kind);
    // Goes through the column table shared with the report code, so a text column added there is
    // compared without a change here. The "=" before a text keeps an empty text, or the text
    // "unset", apart from an unset field.
    for (const entry_text_column &t : entry_text_columns)
        out << '|' << (e.*t.field ? "=" + *(e.*t.field) : std::string("unset"));
    return out.str();
}

// Puts a whole reading into one string, a line for the summary and one per entry, so that two
// readings compare in a single check and a failure prints both.
std::string described(const parsed &p)
{
    std::string text = std::to_string(p.summary.data_size) + " " + std::to_string(p.summary.recognised_total) + " " +
                       p.summary.tape_name.value_or("(none)") + " " + std::to_string(p.summary.checkbyte_test_passed) +
                       std::to_string(p.summary.read_test_passed) + "\n";
    for (const report_entry &e : p.entries)
        text += described(e) + "\n";
    return text;
}

// A report with what is hard on a reader that gets it in pieces: lines longer than a piece,
// one piece long, line endings with carriage returns, a last line without its newline.
std::string pieces_report()
{
    std::string text = with_header("File Type: C64 ROM-TAPE HEADER\r\nLocation: $14 -> $20 -> $100 -> $1F3\r\n"
                                   "LA: $033C  EA: $03FC  SZ: 192\n - File ID : REPEATED (FIRST)\n");
    // 411 characters with the key, so the line comes as one piece of 255 and a rest of 156.
    text += "File Name: " + std::string(400, 'N') + "\n";
    // The key starts exactly where the second piece does, so this line opens an entry of its own,
    // and the File Name after it belongs to that entry.
    text += std::string(255, 'x') + "File Type: HIDDEN IN A LONG LINE\n";
    text += "File Name: " + std::string(243, 'a') + "\n";
    // From $1F4 to $3E7 is 500 to 999, the last 500 of the 980 data bytes. The text stops after
    // the CRC32 without a newline, so a reader can tell that the line is complete only when told
    // that the input has ended.
    text += "File Type: UNRECOGNIZED\nLocation: $1F4 -> $0 -> $0 -> $3E7\nRead Errors: 2\nCRC32: 0123ABCD";
    return text;
}

// Feeds the text in runs of the given length, the last one possibly shorter. Entries arrive
// through the callback and the summary is written directly into p.
parsed parse_in_pieces(const std::string &text, std::size_t piece)
{
    parsed p;
    report_reader reader(p.summary, [&p](report_entry &&e) { p.entries.push_back(std::move(e)); });
    for (std::size_t at = 0; at < text.size(); at += piece)
        reader.feed(std::string_view(text).substr(at, piece));
    // Needed before p is returned: it ends the input, which completes a last line without a
    // newline and the entry that it belongs to.
    reader.finish();
    return p;
}

TEST(report_parse, a_report_read_in_pieces_reads_as_the_whole_text)
{
    const std::string reports[] = {pieces_report(), fixture_text("report-crlf.txt"),
                                   fixture_text("report-layout.txt")};
    for (const std::string &text : reports) {
        const std::string whole = described(parse(text));
        // One to three bytes cut inside keys and between carriage return and newline. 254 to 256
        // lie around the length at which a long line is split, 511 cuts just past two such pieces,
        // and 4096 takes the text of pieces_report in one call.
        for (std::size_t piece : {1u, 2u, 3u, 254u, 255u, 256u, 511u, 4096u})
            EXPECT_EQ(described(parse_in_pieces(text, piece)), whole) << "pieces of " << piece;
    }
}

TEST(report_parse, a_report_file_is_read_in_chunks_with_progress)
{
    // Long enough for several chunks, with lines across the chunks' ends.
    std::string text = with_header("");
    // Grows past two chunks, so that a third, shorter one is needed. Names of 0 to 299 characters
    // vary the line lengths, and the longest are split as long lines. The positions are decimal
    // digits which the parser takes as hex; their values do not matter, because both readings see
    // the same text.
    for (int i = 0; text.size() < 2 * report_read_chunk + 1000; ++i)
        text += "File Type: PAUSE\nLocation: $" + std::to_string(20 + i) + " -> $0 -> $0 -> $" +
                std::to_string(21 + i) + "\nFile Name: " + std::string(static_cast<std::size_t>(i % 300), 'n') + "\n";
    scratch_dir folder("report-read");
    const std::string path = folder.file("dvreport.txt");
    // The unnamed stream is destroyed at the end of the statement, which writes out and closes the
    // file before it is read.
    std::ofstream(path, std::ios::binary) << text;

    parsed p;
    report_reader reader(p.summary, [&p](report_entry &&e) { p.entries.push_back(std::move(e)); });
    std::vector<std::uint64_t> seen;
    std::string reason;
    // The callback gets the bytes done and the file's size, and returns true to go on.
    ASSERT_TRUE(report_read_file(path, reader, [&](std::uint64_t done, std::uint64_t total) {
        EXPECT_EQ(total, text.size());
        seen.push_back(done);
        return true;
    }, reason)) << reason;
    // finish() is not called here, unlike in parse_in_pieces: report_read_file has to complete the
    // last entry itself for the two readings to match.
    EXPECT_EQ(described(p), described(parse(text)));
    // Two full chunks and the rest, with one call after each.
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen.back(), text.size());

    // Stopped after the first chunk: nothing more is read, and no reason is given.
    parsed q;
    report_reader stopped(q.summary, [&q](report_entry &&e) { q.entries.push_back(std::move(e)); });
    EXPECT_FALSE(report_read_file(path, stopped, [](std::uint64_t, std::uint64_t) { return false; }, reason));
    // An empty reason with a false result means that the callback stopped the reading. A real
    // failure brings a text, so callers can tell the two apart.
    EXPECT_EQ(reason, "");
    EXPECT_LT(q.entries.size(), p.entries.size());
}

TEST(report_parse, only_a_regular_file_is_read_as_a_report)
{
    scratch_dir folder("report-read");
    const std::string fifo = folder.file("dvreport.txt");
    // Opening a FIFO for reading normally waits until someone writes to it. Nobody does here, so a
    // reader that simply opened the path would hang the test instead of returning.
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    struct refused_case {
        std::string path;
        const char *why;
    } cases[] = {
        {fifo, "a FIFO no one writes to"},
        {folder.path(), "a folder"},
        {folder.file("missing.txt"), "nothing"},
    };
    for (const refused_case &c : cases) {
        report_summary summary;
        // A refused path must not deliver an entry, so the callback itself is a failure.
        report_reader reader(summary, [](report_entry &&) { ADD_FAILURE() << "an entry"; });
        std::string reason;
        // Reads without a progress callback; the empty function has to be accepted.
        EXPECT_FALSE(report_read_file(c.path, reader, {}, reason)) << c.why;
        EXPECT_NE(reason, "") << c.why;
    }
}

TEST(report_parse, header_without_read_test_has_no_entries)
{
    // Without a Read test line the entry part is not opened, so File Type is passed over as an
    // unknown header line. The size above it is still taken.
    parsed p = parse("TAP Size    : 1000\nFile Type: T\n");
    EXPECT_TRUE(p.entries.empty());
    EXPECT_EQ(p.summary.data_size, 980);
}

}  // namespace
