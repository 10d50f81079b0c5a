// Reading the console's plain report for the Plain page.
#include "console/report_plain.h"

#include <glib.h>
#include <glib/gstdio.h>
#include <gtest/gtest.h>

#include <string>

namespace {

struct temp_folder {
    std::string path;
    temp_folder()
    {
        gchar *made = g_dir_make_tmp("report_plain_XXXXXX", nullptr);
        path = made ? made : "";
        g_free(made);
    }
    ~temp_folder()
    {
        for (const char *name : {"dvreport.txt", "dvbatch.txt"}) {
            gchar *file = g_build_filename(path.c_str(), name, nullptr);
            g_remove(file);
            g_free(file);
        }
        g_rmdir(path.c_str());
    }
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

    // A folder in place of the report cannot be read either.
    const report_plain_result folder_as_report = report_plain_read(folder.path);
    EXPECT_EQ(folder_as_report.status, report_plain_status::unreadable);
    EXPECT_EQ(folder_as_report.text, "Could not load the contents of the report");
}

TEST(report_plain, path_names_the_report_in_the_console_folder)
{
    EXPECT_EQ(report_plain_path("/opt/dv", false), "/opt/dv/dvreport.txt");
    EXPECT_EQ(report_plain_path("/opt/dv", true), "/opt/dv/dvbatch.txt");
}
