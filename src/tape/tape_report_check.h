// Whether a console report can be trusted with a tape: the tape tools cut, drop and replace
// bytes at the report's positions, and a report may come from another tape, a worn cassette's
// confused scan or a stranger.
#pragma once

#include <optional>
#include <span>
#include <string>

#include "report/report_entry.h"
#include "codec/tape_format.h"

struct tape_source;

// The first entry, in report order, whose first and last byte do not both lie inside the tape's
// pulse data (from offset 20 to the last byte) with its end not before its start and its start
// after the end of the entry before it: a message naming it, or nullopt when every entry fits.
std::optional<std::string> report_entries_check(std::span<const report_entry> rows, long tape_length);

enum class report_tape_status {
    fits,         // the report describes this tape
    cannot_read,  // the tape cannot be opened or read
    not_a_tape,   // no TAP or DMP header, or one of a version no reader knows
    other_tape,   // the report's tape size or an entry does not fit this tape
};

struct report_tape_fit {
    report_tape_status status = report_tape_status::fits;
    std::string reason;  // cannot_read: the system's reason; not_a_tape: the unknown version (else
                         // empty); other_tape: what does not fit
    long length = 0;     // the tape's length in bytes
    tape_header header;  // the tape's header as read: valid when fits or other_tape
};

// Reads the tape's header and length, then checks the report's data size (the tape's length
// less its header) and its entries against them.
report_tape_fit report_tape_check(const std::string &tape, long data_size, std::span<const report_entry> rows);
// The same with the tape already open: cannot_read is then never the answer.
report_tape_fit report_tape_check(const tape_source &source, long data_size, std::span<const report_entry> rows);
// The message for a tape that report_tape_check found to be no tape the tools read.
std::string report_tape_refusal_text(const std::string &tape, const report_tape_fit &fit);
