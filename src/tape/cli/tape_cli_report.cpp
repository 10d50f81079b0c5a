// What the report-based subcommands of dorvanefe-tape share: the tape, the report that must
// describe it, the folder they write into and how they tell a failure.
#include <glib.h>

#include "common/cli_output.h"
#include "common/i18n.h"
#include "common/shell_logic.h"
#include "tape/cli/tape_tools_commands.h"
#include "tape/tape_report_check.h"

// Checks run from the command line to the report, the tape and last the folder, and the first
// failure is told and returned. input is filled along the way, so its contents count only when
// nullopt comes back.
std::optional<int> report_tool_read(const cli_line &line, const char *refusal, report_tool_input &input)
{
    const std::string *report = line.option("report");
    if (line.operands.size() != 1 || !report)
        return cli_misused(line, _("Name one tape and its report: TAPE --report REPORT."));
    const std::string *folder = line.option("output");
    // A missing -o is fine and falls back to the tape's own folder below; only an empty value is
    // refused here.
    if (folder && folder->empty())
        return cli_misused(line, _("-o needs the folder to write into."));
    input.tape = line.operands.front();
    input.report = *report;
    input.existing = line.has("force") ? existing_output::replace : existing_output::refuse;

    if (std::string reason; !report_parse_path(*report, input.rows, input.summary, reason))
        return cli_fail(text_printf(_("Could not read the report %s: %s"), report->c_str(), reason.c_str()));
    for (report_entry &row : input.rows)
        report_entry_texts_to_utf8(row); // as the window's list holds them

    // Offsets of another tape would cut this one at the wrong places.
    const report_tape_fit fit = report_tape_check(input.tape, input.summary.data_size, input.rows);
    // The exit status depends on which input is at fault: a tape that cannot be read or is none
    // goes through tape_cli_cannot_read, a report of another tape through report_tool_refused.
    switch (fit.status) {
    case report_tape_status::fits:
        break;
    case report_tape_status::cannot_read:
        return tape_cli_cannot_read(text_printf(_("Could not read %s: %s"), input.tape.c_str(), fit.reason.c_str()));
    case report_tape_status::not_a_tape:
        return tape_cli_cannot_read(report_tape_refusal_text(input.tape, fit));
    case report_tape_status::other_tape:
        return report_tool_refused(input, fit.reason);
    }
    // This looks at the name alone and comes after the content check, so an image that fits its
    // report is still refused when its name is not that of a TAP file.
    if (!is_tap_file_name(input.tape))
        return cli_fail(refusal);

    if (folder) {
        // The folder must exist already, as it is not created here.
        if (!g_file_test(folder->c_str(), G_FILE_TEST_IS_DIR))
            return cli_fail(text_printf(_("%s is not a folder."), folder->c_str()));
        input.folder = *folder;
    } else {
        // GLib returns a new string that the caller must free, hence the copy into input.folder
        // before g_free. For a bare file name it gives ".", the current folder.
        gchar *beside = g_path_get_dirname(input.tape.c_str());
        input.folder = beside;
        g_free(beside);
    }
    return std::nullopt;
}

int report_tool_refused(const report_tool_input &input, const std::string &why)
{
    return cli_fail(text_printf(_("The report %s does not describe the tape %s."), input.report.c_str(),
                                input.tape.c_str()) +
                    "\n" + why);
}

int report_tool_outputs_exist(const std::vector<std::string> &paths)
{
    std::string text;
    for (const std::string &path : paths) {
        // The line break goes before every path but the first, so one path gives a single line and
        // the text never ends in a break. All paths go out in one cli_fail call.
        if (!text.empty())
            text += '\n';
        text += text_printf(_("%s exists already: --force replaces it."), path.c_str());
    }
    return cli_fail(text);
}

// Kept apart from report_tool_failed so that callers can pass the same wording to
// tape_cli_cannot_read, which gives a different exit status.
std::string report_tool_failure_text(const char *text, const std::string &why)
{
    return std::string(text) + "\n" + why;
}

int report_tool_failed(const char *text, const std::string &why)
{
    return cli_fail(report_tool_failure_text(text, why));
}
