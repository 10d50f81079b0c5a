// Tape editor: writes a copy of the tape image without the entries the user excludes.
#pragma once

#include <string>
#include <vector>

#include "report/report_entry.h"
#include "tape/tape_tools_io.h"

// A stretch of the source image that reaches the output, both ends inclusive.
struct keep_range {
    long range_start = 0;
    long range_end = 0;
};

// The stretches of the source that a save copies, in order, for rows in report order: the header,
// then for each run of kept rows the bytes from the run's start to the end_offset of its last row.
std::vector<keep_range> editor_keep_ranges(const std::vector<report_entry> &rows);

// True for the entries that "Exclude Unrecognized" ticks.
bool editor_is_unrecognized(const report_entry &row);

enum class editor_status {
    done,
    no_changes,            // no row is excluded
    cannot_open_source,    // message says why
    report_refused,        // an entry does not fit the tape (message names it); nothing written
    output_exists,         // existing_output::refuse and a file is at the output's name
    cannot_create_output,  // the output could not be made whole (message says why); nothing is left of it
};

struct editor_result {
    editor_status status = editor_status::done;
    std::string output_name;  // "edited_" and the tape's base name
    std::string message;      // "<path>: <reason>", or the entry that does not fit
};

// "edited_" and the base name of tape_file.
std::string editor_output_name(const std::string &tape_file);

// Writes "edited_<base name>" into out_dir: the kept stretches of tape_file and a fixed size
// field. Nothing is written unless every entry lies inside the tape, in order.
editor_result editor_save(const std::vector<report_entry> &rows, const std::string &tape_file,
                          const std::string &out_dir, existing_output existing = existing_output::replace);
