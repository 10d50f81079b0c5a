// dorvanefe-tape split: Tape Split on a console report, at the split points its analysis finds.
#include "shell/cli_output.h"
#include "shell/i18n.h"
#include "tape/cli/tape_tools_commands.h"
#include "tape/tape_split.h"

int tape_cli_split(int argc, char **argv)
{
    tape_cli_line line;
    if (const auto status = tape_cli_options(argc, argv, {"--report"}, line))
        return *status;
    report_tool_input input;
    if (const auto status = report_tool_read(line, _("You can only analyze and split TAP files."), input))
        return *status;

    cli_output out;
    out.text() = split_points_analyze(input.rows);
    const split_result result = split_write(input.rows, input.tape, input.folder, input.summary.data_size);
    switch (result.status) {
    case split_status::no_split_point:
        out.finish();
        return cli_fail(_("No split point set."));
    case split_status::cannot_read:
        out.finish();
        cli_fail(_("Could not read from TAP."));
        return cli_usage;
    case split_status::done:
        break;
    }
    out.text() += result.log;
    const int printed = out.finish();
    if (result.written.size() < result.pieces)
        return cli_fail(text_printf(_("%zu of %zu pieces could not be written into %s."),
                                   result.pieces - result.written.size(), result.pieces, input.folder.c_str()));
    return printed;
}
