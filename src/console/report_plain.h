// Reading the console's plain report (dvreport.txt or dvbatch.txt) for the Plain page.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

enum class report_plain_status {
    loaded,           // text holds the report in UTF-8
    unreadable,       // the file is missing or cannot be read
    not_convertible,  // the bytes do not give displayable UTF-8 text
};

// What the Plain page shows: the converted report, or the failure text.
struct report_plain_result {
    report_plain_status status = report_plain_status::unreadable;
    std::string text;
};

// Failure texts shown in the Plain page as they are.
inline constexpr const char *report_plain_unreadable_text = "Could not load the contents of the report";
inline constexpr const char *report_plain_not_convertible_text = "Could not convert report contents to UTF-8";

// How much of a report the Plain page shows. A text view lays out every line it holds, which
// for a report of a hundred megabytes takes minutes and gigabytes: the page shows the report's
// first part, up to a line's end, and then a line that says where the whole report is.
inline constexpr std::size_t report_plain_shown_bytes = 4u << 20;
// A line longer than this is shown cut and ends with report_plain_cut_mark: drawn whole it would
// run beyond the coordinates a text view can place, and come out garbled.
inline constexpr std::size_t report_plain_line_bytes = 32u << 10;
inline constexpr const char *report_plain_cut_mark = " [...]";

// console_dir joined with "dvbatch.txt" for a batch scan, else with "dvreport.txt".
std::string report_plain_path(const std::string &console_dir, bool batch);
// Reads the report at path for the Plain page: converted from the console's ISO-8859-1 to
// UTF-8, long lines cut, and beyond report_plain_shown_bytes only the first part and the line
// that names path. Reads no more than it shows.
report_plain_result report_plain_read(const std::string &path);
// Converts report bytes from ISO-8859-1 to UTF-8, long lines cut.
report_plain_result report_plain_convert(std::string_view bytes);
// The line that follows the first part of a report of total bytes at path.
std::string report_plain_rest_note(std::uint64_t total, const std::string &path);
