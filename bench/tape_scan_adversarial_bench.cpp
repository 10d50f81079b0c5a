// The scanners and the analysis layout on tapes made to be hard on them: each must keep its
// speed (bytes of image per second) on every one of them.
#include "../tests/unit/tape_format/adversarial_tapes.h"

#include "tape/cbm_rom_scan.h"
#include "tape/tape_analysis.h"
#include "tape/turbotape_scan.h"

#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <utility>

namespace
{

// The scanners' images; the layout's are smaller, since on a tape of long pulses its arrays
// grow with the tape's time, not with the image.
constexpr std::size_t scan_image_size = 16u << 20;
constexpr std::size_t layout_image_size = 4u << 20;

const std::vector<std::uint8_t> &image_of(adversarial_kind kind, std::size_t size)
{
    static std::map<std::pair<adversarial_kind, std::size_t>, std::vector<std::uint8_t>> images;
    auto found = images.find({kind, size});
    if (found == images.end())
        found = images.emplace(std::pair{kind, size}, adversarial_tape(kind, size)).first;
    return found->second;
}

template <class F> void run(benchmark::State &state, adversarial_kind kind, std::size_t size, F &&work)
{
    const std::vector<std::uint8_t> &image = image_of(kind, size);
    tape_header header;
    tape_header_parse(image, header);
    for (auto _ : state)
        work(image, header);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * image.size()));
}

void rom_scan(benchmark::State &state, adversarial_kind kind)
{
    run(state, kind, scan_image_size, [](const std::vector<std::uint8_t> &image, const tape_header &header) {
        auto entries = cbm_rom_scan(image, header, {});
        benchmark::DoNotOptimize(entries.data());
    });
}

void turbotape(benchmark::State &state, adversarial_kind kind)
{
    run(state, kind, scan_image_size, [](const std::vector<std::uint8_t> &image, const tape_header &header) {
        auto entries = turbotape_scan(image, header, {});
        benchmark::DoNotOptimize(entries.data());
    });
}

void layout(benchmark::State &state, adversarial_kind kind)
{
    analysis_layout out;
    run(state, kind, layout_image_size, [&out](const std::vector<std::uint8_t> &image, const tape_header &) {
        analysis_layout_build(image, out);
        benchmark::DoNotOptimize(out.raw_workspace.data());
    });
}

const int registered = [] {
    for (const adversarial_case &c : adversarial_cases) {
        const std::string name = c.name;
        benchmark::RegisterBenchmark(("rom_scan/" + name).c_str(), rom_scan, c.kind)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("turbotape_scan/" + name).c_str(), turbotape, c.kind)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("analysis_layout/" + name).c_str(), layout, c.kind)
            ->Unit(benchmark::kMillisecond);
    }
    return 0;
}();

} // namespace
