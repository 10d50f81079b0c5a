// Reading the console's structured report (dvreport.txt) into plain entries and the
// report-wide summary. No GTK here: the file list model is filled from the result.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "report/report_entry.h"

// Report-wide values of the newest report.
struct report_summary {
    std::optional<std::string> tape_name;  // text of the "TAP Name" line
    long data_size = 0;                    // TAP Size minus the 20-byte header, 0 when 20 or less or missing
    bool checkbyte_test_passed = false;    // the "Checksum test" line holds no FAIL
    bool read_test_passed = false;         // the "Read test" line holds no FAIL
    long long recognised_total = 0;        // sum of pulses of the entries not typed UNRECOGNIZED
};

// Longest piece of a line the report reader takes at once; longer lines come in several pieces.
constexpr std::size_t report_line_piece = 255;

// Reads a report as it comes, in pieces of any size (a line may end in a later piece): each
// entry is handed to entry_done once the next one starts or the report ends. The summary is
// filled as report_parse_text fills it.
class report_reader {
public:
    report_reader(report_summary &summary, std::function<void(report_entry &&)> entry_done);
    report_reader(const report_reader &) = delete;
    report_reader &operator=(const report_reader &) = delete;

    // The next bytes of the report.
    void feed(std::string_view text);
    // The end of the report: its last line and its last entry.
    void finish();

private:
    void line(std::string_view line);
    void entry_line(std::string_view line);
    void entry_done();

    report_summary &summary_;
    std::function<void(report_entry &&)> entry_done_;
    std::string carry_;  // the start of a piece that the next bytes complete
    report_entry entry_;  // the entry being read
    bool reading_entry_ = false;
    bool header_done_ = false;
    int count_ = 0;
};

// How much of a report file report_read_file reads at once.
constexpr std::size_t report_read_chunk = 1u << 20;

// Feeds the report at path into reader, a chunk at a time, and finishes it. After each chunk
// progress (when given) gets the bytes read so far and the file's size, and stops the reading
// by returning false. False when the file cannot be read (reason then holds the system's text)
// or the reading was stopped (reason empty); a FIFO or a folder there is not a report.
bool report_read_file(const std::string &path, report_reader &reader,
                      const std::function<bool(std::uint64_t, std::uint64_t)> &progress, std::string &reason);

// Parses the text of a report, appending one entry per "File Type: " line to entries.
// data_size and recognised_total start from 0; the tape name and the test flags keep their
// earlier values unless the report has their lines.
void report_parse_text(std::string_view text, std::vector<report_entry> &entries, report_summary &summary);

// Reads file_name (normally dvreport.txt) in folder; false when it cannot be read.
bool report_parse_file(const std::string &folder, const std::string &file_name,
                       std::vector<report_entry> &entries, report_summary &summary);
// Reads the report at path; false when it cannot be read, reason then holding the system's text.
bool report_parse_path(const std::string &path, std::vector<report_entry> &entries, report_summary &summary,
                       std::string &reason);

// The console's report in folder: dvreport.txt, its name as the message catalogue gives it.
std::string report_path(const std::string &folder);
// Reads the console's report (report_path) in folder; false when it cannot be read.
bool report_parse(const std::string &folder, std::vector<report_entry> &entries, report_summary &summary);

// Number of entries per type descriptor text, in order of first appearance. An entry without
// a type text is counted under the empty text.
std::vector<std::pair<std::string, int>> report_count_types(const std::vector<report_entry> &entries);

// Makes the entry's texts valid UTF-8 for the views: valid UTF-8 stays as it is, anything else
// is read as the console's ISO-8859-1.
void report_entry_texts_to_utf8(report_entry &e);
// The same for one text of the report.
std::string report_text_to_utf8(std::string_view text);
