// Synthetic tape images for the benchmarks; the ones made to be hard on the tape tools are in
// tests/support/adversarial_tapes.h.
#pragma once

#include "codec/tape_format.h"

#include <cstdint>
#include <random>
#include <vector>

// A version 1 TAP of size bytes whose pulses are the ROM loader's three lengths at random;
// every pause_every bytes (0: never) a 24-bit value of 0x011000 cycles stands for a pause.
inline std::vector<std::uint8_t> bench_rom_like_tap(std::size_t size, std::size_t pause_every = 0)
{
    std::vector<std::uint8_t> image;
    tap_header_append(image, 1);
    image.resize(size, 0);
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
