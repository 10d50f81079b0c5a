// dorvanefe-tape split: Tape Split on a console report, at the split points its analysis finds.
#include "common/cli_output.h"
#include "common/i18n.h"
#include "tape/cli/tape_tools_commands.h"
#include "tape/tape_split.h"

int tape_cli_split(const cli_line &line)
{
    report_tool_input input;
    if (const auto status = report_tool_read(line, _("You can only analyze and split TAP files."), input))
        return *status;

    cli_output out;
    // The analysis text is set before split_write runs, so each error case below can print it
    // ahead of its message.
    out.text() = split_points_analyze(input.rows);
    const split_result result =
        split_write(input.rows, input.tape, input.folder, input.summary.data_size, input.existing);
    switch (result.status) {
    case split_status::no_split_point:
        out.finish();
        return cli_fail(_("No split point set."));
    case split_status::cannot_read:
        out.finish();
        return tape_cli_cannot_read(report_tool_failure_text(_("Could not read from TAP."), result.message));
    case split_status::report_refused:
        out.finish();
        return report_tool_refused(input, result.message);
    case split_status::output_exists:
        out.finish();
        return report_tool_outputs_exist(result.existing);
    // Done does not mean that every part was written: result.failed is looked at further down.
    case split_status::done:
        break;
    }
    out.text() += result.log;
    const int printed = out.finish();
    // Checked after printing, so the log comes first and the failure follows it. Any failed part
    // decides the exit status, even when the printing went well; otherwise the status of the
    // printing is returned.
    if (!result.failed.empty())
        return cli_fail(split_failure_text(result, input.folder));
    return printed;
}
