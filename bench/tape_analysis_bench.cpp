// Laying out a large tape image for the analysis plot.
#include "tape/tape_analysis.h"

#include "bench_tapes.h"

#include <benchmark/benchmark.h>


namespace {

// Times the layout of a 40 MiB synthetic tape image and reports how much memory the result takes.
// The image is built once, before the timed loop; with a pause every 100,000 bytes it holds 419 of
// them.
void layout_40mb(benchmark::State &state)
{
    // ROM-loader-like pulses with an occasional 24-bit pause.
    const auto image = bench_rom_like_tap(40u << 20, 100000);
    // Kept across iterations, so each build after the first is handed the arrays of the previous
    // one.
    analysis_layout layout;
    for (auto _ : state) {
        analysis_layout_build(image, layout);
        benchmark::DoNotOptimize(layout.raw_workspace.data());
    }
    const std::size_t bytes = layout.raw_workspace.size() * sizeof(std::uint16_t) +
                              layout.line_index.size() * sizeof(std::uint32_t) +
                              layout.offset_map.size() * sizeof(std::uint32_t);
    // Capacity minus size is the room the arrays reserved but did not fill.
    const std::size_t capacity = layout.raw_workspace.capacity() * sizeof(std::uint16_t) +
                                 layout.line_index.capacity() * sizeof(std::uint32_t) +
                                 layout.offset_map.capacity() * sizeof(std::uint32_t);
    state.counters["array_bytes"] = static_cast<double>(bytes);
    state.counters["allocated_bytes"] = static_cast<double>(capacity);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * image.size()));
}
BENCHMARK(layout_40mb)->Unit(benchmark::kMillisecond);

} // namespace
