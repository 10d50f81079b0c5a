// Merge Dumps: the merged tape, and the whole merge as the window and dorvanefe-tape run it.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "common/file_writer.h"
#include "tape/merge_dumps.h"

// "merged_" and the base's name, beside the base.
std::string merge_output_path(const std::string &base_path);

// The merged tape: the base pulse for pulse, with each change of the plan made. A copy the
// base holds damaged becomes the ideal recording of the decided bytes, as the same copy kind
// with the base's own lengths of pilot and trailer; blocks and files the base lacks are
// recorded as the ROM routines save them. The pulses are coded as the base codes its own (TAP
// of its version, or DMP samples); a TAP's size field is set.
std::vector<std::uint8_t> merge_tape_bytes(const merge_dump &base, const merge_plan &plan);
// The same tape handed to put in pieces, in order, none longer than a stretch of the base or
// the pulses of one change; gives the tape's length. The size field is left as the base has it.
using merge_tape_sink = std::function<void(std::span<const std::uint8_t>)>;
std::uint64_t merge_tape_emit(const merge_dump &base, const merge_plan &plan, const merge_tape_sink &put);

enum class merge_write_status {
    written,
    output_is_input, // the output is one of the dumps (the same file under any name)
    cannot_write,    // creating, writing or naming the file failed; nothing is left behind
};

struct merge_write_result {
    merge_write_status status = merge_write_status::written;
    std::string reason; // the system's reason for cannot_write
};

// Writes the merged tape into out (opened on the output's path) as it is made, sets a TAP's size
// field, and commits it: a failed write leaves no half-written tape and an earlier file of that
// name as it was.
merge_write_result merge_tape_write(const merge_dump &base, const merge_plan &plan, file_writer &out,
                                    std::span<const std::string> inputs);

// The whole merge: read the dumps, decide, and (when asked) write the merged tape.
struct merge_request {
    std::vector<std::string> dumps; // the base first
    std::string output;             // empty: merge_output_path of the base
    bool write = true;              // false: the analysis alone
};

enum class merge_status {
    done,            // analysed, and written when asked
    too_few_dumps,   // fewer than two dumps
    duplicate_dump,  // a dump given twice (the same file under any name)
    cannot_read,     // a dump cannot be read or is not a tape image
    output_is_input, // the output would replace a dump
    cannot_write,    // the output could not be written
    no_memory,       // the dumps need more memory than the system gives
};

struct merge_outcome {
    merge_status status = merge_status::done;
    merge_plan plan;
    std::string output;  // the path of the merged tape
    std::string log;     // the merge log, and the line naming the tape once written
    std::string message; // why the merge stopped, for anything but done
};

merge_outcome merge_run(const merge_request &request, const merge_progress &progress = {});
