// The list of known scanners as plain rows: reading and writing scanners.txt.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// One scanner of the list, as the Scanners page shows it.
struct scanner_row {
    bool include = true;       // the scanner takes part in the next run
    int freq = 0;              // frequency rating: 0..9 for listed scanners, 10 for the built-in row
    std::string loader_id;     // the console's word for the scanner (-no<id> / -do<id>)
    std::string loader_name;   // description shown to the user
};

// Identifier and rating of the built-in CBM ROM loader row (its name goes through the catalogue).
inline constexpr const char *scanner_cbm_rom_id = "c64";
inline constexpr int scanner_cbm_rom_freq = 10;
// Ratings that listed scanners may carry.
inline constexpr int scanner_freq_min = 0;
inline constexpr int scanner_freq_max = 9;
// Longest line piece read at once; longer lines are read as several pieces.
inline constexpr std::size_t scanner_line_chunk = 255;
// Written for a row whose description is empty.
inline constexpr const char *scanner_missing_description = "<Missing description>";

// True for identifiers whose first three characters are "c64": the CBM ROM loader cannot be changed.
bool scanner_id_protected(std::string_view loader_id);
// Reads a rating: leading blanks and a sign allowed, trailing text ignored, clamped to 0..9;
// text that does not begin with a decimal number rates 0.
int scanner_freq_parse(std::string_view text);
// Splits scanners.txt into the pieces read one at a time (each up to and including a newline,
// at most 255 characters).
std::vector<std::string_view> scanner_text_chunks(std::string_view text);
// Parses one piece; absent for malformed lines and for CBM ROM identifiers.
std::optional<scanner_row> scanner_line_parse(std::string_view line);
// Parses the whole text of scanners.txt (without the built-in row).
std::vector<scanner_row> scanner_text_parse(std::string_view text);
// Reads scanners.txt at path; absent when the file cannot be read.
std::optional<std::vector<scanner_row>> scanner_file_read(const std::string &path);
// The text of scanners.txt for rows, one "%d:%s:%s\n" line each, in order.
std::string scanner_text_format(const std::vector<scanner_row> &rows);
// Writes scanners.txt at path whole, or leaves the file there as it was: false, with reason
// (when given) set to "<path>: <why>".
bool scanner_file_write(const std::string &path, const std::vector<scanner_row> &rows,
                        std::string *reason = nullptr);

// The rows the Scanners page shows now, in list order, for a run's command line: the page
// lends its reader at start-up (scanner_rows_provide). Read before then is a programming
// error: GLib warns and there are no rows.
void scanner_rows_provide(std::vector<scanner_row> (*read)());
std::vector<scanner_row> scanner_rows_current();
