// The subcommands of dorvanefe-tape that run the window's tape tools: merge (Merge Dumps), and
// repair, split and edit (CBM File Repair, Tape Split and Tape Editor on a console report).
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "report/report_parse.h"
#include "common/cli_output.h"
#include "tape/cli/tape_cli.h"
#include "tape/tape_tools_io.h"

// Each runs with what its command line gave and gives the exit status.
int tape_cli_merge(const cli_line &line);
int tape_cli_repair(const cli_line &line);
int tape_cli_split(const cli_line &line);
int tape_cli_edit(const cli_line &line);

// A tape and the console report that describes it, as repair, split and edit take them.
struct report_tool_input {
    std::string tape;
    std::string report;
    std::string folder; // where the tool writes: -o DIR, else beside the tape, as the window writes beside it
    existing_output existing = existing_output::refuse; // --force: replace
    std::vector<report_entry> rows;
    report_summary summary;
};

// Reads TAPE --report REPORT [-o DIR] [--force] from line and checks that the report describes
// the tape and that the tape is a TAP image (else refusal, the window's text, is printed);
// nullopt when the tool may run, else the exit status after telling the user why not.
std::optional<int> report_tool_read(const cli_line &line, const char *refusal, report_tool_input &input);
// Tells that the report does not describe the tape, and why; gives cli_failed.
int report_tool_refused(const report_tool_input &input, const std::string &why);
// Tells that the files at paths would be replaced without --force; gives cli_failed.
int report_tool_outputs_exist(const std::vector<std::string> &paths);
// A failure: the tool's fixed text, then the line saying what failed and why.
std::string report_tool_failure_text(const char *text, const std::string &why);
// Tells a failure as report_tool_failure_text words it; gives cli_failed.
int report_tool_failed(const char *text, const std::string &why);
