// Synthetic tape images for the benchmarks.
#pragma once

#include "tape/cbm_rom_encode.h"
#include "tape/tape_format.h"

#include <cstring>
#include <random>
#include <vector>

// A version 1 TAP of size bytes whose pulses are the ROM loader's three lengths at random;
// every pause_every bytes (0: never) a 24-bit value of 0x011000 cycles stands for a pause.
inline std::vector<std::uint8_t> bench_rom_like_tap(std::size_t size, std::size_t pause_every = 0)
{
    std::vector<std::uint8_t> image(size, 0);
    std::memcpy(image.data(), "C64-TAPE-RAW", 12);
    image[12] = 1;
    std::mt19937 random(1);
    const std::uint8_t pulses[] = {0x30, 0x42, 0x56};
    for (std::size_t i = tape_header_size; i < size; ++i) {
        if (pause_every && i % pause_every == 0 && i + 4 <= size) {
            image[i] = 0;
            image[i + 1] = 0x00;
            image[i + 2] = 0x10;
            image[i + 3] = 0x01;
            i += 3;
            continue;
        }
        image[i] = pulses[random() % 3];
    }
    return image;
}

// Images a tape tool must get through at a steady rate whatever they hold.
enum class bench_tape_kind {
    countdowns,      // ROM-loader blocks without bytes, back to back: countdown after countdown
    pilot,           // nothing but the ROM loader's short pulse
    random_pulses,   // one-byte values 1..255 at random
    tap_long_pulses, // version 1, nothing but 24-bit values of 2 048 to 69 632 cycles
    dmp_long_pulses, // DMP (C64 PAL) samples of 4 608 to 65 535, 0xFFFF (an overflow) among them
    tap_v0_zeros,    // version 0, every byte 0: 20 000 cycles each
    tap_v1_zeros,    // version 1, every byte 0: 24-bit values of 0 cycles
};

// An image of about size bytes (header included) of the given kind.
inline std::vector<std::uint8_t> bench_tape(bench_tape_kind kind, std::size_t size)
{
    std::vector<std::uint8_t> image(tape_header_size, 0);
    image.reserve(size);
    const bool dmp = kind == bench_tape_kind::dmp_long_pulses;
    std::memcpy(image.data(), dmp ? tape_signature_dmp : tape_signature_c64, tape_signature_size);
    image[tape_offset_version] = kind == bench_tape_kind::tap_v0_zeros ? 0 : 1;
    std::mt19937 random(7);
    switch (kind) {
    case bench_tape_kind::countdowns: {
        std::vector<std::uint32_t> units;
        for (bool first = true; units.size() < size; first = !first)
            cbm_encode_block(units, {}, first);
        for (std::uint32_t u : units)
            image.push_back(static_cast<std::uint8_t>(u));
        break;
    }
    case bench_tape_kind::pilot:
        image.resize(size, 0x30);
        break;
    case bench_tape_kind::random_pulses:
        while (image.size() < size)
            image.push_back(static_cast<std::uint8_t>(1 + random() % 255));
        break;
    case bench_tape_kind::tap_long_pulses:
        while (image.size() + 4 <= size) {
            const std::uint32_t cycles = 0x800 + random() % (0x11000 - 0x800 + 1);
            image.insert(image.end(),
                         {0, static_cast<std::uint8_t>(cycles), static_cast<std::uint8_t>(cycles >> 8),
                          static_cast<std::uint8_t>(cycles >> 16)});
        }
        break;
    case bench_tape_kind::dmp_long_pulses:
        while (image.size() + 2 <= size) {
            const std::uint32_t sample = random() % 8 == 0 ? 0xFFFF : 0x1200 + random() % (0x10000 - 0x1200);
            image.insert(image.end(),
                         {static_cast<std::uint8_t>(sample), static_cast<std::uint8_t>(sample >> 8)});
        }
        break;
    case bench_tape_kind::tap_v0_zeros:
    case bench_tape_kind::tap_v1_zeros:
        image.resize(size, 0);
        break;
    }
    image.resize(std::min(image.size(), size));
    return image;
}
