// The program's own command line, read before any window exists: dorvanefe [FILE | FOLDER],
// --help, --version. GTK's own options (--display and the like) are taken out before.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

enum class command_line_action { start, help, version, usage_error };

struct command_line_request {
    command_line_action action = command_line_action::start;
    std::optional<std::string> file; // tape image or batch folder to attach (start only)
    std::string error;               // one line saying what is wrong (usage_error only)
};

// Reads the arguments that follow the program name.
command_line_request command_line_parse(const std::vector<std::string> &args);

// What --help prints, through the message catalogue.
std::string command_line_help_text();
// What --version prints.
std::string command_line_version_text();
// What a usage error prints on standard error.
std::string command_line_error_text(const command_line_request &request);

