// The half-wave twin of a TAP image: the same pulses, each written as two half waves, in a TAP
// image of version 2 with the source's header otherwise. The readers must find on it what they
// find on the source, at the positions of the same pulses. And the whole waves of any image, as
// the readers take them.
#pragma once

#include "codec/tape_format.h"

#include <cstdint>
#include <span>
#include <vector>

inline std::vector<std::uint8_t> half_wave_twin(std::span<const std::uint8_t> image)
{
    tape_header header;
    if (!tape_header_parse(image, header))
        return {};
    std::vector<std::uint8_t> twin(image.begin(), image.begin() + tape_header_size);
    twin[tape_offset_version] = tap_version_half_waves;
    tape_wave_reader reader(image, header);
    for (tape_pulse p; reader.next(p);) {
        const std::uint32_t cycles = p.units * tape_cycles_per_unit;
        if (p.is_long && p.units <= 2 * 255) {
            // Long though short enough for two bytes (a 24-bit value of few cycles): two 24-bit
            // halves keep it long.
            const std::uint32_t first = p.units / 2 * tape_cycles_per_unit;
            for (std::uint32_t half : {first, cycles - first})
                twin.insert(twin.end(), {0, static_cast<std::uint8_t>(half), static_cast<std::uint8_t>(half >> 8),
                                         static_cast<std::uint8_t>(half >> 16)});
            continue;
        }
        tap_pulse_append(twin, cycles, tap_version_half_waves);
    }
    tap_size_field_set(twin);
    return twin;
}

// The pulses of image (header included) as the wave reader gives them: a half-wave image's
// values in pairs, every other image's one by one.
inline std::vector<tape_pulse> image_waves(std::span<const std::uint8_t> image, const tape_header &header)
{
    std::vector<tape_pulse> waves;
    tape_wave_reader reader(image, header);
    for (tape_pulse p; reader.next(p);)
        waves.push_back(p);
    return waves;
}

// The number of the pulse (whole wave) that starts at each position of image; -1 where none does.
inline std::vector<std::int64_t> pulse_numbers(std::span<const std::uint8_t> image)
{
    std::vector<std::int64_t> numbers(image.size(), -1);
    tape_header header;
    if (!tape_header_parse(image, header))
        return numbers;
    tape_wave_reader reader(image, header);
    std::int64_t n = 0;
    for (tape_pulse p; reader.next(p);)
        numbers[p.position] = n++;
    return numbers;
}
