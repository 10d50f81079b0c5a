// Reading the console's plain report (dvreport.txt or dvbatch.txt) for the Plain page.
#include "console/report_plain.h"

#include <glib.h>
#include <unistd.h>

#include <vector>

#include "common/fd_read.h"
#include "common/i18n.h"
#include "common/text_encoding.h"

namespace {

// bytes with every line longer than report_plain_line_bytes cut and marked; bytes itself when
// no line is that long.
std::string_view lines_cut(std::string_view bytes, std::string &cut)
{
    std::size_t start = 0;
    bool any = false;
    while (start < bytes.size()) {
        std::size_t end = bytes.find('\n', start);
        const bool newline = end != std::string_view::npos;
        if (!newline)
            end = bytes.size();
        if (end - start > report_plain_line_bytes) {
            if (!any)
                cut.assign(bytes.substr(0, start));
            any = true;
            cut.append(bytes.substr(start, report_plain_line_bytes));
            cut.append(report_plain_cut_mark);
        } else if (any) {
            cut.append(bytes.substr(start, end - start));
        }
        if (newline && any)
            cut.push_back('\n');
        start = newline ? end + 1 : end;
    }
    return any ? std::string_view(cut) : bytes;
}

}  // namespace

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
    std::string cut;
    const std::string_view shown = lines_cut(bytes, cut);
    // A NUL byte converts, but a text view cannot take it: treat it as not convertible
    // rather than hand the view text it rejects.
    if (shown.find('\0') != std::string_view::npos) {
        result.status = report_plain_status::not_convertible;
        result.text = report_plain_not_convertible_text;
        return result;
    }
    // The page shows the file as the console wrote it: every byte is ISO-8859-1, even where
    // a stretch would also read as UTF-8.
    result.status = report_plain_status::loaded;
    result.text = text_latin1_to_utf8(shown, latin1_input::always);
    return result;
}

std::string report_plain_rest_note(std::uint64_t total, const std::string &path)
{
    gchar *size = g_format_size(total);
    gchar *name = g_filename_display_name(path.c_str());
    gchar *note = g_strdup_printf(
        _("[Only the beginning of this report is shown. The whole report (%s) is the file %s]"), size, name);
    std::string text = note;
    text += '\n';
    g_free(note);
    g_free(name);
    g_free(size);
    return text;
}

report_plain_result report_plain_read(const std::string &path)
{
    report_plain_result unreadable;
    unreadable.status = report_plain_status::unreadable;
    unreadable.text = report_plain_unreadable_text;

    // A FIFO in the report's place is refused at once, not waited on.
    const fd_regular file = fd_open_regular(path.c_str());
    if (file.fd < 0)
        return unreadable;
    const std::uint64_t total = file.size;
    // One byte more than is shown tells whether there is more.
    std::vector<char> bytes(
        static_cast<std::size_t>(std::min<std::uint64_t>(total, report_plain_shown_bytes) + 1));
    const ssize_t read = fd_read_full(file.fd, bytes.data(), bytes.size());
    close(file.fd);
    if (read < 0)
        return unreadable;
    const std::size_t got = static_cast<std::size_t>(read);

    std::string_view part(bytes.data(), got);
    const bool whole = got <= report_plain_shown_bytes;
    if (whole)
        return report_plain_convert(part);
    // The first part ends with a whole line, or with a line too long to be shown whole.
    part = part.substr(0, report_plain_shown_bytes);
    const std::size_t last_line = part.rfind('\n');
    if (last_line != std::string_view::npos && part.size() - (last_line + 1) <= report_plain_line_bytes)
        part = part.substr(0, last_line + 1);
    report_plain_result result = report_plain_convert(part);
    if (result.status != report_plain_status::loaded)
        return result;
    if (!result.text.empty() && result.text.back() != '\n')
        result.text += '\n';
    result.text += report_plain_rest_note(std::max<std::uint64_t>(total, got), path);
    return result;
}
