// One entry of the console's report (a file, pause or unrecognised stretch on the tape),
// as the file list model holds it, and the column numbers of that model.
#pragma once

#include <optional>
#include <string>

// Columns of file_list_store, in model order.
enum file_list_column : int {
    col_index = 0,            // entry number, 1 for the first entry
    col_coverage = 1,         // share of the tape data the entry spans, whole percent
    col_type_descriptor = 2,  // the console's name for the entry's type
    col_file_name = 3,        // file name the console reports
    col_offset = 4,           // offset in the image where the entry starts
    col_data_start = 5,       // start of the entry's data (can be 0)
    col_data_end = 6,         // end of the entry's data
    col_end_offset = 7,       // offset of the entry's last byte, inclusive
    col_pulses = 8,           // end_offset - offset + 1
    col_start_fraction = 9,   // offset / report_data_size
    col_end_fraction = 10,    // end_offset / report_data_size
    col_load_address = 11,    // load address word, hex digits without "$"
    col_end_address = 12,     // end address word
    col_crc32 = 13,           // text of the CRC32 line
    col_read_errors = 14,     // unset when the text is exactly "0"
    col_checkbyte = 15,       // "FAIL" or "OK"; unset without a Checkbyte line
    col_cut_before = 16,      // the split tool's mark
    col_first_copy = 17,      // File ID line contains "FIRST"
    col_exclude = 18,         // the tape editor's mark
    file_list_column_count = 19
};

// A row of file_list_store as plain data; unset strings are std::nullopt.
struct report_entry {
    int index = 0;
    int coverage = 0;
    std::optional<std::string> type_descriptor;
    std::optional<std::string> file_name;
    long offset = 0;
    long data_start = 0;
    long data_end = 0;
    long end_offset = 0;
    long pulses = 0;
    double start_fraction = 0.0;
    double end_fraction = 0.0;
    std::optional<std::string> load_address;
    std::optional<std::string> end_address;
    std::optional<std::string> crc32;
    std::optional<std::string> read_errors;
    std::optional<std::string> checkbyte;
    bool cut_before = false;
    bool first_copy = false;
    bool exclude = false;
};
