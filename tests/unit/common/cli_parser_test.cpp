// The one command-line parser: what it hands a command, and what it refuses, read left to right.
#include "common/cli_parser.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

constexpr cli_option options[] = {
    {"report", 0, "REPORT", "The report"},
    {"output", 'o', "DIR", "The folder"},
    {"force", 0, nullptr, "Replace"},
};
constexpr cli_command command = {"split", "TAPE --report REPORT", "cut", options};

std::string shown(const std::vector<std::string> &args)
{
    std::string text;
    for (const std::string &arg : args)
        text += "[" + arg + "]";
    return text;
}

TEST(cli_parse, hands_the_command_its_operands_and_options_as_given)
{
    // A name in ISO-8859-1 is no UTF-8: it reaches the command byte for byte, as a file name.
    const std::string latin1 = "b\xE5nd.tap";
    struct run_case {
        std::vector<std::string> args;
        std::vector<std::string> operands;
        std::string output;  // the value of -o / --output, "-" when absent
        std::string spelled; // how it was written
        bool force;
    };
    const run_case cases[] = {
        {{"t.tap", "-o", "out"}, {"t.tap"}, "out", "-o", false},
        {{"--output=out", "t.tap"}, {"t.tap"}, "out", "--output", false},
        {{"--output", "-x", "t.tap"}, {"t.tap"}, "-x", "--output", false}, // a value may look like an option
        {{"-o", "", "t.tap"}, {"t.tap"}, "", "-o", false},                 // the command judges an empty one
        {{latin1, "-o", latin1}, {latin1}, latin1, "-o", false},
        {{"--", "-x.tap", "--force"}, {"-x.tap", "--force"}, "-", "", false},
        {{"-", "--force", "--force"}, {"-"}, "-", "", true}, // a flag twice is still one flag
        {{"a", "", "b"}, {"a", "", "b"}, "-", "", false},
    };
    for (const run_case &c : cases) {
        const cli_parsed parsed = cli_parse("dorvanefe-tape", command, c.args);
        ASSERT_EQ(parsed.request, cli_request::run) << shown(c.args) << parsed.error;
        EXPECT_EQ(parsed.line.operands, c.operands) << shown(c.args);
        const std::string *output = parsed.line.option("output");
        EXPECT_EQ(output ? *output : "-", c.output) << shown(c.args);
        if (output) {
            EXPECT_EQ(parsed.line.options.front().spelled, c.spelled) << shown(c.args);
        }
        EXPECT_EQ(parsed.line.has("force"), c.force) << shown(c.args);
    }
}

TEST(cli_parse, the_first_of_help_or_an_error_decides)
{
    struct request_case {
        std::vector<std::string> args;
        cli_request request;
        std::string error;
    };
    const request_case cases[] = {
        {{"--help", "--bogus"}, cli_request::help, ""},
        {{"t.tap", "-h", "--report"}, cli_request::help, ""},
        {{"--bogus", "--help"}, cli_request::usage_error, "unknown option '--bogus'"},
        {{"--version"}, cli_request::usage_error, "unknown option '--version'"}, // not one of split's
        {{"-fo", "x"}, cli_request::usage_error, "unknown option '-f'"},
        {{"--force=no"}, cli_request::usage_error, "option '--force' takes no value"}, // GLib would force
        {{"--report", "--force=x", "--help=1"}, cli_request::usage_error, "option '--help' takes no value"},
        {{"-o", "--force=x", "--", "--force=y"}, cli_request::run, ""},
        {{"t.tap", "--report"}, cli_request::usage_error, "option '--report' needs a value"},
        {{"--report", "a", "--report=b"}, cli_request::usage_error, "option '--report' is given twice"},
    };
    for (const request_case &c : cases) {
        const cli_parsed parsed = cli_parse("dorvanefe-tape", command, c.args);
        EXPECT_EQ(parsed.request, c.request) << shown(c.args);
        EXPECT_EQ(parsed.error, c.error) << shown(c.args);
    }
}

// A program with commands reads its own options only up to the command's name.
TEST(cli_parse, stops_at_the_first_operand_when_asked)
{
    constexpr cli_command top = {nullptr, "", "", {}, {}, nullptr, true, true};
    const cli_parsed parsed = cli_parse("dorvanefe-tape", top, {"split", "--help", "--", "x"}, true);
    EXPECT_EQ(parsed.request, cli_request::run);
    EXPECT_EQ(parsed.line.operands, (std::vector<std::string>{"split", "--help", "--", "x"}));
    EXPECT_EQ(cli_parse("dorvanefe-tape", top, {"--version", "split"}, true).request, cli_request::version);
}

} // namespace
