// Dumps of one cassette for the Merge Dumps tests: recorded with the project's encoder and its
// faults, at a speed of their own, cut short at either end; and the stand-in console reading a
// merged tape back.
#pragma once

#include <glib.h>

#include <map>
#include <string>
#include <vector>

#include "../tape_tools/tape_tools_fixture.h"
#include "report/report_parse.h"
#include "tape/cbm_rom_encode.h"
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
    for (std::uint32_t &cycles : track.cycles)
        cycles = static_cast<std::uint32_t>(cycles / speed + 0.5);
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
    const std::string program = std::string(TEST_BINARY_DIR) + "/tools/dorvane";
    gchar *argv[] = {const_cast<gchar *>(program.c_str()), const_cast<gchar *>("-doprg"),
                     const_cast<gchar *>("-t"), const_cast<gchar *>(tape.c_str()), nullptr};
    gint status = 0;
    if (!g_spawn_sync(console.path().c_str(), argv, nullptr, G_SPAWN_STDOUT_TO_DEV_NULL, nullptr, nullptr, nullptr,
                      nullptr, &status, nullptr) ||
        !g_spawn_check_wait_status(status, nullptr))
        return result;
    result.ran = true;
    const bytes report = console.read("dvreport.txt").value_or(bytes{});
    result.report.assign(report.begin(), report.end());
    report_summary summary;
    report_parse_text(result.report, result.rows, summary);
    const std::string prg_folder = console.file("prg");
    if (GDir *dir = g_dir_open(prg_folder.c_str(), 0, nullptr)) {
        while (const gchar *name = g_dir_read_name(dir)) {
            const std::string path = prg_folder + "/" + name;
            gchar *contents = nullptr;
            gsize length = 0;
            if (g_file_get_contents(path.c_str(), &contents, &length, nullptr))
                result.prgs[name] = bytes(contents, contents + length);
            g_free(contents);
            g_remove(path.c_str());
        }
        g_dir_close(dir);
        g_rmdir(prg_folder.c_str());
    }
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
