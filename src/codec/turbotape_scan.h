// Finding Turbo Tape 250 files on a tape image, and fitting them into the list of the ROM
// scanner so that one list covers the whole tape.
#pragma once

#include "codec/cbm_rom_scan.h"
#include "codec/tape_format.h"

#include <cstdint>
#include <span>
#include <vector>

struct turbotape_scan_options {
    // Units below the 0 bit and above the 1 bit that still count as a bit; by default as many as
    // the ROM scanner takes either side of its pulses.
    unsigned tolerance = cbm_default_tolerance;
};

// The Turbo Tape blocks of the image, in file order, as entries of the ROM scanner's form:
// kind header or data; offset at the pilot's first pulse, data_start at the block's first
// byte after the block id, data_end at its checkbyte, end_offset at the checkbyte's last byte.
// Turbo Tape records one copy of each block, so first_copy is always true; end_marker is true
// when the block was read to its end (false when the tape broke off inside it). A data block
// takes type, addresses and name from the header block before it when its size matches.
std::vector<cbm_tape_entry> turbotape_scan(std::span<const std::uint8_t> image, const tape_header &header,
                                           const turbotape_scan_options &options);
// The same scan, adding what it cost to work.
std::vector<cbm_tape_entry> turbotape_scan(std::span<const std::uint8_t> image, const tape_header &header,
                                           const turbotape_scan_options &options, tape_scan_work &work);

// Which format an entry of the whole tape's list was read in.
enum class tape_entry_format { cbm_rom, turbotape };

struct tape_scan_entry : cbm_tape_entry {
    tape_entry_format format = tape_entry_format::cbm_rom;

    tape_scan_entry() = default;
    tape_scan_entry(cbm_tape_entry entry, tape_entry_format f) : cbm_tape_entry(std::move(entry)), format(f)
    {
    }
};

// The ROM scanner's list with the Turbo Tape blocks put in place of the unrecognised stretches
// that hold them; what is left of those stretches stays unrecognised. A Turbo Tape block that
// overlaps a ROM copy or a pause is left out (its pilot is shortened when only that overlaps).
std::vector<tape_scan_entry> turbotape_merge(const std::vector<cbm_tape_entry> &rom,
                                             const std::vector<cbm_tape_entry> &turbo);
// The same, moving the entries of both lists instead of copying them.
std::vector<tape_scan_entry> turbotape_merge(std::vector<cbm_tape_entry> &&rom,
                                             std::vector<cbm_tape_entry> &&turbo);

// The ROM scanner's list alone, in the whole tape's form.
std::vector<tape_scan_entry> tape_entries_of_rom(const std::vector<cbm_tape_entry> &rom);
std::vector<tape_scan_entry> tape_entries_of_rom(std::vector<cbm_tape_entry> &&rom);
