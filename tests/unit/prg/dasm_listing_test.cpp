// Whole listings of small PRG files: labels, short branches, data lines, the cassette header area.
#include "prg/dasm_listing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>

#include "dasm_test_support.h"

namespace
{

// While set, the catalogue gives these texts for the listing's frames instead of the built-in ones.
const std::map<std::string, std::string> *frame_catalogue = nullptr;

} // namespace

// Being defined in the test program, this function is the one the linker picks over the C
// library's gettext, so a test can swap the listing's format strings without installing a message
// catalogue.
extern "C" char *gettext(const char *msgid) noexcept
{
    // A map needs to hold only the frames it changes, since any other msgid falls through to the
    // normal lookup. The returned pointer leads into the map's own string, so the map has to stay
    // alive and unmodified while a listing is being built.
    if (frame_catalogue != nullptr) {
        const auto found = frame_catalogue->find(msgid);
        if (found != frame_catalogue->end())
            return const_cast<char *>(found->second.c_str());
    }
    // A null domain means the current default one, which is what the library's gettext uses.
    // Calling gettext here would only call this function again.
    return dgettext(nullptr, msgid);
}

namespace
{

struct listing_case {
    const char *name;
    std::vector<std::uint8_t> file;
    dasm_options options;
    std::string expected;
};

// The first value is written before the loop, so a count below 1 still gives one byte. With
// "TC000", 2 and "00" the result is a newline and "TC000   .byte $00,$00". The label has to be
// five characters wide to keep .byte in its column.
std::string bytes_line(const char *label, int count, const char *value)
{
    std::string text = "\n" + std::string(label) + "   .byte $" + value;
    for (int i = 1; i < count; ++i)
        text += std::string(",$") + value;
    return text;
}

// Eleven zeros and five CMP opcodes fill the first data line; the operand of the last CMP,
// an undocumented opcode, is the target of a branch at the end.
std::vector<std::uint8_t> branch_into_an_undocumented_opcode()
{
    // The zeros take offsets 0 to 10, the $C9 bytes 11 to 15 and $02 offset 16, which is $C010.
    // The BNE sits at offset 27, so its offset byte $F3 (-13) counts from 29 and lands on 16.
    // Changing the length of any run here means working out that byte again.
    std::vector<std::uint8_t> data(11, 0x00);
    data.insert(data.end(), {0xC9, 0xC9, 0xC9, 0xC9, 0xC9, 0x02});
    data.insert(data.end(), 10, 0xEA);
    data.insert(data.end(), {0xD0, 0xF3, 0x60});
    return prg(0xC000, data);
}

std::vector<std::uint8_t> header_area_then(std::vector<std::uint8_t> rest)
{
    // Loaded at $033C, these 21 bytes run up to $0350, so the first byte of rest is at $0351, the
    // address in the label T0351 of the case where data follows.
    std::vector<std::uint8_t> data(21, 0xEA);
    data.insert(data.end(), rest.begin(), rest.end());
    return prg(0x033C, data);
}

std::vector<std::uint8_t> zeros_then_load_of_offset_5()
{
    // The 45 zeros end at offset 44 and the LDA $C005 follows at $C02D. Its reference to offset 5
    // cuts the first line, so the runs are 0-4, 5-15, 16-31 and 32-44, giving the expected counts
    // 5, 11, 16 and 13.
    std::vector<std::uint8_t> data(45, 0x00);
    data.insert(data.end(), {0xAD, 0x05, 0xC0, 0x60});
    return prg(0xC000, data);
}

// With these options the 21 bytes at $033C are expected as NOP instructions, while the default
// options list the same bytes as data under a heading.
const dasm_options header_as_code{false, false};

// Each expected text is the opening, then one piece per line in file order; the bare "\n" pieces
// are the blank lines around data and after routine ends, so they count in the comparison. In the
// first case BEQ at $C005 goes to $C00D, 8 bytes on, and prints as *+8, whereas BNE at $C00B goes
// to $C002, 9 bytes back, and so needs the label BC002. The bytes after JMP JC000 still decode as
// instructions up to $C015, and only the last two zeros become data.
const listing_case listing_cases[] = {
    {"loop printing a text: labels, short branch, routine end, data",
     prg(0xC000, {0xA2, 0x00, 0xBD, 0x10, 0xC0, 0xF0, 0x06, 0x20, 0xD2, 0xFF, 0xE8, 0xD0,
                  0xF5, 0x4C, 0x00, 0xC0, 0x48, 0x45, 0x4C, 0x4C, 0x4F, 0x00, 0x00, 0x00}),
     {},
     opening(0, 0xC000, "", "", "\n;   C000: C00D ") + code("LDX #$00", "JC000") +
         code("LDA $C010,X", "BC002") + code("BEQ *+8") + code("JSR $FFD2") + code("INX") +
         code("BNE BC002") + code("JMP JC000") + "\n" + code("PHA") + code("EOR $4C") + code("JMP $004F") +
         "\n" + "\n" + "\nTC016   .byte $00,$00" + "\n"},
    {"calls inside and outside the file, a jump back",
     prg(0xC000, {0x20, 0x0A, 0xC0, 0x20, 0xD2, 0xFF, 0x4C, 0x00, 0xC0, 0xEA, 0xA9, 0x01, 0x60}),
     {},
     opening(0, 0xC000, "", "\n;   C00A: C000 ", "\n;   C000: C006 ") + code("JSR SC00A", "JC000") +
         code("JSR $FFD2") + code("JMP JC000") + "\n" + code("NOP") + code("LDA #$01", "SC00A") +
         code("RTS") + "\n" + "\n"},
    {"a call label outranks a jump label",
     prg(0xC000, {0x20, 0x06, 0xC0, 0x4C, 0x06, 0xC0, 0x60}),
     {},
     opening(0, 0xC000, "", "\n;   C006: C000 ", "\n;   C006: C003 ") + code("JSR SC006") +
         code("JMP SC006") + "\n" + code("RTS", "SC006") + "\n" + "\n"},
    {"an instruction in the I/O area gets no label, an I/O operand none either",
     prg(0xD020, {0xA9, 0x01, 0x8D, 0x20, 0xD0, 0xEA, 0xEA, 0xEA, 0xEA, 0xEA, 0xD0, 0xF4, 0x60}),
     {},
     opening(0, 0xD020) + code("LDA #$01") + code("STA $D020") + nops(5) + code("BNE $D020") + code("RTS") +
         "\n" + "\n"},
    {"the same code outside the I/O area is labelled",
     prg(0xC020, {0xA9, 0x01, 0x8D, 0x20, 0xC0, 0xEA, 0xEA, 0xEA, 0xEA, 0xEA, 0xD0, 0xF4, 0x60}),
     {},
     opening(0, 0xC020) + code("LDA #$01", "BC020") + code("STA BC020") + nops(5) + code("BNE BC020") +
         code("RTS") + "\n" + "\n"},
    {"an instruction cut off by the end of the file is data",
     prg(0xC000, {0xA2, 0x00, 0xA0, 0x00, 0xE8, 0xC8, 0xCA, 0x88, 0xAA, 0xA8, 0xAD}),
     {},
     opening(0, 0xC000) + code("LDX #$00") + code("LDY #$00") + code("INX") + code("INY") + code("DEX") +
         code("DEY") + code("TAX") + code("TAY") + "\n" + "\nTC00A   .byte $AD" + "\n"},
    {"a data run is split at offsets that are multiples of 16 and at a referenced byte",
     zeros_then_load_of_offset_5(),
     {},
     opening(0, 0xC000) + "\n" + bytes_line("TC000", 5, "00") + bytes_line("TC005", 11, "00") +
         bytes_line("TC010", 16, "00") + bytes_line("TC020", 13, "00") + "\n" + code("LDA TC005") +
         code("RTS") + "\n" + "\n"},
    {"an undocumented opcode at a code position is data with its code label",
     branch_into_an_undocumented_opcode(),
     {},
     opening(1, 0xC000) + "\n" + bytes_line("TC000", 11, "00") + ",$C9,$C9,$C9,$C9,$C9" +
         "\nBC010   .byte $02" + "\n" + nops(10) + code("BNE BC010") + code("RTS") + "\n" + "\n"},
    {"cassette header area followed by code",
     header_area_then({0x60}),
     {},
     opening(0, 0x033C) + "\n\n; Cassette I/O Buffer - Header" + bytes_line("T033C", 16, "EA") +
         bytes_line("T034C", 5, "EA") + "\n" + code("RTS") + "\n" + "\n"},
    {"cassette header area followed by data",
     header_area_then({0x00, 0x60}),
     {},
     opening(0, 0x033C) + "\n\n; Cassette I/O Buffer - Header" + bytes_line("T033C", 16, "EA") +
         bytes_line("T034C", 5, "EA") + "\n" + "\n" + "\nT0351   .byte $00" + "\n" + code("RTS") + "\n" +
         "\n"},
    {"cassette header area as code when the header is not excluded", header_area_then({0x60}), header_as_code,
     opening(0, 0x033C) + nops(21) + code("RTS") + "\n" + "\n"},
    {"jump targets found across the top of memory",
     prg(0xFFF0,
         {0x4C, 0xF0, 0xFF, 0xEA, 0xEA, 0xEA, 0xEA, 0xEA, 0xEA, 0xEA, 0xEA, 0xEA, 0xEA, 0xEA, 0xEA, 0xEA}),
     {},
     opening(0, 0xFFF0, "", "", "\n;   FFF0: FFF0 ") + code("JMP JFFF0", "JFFF0") + "\n" + nops(13) + "\n"},
};

TEST(dasm_listing, whole_listings)
{
    // The checks are EXPECT and carry the case name, so one wrong listing does not hide the
    // results of the cases after it.
    for (const listing_case &c : listing_cases) {
        std::string out;
        EXPECT_TRUE(dasm_listing(std::span<const std::uint8_t>(c.file), c.options, out)) << c.name;
        EXPECT_EQ(out, c.expected) << c.name;
    }
}

std::string read_file(const std::string &path)
{
    // Binary mode keeps line ends and bytes such as $1A as stored on every platform. A file that
    // can't be opened gives an empty string rather than an error, so callers have to check for
    // that themselves.
    std::ifstream stream(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>());
}

// Whole listings of the fixtures in the test data folder against their golden files
// (tests/data/dasm-regenerate-golden.sh rewrites them).
TEST(dasm_listing, golden_files)
{
    struct {
        const char *prg;
        const char *golden;
        dasm_options options;
    } const cases[] = {
        // Every documented opcode's text and operand; every undocumented one as data.
        {"dasm-every-opcode.prg", "dasm-every-opcode.dasm", {}},
        // SYS line, calls, jumps, long and short branches, data references, comments.
        {"dasm-sys-routines.prg", "dasm-sys-routines-comment.dasm", {true, true}},
    };
    for (const auto &c : cases) {
        const std::string data_dir = TEST_DATA_DIR;
        const std::string file = read_file(data_dir + "/" + c.prg);
        ASSERT_FALSE(file.empty()) << c.prg;
        const std::string expected = read_file(data_dir + "/" + c.golden);
        // An empty golden text means a missing or unreadable file; stopping here reports that by
        // name instead of as a listing that differs from nothing.
        ASSERT_FALSE(expected.empty()) << c.golden;
        std::string out;
        EXPECT_TRUE(dasm_listing(
            std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t *>(file.data()), file.size()),
            c.options, out))
            << c.prg;
        EXPECT_EQ(out, expected) << c.prg;
    }
}

// The text already in the buffer has to come out unchanged in front of the listing, which the
// flushing writer relies on too.
TEST(dasm_listing, appends_to_what_the_buffer_holds)
{
    const std::vector<std::uint8_t> file = prg(0xC000, {0x60});
    std::string out = "kept";
    ASSERT_TRUE(dasm_listing(std::span<const std::uint8_t>(file), {}, out));
    EXPECT_EQ(out, "kept" + opening(0, 0xC000) + code("RTS") + "\n" + "\n");
}

TEST(dasm_listing, files_without_data_give_nothing)
{
    // Sizes 0 and 1 lack a complete load address, and size 2 has the address but no data after it.
    // Each must return false and leave the buffer as it was.
    for (std::size_t size : {0u, 1u, 2u}) {
        const std::vector<std::uint8_t> file(size, 0x01);
        std::string out;
        EXPECT_FALSE(dasm_listing(std::span<const std::uint8_t>(file), {}, out)) << size;
        EXPECT_EQ(out, "") << size;
    }
}

TEST(dasm_listing, data_length_counts_modulo_64k)
{
    // 65,536 data bytes are a 16-bit count of 0: only the opening and the end are listed.
    std::vector<std::uint8_t> file(65538, 0x60);
    // Low byte first, this sets the load address to $1000 and leaves $60 in every data byte.
    file[0] = 0x00;
    file[1] = 0x10;
    EXPECT_EQ(listing(file), opening(0, 0x1000) + "\n");

    // One more byte lists that byte alone.
    file.push_back(0x00);
    // The count is now 65,537 modulo 65,536, which is 1. The line listed is therefore RTS, from
    // the first data byte $60; the appended $00 only raises the count.
    EXPECT_EQ(listing(file), opening(0, 0x1000) + code("RTS") + "\n" + "\n");
}

TEST(dasm_listing, progress_moves_every_1024_bytes)
{
    std::vector<std::uint8_t> file = prg(0x1000, std::vector<std::uint8_t>(4096, 0x00));
    std::vector<double> fractions;
    std::string out;
    dasm_listing(std::span<const std::uint8_t>(file), {}, out,
                 [&fractions](double fraction) { fractions.push_back(fraction); });
    // 4,096 bytes make four steps of 1,024, and the last report is exactly 1.0. These quarters are
    // exact in binary, so comparing doubles for equality works.
    EXPECT_EQ(fractions, (std::vector<double>{0.25, 0.5, 0.75, 1.0}));
}

// For a writer that sends the listing on as it is built: the pieces make the same listing.
TEST(dasm_listing, listing_in_pieces)
{
    std::vector<std::uint8_t> data(65000);
    // A fixed seed and wrapping 32-bit arithmetic give the same bytes on every run, so a failure
    // can be repeated. The top byte is taken because the low bits of such a generator repeat after
    // short periods.
    std::uint32_t state = 6502;
    for (auto &b : data) {
        state = state * 1664525u + 1013904223u;
        b = static_cast<std::uint8_t>(state >> 24);
    }
    const std::vector<std::uint8_t> file = prg(0x0801, data);
    for (const dasm_options options : {dasm_options{}, dasm_options{false, true}}) {
        const std::string whole = listing(file, options);
        std::string flushed;
        int flushes = 0;
        std::string out = "before";
        ASSERT_TRUE(
            dasm_listing(std::span<const std::uint8_t>(file), options, out, {}, [&](std::string &text) {
                // The callback gets the buffer itself and must empty it, or the same text would be
                // sent again with the next piece.
                EXPECT_GE(text.size(), prg_flush_size);
                flushed += text;
                text.clear();
                ++flushes;
            }));
        // The text present at the start leaves with the first piece, and whatever came after the
        // last flush is still in out, so only the two joined make the whole.
        EXPECT_EQ(flushed + out, "before" + whole);
        // This rules out a writer that hands over everything in one late piece. A listing 10.5
        // times the flush size, for instance, needs at least 9 flushes; the one subtracted leaves
        // room for pieces that overshoot the limit.
        EXPECT_GE(flushes, static_cast<int>(whole.size() / prg_flush_size) - 1);
    }
}

// A listing with the frames changed as frames_from_a_catalogue changes them: ".BYTE" on data
// lines, ", $" between their bytes and a colon after the label of an instruction.
std::string with_changed_frames(const std::string &listing)
{
    std::string changed;
    std::size_t start = 0;
    // The test is <= so that the empty piece after a final newline is visited too. A newline is
    // added back only where one was found, which keeps the number of lines unchanged.
    while (start <= listing.size()) {
        std::size_t end = listing.find('\n', start);
        if (end == std::string::npos)
            end = listing.size();
        std::string line = listing.substr(start, end - start);
        // A labelled line has a capital letter, four hex digits and three spaces, as in "TC000
        // .byte $00". The size check comes first because the later tests read up to column 8.
        const bool labelled =
            line.size() > 8 && line[0] >= 'A' && line[0] <= 'Z' &&
            std::all_of(line.begin() + 1, line.begin() + 5,
                        [](char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'); }) &&
            line.compare(5, 3, "   ") == 0;
        // Data lines are tested first, so one with a code label, such as "BC010   .byte $02", gets
        // .BYTE and no colon. For instructions the colon takes the place of the space right after
        // the label: "JC000   LDX" becomes "JC000:  LDX".
        if (labelled && line.compare(8, 7, ".byte $") == 0)
            line.replace(8, 5, ".BYTE");
        else if (labelled && std::strchr("BSJ", line[0]) != nullptr && line[8] >= 'A' && line[8] <= 'Z')
            line[5] = ':';
        // The replacement is three characters long, so the search resumes right behind it at at +
        // 3.
        for (std::size_t at = line.find(",$"); at != std::string::npos; at = line.find(",$", at + 3))
            line.replace(at, 2, ", $");
        changed += line;
        if (end < listing.size())
            changed += '\n';
        start = end + 1;
    }
    return changed;
}

// The frames written most are put together digit by digit while they are the built-in ones;
// frames a catalogue changes are formatted as the catalogue gives them.
TEST(dasm_listing, frames_from_a_catalogue)
{
    // Labels, data lines of several bytes, the cassette header area and KERNAL comments.
    const std::string stored = read_file(std::string(TEST_DATA_DIR) + "/dasm-sys-routines.prg");
    ASSERT_FALSE(stored.empty());
    const std::vector<std::uint8_t> file(stored.begin(), stored.end());
    std::vector<std::uint8_t> header_data(21, 0xEA);
    for (const std::uint8_t b : {0x20, 0xD2, 0xFF, 0x60, 0x01, 0x02, 0x03})
        header_data.push_back(b);
    const std::vector<std::uint8_t> header_file = prg(0x033C, header_data);
    for (const auto &f : {file, header_file}) {
        for (const dasm_options options : {dasm_options{}, dasm_options{false, true}}) {
            // The catalogue pointer is still null here, so this listing uses the built-in frames
            // and serves as the reference for both others.
            const std::string built_in = listing(f, options);
            // Other formats that print the same text.
            const std::map<std::string, std::string> same = {
                {"\n%s%04X %s.byte $%02X", "\n%s%4.4X %s.byte $%2.2X"},
                {",$%02X", ",$%2.2X"},
                {"\n%s%04X ", "\n%s%4.4X "},
            };
            // %4.4X and %2.2X print these values just as %04X and %02X do, but the format strings
            // differ, so the listing can't treat them as the built-in ones. Equal output then
            // shows that both ways of writing a line agree.
            frame_catalogue = &same;
            const std::string formatted = listing(f, options);
            const std::map<std::string, std::string> changed = {
                {"\n%s%04X %s.byte $%02X", "\n%s%04X %s.BYTE $%02X"},
                {",$%02X", ", $%02X"},
                {"\n%s%04X ", "\n%s%04X:"},
            };
            frame_catalogue = &changed;
            const std::string translated = listing(f, options);
            // Both maps end with this pass of the loop, so the pointer is cleared before it could
            // dangle, and before any later listing picks up changed frames.
            frame_catalogue = nullptr;
            EXPECT_EQ(formatted, built_in);
            const std::string expected = with_changed_frames(built_in);
            // Without this check, a file with no line to change would let the next comparison pass
            // while proving nothing.
            EXPECT_NE(expected, built_in);
            EXPECT_EQ(translated, expected);
        }
    }
}

TEST(dasm_listing, reads_the_file_at_a_path)
{
    const std::string path = std::string(TEST_BINARY_DIR) + "/dasm-listing-path.prg";
    const std::vector<std::uint8_t> file = prg(0xC000, {0xA9, 0x01, 0x60});
    {
        // The inner block closes the stream, so all bytes are on disk before the listing opens the
        // path.
        std::ofstream stream(path, std::ios::binary);
        stream.write(reinterpret_cast<const char *>(file.data()), static_cast<std::streamsize>(file.size()));
    }
    std::string out;
    std::string error;
    EXPECT_TRUE(dasm_listing(path, {}, out, {}, [&error](const std::string &message) { error = message; }));
    // Reading by path has to give the same text as passing the same bytes in memory, with the
    // error callback left uncalled or given nothing to report.
    EXPECT_EQ(out, listing(file));
    EXPECT_EQ(error, "");
    std::remove(path.c_str());
}

TEST(dasm_listing, unreadable_file_is_reported_and_appends_nothing)
{
    const std::string path = std::string(TEST_BINARY_DIR) + "/dasm-no-such-file.prg";
    std::string out;
    std::string error;
    EXPECT_FALSE(dasm_listing(path, {}, out, {}, [&error](const std::string &message) { error = message; }));
    EXPECT_EQ(out, "");
    // Searching backwards from position 0 can match only at the start, so this tests a prefix.
    EXPECT_EQ(error.rfind("Could not load data from file '" + path + "':\n\n", 0), 0u) << error;
    // The fixed parts of that prefix are 31 characters before the path and 4 after it, 35 in all.
    // A longer message means that a reason follows the blank line.
    EXPECT_GT(error.size(), path.size() + 35);
}

} // namespace
