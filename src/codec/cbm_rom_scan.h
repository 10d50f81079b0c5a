// Finding the files of the Commodore ROM tape format on a tape image, with the silences and
// the stretches that cannot be read between them.
#pragma once

#include "codec/cbm_rom_format.h"
#include "codec/tape_format.h"

#include <cstdint>
#include <span>
#include <string>
#include <vector>

enum class cbm_entry_kind { header, data, pause, unrecognized };

// One stretch of the tape. Positions are file offsets; the stretches follow each other
// without gaps and cover the whole pulse data.
struct cbm_tape_entry {
    cbm_entry_kind kind = cbm_entry_kind::unrecognized;
    std::uint32_t offset = 0;       // first byte of the entry's first pulse (its pilot for a copy)
    std::uint32_t data_start = 0;   // first pulse of the first byte after the countdown; 0 when no copy
    std::uint32_t data_end = 0;     // first pulse of the checkbyte; 0 when no copy
    std::uint32_t end_offset = 0;   // last byte of the entry's last pulse
    std::uint64_t pause_cycles = 0; // length of a pause in CPU cycles

    // Copies only.
    bool first_copy = false;         // countdown $89..$81
    std::vector<std::uint8_t> block; // the bytes after the countdown, checkbyte left out
    std::uint8_t checkbyte_read = 0; // as found on tape
    std::uint8_t checkbyte_computed = 0;
    unsigned read_errors = 0; // bytes with a broken bit pair or a wrong parity
    bool end_marker = false;  // the copy ends with an end-of-data marker

    // From the header block (the data's own header for a data copy, when one was found).
    bool has_header = false;
    std::uint8_t file_type = 0;
    std::uint16_t load_address = 0;
    std::uint16_t end_address = 0; // first address after the data
    std::string name;              // 16 PETSCII bytes, trailing blanks removed

    bool checkbyte_ok() const { return checkbyte_read == checkbyte_computed; }
};

struct cbm_scan_options {
    unsigned tolerance = cbm_default_tolerance; // units either side of an ideal pulse value
    bool end_marker_mandatory = true;           // a copy without an end-of-data marker is not taken
};

// What a scan cost: every pulse it decoded, counted each time it was decoded.
struct tape_scan_work {
    std::uint64_t pulses_read = 0;
};

// Scans the whole image (header included) in file order.
std::vector<cbm_tape_entry> cbm_rom_scan(std::span<const std::uint8_t> image, const tape_header &header,
                                         const cbm_scan_options &options);
// The same scan, adding what it cost to work.
std::vector<cbm_tape_entry> cbm_rom_scan(std::span<const std::uint8_t> image, const tape_header &header,
                                         const cbm_scan_options &options, tape_scan_work &work);
