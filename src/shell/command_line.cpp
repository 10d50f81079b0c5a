// The program's own command line.
#include "shell/command_line.h"

#include "common/cli_parser.h"
#include "common/i18n.h"

namespace
{

// Turns the arguments into a request that the caller acts on, and builds the help, version and
// error texts as strings without printing them. Parsing and help both read window_command, so what
// is accepted and what is described come from one table. A request with a usage error carries its
// message on to command_line_error_text.
constexpr const char *program_name = "dorvanefe";

// The two descriptions are the Open and Batch tooltips: one text for one meaning.
constexpr cli_row operand_rows[] = {
    {"FILE", N_("Attach a file to test, clean, convert, or record")},
    {"FOLDER", N_("Select a folder for batch scanning")},
};

// GTK's own options are read by GTK before: here -h is no option of the window's.
constexpr cli_command window_command = {
    nullptr,
    N_("[FILE | FOLDER]"),
    N_("Starts Dorvane Front End with FILE attached, or with FOLDER chosen for Batch."),
    {},
    operand_rows,
    N_("GTK+ options such as --display are accepted as well.\n"),
    false,
    true,
};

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
    const cli_parsed parsed = cli_parse(program_name, window_command, args);
    command_line_request request;
    // Only a run request goes on to the operand checks; the others return with file unset.
    switch (parsed.request) {
    case cli_request::help:
        request.action = command_line_action::help;
        return request;
    case cli_request::version:
        request.action = command_line_action::version;
        return request;
    case cli_request::usage_error:
        return usage_error(parsed.error);
    case cli_request::run:
        break;
    }
    const std::vector<std::string> &operands = parsed.line.operands;
    // Checked before the count, so an empty name followed by a second operand is reported as an
    // empty name.
    for (const std::string &operand : operands)
        if (operand.empty())
            return usage_error(_("an empty file name"));
    if (operands.size() > 1)
        return usage_error(_("only one file or folder can be attached"));
    // Without an operand file stays unset and action keeps its default, start.
    if (!operands.empty())
        request.file = operands.front();
    return request;
}

std::string command_line_help_text()
{
    return cli_help_text(program_name, window_command);
}

std::string command_line_version_text()
{
    return cli_version_text(program_name);
}

std::string command_line_error_text(const command_line_request &request)
{
    return cli_usage_error_text(program_name, nullptr, request.error);
}
