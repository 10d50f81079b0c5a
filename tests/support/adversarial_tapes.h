// Tape images made to be hard on the tape tools: the pulses of a copy's lead-in or of a pilot
// repeated without end, noise, pulses no scanner reads, and pulses of every length. The scanner
// tests check that the first kinds cost a bounded number of pulse reads per pulse; the scan
// and analysis benchmarks time them at full size.
#pragma once

#include "codec/cbm_rom_encode.h"
#include "codec/cbm_rom_format.h"
#include "codec/tape_format.h"
#include "codec/turbotape_format.h"

#include <algorithm>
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
    // Hard on the analysis layout, which lays out every pulse of the tape's time:
    rom_empty_blocks, // ROM-loader blocks without bytes, first copy and repeat back to back
    random_pulses,    // one-byte values 1..255 at random
    long_pulses,      // 24-bit values of 2 048 to 69 632 cycles at random
    dmp_long_pulses,  // a DMP (C64 PAL): samples of 4 608 to 65 535, 0xFFFF (an overflow) among them
    v0_zeros,         // version 0, every byte 0: 20 000 cycles each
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

// The kinds only the analysis layout is timed on.
inline constexpr adversarial_case layout_adversarial_cases[] = {
    {adversarial_kind::rom_empty_blocks, "rom_empty_blocks"},
    {adversarial_kind::random_pulses, "random_pulses"},
    {adversarial_kind::long_pulses, "long_pulses"},
    {adversarial_kind::dmp_long_pulses, "dmp_long_pulses"},
    {adversarial_kind::v0_zeros, "v0_zeros"},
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
    case adversarial_kind::v0_zeros:
        out.assign(1, 0);
        break;
    case adversarial_kind::rom_empty_blocks: {
        std::vector<std::uint32_t> units;
        cbm_encode_block(units, {}, true);
        cbm_encode_block(units, {}, false);
        out.assign(units.begin(), units.end());
        break;
    }
    case adversarial_kind::random_bytes:
    case adversarial_kind::random_pulses:
    case adversarial_kind::long_pulses:
    case adversarial_kind::dmp_long_pulses:
        break;
    }
    return out;
}

// Appends one pulse of the kinds made at random.
inline void adversarial_random_pulse(std::vector<std::uint8_t> &image, adversarial_kind kind, std::mt19937 &random)
{
    switch (kind) {
    case adversarial_kind::random_pulses:
        image.push_back(static_cast<std::uint8_t>(1 + random() % 255));
        break;
    case adversarial_kind::long_pulses: {
        const std::uint32_t cycles = 0x800 + random() % (0x11000 - 0x800 + 1);
        image.insert(image.end(), {0, static_cast<std::uint8_t>(cycles), static_cast<std::uint8_t>(cycles >> 8),
                                   static_cast<std::uint8_t>(cycles >> 16)});
        break;
    }
    case adversarial_kind::dmp_long_pulses: {
        const std::uint32_t sample = random() % 8 == 0 ? 0xFFFF : 0x1200 + random() % (0x10000 - 0x1200);
        image.insert(image.end(), {static_cast<std::uint8_t>(sample), static_cast<std::uint8_t>(sample >> 8)});
        break;
    }
    default:
        image.push_back(static_cast<std::uint8_t>(random()));
        break;
    }
}

// An image of size bytes (header included) of the kind: a version 1 TAP unless the kind says
// otherwise.
inline std::vector<std::uint8_t> adversarial_tape(adversarial_kind kind, std::size_t size)
{
    const bool dmp = kind == adversarial_kind::dmp_long_pulses;
    std::vector<std::uint8_t> image;
    tap_header_append(image, kind == adversarial_kind::v0_zeros ? 0 : 1);
    if (dmp) // the same header with the DMP's signature: version 1, C64, PAL
        std::copy(tape_signature_dmp, tape_signature_dmp + tape_signature_size, image.begin());
    image.reserve(size);
    const std::vector<std::uint8_t> pattern = adversarial_pattern(kind);
    std::mt19937 random(7);
    while (image.size() < size) {
        if (pattern.empty())
            adversarial_random_pulse(image, kind, random);
        else
            image.insert(image.end(), pattern.begin(), pattern.end());
    }
    image.resize(size);
    if (!dmp)
        tap_size_field_set(image);
    return image;
}
