// dorvanefe-tape merge: Merge Dumps for a terminal.
#include "common/cli_output.h"
#include "common/i18n.h"
#include "tape/cli/tape_tools_commands.h"
#include "tape/merge_dumps_write.h"

int tape_cli_merge(const cli_line &line)
{
    // The order of the operands matters, as the first is the base and the list is handed on
    // unchanged.
    if (line.operands.size() < 2)
        return cli_misused(line, _("Name the base dump and at least one other dump of the same cassette."));
    merge_request request;
    request.dumps = line.operands;
    // Without the option request.output keeps its default; an option given with an empty name is
    // an error instead.
    if (const std::string *output = line.option("output")) {
        if (output->empty())
            return cli_misused(line, _("-o needs the name of the merged tape."));
        request.output = *output;
    }

    const merge_outcome outcome = merge_run(request);
    cli_output out;
    out.text() = outcome.log;
    // The log goes out before the status is looked at, so it precedes any error message.
    const int printed = out.finish();
    switch (outcome.status) {
    case merge_status::done:
        if (printed != cli_ok)
            return printed;
        // A merge that ran to its end still exits with cli_failed when the plan holds something
        // unrecovered, so scripts can tell a partial result.
        return outcome.plan.all_recovered() ? cli_ok : cli_failed;
    case merge_status::cannot_write:
    case merge_status::no_memory:
        cli_fail(outcome.message);
        return cli_failed;
    case merge_status::too_few_dumps:
    case merge_status::duplicate_dump:
    case merge_status::output_is_input:
    case merge_status::cannot_read:
        break;
    }
    return tape_cli_cannot_read(outcome.message);
}
