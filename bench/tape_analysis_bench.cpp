// Laying out a large tape image for the analysis plot.
#include "tape/tape_analysis.h"

#include "adversarial_tapes.h"
#include "bench_tapes.h"

#include <benchmark/benchmark.h>

#include <span>
#include <string>

namespace
{

// Lays image out once per iteration; counts the arrays of the layout and the bytes per second
// over the image (wall clock: the layout shares its work out over several threads). The
// benchmark's argument is the thread count (0: one per processor the program may run on).
void time_layout(benchmark::State &state, const std::vector<std::uint8_t> &image)
{
    analysis_layout_split split;
    split.threads = static_cast<unsigned>(state.range(0));
    analysis_layout layout;
    for (auto _ : state) {
        analysis_layout_build(image, layout, split);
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
    state.counters["entries"] = static_cast<double>(layout.raw_workspace.size());
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * image.size()));
}

// On one thread, on two (a small CI machine) and on all processors.
void in_wall_clock_ms(benchmark::internal::Benchmark *b)
{
    b->Unit(benchmark::kMillisecond)->UseRealTime()->ArgName("threads")->Arg(1)->Arg(2)->Arg(0);
}

void layout_40mb(benchmark::State &state)
{
    // ROM-loader-like pulses with an occasional 24-bit pause.
    time_layout(state, bench_rom_like_tap(40u << 20, 100000));
}
BENCHMARK(layout_40mb)->Apply(in_wall_clock_ms);

// 16 MB images of one extreme each: the ones hard on the scanners, then the layout's own.
void layout_16mb(benchmark::State &state, adversarial_kind kind)
{
    time_layout(state, adversarial_tape(kind, 16u << 20));
}

const int registered = [] {
    for (const std::span<const adversarial_case> cases : {std::span<const adversarial_case>(adversarial_cases),
                                                          std::span<const adversarial_case>(layout_adversarial_cases)})
        for (const adversarial_case &c : cases)
            benchmark::RegisterBenchmark(("layout_16mb/" + std::string(c.name)).c_str(), layout_16mb, c.kind)
                ->Apply(in_wall_clock_ms);
    return 0;
}();

} // namespace
