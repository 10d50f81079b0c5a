// The pulse-length histogram of a large tape image, whole and for a range near its end.
#include "tape/tape_histogram.h"

#include "bench_tapes.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <random>

namespace
{

constexpr std::size_t image_size = 40u << 20;

// A DMP image of size bytes: samples of the ROM loader's three lengths at random (C64 PAL),
// with a run of overflow samples for a pause now and then.
std::vector<std::uint8_t> rom_like_dmp(std::size_t size)
{
    std::vector<std::uint8_t> image(size, 0);
    std::memcpy(image.data(), tape_signature_dmp, tape_signature_size);
    image[tape_offset_version] = 1;
    std::mt19937 random(1);
    const std::uint16_t samples[] = {780, 1072, 1397};
    for (std::size_t i = tape_header_size; i + 1 < size; i += 2) {
        const std::uint16_t s = (i / 2) % 50000 < 4 ? 0xFFFF : samples[random() % 3];
        image[i] = static_cast<std::uint8_t>(s);
        image[i + 1] = static_cast<std::uint8_t>(s >> 8);
    }
    return image;
}

void histogram_of(benchmark::State &state, const std::vector<std::uint8_t> &image,
                  const tape_offset_range &range)
{
    for (auto _ : state) {
        const tape_histogram h = tape_histogram_count(image, range);
        const histogram_peaks peaks = tape_histogram_find_peaks(h, cbm_ideals_c64);
        benchmark::DoNotOptimize(peaks.speed_deviation);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * image.size()));
}

void histogram_tap_40mb(benchmark::State &state)
{
    static const auto image = bench_rom_like_tap(image_size, 100000);
    histogram_of(state, image, {});
}
BENCHMARK(histogram_tap_40mb)->Unit(benchmark::kMillisecond);

void histogram_tap_40mb_last_entry(benchmark::State &state)
{
    // A stretch at the end: the walk to it passes over the whole image.
    static const auto image = bench_rom_like_tap(image_size, 100000);
    histogram_of(state, image, {image_size - 100000, image_size - 1});
}
BENCHMARK(histogram_tap_40mb_last_entry)->Unit(benchmark::kMillisecond);

void histogram_dmp_40mb(benchmark::State &state)
{
    static const auto image = rom_like_dmp(image_size);
    histogram_of(state, image, {});
}
BENCHMARK(histogram_dmp_40mb)->Unit(benchmark::kMillisecond);

} // namespace
