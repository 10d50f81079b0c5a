// The command lines of the window and of the command-line companions, read by one parser on
// GLib's option parser: --help (and -h) for the program and for each of its commands, --version,
// and a usage error told in one line with a pointer to --help. No display.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

// One option of a command: written --long_name, or -short_name when it has one.
struct cli_option {
    const char *long_name;   // without the dashes: "report"
    char short_name;         // 'o', or 0 for none
    const char *value_name;  // what the value is called in the help ("DIR"); null for a flag
    const char *description; // untranslated; the help shows it through the catalogue
};

// A line of the help that is no option: an operand and what it is.
struct cli_row {
    const char *label;       // as it is written: "FILE"
    const char *description; // untranslated
};

// A program without commands, or one command of a program that has several.
struct cli_command {
    const char *name;      // the command's name, or null for the program itself
    const char *arguments; // untranslated, what follows the name in the usage: "TAPE [--from OFFSET]"
    const char *summary;   // untranslated, what it does, in one line
    std::span<const cli_option> options = {};
    std::span<const cli_row> operands = {}; // help rows before the options'
    const char *epilogue = nullptr;         // untranslated text after the rows, or null
    bool short_help = true;                 // -h asks for the help as well as --help
    bool version = false;                   // --version is one of its options
};

// What a command was given: its words that are no options, in order, and its options.
struct cli_line {
    // An option as it was given: its long name, how the user wrote it (for messages) and its
    // value (empty for a flag).
    struct given {
        std::string name;
        std::string spelled;
        std::string value;
    };
    std::string program;           // the program's name, for messages
    const char *command = nullptr; // the command's name, or null
    std::vector<std::string> operands;
    std::vector<given> options;

    // The value of the option with this long name, or null when it was not given.
    const std::string *option(std::string_view long_name) const;
    bool has(std::string_view long_name) const { return option(long_name) != nullptr; }
};

enum class cli_request { run, help, version, usage_error };

struct cli_parsed {
    cli_request request = cli_request::run;
    cli_line line;
    std::string error; // usage_error: what was wrong, in one line
};

// Reads args, the words after the program's name (or after the command's name), left to right:
// the first --help or --version decides, unless an error comes before it. An unknown option, an
// option without its value and an option with a value given twice are usage errors; "--" ends
// the options. With stop_at_operand, the first operand and every word after it are operands.
cli_parsed cli_parse(const char *program, const cli_command &command, const std::vector<std::string> &args,
                     bool stop_at_operand = false);

// The help of a command: its usage, what it does, its operands and options, through the catalogue.
std::string cli_help_text(const char *program, const cli_command &command);
// "<program> <version>\n".
std::string cli_version_text(const char *program);
// "<program>: <what>\n" and the pointer to the --help of the program, or of its command when
// command is not null.
std::string cli_usage_error_text(std::string_view program, const char *command, std::string_view what);
// Prints the usage error about line on standard error and gives cli_usage.
int cli_misused(const cli_line &line, std::string_view what);

// A command of a program that has several, and what runs it; run gives the exit status.
struct cli_subcommand {
    cli_command command;
    int (*run)(const cli_line &line);
};

// The help of a program that has commands: one usage line per command, its name and arguments
// as they are typed (in every language), an empty line, body, and the pointer to the commands'
// own --help.
std::string cli_program_help(const char *program, std::span<const cli_subcommand> commands,
                             std::string_view body);

// Runs a program that has commands: "PROGRAM --help" prints program_help, "PROGRAM --version"
// the version, "PROGRAM COMMAND --help" the command's help, and "PROGRAM COMMAND ..." runs it
// with what it was given; anything else is a usage error. Gives the exit status.
int cli_dispatch(const char *program, std::span<const cli_subcommand> commands, std::string (*program_help)(),
                 int argc, char **argv);
