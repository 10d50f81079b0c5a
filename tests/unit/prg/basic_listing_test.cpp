// BASIC listing: keyword and control-name expansion, quote mode and every fault that makes a file no listing.
#include "prg/basic_listing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <vector>

namespace
{

using bytes = std::vector<std::uint8_t>;

bytes read_file(const char *name)
{
    std::ifstream in(std::string(TEST_DATA_DIR) + "/" + name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A program at $0801 from its lines' texts, each line linked to the next, ended by a zero link.
bytes program(const std::vector<bytes> &lines, unsigned first_number = 10)
{
    // The load address comes first, low byte before high, and isn't counted in the addresses: the
    // byte after it lies at $0801.
    bytes file{0x01, 0x08};
    unsigned address = 0x0801;
    unsigned number = first_number;
    for (const auto &text : lines) {
        // A line takes 2 bytes for its link, 2 for its number, the text and a closing zero. Five
        // text bytes at $0801 give $0801 + 4 + 5 + 1 = $080B, the link written out by hand in the
        // PRINT "HI" case below.
        unsigned next = address + 4 + static_cast<unsigned>(text.size()) + 1;
        file.insert(file.end(),
                    {static_cast<std::uint8_t>(next & 0xFF), static_cast<std::uint8_t>(next >> 8),
                     static_cast<std::uint8_t>(number & 0xFF), static_cast<std::uint8_t>(number >> 8)});
        file.insert(file.end(), text.begin(), text.end());
        file.push_back(0);
        address = next;
        number += 10;
    }
    // The last line's link points at these two zeros. With no lines at all they directly follow
    // the load address, which is the valid empty program.
    file.insert(file.end(), {0x00, 0x00});
    return file;
}

// The same byte can read differently on each side of a quote: 0x91 is a control name inside and
// the keyword ON outside. Quote mode starts afresh on each line, while REM and DATA don't stop
// keyword expansion. Bytes without a name or character become a dot, except silent ones such as
// 0x06, which leave no trace.
TEST(basic_listing, valid_listings)
{
    struct {
        const char *name;
        bytes file;
        std::string expected;
    } cases[] = {
        {"empty program", {0x01, 0x08, 0x00, 0x00}, "\n"},
        {"PRINT \"HI\"",
         {0x01, 0x08, 0x0B, 0x08, 0x0A, 0x00, 0x99, 0x22, 0x48, 0x49, 0x22, 0x00, 0x00, 0x00},
         "\n10 PRINT\"HI\"\n"},
        {"0x91 is CRSR UP in quotes, ON outside", program({{0x22, 0x91, 0x22, 0x91}}),
         "\n10 \"{CRSR UP}\"ON\n"},
        {"0x05 named in any mode, 0x06 silent", program({{0x05, 0x06, 0x22, 0x05, 0x06, 0x22}}),
         "\n10 {WHITE}\"{WHITE}\"\n"},
        {"0xFF is a dot in and out of quotes", program({{0xFF, 0x22, 0xFF}}), "\n10 .\".\n"},
        {"unprintable bytes", program({{0x01, 0x04, 0x7F, 0x22, 0x80, 0xA1, 0xCB, 0x22, 0xCC}}),
         "\n10 ...\"...\".\n"},
        {"quoted controls and keyword bounds", program({{0x80, 0xCB, 0x22, 0x81, 0x82, 0xA0, 0x22, 0xA0}}),
         "\n10 ENDGO\"{ORANGE}{SHIFT+SPACE}\"CLOSE\n"},
        {"keywords after REM and in DATA", program({{0x8F, 0x20, 0x99}, {0x83, 0x20, 0xAA, 0x31}}),
         "\n10 REM PRINT\n20 DATA +1\n"},
        {"quote mode ends with the line", program({{0x22, 0x41}, {0x91}}), "\n10 \"A\n20 ON\n"},
        {"line numbers are unsigned", program({{0x41}}, 65535), "\n65535 A\n"},
    };
    for (const auto &c : cases) {
        std::string out;
        EXPECT_TRUE(basic_listing(c.file, out)) << c.name;
        EXPECT_EQ(out, c.expected) << c.name;
    }
}

TEST(basic_listing, every_keyword_and_control_name)
{
    // The counter is wider than a byte. Neither range used here contains 0x00, which would end the
    // line early, or 0x22, which would switch quote mode halfway.
    auto range = [](unsigned first, unsigned last) {
        bytes text;
        for (unsigned b = first; b <= last; ++b)
            text.push_back(static_cast<std::uint8_t>(b));
        return text;
    };
    // These codes have control names only in quote mode, so the range is wrapped in quotes;
    // outside, the same bytes would come out as keywords.
    bytes quoted = range(0x81, 0xA0);
    quoted.insert(quoted.begin(), 0x22);
    quoted.push_back(0x22);
    struct {
        const char *name;
        bytes text;
        std::string expected;
    } cases[] = {
        {"tokens 0x80 to 0xCB outside quotes", range(0x80, 0xCB),
         "ENDFORNEXTDATAINPUT#INPUTDIMREADLETGOTORUNIFRESTOREGOSUBRETURNREMSTOPONWAITLOADSAVEVERIFYDEFPOKE"
         "PRINT#PRINTCONTLISTCLRCMDSYSOPENCLOSEGETNEWTAB(TOFNSPC(THENNOTSTEP+-*/^ANDOR>=<SGNINTABSUSRFRE"
         "POSSQRRNDLOGEXPCOSSINTANATNPEEKLENSTR$VALASCCHR$LEFT$RIGHT$MID$GO"},
        {"controls 0x05 to 0x1F outside quotes", range(0x05, 0x1F),
         "{WHITE}{LOCK}{UNLOCK}{RETURN}{LOWER CASE}{CRSR DOWN}{REVS ON}{HOME}{DEL}{RED}{CRSR RIGHT}{GREEN}"
         "{BLUE}"},
        {"controls 0x81 to 0xA0 inside quotes", quoted,
         "\"{ORANGE}{F1}{F3}{F5}{F7}{F2}{F4}{F6}{F8}{SHIFT+RETURN}{UPPER CASE}{BLACK}{CRSR UP}{REVS OFF}"
         "{CLEAR}{INSERT}{BROWN}{LIGHT RED}{DARK GREY}{MEDIUM GREY}{LIGHT GREEN}{LIGHT BLUE}{LIGHT GREY}"
         "{PURPLE}{CRSR LEFT}{YELLOW}{CYAN}{SHIFT+SPACE}\""},
    };
    // The names are joined without separators, so one missing, extra or swapped table entry
    // changes the whole string. Codes without a name must add nothing: the 27 bytes from 0x05 to
    // 0x1F give only 13 names.
    for (const auto &c : cases) {
        std::string out;
        EXPECT_TRUE(basic_listing(program({c.text}), out)) << c.name;
        EXPECT_EQ(out, "\n10 " + c.expected + "\n") << c.name;
    }
}

TEST(basic_listing, next_line_found_through_the_link_only)
{
    // The first line's 0 byte is followed by junk; its link skips the junk.
    bytes file{0x01, 0x08, 0x09, 0x08, 0x0A, 0x00, 0x41, 0x00, 0xFF, 0xFF, 0x00, 0x00};
    std::string out;
    // The link $0809 leads to the closing zeros. Reading on straight after the text's zero would
    // take 0xFF,0xFF as a link, far outside the data.
    EXPECT_TRUE(basic_listing(file, out));
    EXPECT_EQ(out, "\n10 A\n");
}

// Links must point above the load address and stay within the data, each line needs text closed by
// a zero, and the chain must end in a complete two-byte zero link.
TEST(basic_listing, faults_make_no_listing)
{
    struct {
        const char *name;
        bytes file;
    } cases[] = {
        {"no data", {0x01, 0x08}},
        {"one zero byte", {0x01, 0x08, 0x00}},
        {"short file", {0x01}},
        {"link equal to the load address", {0x01, 0x08, 0x01, 0x08, 0x0A, 0x00, 0x41, 0x00, 0x00, 0x00}},
        {"link below the load address", {0x01, 0x08, 0x00, 0x07, 0x0A, 0x00, 0x41, 0x00, 0x00, 0x00}},
        {"link chain leaves the data", {0x01, 0x08, 0x00, 0x09, 0x0A, 0x00, 0x41, 0x00, 0x00, 0x00}},
        {"no text byte after the line number", {0x01, 0x08, 0x07, 0x08, 0x0A, 0x00}},
        {"text without terminating zero", {0x01, 0x08, 0x0B, 0x08, 0x0A, 0x00, 0x99, 0x22, 0x48}},
        {"last link has one byte only", {0x01, 0x08, 0x07, 0x08, 0x0A, 0x00, 0x41, 0x00, 0x00}},
    };
    for (const auto &c : cases) {
        std::string out = "kept";
        EXPECT_FALSE(basic_listing(c.file, out)) << c.name;
        EXPECT_EQ(out, "kept") << c.name;
    }
}

TEST(basic_listing, line_limit)
{
    // A second line whose link points to its own start is listed over and over.
    bytes loop{0x01, 0x08, 0x07, 0x08, 0x0A, 0x00, 0x41, 0x00, 0x07, 0x08, 0x14, 0x00, 0x42, 0x00};
    std::string out;
    // The second line sits at $0807 and links to $0807, which is above the load address and inside
    // the data. Only the line limit ends this loop, and the lines gathered until then are not
    // handed over.
    EXPECT_FALSE(basic_listing(loop, out));
    EXPECT_EQ(out, "");

    std::vector<bytes> lines(basic_listing_max_lines, bytes{0x41});
    std::string listed;
    EXPECT_TRUE(basic_listing(program(lines, 1), listed));
    // One newline opens the listing and one ends each line, hence the limit plus one.
    EXPECT_EQ(std::count(listed.begin(), listed.end(), '\n'), basic_listing_max_lines + 1);
    EXPECT_EQ(listed.substr(listed.size() - 9), "\n64831 A\n");

    // One line more still fits 16-bit links and line numbers: at 6 bytes a line the program ends
    // near $A000, and its last number is 64841. The refusal therefore comes from the limit alone.
    lines.push_back(bytes{0x41});
    listed.clear();
    EXPECT_FALSE(basic_listing(program(lines, 1), listed));
}

// A link that leads back into a line already listed would list the same bytes again and again:
// the listing is invalid at once, and the text built on the way stays within a few times the file.
TEST(basic_listing, link_back_into_a_listed_line)
{
    struct {
        const char *name;
        bytes file;
    } cases[] = {
        {"second line links to its own start", read_file("link-loops-forever.prg")},
        {"third line links back to the second",
         {0x01, 0x08, 0x07, 0x08, 0x0A, 0x00, 0x41, 0x00, 0x0D, 0x08, 0x14,
          0x00, 0x42, 0x00, 0x07, 0x08, 0x1E, 0x00, 0x43, 0x00, 0x00, 0x00}},
        // The second line's header and text are bytes of the first line's text.
        {"link into the text of the line itself",
         {0x01, 0x08, 0x06, 0x08, 0x0A, 0x00, 0x41, 0x0C, 0x08, 0x1E, 0x01, 0x42, 0x00, 0x00, 0x00}},
        // Line 0 -> 12 -> 8 -> end: the line at 8 runs on through the line at 12 to its zero byte.
        {"line running into a line listed before",
         {0x01, 0x08, 0x0D, 0x08, 0x0A, 0x00, 0x41, 0x00, 0xFF, 0xFF, 0x13,
          0x08, 0x28, 0x01, 0x09, 0x08, 0x1E, 0x00, 0x58, 0x00, 0x00, 0x00}},
    };
    for (const auto &c : cases) {
        ASSERT_GT(c.file.size(), prg_header_size) << c.name;
        std::string out = "kept";
        EXPECT_FALSE(basic_listing(c.file, out)) << c.name;
        EXPECT_EQ(out, "kept") << c.name;
        // Each byte lists as 14 characters at most; the string may have doubled once past that.
        EXPECT_LE(out.capacity(), 32 * c.file.size()) << c.name;
    }
}

// For a writer that cannot take text back: the same listing in pieces, and nothing at all for
// a file that turns out to be no listing only at its end.
TEST(basic_listing, listing_in_pieces)
{
    // About 130 characters a line: several pieces' worth of text.
    std::vector<bytes> lines(3000, bytes{0x99, 0x22, 0x93, 0x1C, 0x0E, 0x0E, 0x0E, 0x0E, 0x0E, 0x22});
    const bytes valid = program(lines);
    bytes broken_end = valid;
    broken_end.back() = 0x08; // the end marker becomes a link with no line after it
    struct {
        const char *name;
        bytes file;
    } cases[] = {
        {"3,000 lines", valid},
        {"3,000 lines, then a broken end", broken_end},
        {"empty program", {0x01, 0x08, 0x00, 0x00}},
        {"no data", {0x01, 0x08}},
    };
    for (const auto &c : cases) {
        std::string whole;
        const bool listing = basic_listing(c.file, whole);
        std::string flushed;
        int flushes = 0;
        std::string out = "before";
        const bool pieces = basic_listing(c.file, out, [&](std::string &text) {
            EXPECT_GE(text.size(), prg_flush_size) << c.name;
            flushed += text;
            text.clear();
            ++flushes;
        });
        EXPECT_EQ(pieces, listing) << c.name;
        EXPECT_EQ(flushed + out, listing ? "before" + whole : "before") << c.name;
        if (whole.size() > 2 * prg_flush_size) {
            EXPECT_GE(flushes, 2) << c.name;
        }
    }
}

TEST(basic_listing, invalid_text_and_unreadable_file)
{
    EXPECT_EQ(basic_listing_invalid_text(), "\nNot a valid CBM BASIC listing!\n");
    std::string message;
    std::string out;
    const std::string path = std::string(TEST_BINARY_DIR) + "/no-such-dir/missing.prg";
    // The overload taking a path reports a load failure through the callback as well as by
    // returning false.
    EXPECT_FALSE(basic_listing(path, out, [&](const std::string &m) { message = m; }));
    // Searching from position 0 only tests the start of the message; the reason after the blank
    // line is left open.
    EXPECT_EQ(message.rfind("Could not load data from file '" + path + "':\n\n", 0), 0u) << message;
}

TEST(basic_listing, golden_file)
{
    std::string out;
    auto fail = [&](const std::string &m) { ADD_FAILURE() << m; };
    // A load error is recorded as a test failure with its message, and the assertion stops before
    // an empty result is compared.
    ASSERT_TRUE(basic_listing(std::string(TEST_DATA_DIR) + "/prg-hello-basic.prg", out, fail));
    // Binary mode keeps line ends as stored, so the comparison is byte for byte on every platform.
    std::ifstream in(std::string(TEST_DATA_DIR) + "/prg-hello-basic.bas", std::ios::binary);
    EXPECT_EQ(out, std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()));
}

} // namespace
