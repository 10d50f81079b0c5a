// Reading a console report of many entries: the text parse alone and the file read with it.
#include <benchmark/benchmark.h>
#include <glib.h>
#include <glib/gstdio.h>

#include <cstdio>
#include <string>
#include <vector>

#include "report/report_parse.h"

namespace {

// A report as the console writes it, with entries files, pauses and unrecognised stretches.
std::string make_report(int entries)
{
    std::string text =
        "TAP Name    : /tapes/BENCH.TAP\nTAP Size    : 2000020\nChecksum test     : OK\nRead test         : OK\n\n";
    char line[256];
    for (int i = 0; i < entries; ++i) {
        const long start = 20 + i * 200L;
        const char *type = i % 10 == 9 ? "UNRECOGNIZED" : i % 5 == 4 ? "PAUSE" : "C64 ROM-TAPE DATA";
        std::snprintf(line, sizeof line,
                      "File Type: %s\nLocation: $%lX -> $%lX -> $%lX -> $%lX\nLA: $0801  EA: $%04X  SZ: 2048\n"
                      "File Name: FILE %d\nCheckbyte Actual/Expected: $3A/$3A\nRead Errors: %d\nCRC32: %08X\n"
                      " - File ID : REPEATED (FIRST)\n\n",
                      type, start, start + 8, start + 190, start + 199, 0x0801 + i % 0x7000, i, i % 7 == 0 ? 2 : 0,
                      static_cast<unsigned>(i) * 2654435761u);
        text += line;
    }
    return text;
}

void report_parse_text_10000(benchmark::State &state)
{
    const std::string text = make_report(10000);
    for (auto _ : state) {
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
    const std::string text = make_report(10000);
    gchar *path = g_build_filename(dir, "dvreport.txt", nullptr);
    g_file_set_contents(path, text.data(), static_cast<gssize>(text.size()), nullptr);
    for (auto _ : state) {
        std::vector<report_entry> entries;
        report_summary summary;
        report_parse_file(dir, "dvreport.txt", entries, summary);
        benchmark::DoNotOptimize(entries.data());
    }
    g_remove(path);
    g_rmdir(dir);
    g_free(path);
    g_free(dir);
}
BENCHMARK(report_parse_file_10000)->Unit(benchmark::kMillisecond);

}  // namespace
