// Tape split: finds the points between programs and cuts the tape image into one TAP file each.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "report/report_entry.h"
#include "tape/tape_tools_io.h"

// Sets cut_before on the rows (in report order) before which a new program starts, clearing it
// on all others; returns the System Log text with the cut points as IDX lines.
std::string split_points_analyze(std::vector<report_entry> &rows);

// The name a chunk starting at this row carries: the file name without control characters,
// trimmed, with the characters that file systems refuse replaced by '_'; none when that
// leaves nothing.
std::optional<std::string> split_chunk_name(const std::optional<std::string> &file_name);

// The longest file name, in bytes, that folder takes; 255 when the system does not say.
std::size_t split_name_limit(const std::string &folder);

// The file name of the piece numbered counter: "splitted-%04d", "-(%s)" with the chunk name
// when there is one, ".tap". The chunk name is shortened (on a UTF-8 character's boundary) so
// that the whole name fits name_limit bytes; when not even one character of it fits, the piece
// goes without it. *shown, when given, gets the chunk name as the file name holds it.
std::string split_piece_name(int counter, const std::optional<std::string> &chunk_name, std::size_t name_limit,
                             std::optional<std::string> *shown = nullptr);

// One tape the split writes: the source bytes [start, end) behind the source's header.
struct split_piece {
    std::string name;                     // file name
    std::optional<std::string> label;     // the chunk name as the file name holds it
    long start = 0;
    long end = 0;
};

// The pieces the cut points of rows (report order) ask for, in order; the last one ends at
// data_size + 20.
std::vector<split_piece> split_pieces(const std::vector<report_entry> &rows, long data_size, std::size_t name_limit);

enum class split_status {
    done,            // every piece was tried; failed lists those not written
    no_split_point,  // no row has cut_before
    cannot_read,     // the source cannot be read or is no TAP or DMP image (message says why)
    report_refused,  // the report does not describe this tape (message names what does not fit)
    output_exists,   // existing_output::refuse and files are at piece names (existing lists them)
};

// A piece that could not be written, and why ("<path>: <reason>").
struct split_failure {
    std::string path;
    std::string message;
};

struct split_result {
    split_status status = split_status::done;
    std::string log;                      // System Log text, "Results of the split:\n" and one line per chunk written
    std::vector<std::string> written;     // paths of the chunk files written, in order
    std::vector<split_failure> failed;    // the pieces not written, in order
    std::vector<std::string> existing;    // output_exists: the paths already taken
    std::size_t pieces = 0;               // chunks the cut points ask for, written or not
    std::string message;                  // cannot_read, report_refused: why
};

// Writes the chunks between the cut points of rows (report order) into out_dir, each with the
// source's header and its own data size; data_size is the report's and must be the tape's.
// Nothing is written unless the report describes the tape; with existing_output::refuse,
// nothing either when any piece's name is taken.
split_result split_write(const std::vector<report_entry> &rows, const std::string &tape_file,
                         const std::string &out_dir, long data_size,
                         existing_output existing = existing_output::replace);

// What the user is told when pieces were not written: how many of all could not be written
// into out_dir, then a line "<path>: <reason>" for each.
std::string split_failure_text(const split_result &result, const std::string &out_dir);
