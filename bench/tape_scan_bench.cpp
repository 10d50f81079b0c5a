// Scanning a 20 MB tape image of ROM-format files, and walking its pulses.
#include "tape/cbm_rom_encode.h"
#include "tape/cbm_rom_scan.h"
#include "tape/turbotape_scan.h"

#include <benchmark/benchmark.h>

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
    // The first call builds both images, whichever one it asks for; later calls return references
    // to the same vectors, which live until the program ends.
    static const std::vector<std::uint8_t> images[2] = {
        [] {
            std::vector<cbm_file> files;
            cbm_file file;
            file.prg = {0x01, 0x08};
            for (int i = 0; i < 16384; ++i)
                file.prg.push_back(static_cast<std::uint8_t>(i * 131 + 7));
            // One file takes about 27 136 + 2 * 5 376 + 4 * (192 + 16 384) * 20 / 4 pulses.
            while (files.size() * 690000 < image_size) {
                file.name = "FILE " + std::to_string(files.size());
                // The file object is reused, so the 0 is needed to clear the noise set for an
                // earlier file. At 690,000 bytes a file the loop stops at 29 files, and numbers 0,
                // 3, 6 and so on up to 27 get noise.
                file.faults.noise_after = files.size() % 3 == 0 ? 500 : 0;
                files.push_back(file);
            }
            return cbm_track_to_tap(cbm_encode_files(files, {}), 1);
        }(),
        [] {
            std::vector<cbm_file> files;
            cbm_file file;
            file.prg = {0x01, 0x08};
            for (int i = 0; i < 16384; ++i)
                file.prg.push_back(static_cast<std::uint8_t>(i * 131 + 7));
            // Twice the TAP estimate per file, so 15 files reach the target here. None of them
            // sets noise.
            while (files.size() * 1380000 < image_size) {
                file.name = "FILE " + std::to_string(files.size());
                files.push_back(file);
            }
            return cbm_track_to_dmp(cbm_encode_files(files, {}));
        }(),
    };
    return images[dmp ? 1 : 0];
}

void scan_image(benchmark::State &state, bool dmp)
{
    const std::vector<std::uint8_t> &image = large_image(dmp);
    tape_header header;
    tape_header_parse(image, header);
    for (auto _ : state) {
        auto entries = cbm_rom_scan(image, header, {});
        benchmark::DoNotOptimize(entries.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * image.size()));
    // The real size of the image, as the file count rests on an estimate.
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

// What the stand-in's Test does: both scanners, and the Turbo Tape blocks merged in.
void BM_scan_tap_20mb_with_turbotape(benchmark::State &state)
{
    const std::vector<std::uint8_t> &image = large_image(false);
    tape_header header;
    tape_header_parse(image, header);
    for (auto _ : state) {
        auto rom = cbm_rom_scan(image, header, {});
        // The Turbo Tape scan is a second full pass over the same image, so its time adds to that
        // of the ROM scan.
        auto entries = turbotape_merge(rom, turbotape_scan(image, header, {}));
        benchmark::DoNotOptimize(entries.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * image.size()));
}
BENCHMARK(BM_scan_tap_20mb_with_turbotape)->Unit(benchmark::kMillisecond);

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
