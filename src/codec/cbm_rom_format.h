// The Commodore ROM tape format: pulse values, byte and block layout, header block fields.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

// Ideal pulse lengths in TAP units (8 CPU cycles).
constexpr std::uint8_t cbm_pulse_short = 0x30;
constexpr std::uint8_t cbm_pulse_medium = 0x42;
constexpr std::uint8_t cbm_pulse_long = 0x56;

constexpr unsigned cbm_default_tolerance = 10; // units either side of an ideal pulse

// The three ideal pulses of the ROM loader, in TAP units of the image's own CPU clock.
struct cbm_pulse_ideals {
    std::uint8_t short_pulse;
    std::uint8_t medium_pulse;
    std::uint8_t long_pulse;
};
constexpr cbm_pulse_ideals cbm_ideals_c64{cbm_pulse_short, cbm_pulse_medium, cbm_pulse_long};

// The ideal pulses on an image of this platform and video standard (the header's bytes). The
// C64's and the VIC 20's ROM routines, which share the format, time every pulse by counting CPU
// cycles, so in units of the machine's own clock the ideals are the same on PAL and NTSC. The
// C16 records a format of its own, whose pulses this program does not know: none. Any other
// platform value is read as a C64, as the pulse decoder reads its clock.
std::optional<cbm_pulse_ideals> cbm_pulse_ideals_for(std::uint8_t platform, std::uint8_t video);

// A byte: the new-data marker (long, medium), then 8 bits least significant first and the odd
// parity bit, each a pair of pulses (medium, short for a 1; short, medium for a 0). A long pulse
// followed by a short one is the end-of-data marker instead.
constexpr unsigned cbm_marker_pulses = 2;
constexpr unsigned cbm_bit_pairs_per_byte = 9;
constexpr unsigned cbm_pulses_per_byte = cbm_marker_pulses + 2 * cbm_bit_pairs_per_byte;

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
// The bytes that hold the fields; the rest is padding.
constexpr std::size_t cbm_header_fields_size = cbm_header_name + cbm_header_name_size;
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

// The fields of a header block.
struct cbm_header_fields {
    std::uint8_t file_type = 0;
    std::uint16_t load_address = 0;
    std::uint16_t end_address = 0; // first address after the data
    std::string name;              // 16 PETSCII bytes, trailing blanks removed

    // Size of the data block the header announces; 0 when its addresses announce none.
    std::size_t data_size() const
    {
        return end_address > load_address ? static_cast<std::size_t>(end_address - load_address) : 0;
    }
};

// Reads the fields from the first cbm_header_fields_size bytes of a header block.
cbm_header_fields cbm_header_read(std::span<const std::uint8_t> block);

// XOR of the block's bytes, stored after it on tape.
std::uint8_t cbm_checkbyte(std::span<const std::uint8_t> block);
// The usual CRC-32 (reflected 0xEDB88320), as the report prints it for each file.
std::uint32_t cbm_crc32(std::span<const std::uint8_t> bytes);
