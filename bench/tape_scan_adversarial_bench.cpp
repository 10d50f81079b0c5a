// The scanners on tapes made to be hard on them: each must keep its speed (bytes of image per
// second) on every one of them. The analysis layout is timed on them in tape_analysis_bench.
#include "adversarial_tapes.h"

#include "codec/cbm_rom_scan.h"
#include "codec/turbotape_scan.h"

#include <benchmark/benchmark.h>

#include <map>
#include <string>

namespace
{

constexpr std::size_t image_size = 16u << 20;

// Each image is made once, for both scanners.
const std::vector<std::uint8_t> &image_of(adversarial_kind kind)
{
    static std::map<adversarial_kind, std::vector<std::uint8_t>> images;
    auto found = images.find(kind);
    if (found == images.end())
        found = images.emplace(kind, adversarial_tape(kind, image_size)).first;
    return found->second;
}

template <class F> void run(benchmark::State &state, adversarial_kind kind, F &&work)
{
    const std::vector<std::uint8_t> &image = image_of(kind);
    tape_header header;
    tape_header_parse(image, header);
    for (auto _ : state)
        work(image, header);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * image.size()));
}

void rom_scan(benchmark::State &state, adversarial_kind kind)
{
    run(state, kind, [](const std::vector<std::uint8_t> &image, const tape_header &header) {
        auto entries = cbm_rom_scan(image, header, {});
        benchmark::DoNotOptimize(entries.data());
    });
}

void turbotape(benchmark::State &state, adversarial_kind kind)
{
    run(state, kind, [](const std::vector<std::uint8_t> &image, const tape_header &header) {
        auto entries = turbotape_scan(image, header, {});
        benchmark::DoNotOptimize(entries.data());
    });
}

const int registered = [] {
    for (const adversarial_case &c : adversarial_cases) {
        const std::string name = c.name;
        benchmark::RegisterBenchmark(("rom_scan/" + name).c_str(), rom_scan, c.kind)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("turbotape_scan/" + name).c_str(), turbotape, c.kind)
            ->Unit(benchmark::kMillisecond);
    }
    return 0;
}();

} // namespace
