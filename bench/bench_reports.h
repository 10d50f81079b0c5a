// Synthetic console reports for the benchmarks.
#pragma once

#include <cstdio>
#include <string>

// A report as the console writes it, with entries files, pauses and unrecognised stretches.
inline std::string bench_report(int entries)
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
