// dorvanefe-tape: the tape tools of the window for a terminal or a script, one subcommand each.
#include <algorithm>
#include <array>
#include <clocale>
#include <cstring>
#include <string>

#include "common/cli_output.h"
#include "common/file_writer.h"
#include "common/i18n.h"
#include "tape/cli/tape_cli.h"
#include "tape/cli/tape_cli_histogram.h"
#include "tape/cli/tape_tools_commands.h"

namespace
{

// One row per subcommand, in the order the usage text lists them.
constexpr auto commands = std::to_array<tape_cli_command>({
    {"merge", "BASE OTHER... [-o OUT]", "rebuild a tape from several dumps of the same cassette", tape_cli_merge},
    {"repair", "TAPE --report REPORT [-o DIR] [--force]", "replace faulty ROM-loader copies by their healthy twins",
     tape_cli_repair},
    {"split", "TAPE --report REPORT [-o DIR] [--force]", "cut the tape into one file per program", tape_cli_split},
    {"edit", "TAPE --report REPORT --exclude N[,N...] [-o DIR] [--force]", "write the tape without the entries N",
     tape_cli_edit},
    {"histogram", "TAPE [--from OFFSET] [--to OFFSET]",
     "pulse lengths, the ROM loader's peaks and the tape's speed", tape_cli_histogram},
});

} // namespace

std::string tape_cli_usage()
{
    std::string text;
    const char *lead = "Usage: ";
    for (const auto &c : commands) {
        text += lead;
        text += "dorvanefe-tape ";
        text += c.name;
        text += ' ';
        text += c.arguments;
        text += '\n';
        lead = "       ";
    }
    text += "\n";
    for (const auto &c : commands) {
        std::string name = c.name;
        name.resize(std::max<std::size_t>(name.size() + 1, 11), ' ');
        text += "  " + name + c.summary + "\n";
    }
    text += "repair, split and edit write beside TAPE, or into DIR with -o; a file already at an\n"
            "output's name is replaced only with --force.\n";
    text += "Exit status: 0 when the work was done, 1 when it was done only in part or an input\n"
            "cannot be used or the output cannot be written, 2 on a usage error or a tape that\n"
            "cannot be read.\n";
    return text;
}

int main(int argc, char **argv)
{
    std::setlocale(LC_ALL, "");
    cli_bind_catalogue();
    // Interrupted or ended in the middle of a write, no temporary file is left behind.
    file_writer_cleanup_on_signals();
    if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
        cli_output out;
        out.text() = tape_cli_usage();
        return out.finish();
    }
    if (argc >= 2)
        for (const auto &c : commands)
            if (std::strcmp(argv[1], c.name) == 0)
                return c.run(argc - 2, argv + 2);
    return cli_usage_error(tape_cli_usage());
}
