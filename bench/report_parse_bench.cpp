// Reading a console report of many entries: the text parse alone and the file read with it.
#include <benchmark/benchmark.h>
#include <glib.h>
#include <glib/gstdio.h>

#include <cstdio>
#include <string>
#include <vector>

#include "report/report_parse.h"

#include "bench_reports.h"

namespace {

// Times the parsing of one synthetic report of 10,000 entries, from a string in memory and from a
// file in a temporary directory. Both benchmarks build the text before the timed loop, so
// comparing them shows what the file access adds.
void report_parse_text_10000(benchmark::State &state)
{
    const std::string text = bench_report(10000);
    for (auto _ : state) {
        // A new vector on each pass means that growing and freeing the entries counts as parse
        // time.
        std::vector<report_entry> entries;
        report_summary summary;
        report_parse_text(text, entries, summary);
        benchmark::DoNotOptimize(entries.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(report_parse_text_10000)->Unit(benchmark::kMillisecond);

void report_parse_file_10000(benchmark::State &state)
{
    gchar *dir = g_dir_make_tmp("report-bench-XXXXXX", nullptr);
    const std::string text = bench_report(10000);
    gchar *path = g_build_filename(dir, "dvreport.txt", nullptr);
    g_file_set_contents(path, text.data(), static_cast<gssize>(text.size()), nullptr);
    for (auto _ : state) {
        std::vector<report_entry> entries;
        report_summary summary;
        report_parse_file(dir, "dvreport.txt", entries, summary);
        benchmark::DoNotOptimize(entries.data());
    }
    // g_rmdir removes only an empty directory, so the file has to go first.
    g_remove(path);
    g_rmdir(dir);
    g_free(path);
    g_free(dir);
}
BENCHMARK(report_parse_file_10000)->Unit(benchmark::kMillisecond);

}  // namespace
