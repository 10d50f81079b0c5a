// Recording PRG files on a tape as Turbo Tape 250, on the same pulse track as the ROM
// encoder, so that one tape can hold files of both formats.
#pragma once

#include "codec/cbm_rom_encode.h"

#include <cstdint>
#include <span>
#include <vector>

struct turbotape_encode_options {
    std::uint32_t file_gap_ms = 1000; // silence after each file
    std::uint32_t cpu_clock = 985248; // Hz, for the length of a silence
};

// Appends one file to the track: header block and data block, each behind its pilot, then
// the silence after the file. Of the file's faults, flips in header_first and data_first
// copies (the only copies Turbo Tape records), the extra pause and the noise apply.
void turbotape_encode_file(cbm_pulse_track &track, const cbm_file &file,
                           const turbotape_encode_options &options);
// Records the files in order onto a new track.
cbm_pulse_track turbotape_encode_files(std::span<const cbm_file> files,
                                       const turbotape_encode_options &options);
// The 21-byte header block announcing a file.
std::vector<std::uint8_t> turbotape_header_block(const cbm_file &file);
