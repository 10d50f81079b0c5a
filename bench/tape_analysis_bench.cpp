// Laying out a large tape image for the analysis plot.
#include "tape/tape_analysis.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <random>

namespace {

// A 40 MB version 1 TAP of ROM-loader-like pulses with an occasional 24-bit pause.
std::vector<std::uint8_t> large_image(std::size_t size)
{
    std::vector<std::uint8_t> image(size, 0);
    std::memcpy(image.data(), "C64-TAPE-RAW", 12);
    image[12] = 1;
    std::mt19937 random(1);
    const std::uint8_t pulses[] = {0x30, 0x42, 0x56};
    for (std::size_t i = tape_header_size; i < size; ++i) {
        if (i % 100000 == 0 && i + 4 <= size) {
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

void layout_40mb(benchmark::State &state)
{
    const auto image = large_image(40u << 20);
    analysis_layout layout;
    for (auto _ : state) {
        analysis_layout_build(image, layout);
        benchmark::DoNotOptimize(layout.raw_workspace.data());
    }
    const std::size_t bytes = layout.raw_workspace.size() * sizeof(std::uint16_t) +
                              layout.line_index.size() * sizeof(std::uint32_t) +
                              layout.offset_map.size() * sizeof(std::uint32_t);
    const std::size_t capacity = layout.raw_workspace.capacity() * sizeof(std::uint16_t) +
                                 layout.line_index.capacity() * sizeof(std::uint32_t) +
                                 layout.offset_map.capacity() * sizeof(std::uint32_t);
    state.counters["array_bytes"] = static_cast<double>(bytes);
    state.counters["allocated_bytes"] = static_cast<double>(capacity);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * image.size()));
}
BENCHMARK(layout_40mb)->Unit(benchmark::kMillisecond);

} // namespace
