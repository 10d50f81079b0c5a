// dorvanefe-tape: the tape tools of the window for a terminal or a script, one subcommand each.
#include <algorithm>
#include <array>
#include <clocale>
#include <string>

#include "common/cli_output.h"
#include "common/cli_parser.h"
#include "common/file_writer.h"
#include "common/i18n.h"
#include "tape/cli/tape_cli.h"
#include "tape/cli/tape_cli_histogram.h"
#include "tape/cli/tape_tools_commands.h"

namespace
{

// Puts the tape subcommands behind one program. Each row of the commands table joins a name, its
// argument text, its options and the function that does the work; cli_dispatch and the usage text
// take the same table, so a subcommand added there reaches both. main prepares locale, message
// catalogue and signal clean-up before it dispatches.
constexpr const char *program_name = "dorvanefe-tape";

constexpr cli_option merge_options[] = {
    {"output", 'o', "OUT", N_("Write the merged tape to OUT instead of merged_BASE beside BASE")},
};

// Shared by repair and split, so a change reaches both. A 0 stands for no short letter and nullptr
// for an option without a value. N_ only marks the text, since a constexpr table cannot look up a
// translation.
constexpr cli_option report_tool_options[] = {
    {"report", 0, "REPORT", N_("The console's report of TAPE")},
    {"output", 'o', "DIR", N_("Write into DIR instead of beside TAPE")},
    {"force", 0, nullptr, N_("Replace a file already at an output's name")},
};

// Repeats the options of report_tool_options with exclude added, so their wording has to be kept
// alike in both tables.
constexpr cli_option edit_options[] = {
    {"report", 0, "REPORT", N_("The console's report of TAPE")},
    {"exclude", 0, "N[,N...]", N_("The entries to leave out, by their numbers in the report")},
    {"output", 'o', "DIR", N_("Write into DIR instead of beside TAPE")},
    {"force", 0, nullptr, N_("Replace a file already at an output's name")},
};

constexpr cli_option histogram_options[] = {
    {"from", 0, "OFFSET", N_("Count from this file offset (decimal, or hexadecimal after 0x)")},
    {"to", 0, "OFFSET", N_("Count up to this file offset")},
};

// One row per subcommand, in the order the usage text lists them. The arguments are written as
// they are typed, in every language.
constexpr auto commands = std::to_array<cli_subcommand>({
    {{"merge", "BASE OTHER... [-o OUT]", N_("rebuild a tape from several dumps of the same cassette"),
      merge_options},
     tape_cli_merge},
    {{"repair", "TAPE --report REPORT [-o DIR] [--force]",
      N_("replace faulty ROM-loader copies by their healthy twins"), report_tool_options},
     tape_cli_repair},
    {{"split", "TAPE --report REPORT [-o DIR] [--force]", N_("cut the tape into one file per program"),
      report_tool_options},
     tape_cli_split},
    {{"edit", "TAPE --report REPORT --exclude N[,N...] [-o DIR] [--force]",
      N_("write the tape without the entries N"), edit_options},
     tape_cli_edit},
    {{"histogram", "TAPE [--from OFFSET] [--to OFFSET]",
      N_("pulse lengths, the ROM loader's peaks and the tape's speed"), histogram_options},
     tape_cli_histogram},
});

} // namespace

std::string tape_cli_usage()
{
    std::string body;
    for (const auto &c : commands) {
        std::string name = c.command.name;
        // Pads to 11 characters, or to one more than the name if that is longer: merge gets six
        // blanks, histogram two, and a name of 11 letters would still get one.
        name.resize(std::max<std::size_t>(name.size() + 1, 11), ' ');
        body += "  " + name + _(c.command.summary) + "\n";
    }
    body += _("repair, split and edit write beside TAPE, or into DIR with -o; a file already at an\n"
              "output's name is replaced only with --force.\n");
    body += _("Exit status: 0 when the work was done, 1 when it was done only in part or an input\n"
              "cannot be used or the output cannot be written, 2 on a usage error or a tape that\n"
              "cannot be read.\n");
    return cli_program_help(program_name, commands, body);
}

int main(int argc, char **argv)
{
    // Without this call the program stays in the C locale, and the catalogue bound next would not
    // follow the user's language.
    std::setlocale(LC_ALL, "");
    cli_bind_catalogue();
    // Interrupted or ended in the middle of a write, no temporary file is left behind.
    file_writer_cleanup_on_signals();
    return cli_dispatch(program_name, commands, tape_cli_usage, argc, argv);
}
