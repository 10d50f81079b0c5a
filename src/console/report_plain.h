// Reading the console's plain report (dvreport.txt or dvbatch.txt) for the Plain page.
#pragma once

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

// console_dir joined with "dvbatch.txt" for a batch scan, else with "dvreport.txt".
std::string report_plain_path(const std::string &console_dir, bool batch);
// Reads the report at path and converts it from the console's ISO-8859-1 to UTF-8.
report_plain_result report_plain_read(const std::string &path);
// Converts report bytes from ISO-8859-1 to UTF-8.
report_plain_result report_plain_convert(std::string_view bytes);
