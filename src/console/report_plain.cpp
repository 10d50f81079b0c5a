// Reading the console's plain report (dvreport.txt or dvbatch.txt) for the Plain page.
#include "console/report_plain.h"

#include <glib.h>

#include "shell/text_encoding.h"

std::string report_plain_path(const std::string &console_dir, bool batch)
{
    gchar *path = g_build_filename(console_dir.c_str(), batch ? "dvbatch.txt" : "dvreport.txt", nullptr);
    std::string result(path);
    g_free(path);
    return result;
}

report_plain_result report_plain_convert(std::string_view bytes)
{
    report_plain_result result;
    if (bytes.empty()) {
        result.status = report_plain_status::loaded;
        return result;
    }
    // A NUL byte converts, but a text view cannot take it: treat it as not convertible
    // rather than hand the view text it rejects.
    if (bytes.find('\0') != std::string_view::npos) {
        result.status = report_plain_status::not_convertible;
        result.text = report_plain_not_convertible_text;
        return result;
    }
    // The page shows the file as the console wrote it: every byte is ISO-8859-1, even where
    // a stretch would also read as UTF-8.
    result.status = report_plain_status::loaded;
    result.text = text_latin1_to_utf8(bytes, latin1_input::always);
    return result;
}

report_plain_result report_plain_read(const std::string &path)
{
    gchar *contents = nullptr;
    gsize length = 0;
    if (!g_file_get_contents(path.c_str(), &contents, &length, nullptr)) {
        report_plain_result result;
        result.status = report_plain_status::unreadable;
        result.text = report_plain_unreadable_text;
        return result;
    }
    report_plain_result result = report_plain_convert(std::string_view(contents, length));
    g_free(contents);
    return result;
}
