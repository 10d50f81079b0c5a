// Tape split: finds the points between programs and cuts the tape image into one TAP file each.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "report/report_entry.h"

// Sets cut_before on the rows (in report order) before which a new program starts, clearing it
// on all others; returns the System Log text with the cut points as IDX lines.
std::string split_points_analyze(std::vector<report_entry> &rows);

// The name a chunk starting at this row carries: the trimmed file name with the characters that
// file systems refuse replaced by '_'; none when the trimmed name is empty.
std::optional<std::string> split_chunk_name(const std::optional<std::string> &file_name);

enum class split_status {
    done,
    no_split_point,  // no row has cut_before
    cannot_read,     // the source header or image could not be read
};

struct split_result {
    split_status status = split_status::done;
    std::string log;                   // System Log text, "Results of the split:\n" and one line per chunk
    std::vector<std::string> written;  // paths of the chunk files written, in order
    std::size_t pieces = 0;            // chunks the cut points ask for, written or not
};

// Writes the chunks between the cut points of rows (report order) into out_dir, each with the
// source's header and its own data size; data_size is the report's (the last chunk ends at data_size + 20).
split_result split_write(const std::vector<report_entry> &rows, const std::string &tape_file,
                         const std::string &out_dir, long data_size);
