// dorvanefe-tape edit: Tape Editor on a console report, the entries named by --exclude left out.
#include <cstdlib>
#include <set>

#include "common/cli_output.h"
#include "common/i18n.h"
#include "tape/cli/tape_tools_commands.h"
#include "tape/tape_editor.h"
#include "tape/tape_tools_io.h"

namespace
{

// The entry numbers of N[,N...]; false when the list holds anything else.
bool entry_numbers(const std::string &text, std::set<int> &numbers)
{
    // Walks the list item by item, with at on the first character of the current item. In "3,12"
    // the comma is found at 1, giving "3", then at becomes 2 and the rest, "12", ends the loop. An
    // empty list, "3,,12" and "3," each produce an empty item and are refused.
    std::size_t at = 0;
    for (;;) {
        const std::size_t comma = text.find(',', at);
        const std::string item = text.substr(at, comma == std::string::npos ? std::string::npos : comma - at);
        char *end = nullptr;
        const long n = std::strtol(item.c_str(), &end, 10);
        // strtol by itself would take a sign and stop quietly at the first character that is no
        // digit, so "+3" and "4x" are caught here. The upper bound keeps the cast to int below
        // from changing the value.
        if (item.empty() || *end != '\0' || item[0] == '-' || item[0] == '+' || n < 1 || n > 0x7FFFFFFF)
            return false;
        // A number given twice counts once, as the set holds it only once.
        numbers.insert(static_cast<int>(n));
        if (comma == std::string::npos)
            return true;
        at = comma + 1;
    }
}

} // namespace

int tape_cli_edit(const cli_line &line)
{
    std::set<int> excluded;
    const std::string *list = line.option("exclude");
    if (!list)
        return cli_misused(line, _("Name the entries to leave out: --exclude N[,N...]."));
    // numbers may be partly filled when this fails, but the command ends here, before the report
    // or the tape is read.
    if (!entry_numbers(*list, excluded))
        return cli_misused(line, text_printf(_("--exclude takes entry numbers separated by commas, not %s."),
                                           list->c_str()));
    report_tool_input input;
    if (const auto status = report_tool_read(line, _("You can only edit and save TAP files."), input))
        return *status;

    // Each number that finds its row is taken out of the set, so what remains names no entry. With
    // rows 1 to 10 and --exclude 3,99, row 3 is marked and 99 is left over.
    for (report_entry &row : input.rows)
        if (excluded.erase(row.index) > 0)
            row.exclude = true;
    // This has to come before editor_save: a wrong number ends the command with nothing written.
    // The set is ordered, so the message names the smallest unmatched number.
    if (!excluded.empty())
        return cli_fail(text_printf(_("The report %s has no entry %d."), line.option("report")->c_str(),
                                   *excluded.begin()));

    const editor_result result = editor_save(input.rows, input.tape, input.folder, input.existing);
    switch (result.status) {
    case editor_status::done:
        break;
    case editor_status::no_changes:
        return cli_fail(_("No changes to save."));
    case editor_status::cannot_open_source:
        return tape_cli_cannot_read(report_tool_failure_text(_("Could not open source TAP."), result.message));
    case editor_status::report_refused:
        return report_tool_refused(input, result.message);
    case editor_status::output_exists:
        return report_tool_outputs_exist({result.message});
    case editor_status::cannot_create_output:
        return report_tool_failed(_("Could not create destination TAP."), result.message);
    }
    cli_output out;
    out.text() = text_printf(_("Operation finished. Check file:\nedited_%s"), tape_base_name(input.tape).c_str());
    out.text() += '\n';
    return out.finish();
}
