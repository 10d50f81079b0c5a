// The Commodore ROM tape format: pulse values, byte and block layout, header block fields.
#pragma once

#include <array>
#include <cstdint>
#include <span>

// Ideal pulse lengths in TAP units (8 CPU cycles).
constexpr std::uint8_t cbm_pulse_short = 0x30;
constexpr std::uint8_t cbm_pulse_medium = 0x42;
constexpr std::uint8_t cbm_pulse_long = 0x56;

constexpr unsigned cbm_default_tolerance = 10; // units either side of an ideal pulse
constexpr unsigned cbm_pulses_per_byte = 20;   // marker, 8 bits and the parity bit, two pulses each

// Countdown bytes before a block: $89..$81 start a FIRST copy, $09..$01 a REPEAT copy.
constexpr std::uint8_t cbm_countdown_first = 0x89;
constexpr std::uint8_t cbm_countdown_repeat = 0x09;
constexpr unsigned cbm_countdown_length = 9;

// Short pulses around the copies as the ROM routines record them.
constexpr unsigned cbm_pilot_header = 27136;      // before a header
constexpr unsigned cbm_pilot_data = 5376;         // before data
constexpr unsigned cbm_gap_between_copies = 79;   // after the FIRST copy, before the REPEAT copy
constexpr unsigned cbm_trailer_after_repeat = 78; // after the REPEAT copy

// Header block: fields at these offsets, padded with blanks to its full size.
constexpr std::size_t cbm_header_block_size = 192;
constexpr std::size_t cbm_header_type = 0; // file type
constexpr std::size_t cbm_header_load = 1; // start address, low byte first
constexpr std::size_t cbm_header_end = 3;  // end address (first byte after the data)
constexpr std::size_t cbm_header_name = 5; // file name
constexpr std::size_t cbm_header_name_size = 16;
constexpr std::uint8_t cbm_header_padding = 0x20;

// File types of a header block.
constexpr std::uint8_t cbm_type_relocatable = 1; // BASIC program, loads where BASIC begins
constexpr std::uint8_t cbm_type_absolute = 3;    // loads at the address of its header
constexpr std::uint8_t cbm_type_seq_header = 4;
constexpr std::uint8_t cbm_type_end_of_tape = 5;

// The kinds of pulse the ROM format knows.
enum class cbm_pulse_class : std::uint8_t { short_pulse, medium_pulse, long_pulse, other };

// Classification of one-byte pulse values with a read tolerance; values above 255 are other.
struct cbm_pulse_table {
    explicit cbm_pulse_table(unsigned tolerance = cbm_default_tolerance);
    cbm_pulse_class classify(std::uint32_t units) const
    {
        return units < classes.size() ? classes[units] : cbm_pulse_class::other;
    }
    // The ideal value of a pulse's class, or the value itself when it has none.
    std::uint32_t ideal(std::uint32_t units) const;

    std::array<cbm_pulse_class, 256> classes{};
};

// XOR of the block's bytes, stored after it on tape.
std::uint8_t cbm_checkbyte(std::span<const std::uint8_t> block);
// The usual CRC-32 (reflected 0xEDB88320), as the report prints it for each file.
std::uint32_t cbm_crc32(std::span<const std::uint8_t> bytes);
