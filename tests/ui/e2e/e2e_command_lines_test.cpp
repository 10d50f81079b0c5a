// The command lines of the three programs, as a user types them: help and version print on
// standard output and exit 0, a usage error is one line on standard error that names the fault
// and then points at the help that answers it, and exits 2. The window is run without a display.
#include <gtest/gtest.h>

#include <cstdio>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "program_run.h"

namespace
{

enum class answer { help, version, usage_error };

struct command_case {
    const char *program;
    std::vector<std::string> args;
    answer kind;
    std::string text;      // help: how standard output starts; version: all of it; usage error: the fault
    std::string help = {}; // usage error: whose --help it points at (the program's when empty)
    const char *language = nullptr;
};

void PrintTo(const command_case &c, std::ostream *out)
{
    *out << c.program;
    for (const std::string &arg : c.args)
        *out << " [" << arg << "]";
}

class CommandLine : public ::testing::TestWithParam<command_case>
{
};

TEST_P(CommandLine, AnswersOnTheRightStreamWithTheRightStatus)
{
    const command_case &c = GetParam();
    program_setup setup;
    setup.env = {{"LC_ALL", "C.UTF-8"}, {"DISPLAY", std::nullopt}};
    if (c.language)
        setup.env.emplace_back("LANGUAGE", c.language);
    const program_run run = run_program(std::string(TEST_BINARY_DIR) + "/" + c.program, c.args, setup);
    switch (c.kind) {
    case answer::help:
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.out.rfind(c.text, 0), 0u) << run.out;
        EXPECT_EQ(run.out.back(), '\n');
        EXPECT_EQ(run.err, "");
        break;
    case answer::version:
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.out, c.text);
        EXPECT_EQ(run.err, "");
        break;
    case answer::usage_error: {
        const std::string help = c.help.empty() ? c.program : c.help;
        EXPECT_EQ(run.status, 2);
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(run.err, std::string(c.program) + ": " + c.text + "\nTry '" + help +
                               " --help' for more information.\n");
        break;
    }
    }
    // What the programs answer, for whoever reads the test's log.
    std::printf("$ %s", c.program);
    for (const std::string &arg : c.args)
        std::printf(" %s", arg.c_str());
    std::printf("   (exit %d)\n%s%s", run.status, run.out.c_str(), run.err.c_str());
}

const command_case cases[] = {
    {"dorvanefe", {"--help"}, answer::help, "Usage: dorvanefe [FILE | FOLDER]\n"},
    {"dorvanefe", {"--version"}, answer::version, "dorvanefe 0.40\n"},
    {"dorvanefe", {"--bogus"}, answer::usage_error, "unknown option '--bogus'"},
    {"dorvanefe", {"-h"}, answer::usage_error, "unknown option '-h'"},
    {"dorvanefe", {"--help"}, answer::help, "Aufruf: dorvanefe [DATEI | ORDNER]\n", {}, "de"},

    {"dorvanefe-prg", {"--help"}, answer::help, "Usage: dorvanefe-prg hex [--convert] FILE\n"},
    {"dorvanefe-prg", {"-h"}, answer::help, "Usage: dorvanefe-prg hex [--convert] FILE\n"},
    {"dorvanefe-prg", {"--version"}, answer::version, "dorvanefe-prg 0.40\n"},
    {"dorvanefe-prg", {"dasm", "--help"}, answer::help,
     "Usage: dorvanefe-prg dasm [--no-exclude-header] [--comment] FILE\n"
     "6502 disassembly, as the DASM view shows it\n\n"
     "  --no-exclude-header  Disassemble the CBM file header area as well\n"},
    {"dorvanefe-prg", {"hex", "--colour", "x.prg"}, answer::usage_error, "unknown option '--colour'",
     "dorvanefe-prg hex"},
    {"dorvanefe-prg", {}, answer::usage_error, "a command is missing"},

    {"dorvanefe-tape", {"--help"}, answer::help, "Usage: dorvanefe-tape merge BASE OTHER... [-o OUT]\n"},
    {"dorvanefe-tape", {"--version"}, answer::version, "dorvanefe-tape 0.40\n"},
    {"dorvanefe-tape", {"split", "-h"}, answer::help,
     "Usage: dorvanefe-tape split TAPE --report REPORT [-o DIR] [--force]\n"
     "cut the tape into one file per program\n\n"
     "  --report REPORT   The console's report of TAPE\n"
     "  -o, --output DIR  Write into DIR instead of beside TAPE\n"},
    {"dorvanefe-tape", {"split", "--help"}, answer::help,
     "Aufruf: dorvanefe-tape split TAPE --report REPORT [-o DIR] [--force]\n", {}, "de"},
    {"dorvanefe-tape", {"split", "t.tap", "--report"}, answer::usage_error, "option '--report' needs a value",
     "dorvanefe-tape split"},
    {"dorvanefe-tape", {"histogram", "t.tap", "--to", "1", "--to", "2"}, answer::usage_error,
     "option '--to' is given twice", "dorvanefe-tape histogram"},
    {"dorvanefe-tape", {"mend"}, answer::usage_error, "unknown command 'mend'"},
};

INSTANTIATE_TEST_SUITE_P(Programs, CommandLine, ::testing::ValuesIn(cases));

} // namespace
