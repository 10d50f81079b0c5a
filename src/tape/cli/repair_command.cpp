// dorvanefe-tape repair: CBM File Repair on a console report, every region fixed.
#include "common/cli_output.h"
#include "common/i18n.h"
#include "tape/cbm_repair.h"
#include "tape/cli/tape_tools_commands.h"
#include "tape/tape_tools_io.h"

// Analysis comes first and fills state, which repair_write then takes together with the same rows.
// The text gathers in out and is printed once, either just before an error is told or at the end.
int tape_cli_repair(const cli_line &line)
{
    report_tool_input input;
    if (const auto status = report_tool_read(line, _("You can only analyze and repair TAP files."), input))
        return *status;

    repair_state_record state;
    cli_output out;
    out.text() = repair_analyze(input.rows, state);
    // With nothing fixable no tape is written, but the exit status is still worked out from the
    // counts at the end.
    if (state.fixable_count == 0) {
        out.text() += _("No file to repair.");
        out.text() += '\n';
    } else {
        const repair_result result = repair_write(input.rows, state, input.tape, input.folder, input.existing);
        switch (result.status) {
        case repair_status::done:
            out.text() += text_printf(_("Operation finished. Check file:\nrepaired_%s"),
                                      tape_base_name(input.tape).c_str());
            out.text() += '\n';
            break;
        // Adds no text and leaves the exit status to the counts below.
        case repair_status::no_file:
            break;
        case repair_status::cannot_open_source:
            // The analysis is printed before the error, so the user still sees what was found. The
            // result of finish is dropped here because the failure below sets the exit status; the
            // other error cases do the same.
            out.finish();
            return tape_cli_cannot_read(report_tool_failure_text(_("Could not open source TAP."), result.message));
        case repair_status::not_a_tap:
            out.finish();
            return cli_fail(_("You can only analyze and repair TAP files."));
        case repair_status::report_refused:
            out.finish();
            return report_tool_refused(input, result.message);
        case repair_status::output_exists:
            out.finish();
            return report_tool_outputs_exist({result.message});
        case repair_status::cannot_create_output:
            out.finish();
            return report_tool_failed(_("Could not create destination TAP."), result.message);
        }
    }
    // A failure to print the result outranks the status drawn from the counts. With 3 faulty and 2
    // fixable the command gives cli_failed, with 2 and 2 cli_ok, and with 1 and 0 cli_failed
    // although nothing was written.
    if (const int printed = out.finish(); printed != cli_ok)
        return printed;
    // Faulty copies without a healthy twin stay as they are: the tape is repaired in part only.
    return state.faulty_count > state.fixable_count ? cli_failed : cli_ok;
}
