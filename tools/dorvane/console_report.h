// The stand-in console's reports: dvreport.txt for one tape, dvbatch.txt for a folder, and
// the PRG files taken from a tape's healthy copies.
#pragma once

#include "codec/cbm_rom_format.h"
#include "codec/cbm_rom_scan.h"
#include "codec/tape_format.h"
#include "codec/turbotape_scan.h"

#include <cstdint>
#include <set>
#include <span>
#include <string>
#include <vector>

inline constexpr char console_report_name[] = "dvreport.txt";
inline constexpr char console_batch_name[] = "dvbatch.txt";
inline constexpr char console_prg_folder[] = "prg";

// What a scan found on one tape.
struct console_scan {
    std::string tape_name; // shown on the TAP Name line
    std::uint64_t file_size = 0;
    tape_header header;
    std::vector<tape_scan_entry> entries;
    unsigned tolerance = cbm_default_tolerance;
};

// The whole tape's list: the ROM scanner's entries and, when turbotape is set, the Turbo Tape
// blocks in the stretches the ROM scanner could not read (with the same read tolerance).
std::vector<tape_scan_entry> console_scan_entries(std::span<const std::uint8_t> image, const tape_header &header,
                                                  const cbm_scan_options &options, bool turbotape);

// A file name (in the file system's encoding) as it is written into a report, which the front
// end reads as ISO-8859-1; characters that ISO-8859-1 lacks become '?', and so do control
// characters (C0, DEL and C1), so that a name can never end a line or a field of a report.
std::string console_report_file_name(const std::string &name);
// A text from outside (a path, a switch) as it is printed on a line of the console's output:
// control characters (below 0x20 and DEL) become '?'.
std::string console_line_text(std::string text);

// The text of dvreport.txt (ISO-8859-1: names are written as the tape holds them).
std::string console_report_text(const console_scan &scan);
// Every copy's checkbyte matched.
bool console_checksum_test(const std::vector<tape_scan_entry> &entries);
// No copy had a read error (nor a Turbo Tape block that broke off) and nothing on the tape was left unrecognised.
bool console_read_test(const std::vector<tape_scan_entry> &entries);
// Type descriptor of an entry as the report names it.
const char *console_type_descriptor(const tape_scan_entry &entry);

// A program file taken from the tape: the first healthy copy of each saved data block.
struct console_prg {
    std::string name; // from its header
    std::uint16_t load_address = 0;
    std::vector<std::uint8_t> bytes; // without the load address
};

std::vector<console_prg> console_prg_files(const std::vector<tape_scan_entry> &entries);
// Joins each file to the one before when it loads right where that one ends.
std::vector<console_prg> console_prg_unite(const std::vector<console_prg> &files);
// A file name for a PRG that is not in used yet (and is then added to it).
std::string console_prg_file_name(const std::string &tape_name, std::set<std::string> &used);
// CRC-32 over the PRG files of the tape, in tape order; 0 when there are none.
std::uint32_t console_tape_crc(const std::vector<tape_scan_entry> &entries);

// One line of dvbatch.txt.
struct console_batch_row {
    std::string path;      // relative to the scanned folder
    bool readable = false; // a TAP or DMP image that could be read
    std::uint32_t crc = 0;
    unsigned files = 0;  // PRG files found
    unsigned copies = 0; // ROM copies found
    bool checksum_ok = false;
    bool read_ok = false;
    std::string refusal = {}; // why it is not readable (empty: not a TAP or DMP image)
};

std::string console_batch_text(const std::string &folder, std::vector<console_batch_row> rows,
                               bool sort_by_crc);
