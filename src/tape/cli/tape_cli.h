// The subcommands of dorvanefe-tape and the command-line reading they share. Each subcommand
// lives in a file of its own beside this one and has one row in the table of
// dorvanefe_tape_main.cpp.
#pragma once

#include <initializer_list>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// What a subcommand was given: the words that are no options, in order, and each option with
// its value ("--report" "r.txt"). Flags take no value and are listed with an empty one.
struct tape_cli_line {
    std::vector<std::string> operands;
    std::vector<std::pair<std::string, std::string>> options;

    // The value of an option, or null when it was not given.
    const std::string *option(std::string_view name) const;
    bool has(std::string_view name) const { return option(name) != nullptr; }
};

// Reads args (the words after the subcommand's name). valued: the options that take a value;
// flags: the ones that take none. An unknown option, a repeated one, or a valued option
// without its value is a usage error (false). "--" ends the options.
bool tape_cli_parse(int argc, char **argv, std::initializer_list<std::string_view> valued,
                    std::span<const std::string_view> flags, tape_cli_line &line);

// Tells the user what is wrong with the command line, then the usage, and gives cli_usage.
int tape_cli_misused(const std::string &message);
// Reads a subcommand's options; nullopt when they were read and the work may start, else the
// exit status (a usage error, or --help answered with the usage).
std::optional<int> tape_cli_options(int argc, char **argv, std::initializer_list<std::string_view> valued,
                                     tape_cli_line &line);
// The same for a subcommand that also takes the flags given (besides --help).
std::optional<int> tape_cli_options(int argc, char **argv, std::initializer_list<std::string_view> valued,
                                     std::span<const std::string_view> flags, tape_cli_line &line);

// One subcommand: its name, its arguments as the usage text shows them, a line saying what it
// does, and what runs it with the words after its name; run gives the exit status.
struct tape_cli_command {
    const char *name;
    const char *arguments;
    const char *summary;
    int (*run)(int argc, char **argv);
};

// The usage text of the whole program, built from the table.
std::string tape_cli_usage();
