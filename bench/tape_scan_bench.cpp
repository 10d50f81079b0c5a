// Scanning a 20 MB tape image of ROM-format files (also as half waves), and walking its pulses; and the tape the
// stand-in console's Test is timed on: ten programs of 50 000 bytes, 20.4 MB as a TAP.
#include "codec/cbm_rom_encode.h"
#include "codec/cbm_rom_scan.h"
#include "codec/turbotape_scan.h"

#include <benchmark/benchmark.h>

#include <span>
#include <string>
#include <vector>

namespace
{

// Times the scanners and the bare pulse reader over synthetic images of ROM-format files. The
// images are encoded on first use and then shared, and each benchmark fetches its image and parses
// the header before its timed loop, so only scanning or reading is measured. The image size is a
// target: whole files are added until their estimated total reaches it.
constexpr std::size_t image_size = 20 * 1000 * 1000;

// Programs of 16 KB with a few noisy stretches between them, as version 1 TAP or DMP.
const std::vector<std::uint8_t> &large_image(bool dmp)
{
    // Copies of one program of 16 KB, as many as fill image_size at bytes_per_file each.
    const auto files = [](std::size_t bytes_per_file, bool noisy) {
        cbm_file file;
        file.prg = {0x01, 0x08};
        for (int i = 0; i < 16384; ++i)
            file.prg.push_back(static_cast<std::uint8_t>(i * 131 + 7));
        std::vector<cbm_file> all;
        while (all.size() * bytes_per_file < image_size) {
            file.name = "FILE " + std::to_string(all.size());
            file.faults.noise_after = noisy && all.size() % 3 == 0 ? 500 : 0;
            all.push_back(file);
        }
        return cbm_encode_files(all, {});
    };
    // One file takes about 27 136 + 2 * 5 376 + 4 * (192 + 16 384) * 20 / 4 pulses: a byte each
    // on a TAP, two on a DMP.
    static const std::vector<std::uint8_t> images[2] = {cbm_track_to_tap(files(690000, true), 1),
                                                        cbm_track_to_dmp(files(1380000, false))};
    return images[dmp ? 1 : 0];
}

// The version 1 image's pulses as half waves (version 2): twice the bytes, the same pulses.
const std::vector<std::uint8_t> &large_half_wave_image()
{
    static const std::vector<std::uint8_t> image = [] {
        const std::vector<std::uint8_t> &whole = large_image(false);
        tape_header header;
        tape_header_parse(whole, header);
        std::vector<std::uint8_t> half;
        tap_header_append(half, tap_version_half_waves);
        tape_pulse_reader reader(whole, header);
        for (tape_pulse p; reader.next(p);)
            tap_pulse_append(half, p.units * tape_cycles_per_unit, tap_version_half_waves);
        tap_size_field_set(half);
        return half;
    }();
    return image;
}

// Runs scan over image, its header parsed, once per iteration.
template <typename Scan>
void time_scan(benchmark::State &state, const std::vector<std::uint8_t> &image, Scan scan)
{
    tape_header header;
    tape_header_parse(image, header);
    for (auto _ : state) {
        auto entries = scan(image, header);
        benchmark::DoNotOptimize(entries.data());
    }
}

std::vector<cbm_tape_entry> rom_scan(std::span<const std::uint8_t> image, const tape_header &header)
{
    return cbm_rom_scan(image, header, {});
}

std::vector<cbm_tape_entry> turbo_scan(std::span<const std::uint8_t> image, const tape_header &header)
{
    return turbotape_scan(image, header, {});
}

// What the stand-in's Test does: both scanners, and the Turbo Tape blocks merged in.
std::vector<tape_scan_entry> test_scan(std::span<const std::uint8_t> image, const tape_header &header)
{
    const std::vector<cbm_tape_entry> rom = cbm_rom_scan(image, header, {});
    return turbotape_merge(rom, turbotape_scan(image, header, {}));
}

void scan_image(benchmark::State &state, bool dmp)
{
    const std::vector<std::uint8_t> &image = large_image(dmp);
    time_scan(state, image, rom_scan);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * image.size()));
    state.counters["image_MB"] = static_cast<double>(image.size()) / 1e6;
}

void BM_scan_tap_20mb(benchmark::State &state)
{
    scan_image(state, false);
}
BENCHMARK(BM_scan_tap_20mb)->Unit(benchmark::kMillisecond);

void BM_scan_dmp(benchmark::State &state)
{
    scan_image(state, true);
}
BENCHMARK(BM_scan_dmp)->Unit(benchmark::kMillisecond);

void BM_scan_tap_20mb_with_turbotape(benchmark::State &state)
{
    const std::vector<std::uint8_t> &image = large_image(false);
    time_scan(state, image, test_scan);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * image.size()));
}
BENCHMARK(BM_scan_tap_20mb_with_turbotape)->Unit(benchmark::kMillisecond);

// The stand-in's Test of the same pulses as half waves: every pulse two values, read pulse by pulse.
void BM_scan_tap_v2_20mb_of_pulses_with_turbotape(benchmark::State &state)
{
    const std::vector<std::uint8_t> &image = large_half_wave_image();
    time_scan(state, image, test_scan);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * image.size()));
    state.counters["image_MB"] = static_cast<double>(image.size()) / 1e6;
}
BENCHMARK(BM_scan_tap_v2_20mb_of_pulses_with_turbotape)->Unit(benchmark::kMillisecond);

// Ten programs of 50 000 bytes each, recorded as the ROM routines save them (version 1 TAP).
const std::vector<std::uint8_t> &ten_programs()
{
    static const std::vector<std::uint8_t> image = [] {
        std::vector<cbm_file> files(10);
        std::uint32_t seed = 5;
        for (std::size_t f = 0; f < files.size(); ++f) {
            files[f].name = "P" + std::to_string(f);
            files[f].prg = {0x01, 0x08};
            for (int i = 0; i < 50000; ++i) {
                seed = seed * 1664525u + 1013904223u;
                files[f].prg.push_back(static_cast<std::uint8_t>(seed >> 24));
            }
        }
        return cbm_track_to_tap(cbm_encode_files(files, {}), 1);
    }();
    return image;
}

// Scans the ten programs once per iteration; time per MB of image, besides bytes per second.
template <typename Scan>
void time_scan_ten_programs(benchmark::State &state, Scan scan)
{
    const std::vector<std::uint8_t> &image = ten_programs();
    time_scan(state, image, scan);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * image.size()));
    state.counters["per_MB"] =
        benchmark::Counter(static_cast<double>(image.size()) / 1e6,
                           benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_rom_scan_ten_programs(benchmark::State &state)
{
    time_scan_ten_programs(state, rom_scan);
}
BENCHMARK(BM_rom_scan_ten_programs)->Unit(benchmark::kMillisecond);

void BM_turbotape_scan_ten_programs(benchmark::State &state)
{
    time_scan_ten_programs(state, turbo_scan);
}
BENCHMARK(BM_turbotape_scan_ten_programs)->Unit(benchmark::kMillisecond);

// The stand-in's Test of that tape without the process around it: both scanners and the merge.
void BM_test_scan_ten_programs(benchmark::State &state)
{
    time_scan_ten_programs(state, test_scan);
}
BENCHMARK(BM_test_scan_ten_programs)->Unit(benchmark::kMillisecond);

void BM_pulse_reader_tap_20mb(benchmark::State &state)
{
    const std::vector<std::uint8_t> &image = large_image(false);
    tape_header header;
    tape_header_parse(image, header);
    for (auto _ : state) {
        // The reader is used up when next returns false, so each pass needs a new one.
        tape_pulse_reader reader(image, header);
        tape_pulse p;
        std::uint64_t total = 0;
        while (reader.next(p))
            total += p.units;
        // Using the sum keeps the compiler from dropping the pulse values as unused.
        benchmark::DoNotOptimize(total);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * image.size()));
}
BENCHMARK(BM_pulse_reader_tap_20mb)->Unit(benchmark::kMillisecond);

} // namespace
