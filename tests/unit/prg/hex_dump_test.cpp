// Hex View text: row layout, short rows, address wrap, character column and load failures.
#include "prg/hex_dump.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <vector>

#include "test_files.h"

namespace
{

// Builds a PRG image as hex_dump reads it: two bytes of load address, low byte first, then the
// data. 0x0801 is stored as 01 08. The casts keep 16 bits of load, so an address above 0xFFFF
// would lose its upper part.
std::vector<std::uint8_t> prg(unsigned load, std::vector<std::uint8_t> data)
{
    std::vector<std::uint8_t> file(2 + data.size());
    file[0] = static_cast<std::uint8_t>(load & 0xFF);
    file[1] = static_cast<std::uint8_t>(load >> 8);
    std::copy(data.begin(), data.end(), file.begin() + 2);
    return file;
}

// Makes bytes that count up from first and wrap after FF. counting(17) runs from 30 to 40 in hex,
// and a run of 256 or more goes through all byte values, so the longer dumps meet printable and
// unprintable bytes alike.
std::vector<std::uint8_t> counting(std::size_t count, std::uint8_t first = 0x30)
{
    std::vector<std::uint8_t> data(count);
    for (std::size_t i = 0; i < count; ++i)
        data[i] = static_cast<std::uint8_t>(first + i);
    return data;
}

// Stands for the hex columns that a short row leaves empty. A column is two digits and a blank, so
// one byte in a row leaves 15 * 3 = 45 blanks and two bytes leave 14 * 3 = 42.
std::string blanks(std::size_t count)
{
    return std::string(count, ' ');
}

// Drops the result of hex_dump, so it suits files known to hold data. character_column counts back
// four characters from the end of the text, which needs a dump that is not empty.
std::string dump(const std::vector<std::uint8_t> &file, bool convert = false)
{
    std::string out;
    hex_dump(file, convert, out, nullptr);
    return out;
}

TEST(hex_dump, rows_for_short_and_full_data)
{
    // A row starts with its newline and has none at its end; the closing newline belongs to the
    // dump as a whole. That is why rows can be joined as they are and "\n" is added once, after
    // the last one.
    const std::string row16 = "\n0801: 30 31 32 33 34 35 36 37 38 39 3A 3B 3C 3D 3E 3F '0123456789......'";
    struct {
        const char *name;
        std::vector<std::uint8_t> file;
        std::string expected;
    } cases[] = {
        {"load address only", prg(0x0801, {}), ""},
        {"one data byte", prg(0x0801, {0x41}), "\n0801: 41 " + blanks(45) + "'A'\n"},
        {"two data bytes", prg(0x0801, {0x41, 0x20}), "\n0801: 41 20 " + blanks(42) + "'A '\n"},
        {"sixteen data bytes", prg(0x0801, counting(16)), row16 + "\n"},
        {"seventeen data bytes", prg(0x0801, counting(17)), row16 + "\n0811: 40 " + blanks(45) + "'.'\n"},
        {"address wraps past FFFF", prg(0xFFF8, counting(32, 0x41)),
         "\nFFF8: 41 42 43 44 45 46 47 48 49 4A 4B 4C 4D 4E 4F 50 'ABCDEFGHIJKLMNOP'"
         "\n0008: 51 52 53 54 55 56 57 58 59 5A 5B 5C 5D 5E 5F 60 'QRSTUVWXYZ......'\n"},
    };
    for (const auto &c : cases) {
        std::string out;
        bool produced = hex_dump(c.file, false, out, nullptr);
        // The result has to agree with the text: true when rows were written, false when the file
        // holds nothing after its load address.
        EXPECT_EQ(produced, !c.expected.empty()) << c.name;
        EXPECT_EQ(out, c.expected) << c.name;
    }
}

TEST(hex_dump, files_without_data_append_nothing)
{
    // No byte at all, half a load address, and a load address without data. The text already in
    // out must stay as it was, without even the closing newline.
    for (std::size_t length : {0, 1, 2}) {
        std::string out = "kept";
        std::vector<std::uint8_t> file(length, 0x08);
        EXPECT_FALSE(hex_dump(file, true, out, nullptr)) << length;
        EXPECT_EQ(out, "kept") << length;
    }
}

TEST(hex_dump, character_column)
{
    // With conversion, 01 to 1A turn into the letters A to Z, while 00 and 1B to 1F stay dots. 7E
    // is a dot although ASCII can print it, and the dot for 2E is the character itself.
    struct {
        std::uint8_t byte;
        char plain;
        char converted;
    } cases[] = {
        {0x01, '.', 'A'}, {0x1A, '.', 'Z'}, {0x41, 'A', 'A'}, {0x00, '.', '.'}, {0x1B, '.', '.'},
        {0x1F, '.', '.'}, {0xC1, '.', '.'}, {0x80, '.', '.'}, {0x20, ' ', ' '}, {0x39, '9', '9'},
        {0x7A, 'z', 'z'}, {0x7E, '.', '.'}, {0x2E, '.', '.'},
    };
    for (const auto &c : cases) {
        auto file = prg(0x1000, {c.byte});
        // Quote, character, quote and newline: the four characters that end a dump of one byte.
        // Index 1 is the character, which is replaced below for the converted run.
        std::string expected_tail = std::string("'") + c.plain + "'\n";
        std::string out = dump(file, false);
        EXPECT_EQ(out.substr(out.size() - 4), expected_tail) << int(c.byte);
        expected_tail[1] = c.converted;
        out = dump(file, true);
        EXPECT_EQ(out.substr(out.size() - 4), expected_tail) << int(c.byte);
    }
}

TEST(hex_dump, full_file_fits_the_initial_buffer_and_reports_progress)
{
    auto file = prg(0x0000, std::vector<std::uint8_t>(65536, 0xEA));
    std::vector<double> fractions;
    std::string out;
    ASSERT_TRUE(hex_dump(file, false, out, [&](double f) { fractions.push_back(f); }));
    // 65536 bytes make 4096 rows. A row takes 7 characters for newline and address, 48 for the
    // bytes and 18 for the quoted text, 73 in all; 4096 * 73 plus the closing newline is 299009.
    EXPECT_EQ(out.size(), 299009u);
    EXPECT_LE(out.size(), 0x4A000u);
    // Progress comes once per 1024 bytes, before they are done: the first call gives 0 and the
    // last 63/64, so a caller must not wait for 1.0 to know that the dump is complete.
    ASSERT_EQ(fractions.size(), 64u);
    EXPECT_EQ(fractions.front(), 0.0);
    EXPECT_DOUBLE_EQ(fractions[1], 1024.0 / 65536.0);
    EXPECT_LT(fractions.back(), 1.0);
    // The last row with its 73 characters, and the closing newline.
    EXPECT_EQ(out.substr(out.size() - 74),
              "\nFFF0: EA EA EA EA EA EA EA EA EA EA EA EA EA EA EA EA '................'\n");
}

// A caller reading the file in pieces gets the same dump as from the whole file.
TEST(hex_dump, rows_in_pieces_make_the_whole_dump)
{
    // A full row is one format with 17 numbers, the address and sixteen bytes. The strings are
    // named locals because the texts are built from their c_str() pointers, which must stay valid
    // while the dumps run.
    const std::string full =
        "\n%04X: %02X %02X %02X %02X %02X %02X %02X %02X %02X %02X %02X %02X %02X %02X %02X %02X ";
    const std::string head = "\n%04X: ", group = "%02X ", missing = "   ", quote = "'", end = "\n";
    // Equal to the built-in pieces, but formatted row by row as a catalogue's would be.
    const hex_dump_texts formatted{full.c_str(),    head.c_str(),  group.c_str(),
                                   missing.c_str(), quote.c_str(), end.c_str()};
    // The piece lengths are multiples of 16, so a cut falls between two rows. The lengths also
    // give short last rows (4099 = 4 * 1024 + 3) and addresses that pass FFFF, once in the first
    // piece and once after 64 KB.
    struct {
        unsigned load;
        std::size_t data_length;
        std::size_t piece;
    } cases[] = {
        {0x0801, 1, 16},      {0x0801, 16, 16},           {0x0801, 1000, 32},
        {0xFFF8, 4099, 1024}, {0x0000, 65536 + 40, 4096},
    };
    for (const auto &c : cases) {
        const auto file = prg(c.load, counting(c.data_length, 0x07));
        for (const bool convert : {false, true}) {
            for (const hex_dump_texts &texts : {hex_dump_catalogue_texts(), formatted}) {
                std::string whole;
                ASSERT_TRUE(hex_dump(file, convert, whole, nullptr, texts));
                std::string pieces = "before";
                for (std::size_t k = 0; k < c.data_length; k += c.piece) {
                    // Skips the load address and the k bytes already dumped. The loop condition
                    // leaves at least one byte here, and the minimum below shortens the last
                    // piece.
                    const auto data = std::span<const std::uint8_t>(file).subspan(2 + k);
                    // The address is passed on without wrapping: the second piece from FFF8 starts
                    // at 0x103F8, and its row must still read 03F8.
                    hex_dump_rows(data.first(std::min(c.piece, data.size())),
                                  c.load + static_cast<unsigned>(k), convert, pieces, texts);
                }
                // hex_dump_rows writes rows alone, so whoever joins the pieces adds the end of the
                // dump once.
                pieces += texts.dump_end;
                EXPECT_EQ(pieces, "before" + whole) << c.data_length << " in pieces of " << c.piece;
            }
        }
    }
}

TEST(hex_dump, appends_to_existing_text)
{
    std::string out = "before";
    ASSERT_TRUE(hex_dump(prg(0x0801, {0x42}), false, out, nullptr));
    EXPECT_EQ(out, "before\n0801: 42 " + blanks(45) + "'B'\n");
}

TEST(hex_dump, unreadable_file_is_reported)
{
    std::string message;
    std::string out;
    // The folder is missing too, so opening fails whatever rights the user has.
    const std::string path = std::string(TEST_BINARY_DIR) + "/no-such-dir/missing.prg";
    EXPECT_FALSE(hex_dump(path, false, out, nullptr, [&](const std::string &m) { message = m; }));
    EXPECT_EQ(out, "");
    EXPECT_EQ(message.rfind("Could not load data from file '" + path + "':\n\n", 0), 0u) << message;
    EXPECT_GT(message.size(), path.size() + 34);
}

TEST(hex_dump, golden_files)
{
    // The screen code file is dumped twice, so its two expected texts differ by the convert flag
    // alone.
    struct {
        const char *prg;
        const char *expected;
        bool convert;
    } cases[] = {
        {"prg-hello-basic.prg", "prg-hello-basic.hex", false},
        {"prg-screen-codes.prg", "prg-screen-codes.hex", false},
        {"prg-screen-codes.prg", "prg-screen-codes-converted.hex", true},
    };
    for (const auto &c : cases) {
        std::string out;
        auto fail = [&](const std::string &m) { ADD_FAILURE() << m; };
        ASSERT_TRUE(hex_dump(std::string(TEST_DATA_DIR) + "/" + c.prg, c.convert, out, nullptr, fail))
            << c.prg;
        EXPECT_EQ(out, read_file(std::string(TEST_DATA_DIR) + "/" + c.expected)) << c.expected;
    }
}

} // namespace

namespace
{

TEST(hex_dump, row_pieces_from_a_catalogue)
{
    // 37 bytes from FFF8 give two full rows, the second at 0008, and a row of five bytes at 0018,
    // so both the full-row format and the single pieces are used.
    auto file = prg(0xFFF8, counting(37, 0x3E));
    std::string built_in;
    ASSERT_TRUE(hex_dump(file, false, built_in, nullptr));

    // The same pieces given as a catalogue would give them build each row by formatting.
    const std::string full =
        "\n%04X: %02X %02X %02X %02X %02X %02X %02X %02X %02X %02X %02X %02X %02X %02X %02X %02X ";
    const std::string short_head = "\n%04X: ", group = "%02X ", missing = "   ", quote = "'", end = "\n";
    hex_dump_texts same{full.c_str(),    short_head.c_str(), group.c_str(),
                        missing.c_str(), quote.c_str(),      end.c_str()};
    std::vector<double> fractions;
    std::string formatted;
    ASSERT_TRUE(hex_dump(
        file, false, formatted, [&](double f) { fractions.push_back(f); }, same));
    EXPECT_EQ(formatted, built_in);
    // 37 bytes are fewer than the 1024 between two reports, which leaves the one at the start.
    EXPECT_EQ(fractions, std::vector<double>{0.0});

    // Differs from the built-in row in digit case and separators, so the output shows which piece
    // wrote which part.
    const std::string changed_full =
        "\n%04x|%02x %02x %02x %02x %02x %02x %02x %02x %02x %02x %02x %02x %02x %02x %02x %02x|";
    const std::string changed_short = "\n%04x|", changed_group = "%02x.", changed_missing = "_",
                      changed_quote = "\"";
    hex_dump_texts changed{changed_full.c_str(),    changed_short.c_str(), changed_group.c_str(),
                           changed_missing.c_str(), changed_quote.c_str(), ""};
    std::string out;
    // One full row and a row of two bytes. The second address is 0xFFFF + 16 = 0x1000F, written as
    // 000f, and the 14 missing bytes give 14 underscores.
    ASSERT_TRUE(hex_dump(prg(0xFFFF, counting(18, 0x41)), false, out, nullptr, changed));
    EXPECT_EQ(out, "\nffff|41 42 43 44 45 46 47 48 49 4a 4b 4c 4d 4e 4f 50|\"ABCDEFGHIJKLMNOP\""
                   "\n000f|51.52.______________\"QR\"");
}

} // namespace
