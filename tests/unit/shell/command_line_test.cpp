// The program's own command line: what starts the window, what prints and leaves, what is refused.
#include "shell/command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

// Feeds argument lists to command_line_parse and compares the action, file and error of the
// request it returns. The later tests compare whole messages, so a change of wording, line breaks
// or version number must be made here too.
TEST(CommandLine, TellsStartHelpVersionAndUsageErrorsApart)
{
    using enum command_line_action;
    struct parse_case {
        std::vector<std::string> args;
        command_line_action action;
        std::optional<std::string> file;
    };
    // The arguments come without the program's name: an empty list starts the window with no file.
    const parse_case cases[] = {
        {{}, start, std::nullopt},
        {{"game.tap"}, start, "game.tap"},
        {{"/tapes"}, start, "/tapes"},
        {{"-"}, start, "-"}, // a lone dash is a name like any other
        {{"--", "--help"}, start, "--help"},
        {{"--", "-x.tap"}, start, "-x.tap"},
        {{"--help"}, help, std::nullopt},
        {{"game.tap", "--help"}, help, std::nullopt}, // asking for help wins over anything else
        {{"--version"}, version, std::nullopt},
        {{"--bogus", "--help"}, usage_error, std::nullopt}, // read left to right
        {{"--version", "--help"}, version, std::nullopt},
        {{"-h"}, usage_error, std::nullopt},
        {{"--bogus"}, usage_error, std::nullopt},
        {{"a.tap", "b.tap"}, usage_error, std::nullopt},
        {{"--", "a.tap", "b.tap"}, usage_error, std::nullopt},
        {{""}, usage_error, std::nullopt},
    };
    for (const parse_case &c : cases) {
        // Brackets keep an empty argument visible in a failure message: {""} shows as [], no
        // arguments as nothing.
        std::string shown;
        for (const std::string &arg : c.args)
            shown += "[" + arg + "]";
        const command_line_request request = command_line_parse(c.args);
        EXPECT_EQ(request.action, c.action) << shown;
        // A file named before --help or before a second name must not be left in the request: both
        // rows expect nullopt.
        EXPECT_EQ(request.file, c.file) << shown;
        // Checks both directions: for -h both sides are false, so an error text is required; for
        // --help both are true, so none may be set.
        EXPECT_EQ(request.error.empty(), c.action != usage_error) << shown;
    }
}

TEST(CommandLine, UsageErrorsNameTheFaultAndPointAtHelp)
{
    EXPECT_EQ(command_line_error_text(command_line_parse({"--bogus"})),
              "dorvanefe: unknown option '--bogus'\nTry 'dorvanefe --help' for more information.\n");
    EXPECT_EQ(command_line_error_text(command_line_parse({"a.tap", "b"})),
              "dorvanefe: only one file or folder can be attached\n"
              "Try 'dorvanefe --help' for more information.\n");
}

TEST(CommandLine, HelpAndVersionTexts)
{
    EXPECT_EQ(command_line_version_text(), "dorvanefe 0.40\n");
    const std::string help = command_line_help_text();
    // Searching backwards from position 0 can match only at the very start, so this tests a
    // prefix.
    EXPECT_EQ(help.rfind("Usage: dorvanefe [FILE | FOLDER]\n", 0), 0u) << help;
    // Each line is looked up by itself, so their order is not checked.
    for (const char *line :
         {"  FILE        Attach a file to test, clean, convert, or record\n",
          "  FOLDER      Select a folder for batch scanning\n", "  --help      Show this help and exit\n",
          "  --version   Show the version and exit\n"})
        EXPECT_NE(help.find(line), std::string::npos) << line;
}

} // namespace
