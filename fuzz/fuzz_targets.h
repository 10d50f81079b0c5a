// The fuzz harnesses: one function per target, called by its libFuzzer entry point and by the
// replay unit test with every input once kept under tests/data/fuzz-regressions/<target>/.
// Each returns 0; a broken property is told through FUZZ_CHECK (harness_support.h).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

// The console's report: parser, file list rows, text and HTML exports, layout bar, and the
// split, editor and repair analyses on its rows.
int fuzz_report(const std::uint8_t *data, std::size_t size);
// TAP and DMP images: header, pulse decoding, the pulse walker and the TAP writer's coding.
int fuzz_tape_format(const std::uint8_t *data, std::size_t size);
// The ROM-loader scanner: its entries cover the image without gaps and stay inside it.
int fuzz_rom_scan(const std::uint8_t *data, std::size_t size);
// The Turbo Tape scanner and its merge into the ROM scanner's list.
int fuzz_turbotape_scan(const std::uint8_t *data, std::size_t size);
// The analysis layout: every offset maps to a line of the plot, and the layout is the plot's.
int fuzz_analysis(const std::uint8_t *data, std::size_t size);
// Split, editor and repair on real files: a tape with its derived or a fuzzed report.
int fuzz_tape_tools(const std::uint8_t *data, std::size_t size);
// The three PRG text builders.
int fuzz_hex(const std::uint8_t *data, std::size_t size);
int fuzz_dasm(const std::uint8_t *data, std::size_t size);
int fuzz_basic(const std::uint8_t *data, std::size_t size);
// user.ini: what is read and saved reads back the same.
int fuzz_options(const std::uint8_t *data, std::size_t size);
// scanners.txt: reading, and saving then reading again.
int fuzz_scanners(const std::uint8_t *data, std::size_t size);
// The console command line from fuzzed options, scanners.txt and paths, split as the worker splits it.
int fuzz_command(const std::uint8_t *data, std::size_t size);
// Merge Dumps on real files: two to four dumps of one cassette, merged twice.
int fuzz_merge_dumps(const std::uint8_t *data, std::size_t size);
// The pulse-length histogram of an image or a stretch of it, its peaks and its caption.
int fuzz_histogram(const std::uint8_t *data, std::size_t size);
// The one writer on real files: pieces, patches, names and what lies at them.
int fuzz_file_writer(const std::uint8_t *data, std::size_t size);
// The checks of a report against its tape, and split, editor and repair on what they let through.
int fuzz_report_checks(const std::uint8_t *data, std::size_t size);

struct fuzz_target {
    const char *name; // also the folder name of its corpus and its kept inputs
    int (*run)(const std::uint8_t *data, std::size_t size);
};

inline constexpr std::array<fuzz_target, 16> fuzz_target_list = {{
    {"report", fuzz_report},
    {"tape_format", fuzz_tape_format},
    {"rom_scan", fuzz_rom_scan},
    {"turbotape_scan", fuzz_turbotape_scan},
    {"analysis", fuzz_analysis},
    {"tape_tools", fuzz_tape_tools},
    {"hex", fuzz_hex},
    {"dasm", fuzz_dasm},
    {"basic", fuzz_basic},
    {"options", fuzz_options},
    {"scanners", fuzz_scanners},
    {"command", fuzz_command},
    {"merge_dumps", fuzz_merge_dumps},
    {"histogram", fuzz_histogram},
    {"file_writer", fuzz_file_writer},
    {"report_checks", fuzz_report_checks},
}};
