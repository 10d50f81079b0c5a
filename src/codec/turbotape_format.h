// The Turbo Tape 250 tape format as this program records and reads it: one pulse per bit,
// bytes most significant bit first, each block behind a pilot of $02 bytes and a countdown.
//
// A file is two blocks, each recorded as
//   pilot:     turbotape_pilot_bytes bytes of $02
//   countdown: $09 $08 ... $01
//   block id:  $01 for a header block, $00 for a data block
//   the block's bytes, then its checkbyte (the XOR of the block's bytes)
// The header block holds the file type, start and end address and a 16-character name at
// the same offsets as a ROM header block, without its padding. The data block follows the
// header block at once, without a silence; a silence follows the data block.
#pragma once

#include "codec/cbm_rom_format.h"

#include <cstddef>
#include <cstdint>

// Ideal pulse lengths in TAP units (8 CPU cycles): a 0 bit and a 1 bit.
constexpr std::uint8_t turbotape_pulse_zero = 0x1A;
constexpr std::uint8_t turbotape_pulse_one = 0x28;
// Pulses shorter than this are 0 bits, the others 1 bits.
constexpr std::uint8_t turbotape_threshold = 0x21;

constexpr unsigned turbotape_pulses_per_byte = 8;

constexpr std::uint8_t turbotape_pilot_byte = 0x02;
constexpr unsigned turbotape_pilot_bytes = 256;    // as recorded before each block
constexpr unsigned turbotape_pilot_min_bytes = 32; // fewer are not taken for a pilot
constexpr std::uint8_t turbotape_countdown_start = 0x09;
constexpr unsigned turbotape_countdown_length = 9; // $09 down to $01

// The byte after the countdown says which block follows.
constexpr std::uint8_t turbotape_block_header = 0x01;
constexpr std::uint8_t turbotape_block_data = 0x00;

// Header block: the fields of a ROM header block, at the same offsets, without its padding.
constexpr std::size_t turbotape_header_type = cbm_header_type; // file type (1 relocatable, 3 absolute)
constexpr std::size_t turbotape_header_load = cbm_header_load;
constexpr std::size_t turbotape_header_end = cbm_header_end;
constexpr std::size_t turbotape_header_name = cbm_header_name; // file name, padded with blanks
constexpr std::size_t turbotape_header_name_size = cbm_header_name_size;
constexpr std::size_t turbotape_header_block_size = cbm_header_fields_size;
constexpr std::uint8_t turbotape_header_padding = cbm_header_padding;
