// The HTML summary page.
#include "report/report_html.h"

#include <gtest/gtest.h>

namespace {

// Null leaves a field unset, while "" sets it to an empty text; the row class and the cells must
// treat both alike. Index, coverage and pulses are fixed because the expected row below spells
// them out.
report_entry entry(const char *type, const char *errors, const char *check)
{
    report_entry e;
    e.index = 3;
    e.coverage = 49;
    e.pulses = 480;
    // Sets the kind together with the text. Assigning type_descriptor directly would store the
    // text and leave the kind as it was.
    if (type)
        report_entry_set_type(e, type);
    if (errors)
        e.read_errors = errors;
    if (check)
        e.checkbyte = check;
    return e;
}

// An entry of the bare unrecognised type is danger even with read errors and a failed checkbyte,
// so the type is weighed before the faults. Faults then make a warning, and whatever is left is
// success, an entry without a type included.
TEST(report_html, row_classes)
{
    struct {
        report_entry e;
        const char *expected;
    } cases[] = {
        {entry("CBM DATA", nullptr, nullptr), "success"},
        {entry("CBM DATA", nullptr, "OK"), "success"},
        {entry("CBM DATA", nullptr, "FAIL"), "warning"},
        {entry("CBM DATA", "2", "OK"), "warning"},
        {entry("CBM DATA", "", nullptr), "success"},  // an empty text is written as no text
        {entry("UNRECOGNIZED", "5", "FAIL"), "danger"},
        // Only the bare type is danger on the page (the layout bar paints every such type red).
        {entry("UNRECOGNIZED (pilot)", nullptr, nullptr), "success"},
        {entry(nullptr, nullptr, nullptr), "success"},
    };
    // Compares the characters, since both sides are C strings and their pointers may differ.
    for (const auto &c : cases)
        EXPECT_STREQ(report_html_row_class(c.e), c.expected) << c.e.type_descriptor.value_or("(unset)");
}

TEST(report_html, full_row_text)
{
    // Read errors stay unset, which has to give a cell with a hard blank rather than an empty one.
    // The coverage of 49 appears three times in the row: as the bar's value, as its width and as
    // the text over it.
    report_entry e = entry("C64 ROM-TAPE HEADER", nullptr, "OK");
    e.load_address = "033C";
    e.end_address = "03FC";
    e.crc32 = "1F2E3D4C";
    e.file_name = "GAME";
    EXPECT_EQ(report_html_row(e),
              "\t\t\t\t\t<tr class=\"success\">\n"
              "\t\t\t\t\t\t<td>3</td>\n"
              "\t\t\t\t\t\t<td><div class=\"progress\"><div class=\"progress-bar progress-bar-striped\" "
              "role=\"progressbar\" aria-valuenow=\"49\" aria-valuemin=\"0\" aria-valuemax=\"100\" "
              "style=\"width:49%\"><span>49&nbsp;&#37;</span></div></div></td>\n"
              "\t\t\t\t\t\t<td>480</td>\n"
              "\t\t\t\t\t\t<td>C64 ROM-TAPE HEADER</td>\n"
              "\t\t\t\t\t\t<td>033C</td>\n"
              "\t\t\t\t\t\t<td>03FC</td>\n"
              "\t\t\t\t\t\t<td>1F2E3D4C</td>\n"
              "\t\t\t\t\t\t<td>&nbsp;</td>\n"
              "\t\t\t\t\t\t<td>OK</td>\n"
              "\t\t\t\t\t\t<td class=\"left\">GAME</td>\n"
              "\t\t\t\t\t</tr>\n");
}

TEST(report_html, empty_cells_and_escaping)
{
    report_entry e = entry(nullptr, nullptr, nullptr);
    e.file_name = "<b>Tom & \"Jerry\"'s</b>";
    // Set but empty, unlike the other blank fields, which are unset. Both must come out as the
    // same blank cell.
    e.crc32 = "";
    std::string row = report_html_row(e);
    // The ampersands that begin the entities must not be escaped again: "<" becomes "&lt;" and not
    // "&amp;lt;".
    EXPECT_NE(row.find("<td class=\"left\">&lt;b&gt;Tom &amp; &quot;Jerry&quot;&#39;s&lt;/b&gt;</td>"),
              std::string::npos)
        << row;
    // Type, load, end, CRC32, read errors and checkbyte are all blank cells.
    std::size_t blanks = 0;
    // Going on one character after a match counts no cell twice, because the pattern cannot
    // overlap itself. The file name cell has a class and does not match.
    for (std::size_t at = row.find("<td>&nbsp;</td>"); at != std::string::npos; at = row.find("<td>&nbsp;</td>", at + 1))
        ++blanks;
    EXPECT_EQ(blanks, 6u);
    EXPECT_EQ(report_html_escape("a<b>&\"'"), "a&lt;b&gt;&amp;&quot;&#39;");
}

TEST(report_html, whole_head)
{
    // The whole head is compared character by character, so a change to its markup has to be made
    // here as well. The stylesheet address is taken from the constant and checked by its two ends
    // below.
    EXPECT_EQ(report_html_head("GAME.TAP"),
              std::string("<!DOCTYPE html>\n\n<head>\n\n<title>Dorvane Front End Summary Report for GAME.TAP</title>\n"
                          "<meta charset=\"utf-8\">\n<link rel=\"stylesheet\" href=\"") +
                  report_html_stylesheet_url +
                  "\">\n<style>\n\t.progress {\n\t\tposition: relative;\n\t\tmargin-bottom: 0 !important;\n\t}\n"
                  "\t.progress span {\n\t\tposition: absolute;\n\t\tdisplay: block;\n\t\twidth: 100%;\n"
                  "\t\tcolor: black;\n\t}\n</style>\n</head>\n\n<body>\n\t<div class=\"container\">\n"
                  "\t\t<div class=\"table-responsive\">\n\t\t\t<table class=\"table\">\n\t\t\t\t<thead>\n"
                  "\t\t\t\t\t<tr>\n\t\t\t\t\t\t<th>Index</th>\n\t\t\t\t\t\t<th>Coverage</th>\n"
                  "\t\t\t\t\t\t<th>Pulses</th>\n\t\t\t\t\t\t<th>Type descriptor</th>\n"
                  "\t\t\t\t\t\t<th>Load</th>\n\t\t\t\t\t\t<th>End</th>\n\t\t\t\t\t\t<th>CRC32</th>\n"
                  "\t\t\t\t\t\t<th>Read err</th>\n\t\t\t\t\t\t<th>Check?</th>\n"
                  "\t\t\t\t\t\t<th style=\"width:30%\">File name</th>\n\t\t\t\t\t</tr>\n"
                  "\t\t\t\t</thead>\n\t\t\t\t<tbody>\n");
    EXPECT_TRUE(std::string_view(report_html_stylesheet_url).starts_with("https://"));
    EXPECT_TRUE(std::string_view(report_html_stylesheet_url).ends_with("/bootstrap/3.3.6/css/bootstrap.min.css"));

    // The page is declared UTF-8: a tape name in the console's ISO-8859-1 is converted.
    EXPECT_NE(report_html_head("CAF\xc9.TAP").find("Report for CAF\xc3\x89.TAP</title>"), std::string::npos);
    // A name that is UTF-8 already must pass unchanged. Converting it a second time would turn C3
    // 89 into C3 83 C2 89.
    EXPECT_NE(report_html_head("CAF\xc3\x89.TAP").find("Report for CAF\xc3\x89.TAP</title>"), std::string::npos);
}

TEST(report_html, head_and_foot)
{
    std::string head = report_html_head("A&B<1>.tap");
    // Searching backwards from position 0 can match at the start alone, so this tests a prefix
    // without comparing the rest.
    EXPECT_EQ(head.rfind("<!DOCTYPE html>\n\n<head>\n\n<title>Dorvane Front End Summary Report for "
                         "A&amp;B&lt;1&gt;.tap</title>\n<meta charset=\"utf-8\">\n"
                         "<link rel=\"stylesheet\" href=\"",
                         0),
              0u);
    EXPECT_NE(head.find("/bootstrap/3.3.6/css/bootstrap.min.css\">\n<style>\n\t.progress {\n"), std::string::npos);
    EXPECT_NE(head.find("\t\twidth: 100%;\n"), std::string::npos);
    EXPECT_NE(head.find("<th style=\"width:30%\">File name</th>\n\t\t\t\t\t</tr>\n"), std::string::npos);
    // The head ends inside the open table body, ready for the rows; the foot closes the body, the
    // table and both containers. The three parts make a valid page in that order.
    EXPECT_TRUE(head.ends_with("</thead>\n\t\t\t\t<tbody>\n"));
    // The program version is part of the expected text, so raising it in the foot means raising it
    // here.
    EXPECT_EQ(report_html_foot(),
              "\t\t\t\t</tbody>\n\t\t\t</table>\n\t\t</div>\n\t</div>\n\t<div class=\"container\">\n\t\t<div "
              "class=\"row text-center\">\n\t\t\tSummary report generated by Dorvane Front End 0.40\n\t\t</div>\n"
              "\t</div>\n</body>\n\n</html>\n");

    std::vector<report_entry> rows = {entry("A", nullptr, nullptr), entry("UNRECOGNIZED", nullptr, nullptr)};
    std::string page = report_html_page("T.TAP", rows);
    // The page is head, rows in list order and foot, joined with nothing in between. The rows
    // bring their own indentation and newlines.
    EXPECT_EQ(page, report_html_head("T.TAP") + report_html_row(rows[0]) + report_html_row(rows[1]) +
                        report_html_foot());
}

}  // namespace
