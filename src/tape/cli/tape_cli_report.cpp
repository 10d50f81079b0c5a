// What the report-based subcommands of dorvanefe-tape share: the tape and the
// report that must describe it.
#include <glib.h>

#include <cerrno>

#include "shell/cli_output.h"
#include "shell/i18n.h"
#include "shell/shell_logic.h"
#include "tape/cli/tape_tools_commands.h"
#include "tape/tape_format.h"
#include "tape/tape_tools_io.h"

std::optional<int> report_tool_read(const tape_cli_line &line, const char *refusal, report_tool_input &input)
{
    const std::string *report = line.option("--report");
    if (line.operands.size() != 1 || !report)
        return tape_cli_misused(_("Name one tape and its report: TAPE --report REPORT."));
    input.tape = line.operands.front();

    tape_source source;
    if (!tape_source_open(input.tape, source)) {
        cli_fail(text_printf(_("Could not read %s: %s"), input.tape.c_str(), g_strerror(errno)));
        return cli_usage;
    }
    std::vector<std::uint8_t> head;
    tape_header header;
    if (!tape_source_read(source, 0, static_cast<long>(tape_header_size), head) || !tape_header_parse(head, header) ||
        !tape_header_is_known(header)) {
        cli_fail(text_printf(_("%s is not a TAP or DMP tape image."), input.tape.c_str()));
        return cli_usage;
    }
    if (const tape_image_fault fault = tape_image_check(header); fault != tape_image_fault::none) {
        cli_fail(input.tape + ": " + tape_image_fault_text(header, fault));
        return cli_usage;
    }

    if (std::string reason; !report_parse_path(*report, input.rows, input.summary, reason))
        return cli_fail(text_printf(_("Could not read the report %s: %s"), report->c_str(), reason.c_str()));
    for (report_entry &row : input.rows)
        report_entry_texts_to_utf8(row); // as the window's list holds them

    // Offsets of another tape would cut this one at the wrong places.
    const long described = input.summary.data_size + static_cast<long>(tape_header_size);
    bool inside = input.summary.data_size > 0 && described == source.length;
    for (const report_entry &row : input.rows)
        inside = inside && row.offset >= 0 && row.end_offset < source.length;
    if (!inside)
        return cli_fail(text_printf(_("The report %s does not describe the tape %s."), report->c_str(),
                                   input.tape.c_str()));
    if (!is_tap_file_name(input.tape))
        return cli_fail(refusal);

    gchar *folder = g_path_get_dirname(input.tape.c_str());
    input.folder = folder;
    g_free(folder);
    return std::nullopt;
}
