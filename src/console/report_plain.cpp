// Reading the console's plain report (dvreport.txt or dvbatch.txt) for the Plain page.
#include "console/report_plain.h"

#include <glib.h>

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
    gsize written = 0;
    gchar *utf8 = g_convert(bytes.data(), static_cast<gssize>(bytes.size()), "UTF-8", "ISO-8859-1",
                            nullptr, &written, nullptr);
    // A NUL byte converts, but a text view cannot take it: treat it as not convertible
    // rather than hand the view text it rejects.
    if (utf8 == nullptr || !g_utf8_validate(utf8, static_cast<gssize>(written), nullptr)) {
        g_free(utf8);
        result.status = report_plain_status::not_convertible;
        result.text = report_plain_not_convertible_text;
        return result;
    }
    result.status = report_plain_status::loaded;
    result.text.assign(utf8, written);
    g_free(utf8);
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
