// Dumps of one cassette for the Merge Dumps tests: recorded with the project's encoder and its
// faults, at a speed of their own, cut short at either end; and the stand-in console reading a
// merged tape back.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "tape_tools_fixture.h"
#include "folder_files.h"
#include "program_run.h"
#include "report/report_parse.h"
#include "codec/cbm_rom_encode.h"
#include "tape/merge_dumps.h"

// Flips bit `bit` of byte `byte` of one copy, parity kept: only the checkbyte shows it.
inline cbm_bit_flip flip(cbm_copy copy, std::size_t byte, unsigned bit = 0)
{
    return {copy, byte, bit, true};
}

// Records the files as a TAP v1 image; speed above 1 plays every pulse that much shorter (a
// deck that runs fast), below 1 longer.
inline bytes record(const std::vector<cbm_file> &files, double speed = 1.0, std::uint32_t jitter = 0,
                    std::uint32_t seed = 1)
{
    cbm_encode_options options;
    options.jitter = jitter;
    options.seed = seed;
    cbm_pulse_track track = cbm_encode_files(files, options);
    cbm_track_speed_change(track, 100.0 * (1.0 - 1.0 / speed));
    return cbm_track_to_tap(track, 1);
}

// The image with only the pulse data from byte `from` up to `to` kept (a dump that starts late
// or stops early).
inline bytes cut(const bytes &image, std::size_t from, std::size_t to)
{
    bytes out(image.begin(), image.begin() + 20);
    out.insert(out.end(), image.begin() + from, image.begin() + to);
    return with_size_field(out);
}

// A dump held in memory, scanned as a dump read from disk is.
inline merge_dump dump_of(const bytes &image, const std::string &path = "dump.tap")
{
    merge_dump dump;
    dump.path = path;
    dump.image = image;
    tape_header_parse(dump.image, dump.header);
    merge_dump_scan(dump);
    return dump;
}

// What the stand-in console reads on a tape: its report's entries and the PRG files it extracts.
struct read_back {
    bool ran = false;
    std::string report;
    std::vector<report_entry> rows;
    std::map<std::string, bytes> prgs; // by file name in the console's prg folder

    // The PRG file of this name; empty when the console extracted none.
    bytes prg(const std::string &name) const
    {
        const auto found = prgs.find(name);
        return found == prgs.end() ? bytes{} : found->second;
    }
};

inline read_back standin_read(const std::string &tape)
{
    read_back result;
    scratch_dir console;
    const program_run run = run_program(std::string(TEST_BINARY_DIR) + "/tools/dorvane", {"-doprg", "-t", tape},
                                        {.output = "/dev/null", .folder = console.path().c_str()});
    if (run.status != 0)
        return result;
    result.ran = true;
    const bytes report = console.read("dvreport.txt").value_or(bytes{});
    result.report.assign(report.begin(), report.end());
    report_summary summary;
    report_parse_text(result.report, result.rows, summary);
    for (const std::string &name : folder_names(console.file("prg")))
        if (const std::optional<bytes> prg = console.read("prg/" + name))
            result.prgs[name] = *prg;
    // The scratch folder then removes the prg folder, once empty.
    folder_empty(console.file("prg"));
    return result;
}

// Every ROM-loader copy of the named files on the read-back tape passes its checkbyte.
inline std::vector<std::string> failed_copies(const read_back &back)
{
    std::vector<std::string> failed;
    for (const report_entry &row : back.rows)
        if (entry_is_rom_copy(row) && entry_checkbyte_failed(row))
            failed.push_back(row.file_name.value_or("?") + (row.first_copy ? " FIRST" : " REPEAT") +
                             (entry_is_rom_header(row) ? " header" : " data"));
    return failed;
}
