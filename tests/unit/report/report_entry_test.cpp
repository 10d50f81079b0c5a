// Entry kinds: told by the type text once, asked for by the views and the tape tools.
#include "report/report_entry.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "report/report_parse.h"

namespace {

// The questions an entry can answer yes to, with the letter the table below writes for each.
struct question {
    bool (*ask)(const report_entry &);
    char letter;
};
constexpr question questions[] = {
    {entry_is_pause, 'p'},           {entry_is_unrecognised, 'u'}, {entry_is_bare_unrecognised, 'b'},
    {entry_looks_unrecognised, 'l'}, {entry_is_rom_copy, 'r'},     {entry_is_rom_header, 'h'},
    {entry_is_turbotape_header, 't'},
};

std::string answers(const report_entry &e)
{
    std::string yes;
    for (const question &q : questions)
        if (q.ask(e))
            yes += q.letter;
    return yes;
}

struct kind_case {
    const char *type;  // null: no type text
    entry_kind kind;
    const char *answers;  // letters of the questions answered yes, in the order of questions
};

// The console's own types, and texts it may write cut short, in lower case, or with blanks
// left at the end of the line: only the exact upper-case beginnings count.
const kind_case kind_cases[] = {
    {"PAUSE", entry_kind::pause, "p"},
    {"PAUSE (long)", entry_kind::pause, "p"},
    {"PAUSE   ", entry_kind::pause, "p"},
    {"PAUS", entry_kind::other, ""},
    {"pause", entry_kind::other, ""},
    {" PAUSE", entry_kind::other, ""},
    {"C64 ROM-TAPE HEADER", entry_kind::rom_header, "rh"},
    {"C64 ROM-TAPE HEADER  ", entry_kind::rom_header, "rh"},
    {"C64 ROM-TAPE DATA", entry_kind::rom_data, "r"},
    {"C64 ROM-TAPE HEAD", entry_kind::rom_data, "r"},  // a header cut short is no header
    {"C64 ROM-TAPE", entry_kind::rom_data, "r"},
    {"C64 ROM-TAP", entry_kind::other, ""},
    {"c64 rom-tape header", entry_kind::other, ""},
    {"TURBOTAPE-250 HEADER", entry_kind::turbotape_header, "t"},
    {"TURBOTAPE-250 DATA", entry_kind::turbotape_data, ""},
    {"TURBOTAPE-250 HEAD", entry_kind::other, ""},
    {"UNRECOGNIZED", entry_kind::unrecognized, "ubl"},
    {"UNRECOGNIZED ", entry_kind::unrecognized_more, "ul"},  // a trailing blank: no longer the bare word
    {"UNRECOGNIZED\r", entry_kind::unrecognized_more, "ul"},
    {"UNRECOGNIZED (pilot)", entry_kind::unrecognized_more, "ul"},
    {"UNRECOGNIZE", entry_kind::unrecognized_partly, "l"},
    {"UNRECOGNI", entry_kind::unrecognized_partly, "l"},
    {"UNRECOGNISED", entry_kind::unrecognized_partly, "l"},
    {"UNRECOG", entry_kind::other, ""},
    {"unrecognized", entry_kind::other, ""},
    {"C64 DATA", entry_kind::other, ""},
    {"", entry_kind::other, ""},
    {nullptr, entry_kind::other, ""},
};

TEST(entry_kind, told_by_the_beginning_of_the_type_text)
{
    for (const kind_case &c : kind_cases) {
        const char *name = c.type ? c.type : "(none)";
        report_entry e;
        report_entry_set_type(e, c.type ? std::optional<std::string>(c.type) : std::nullopt);
        EXPECT_EQ(e.kind, c.kind) << name;
        EXPECT_EQ(e.type_descriptor, c.type ? std::optional<std::string>(c.type) : std::nullopt) << name;
        EXPECT_EQ(answers(e), c.answers) << name;
    }
}

TEST(entry_kind, set_by_the_parser_from_each_file_type_line)
{
    std::string text = "Read test         : OK\n";
    std::vector<entry_kind> expected;
    for (const kind_case &c : kind_cases) {
        if (!c.type)
            continue;
        text += std::string("File Type: ") + c.type + "\r\n";
        expected.push_back(c.kind);
    }
    // A line longer than the reader takes at once keeps its beginning, and with it its kind.
    text += "File Type: UNRECOGNIZED" + std::string(400, ' ') + "\n";
    expected.push_back(entry_kind::unrecognized_more);
    std::vector<report_entry> entries;
    report_summary summary;
    report_parse_text(text, entries, summary);

    ASSERT_EQ(entries.size(), expected.size());
    for (std::size_t i = 0; i < entries.size(); ++i)
        EXPECT_EQ(entries[i].kind, expected[i]) << entries[i].type_descriptor.value_or("(none)");
}

// The file list holds the texts made UTF-8 and tells the kind again from them.
TEST(entry_kind, the_texts_made_utf8_keep_their_kind)
{
    for (const kind_case &c : kind_cases) {
        if (!c.type)
            continue;
        report_entry e;
        report_entry_set_type(e, std::string(c.type) + "\xe9");
        report_entry_texts_to_utf8(e);
        EXPECT_EQ(e.type_descriptor, std::string(c.type) + "\xc3\xa9");
        EXPECT_EQ(entry_kind_of(e.type_descriptor), e.kind) << c.type;
    }
}

// The layout bar paints any sign of a fault yellow, the HTML summary flags only what the
// console states; the CBM file repair takes a checkbyte that is not OK as faulty.
TEST(entry_fault, the_bar_and_the_summary_read_faults_differently)
{
    struct fault_case {
        const char *errors;  // null: unset
        const char *check;   // null: unset
        bool checkbyte_failed, suspected, reported;
    } cases[] = {
        {nullptr, nullptr, false, false, false},
        {nullptr, "OK", false, false, false},
        {nullptr, "OK (late)", false, false, false},
        {nullptr, "FAIL", true, true, true},
        {nullptr, "FAILED", true, true, false},
        {nullptr, "", true, true, false},
        {nullptr, "ok", true, true, false},
        {"3", "OK", false, true, true},
        {"", "OK", false, true, false},  // the parser never leaves an empty text, the model might
    };
    for (const fault_case &c : cases) {
        report_entry e;
        if (c.errors)
            e.read_errors = c.errors;
        if (c.check)
            e.checkbyte = c.check;
        const std::string name =
            std::string(c.errors ? c.errors : "(unset)") + " / " + (c.check ? c.check : "(unset)");
        EXPECT_EQ(entry_checkbyte_failed(e), c.checkbyte_failed) << name;
        EXPECT_EQ(entry_fault_suspected(e), c.suspected) << name;
        EXPECT_EQ(entry_fault_reported(e), c.reported) << name;
    }
}

}  // namespace
