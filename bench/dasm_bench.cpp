// Speed of the DASM page's text for the largest PRG file: 64 KiB of mixed code and data.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <vector>

#include "prg/dasm_listing.h"
#include "prg/dasm_opcodes.h"

namespace
{

// Small fixed-seed generator so every run lists the same file.
struct lcg {
    std::uint32_t state = 12345;
    std::uint32_t next()
    {
        state = state * 1664525u + 1013904223u;
        return state >> 8;
    }
    std::uint32_t below(std::uint32_t bound) { return next() % bound; }
};

// A file of 65,536 bytes loading at $0801: routines with calls, jumps, branches and absolute
// accesses into the file, between texts, zero-filled areas and tables.
std::vector<std::uint8_t> mixed_prg()
{
    constexpr std::size_t file_size = 65536;
    constexpr unsigned load = 0x0801;
    std::vector<std::uint8_t> file{load & 0xFF, load >> 8};
    lcg random;
    std::vector<std::uint8_t> documented;
    for (unsigned op = 1; op < 256; ++op)
        if (dasm_documented(static_cast<std::uint8_t>(op)))
            documented.push_back(static_cast<std::uint8_t>(op));

    while (file.size() < file_size) {
        const std::uint32_t kind = random.below(10);
        const std::size_t length = 32 + random.below(224);
        const std::size_t stop = std::min(file_size, file.size() + length);
        if (kind < 6) {
            while (file.size() + 3 <= stop) {
                const std::uint8_t op =
                    documented[random.below(static_cast<std::uint32_t>(documented.size()))];
                file.push_back(op);
                const int len = dasm_operand_length(op);
                if (len == 2) {
                    // Mostly addresses inside the file, some ROM calls and I/O registers.
                    const std::uint32_t where = random.below(8);
                    const unsigned target = where < 6    ? (load + random.below(file_size - 2)) & 0xFFFF
                                            : where == 6 ? 0xFF81 + 3 * random.below(36)
                                                         : 0xD000 + random.below(0xE00);
                    file.push_back(static_cast<std::uint8_t>(target & 0xFF));
                    file.push_back(static_cast<std::uint8_t>(target >> 8));
                } else if (len == 1) {
                    file.push_back(static_cast<std::uint8_t>(random.next()));
                }
            }
        } else if (kind < 8) {
            while (file.size() < stop)
                file.push_back(static_cast<std::uint8_t>(0x41 + random.below(26)));
        } else if (kind < 9) {
            while (file.size() < stop)
                file.push_back(0);
        } else {
            while (file.size() < stop)
                file.push_back(static_cast<std::uint8_t>(random.next()));
        }
    }
    file.resize(file_size);
    return file;
}

// A file of nothing but calls, each to another call: about 21,800 call targets, the worst
// case for the cross reference.
std::vector<std::uint8_t> calls_only_prg()
{
    constexpr unsigned load = 0x1000;
    constexpr unsigned calls = (0x10000 - load) / 3;
    std::vector<std::uint8_t> file{load & 0xFF, load >> 8};
    lcg random;
    for (unsigned i = 0; i < calls; ++i) {
        const unsigned target = load + 3 * random.below(calls);
        file.insert(file.end(),
                    {0x20, static_cast<std::uint8_t>(target & 0xFF), static_cast<std::uint8_t>(target >> 8)});
    }
    return file;
}

void run_listing(benchmark::State &state, const std::vector<std::uint8_t> &file, dasm_options options)
{
    std::size_t listed = 0;
    for (auto _ : state) {
        // The DASM page hands over a buffer of this capacity.
        std::string out;
        out.reserve(0x100000);
        dasm_listing(std::span<const std::uint8_t>(file), options, out, [](double) {});
        listed = out.size();
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["listing_bytes"] = static_cast<double>(listed);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(file.size()));
}

void dasm_listing_64k(benchmark::State &state, dasm_options options)
{
    run_listing(state, mixed_prg(), options);
}

void dasm_listing_calls_only(benchmark::State &state)
{
    run_listing(state, calls_only_prg(), {});
}

} // namespace

// Goal: below 20 ms per file, refinement and cross reference included.
BENCHMARK_CAPTURE(dasm_listing_64k, default_options, dasm_options{})->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(dasm_listing_64k, auto_comment, dasm_options{true, true})->Unit(benchmark::kMillisecond);
BENCHMARK(dasm_listing_calls_only)->Unit(benchmark::kMillisecond);
