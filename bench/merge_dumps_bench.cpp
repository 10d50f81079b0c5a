// Merging three dumps of a 20 MB tape: every file damaged somewhere on each dump, so that each
// block is taken from another dump or voted, and every damaged copy of the base rerecorded.
#include "codec/cbm_rom_encode.h"
#include "tape/merge_dumps.h"
#include "tape/merge_dumps_write.h"

#include <benchmark/benchmark.h>
#include <glib.h>
#include <glib/gstdio.h>

#include <string>
#include <vector>

namespace
{

constexpr std::size_t image_size = 20 * 1000 * 1000;
constexpr std::size_t dump_count = 3;

// Programs of 16 KB with a fault pattern of each dump's own: on the base both data copies of
// every file are damaged, on the others one copy of every other file, at other bytes.
std::vector<std::uint8_t> dump_image(std::size_t dump)
{
    std::vector<cbm_file> files;
    cbm_file file;
    file.prg = {0x01, 0x08};
    for (int i = 0; i < 16384; ++i)
        file.prg.push_back(static_cast<std::uint8_t>(i * 131 + 7));
    // One file takes about 690 000 bytes of a version 1 TAP.
    for (std::size_t n = 0; files.size() * 690000 < image_size; ++n) {
        file.name = "FILE " + std::to_string(n);
        file.faults.flips.clear();
        if (dump == 0)
            file.faults.flips = {{cbm_copy::data_first, n * 7, 1, true}, {cbm_copy::data_repeat, n * 7 + 900, 2, true}};
        else if (n % 2 == dump % 2)
            file.faults.flips = {{dump == 1 ? cbm_copy::data_first : cbm_copy::data_repeat, n * 11 + dump, 3, true}};
        files.push_back(file);
    }
    cbm_encode_options options;
    options.jitter = dump == 0 ? 0 : 2;
    options.seed = static_cast<std::uint32_t>(dump + 1);
    return cbm_track_to_tap(cbm_encode_files(files, options), 1);
}

// The dumps written once into a folder of their own, removed when the benchmark ends.
struct bench_dumps {
    bench_dumps()
    {
        gchar *made = g_dir_make_tmp("merge-bench-XXXXXX", nullptr);
        folder = made ? made : "";
        g_free(made);
        for (std::size_t k = 0; k < dump_count; ++k) {
            const std::vector<std::uint8_t> image = dump_image(k);
            const std::string path = folder + "/dump" + std::to_string(k + 1) + ".tap";
            g_file_set_contents(path.c_str(), reinterpret_cast<const gchar *>(image.data()),
                                static_cast<gssize>(image.size()), nullptr);
            paths.push_back(path);
            bytes += image.size();
        }
    }
    ~bench_dumps()
    {
        for (const std::string &path : paths)
            g_remove(path.c_str());
        g_rmdir(folder.c_str());
    }
    bench_dumps(const bench_dumps &) = delete;
    bench_dumps &operator=(const bench_dumps &) = delete;

    std::string folder;
    std::vector<std::string> paths;
    std::size_t bytes = 0;
};

const bench_dumps &dumps_on_disk()
{
    static const bench_dumps made;
    return made;
}

// The whole merge as dorvanefe-tape runs it: read and scan the dumps, decide, write the tape.
void BM_merge_three_20mb_dumps(benchmark::State &state)
{
    const bench_dumps &d = dumps_on_disk();
    merge_request request;
    request.dumps = d.paths;
    request.output = d.folder + "/merged.tap";
    for (auto _ : state) {
        const merge_outcome outcome = merge_run(request);
        if (outcome.status != merge_status::done || !outcome.plan.all_recovered())
            state.SkipWithError("the merge did not recover every file");
        benchmark::DoNotOptimize(outcome.plan.files.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * d.bytes));
    g_remove(request.output.c_str());
}
BENCHMARK(BM_merge_three_20mb_dumps)->Unit(benchmark::kMillisecond);

// Analyze: the same without writing.
void BM_merge_three_20mb_dumps_analysis(benchmark::State &state)
{
    const bench_dumps &d = dumps_on_disk();
    merge_request request;
    request.dumps = d.paths;
    request.write = false;
    for (auto _ : state) {
        const merge_outcome outcome = merge_run(request);
        benchmark::DoNotOptimize(outcome.plan.files.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * d.bytes));
}
BENCHMARK(BM_merge_three_20mb_dumps_analysis)->Unit(benchmark::kMillisecond);

// The decisions and the merged tape's bytes alone, the dumps already read and scanned as the
// merge reads them.
void BM_merge_plan_and_bytes(benchmark::State &state)
{
    std::vector<merge_dump> dumps;
    if (merge_dumps_load(dumps_on_disk().paths, dumps).status != merge_read_status::read) {
        state.SkipWithError("the dumps cannot be read");
        return;
    }
    for (auto _ : state) {
        const merge_plan plan = merge_dumps_plan(dumps);
        const std::vector<std::uint8_t> bytes = merge_tape_bytes(dumps.front(), plan);
        benchmark::DoNotOptimize(bytes.data());
    }
}
BENCHMARK(BM_merge_plan_and_bytes)->Unit(benchmark::kMillisecond);

} // namespace
