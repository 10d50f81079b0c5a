// The program's own command line.
#include "shell/command_line.h"

#include "common/i18n.h"
#include "common/text_printf.h"

namespace
{

constexpr const char *program_name = "dorvanefe";

bool is_option(std::string_view arg)
{
    return arg.size() > 1 && arg[0] == '-';
}

command_line_request usage_error(std::string error)
{
    command_line_request request;
    request.action = command_line_action::usage_error;
    request.error = std::move(error);
    return request;
}

} // namespace

command_line_request command_line_parse(const std::vector<std::string> &args)
{
    command_line_request request;
    bool options_end = false;
    for (const std::string &arg : args) {
        if (!options_end && arg == "--") {
            options_end = true;
        } else if (!options_end && arg == "--help") {
            request = {};
            request.action = command_line_action::help;
            return request;
        } else if (!options_end && arg == "--version") {
            request = {};
            request.action = command_line_action::version;
            return request;
        } else if (!options_end && is_option(arg)) {
            return usage_error(text_printf(_("unknown option '%s'"), arg.c_str()));
        } else if (arg.empty()) {
            return usage_error(_("an empty file name"));
        } else if (request.file) {
            return usage_error(_("only one file or folder can be attached"));
        } else {
            request.file = arg;
        }
    }
    return request;
}

std::string command_line_help_text()
{
    // The two descriptions are the Open and Batch tooltips: one text for one meaning.
    std::string text = text_printf(_("Usage: %s [FILE | FOLDER]\n"), program_name);
    text += _("Starts Dorvane Front End with FILE attached, or with FOLDER chosen for Batch.\n");
    text += "\n";
    text += text_printf("  %-11s %s\n", "FILE", _("Attach a file to test, clean, convert, or record"));
    text += text_printf("  %-11s %s\n", "FOLDER", _("Select a folder for batch scanning"));
    text += text_printf("  %-11s %s\n", "--help", _("Show this help and exit"));
    text += text_printf("  %-11s %s\n", "--version", _("Show the version and exit"));
    text += "\n";
    text += _("GTK+ options such as --display are accepted as well.\n");
    return text;
}

std::string command_line_version_text()
{
    return std::string(program_name) + " " DORVANEFE_VERSION "\n";
}

std::string command_line_error_text(const command_line_request &request)
{
    std::string text = std::string(program_name) + ": " + request.error + "\n";
    text += text_printf(_("Try '%s --help' for more information.\n"), program_name);
    return text;
}
