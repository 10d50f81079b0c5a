// The subcommands of dorvanefe-tape that run the window's tape tools: merge (Merge Dumps), and
// repair, split and edit (CBM File Repair, Tape Split and Tape Editor on a console report).
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "report/report_parse.h"
#include "tape/cli/tape_cli.h"

// Each takes the words after its name and gives the exit status.
int tape_cli_merge(int argc, char **argv);
int tape_cli_repair(int argc, char **argv);
int tape_cli_split(int argc, char **argv);
int tape_cli_edit(int argc, char **argv);

// A tape and the console report that describes it, as repair, split and edit take them.
struct report_tool_input {
    std::string tape;
    std::string folder; // where the tool writes: beside the tape, as the window writes beside it
    std::vector<report_entry> rows;
    report_summary summary;
};

// Reads TAPE --report REPORT from line and checks that the report describes the tape and that
// the tape is a TAP image (else refusal, the window's text, is printed); nullopt when the tool
// may run, else the exit status after telling the user why not.
std::optional<int> report_tool_read(const tape_cli_line &line, const char *refusal, report_tool_input &input);
