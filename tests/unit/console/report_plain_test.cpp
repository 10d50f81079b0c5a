// Reading the console's plain report for the Plain page.
#include "console/report_plain.h"

#include <glib.h>
#include <glib/gstdio.h>
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <string>

#include "scratch_dir.h"

namespace {

// A console folder of the test's own; write puts a report where the console writes it.
struct temp_folder {
    scratch_dir dir{"report-plain"};
    const std::string path = dir.path();
    std::string write(const char *name, const std::string &bytes) const
    {
        const std::string file = report_plain_path(path, std::string(name) == "dvbatch.txt");
        EXPECT_TRUE(g_file_set_contents(file.c_str(), bytes.data(), static_cast<gssize>(bytes.size()), nullptr));
        return file;
    }
};

}  // namespace

TEST(report_plain, converts_the_console_character_set)
{
    struct convert_case {
        std::string bytes;
        report_plain_status status;
        std::string text;
    };
    // Byte E9 splits into C3 (C0 plus its top two bits, 3) and A9 (80 plus its low six bits, 29).
    // The NUL case gives its length of 5, or the string would end after ab.
    const convert_case cases[] = {
        {"TEST: OK\n", report_plain_status::loaded, "TEST: OK\n"},
        {"", report_plain_status::loaded, ""},
        // ISO-8859-1 bytes become two-byte UTF-8 sequences.
        {"caf\xe9 \xa9\xff", report_plain_status::loaded, "caf\xc3\xa9 \xc2\xa9\xc3\xbf"},
        // A report that is already UTF-8 is still read as ISO-8859-1: nothing is lost.
        {"\xc3\xa9", report_plain_status::loaded, "\xc3\x83\xc2\xa9"},
        // A NUL byte cannot be shown in the text view.
        {std::string("ab\0cd", 5), report_plain_status::not_convertible,
         "Could not convert report contents to UTF-8"},
    };
    for (const convert_case &c : cases) {
        const report_plain_result result = report_plain_convert(c.bytes);
        EXPECT_EQ(result.status, c.status) << c.bytes;
        EXPECT_EQ(result.text, c.text) << c.bytes;
    }
}

TEST(report_plain, reads_the_report_or_the_batch_report)
{
    temp_folder folder;
    folder.write("dvreport.txt", "single \xe9\n");
    folder.write("dvbatch.txt", "batch\n");

    const report_plain_result single = report_plain_read(report_plain_path(folder.path, false));
    EXPECT_EQ(single.status, report_plain_status::loaded);
    EXPECT_EQ(single.text, "single \xc3\xa9\n");

    const report_plain_result batch = report_plain_read(report_plain_path(folder.path, true));
    EXPECT_EQ(batch.status, report_plain_status::loaded);
    EXPECT_EQ(batch.text, "batch\n");
}

TEST(report_plain, missing_or_unreadable_report_gives_the_load_failure)
{
    temp_folder folder;
    const report_plain_result missing = report_plain_read(report_plain_path(folder.path, false));
    EXPECT_EQ(missing.status, report_plain_status::unreadable);
    EXPECT_EQ(missing.text, "Could not load the contents of the report");

    // A folder in place of the report cannot be read either, nor a FIFO (which is not waited on).
    const report_plain_result folder_as_report = report_plain_read(folder.path);
    EXPECT_EQ(folder_as_report.status, report_plain_status::unreadable);
    EXPECT_EQ(folder_as_report.text, "Could not load the contents of the report");
    const std::string fifo = report_plain_path(folder.path, false);
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const report_plain_result fifo_as_report = report_plain_read(fifo);
    EXPECT_EQ(fifo_as_report.status, report_plain_status::unreadable);
    EXPECT_EQ(fifo_as_report.text, "Could not load the contents of the report");
}

// A line too long to be drawn is shown cut, its end replaced by the mark; the lines around it
// are shown as they are.
TEST(report_plain, a_line_too_long_to_draw_is_cut_with_a_mark)
{
    const std::size_t limit = report_plain_line_bytes;
    const std::string cut(limit, 'x');
    struct cut_case {
        const char *name;
        std::string bytes;
        std::string text;
    } cases[] = {
        {"as long as a line may be", "a\n" + cut + "\nb", "a\n" + cut + "\nb"},
        {"one byte more", "a\n" + cut + "y\nb", "a\n" + cut + " [...]\nb"},
        {"the last line, without a newline", "a\n" + cut + "\xe9\xe9", "a\n" + cut + " [...]"},
        {"a carriage return goes with the cut", cut + "yy\r\n\xe9\r\n", cut + " [...]\n\xc3\xa9\r\n"},
        {"a NUL in what is cut away is not shown", cut + std::string("\0", 1) + "\n", cut + " [...]\n"},
    };
    for (const cut_case &c : cases) {
        const report_plain_result result = report_plain_convert(c.bytes);
        EXPECT_EQ(result.status, report_plain_status::loaded) << c.name;
        EXPECT_EQ(result.text, c.text) << c.name;
    }
}

TEST(report_plain, a_report_with_a_line_of_ten_megabytes_shows_it_cut)
{
    temp_folder folder;
    const std::string path =
        folder.write("dvreport.txt", "TAP Name    : LONG\n" + std::string(10u << 20, 'L') + "\nRead test         : OK\n");
    const report_plain_result result = report_plain_read(path);
    ASSERT_EQ(result.status, report_plain_status::loaded);
    const std::string shown = "TAP Name    : LONG\n" + std::string(report_plain_line_bytes, 'L') + " [...]\n";
    ASSERT_EQ(result.text.substr(0, shown.size()), shown);
    // The rest of the report lies beyond what is shown: the page says where it is.
    const std::string note = result.text.substr(shown.size());
    EXPECT_EQ(note.find("[Only the beginning of this report is shown."), 0u) << note;
    EXPECT_NE(note.find(path), std::string::npos) << note;
    EXPECT_EQ(note.back(), '\n');
}

TEST(report_plain, a_long_report_shows_its_first_part_and_where_the_whole_is)
{
    temp_folder folder;
    std::string report;
    for (int i = 0; report.size() <= report_plain_shown_bytes; ++i)
        report += "File Type: UNRECOGNIZED\nLocation: $" + std::to_string(i) + " -> $0 -> $0 -> $1\n\n";
    const std::string path = folder.write("dvreport.txt", report);
    const report_plain_result result = report_plain_read(path);
    ASSERT_EQ(result.status, report_plain_status::loaded);
    const std::size_t note = result.text.find("[Only the beginning of this report is shown.");
    ASSERT_NE(note, std::string::npos);
    // Whole lines of the report up to the note, no more than the part shown.
    const std::string part = result.text.substr(0, note);
    EXPECT_LE(part.size(), report_plain_shown_bytes);
    EXPECT_GT(part.size(), report_plain_shown_bytes - 100);
    EXPECT_EQ(report.compare(0, part.size(), part), 0);
    EXPECT_EQ(part.back(), '\n');
    EXPECT_NE(result.text.find(path, note), std::string::npos);

    // As long as the part shown, the report is shown whole.
    const std::string whole = folder.write("dvreport.txt", report.substr(0, report_plain_shown_bytes));
    EXPECT_EQ(report_plain_read(whole).text, report.substr(0, report_plain_shown_bytes));
}

TEST(report_plain, path_names_the_report_in_the_console_folder)
{
    EXPECT_EQ(report_plain_path("/opt/dv", false), "/opt/dv/dvreport.txt");
    EXPECT_EQ(report_plain_path("/opt/dv", true), "/opt/dv/dvbatch.txt");
}
