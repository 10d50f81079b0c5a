// Tape images made to be hard on the scanners: the pulses of a copy's lead-in or of a pilot
// repeated without end, noise, and pulses no scanner reads. The scanner tests check that these
// cost a bounded number of pulse reads per pulse; the scan benchmarks time them at full size.
#pragma once

#include "tape/cbm_rom_encode.h"
#include "tape/cbm_rom_format.h"
#include "tape/tape_format.h"
#include "tape/turbotape_format.h"

#include <cstdint>
#include <random>
#include <vector>

enum class adversarial_kind {
    rom_countdowns,    // ROM countdowns $89..$81 back to back, never a block's end
    rom_pilot,         // short pulses only
    turbotape_pilot,   // Turbo Tape pilot bytes only
    turbotape_leadins, // Turbo Tape pilot and countdown over and over, never a block id
    random_bytes,      // any byte value, 0 (a 24-bit value) included
    rom_long_pulses,   // the ROM's long pulse only
    silences,          // 24-bit values only: one pause
    zero_bytes,        // 0 bytes only: 24-bit values of 0 cycles, short pulses of 0 units
};

struct adversarial_case {
    adversarial_kind kind;
    const char *name;
};

inline constexpr adversarial_case adversarial_cases[] = {
    {adversarial_kind::rom_countdowns, "rom_countdowns"},
    {adversarial_kind::rom_pilot, "rom_pilot"},
    {adversarial_kind::turbotape_pilot, "turbotape_pilot"},
    {adversarial_kind::turbotape_leadins, "turbotape_leadins"},
    {adversarial_kind::random_bytes, "random_bytes"},
    {adversarial_kind::rom_long_pulses, "rom_long_pulses"},
    {adversarial_kind::silences, "silences"},
    {adversarial_kind::zero_bytes, "zero_bytes"},
};

// The pulses that are repeated to fill an image of the kind, in TAP units.
inline std::vector<std::uint8_t> adversarial_pattern(adversarial_kind kind)
{
    const auto turbotape_byte = [](std::vector<std::uint8_t> &out, std::uint8_t value) {
        for (int bit = 7; bit >= 0; --bit)
            out.push_back(value >> bit & 1 ? turbotape_pulse_one : turbotape_pulse_zero);
    };
    std::vector<std::uint8_t> out;
    switch (kind) {
    case adversarial_kind::rom_countdowns: {
        std::vector<std::uint32_t> units;
        cbm_encode_block(units, {}, true);
        out.assign(units.begin(), units.begin() + cbm_countdown_length * cbm_pulses_per_byte);
        break;
    }
    case adversarial_kind::rom_pilot:
        out.assign(1, cbm_pulse_short);
        break;
    case adversarial_kind::turbotape_pilot:
        turbotape_byte(out, turbotape_pilot_byte);
        break;
    case adversarial_kind::turbotape_leadins:
        for (unsigned i = 0; i < turbotape_pilot_min_bytes; ++i)
            turbotape_byte(out, turbotape_pilot_byte);
        for (unsigned i = 0; i < turbotape_countdown_length; ++i)
            turbotape_byte(out, static_cast<std::uint8_t>(turbotape_countdown_start - i));
        break;
    case adversarial_kind::rom_long_pulses:
        out.assign(1, cbm_pulse_long);
        break;
    case adversarial_kind::silences:
        out = {0, 0x00, 0x10, 0x01}; // 0x011000 cycles
        break;
    case adversarial_kind::zero_bytes:
        out.assign(1, 0);
        break;
    case adversarial_kind::random_bytes:
        break;
    }
    return out;
}

// A version 1 TAP image of size bytes (header included) of the kind.
inline std::vector<std::uint8_t> adversarial_tape(adversarial_kind kind, std::size_t size)
{
    std::vector<std::uint8_t> image;
    tap_header_append(image, 1);
    image.reserve(size);
    if (kind == adversarial_kind::random_bytes) {
        std::mt19937 random(7);
        while (image.size() < size)
            image.push_back(static_cast<std::uint8_t>(random()));
    } else {
        const std::vector<std::uint8_t> pattern = adversarial_pattern(kind);
        while (image.size() < size)
            image.insert(image.end(), pattern.begin(), pattern.end());
    }
    image.resize(size);
    tap_size_field_set(image);
    return image;
}
