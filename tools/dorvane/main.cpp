// dorvane: a stand-in for the Dorvane console that tests, cleans, converts and records
// tapes in the Commodore ROM format and Turbo Tape 250, so the front end can be used and tested end to end.
#include "console_args.h"
#include "console_ops.h"
#include "console_report.h"

#include "codec/cbm_rom_scan.h"

#include <glib.h>
#include <glib/gstdio.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <set>
#include <string>
#include <system_error>
#include <vector>

namespace fs = std::filesystem;

namespace
{

// Turns the command line into one options record and runs a single operation, whose result is the
// exit code. The test run loads an image, scans its pulses into entries and reports on them. The
// rewrite run makes a changed image first and then scans that output, so both end in
// finish_report. The record run writes audio and no report, and the batch run reduces each tape of
// a folder to one table row. Rewritten images and audio go next to the source image.
constexpr int exit_failure = 1;
// Given for a command line that cannot be run: a parse error or no operation. An unknown switch
// alone is only warned about and does not lead here.
constexpr int exit_usage = 2;

void usage()
{
    std::fputs("usage: dorvane [switches] -t|-o|-ct0|-ct1|-au|-wav FILE\n"
               "       dorvane [switches] -b FOLDER\n"
               "  -t tests a TAP or DMP image and writes dvreport.txt (-doprg: PRG files into prg/)\n"
               "  -o writes clean.<name>, -ct0/-ct1 writes converted.<name>, next to the image\n"
               "  -au/-wav records the image as Sun AU or Microsoft WAV audio (-sine: sine waves)\n"
               "  -b scans every TAP and DMP image of a folder (-incsubdirs, -sortbycrc) into dvbatch.txt\n"
               "  -tol N read tolerance in TAP units (default 10)\n"
               "  -noturbotape, -doc64 or -do<other id> leave out the Turbo Tape 250 scanner\n",
               stderr);
}

// Returns the exit code so that a caller can print and leave in one statement, as in return
// fail(error).
int fail(const std::string &message)
{
    // Names in it come from outside: none of them may end the line.
    std::fprintf(stderr, "dorvane: %s\n", console_line_text(message).c_str());
    return exit_failure;
}

std::string base_name(const std::string &path)
{
    // GLib hands over a newly allocated string, so it is copied into the std::string before g_free
    // releases it.
    gchar *base = g_path_get_basename(path.c_str());
    std::string out = base;
    g_free(base);
    return out;
}

std::string dir_name(const std::string &path)
{
    // For a path without a folder part GLib gives ".", so the outputs made from "game.tap" land in
    // the current folder.
    gchar *dir = g_path_get_dirname(path.c_str());
    std::string out = dir;
    g_free(dir);
    return out;
}

cbm_scan_options scan_options(const console_options &options)
{
    cbm_scan_options scan;
    scan.tolerance = options.tolerance;
    // The switch is a negative, the scanner's option a positive: without noc64eof the end marker
    // is required.
    scan.end_marker_mandatory = !options.noc64eof;
    return scan;
}

// The name is passed apart from the image because run_rewrite scans bytes it still holds in memory
// and reports them under the output's name, not under the source's.
console_scan scan_image(const console_image &image, const std::string &name, const console_options &options)
{
    console_scan scan;
    scan.tape_name = console_report_file_name(name);
    scan.file_size = image.bytes().size();
    scan.header = image.header();
    scan.tolerance = options.tolerance;
    scan.entries =
        console_scan_entries(image.bytes(), image.header(), scan_options(options), console_turbotape_enabled(options));
    return scan;
}

// The prg folder is made anew next to the old one and swapped in when complete.
bool write_prg_folder(const std::vector<tape_scan_entry> &entries, const console_options &options,
                      std::string &error)
{
    std::vector<console_prg> files = console_prg_files(entries);
    if (options.prgunite)
        files = console_prg_unite(files);
    const fs::path folder = console_prg_folder;
    // The new folder is a sibling of the old one, which keeps the rename below within one parent
    // folder.
    const fs::path fresh = std::string(console_prg_folder) + ".new";
    std::error_code ec;
    // Clears what a stopped run may have left. The result needs no check here: create_directory
    // also returns false when the folder still exists, so a leftover that will not go stops the
    // run on the next line.
    fs::remove_all(fresh, ec);
    if (!fs::create_directory(fresh, ec)) {
        error = "cannot create the prg folder: " + ec.message();
        return false;
    }
    // One set serves the whole loop, so that each call for a file name can take the earlier ones
    // into account. A fresh set per file would lose that.
    std::set<std::string> used;
    for (const console_prg &f : files) {
        // A PRG file starts with its load address, low byte first: 0x0801 becomes 01 08. The cast
        // of the unshifted value keeps just the low eight bits.
        std::vector<std::uint8_t> bytes = {static_cast<std::uint8_t>(f.load_address),
                                           static_cast<std::uint8_t>(f.load_address >> 8)};
        bytes.insert(bytes.end(), f.bytes.begin(), f.bytes.end());
        const fs::path path = fresh / console_prg_file_name(f.name, used);
        if (!console_write_file(path.string(), bytes, error)) {
            // Only the unfinished new folder is dropped. The old one is not touched until every
            // file has been written.
            fs::remove_all(fresh, ec);
            return false;
        }
    }
    // The old folder has to go first, since a rename does not replace a folder that has files in
    // it. The rename sets ec anew, so the check after it speaks of the rename alone.
    fs::remove_all(folder, ec);
    fs::rename(fresh, folder, ec);
    if (ec) {
        error = "cannot create the prg folder: " + ec.message();
        return false;
    }
    std::printf("PRG files written: %u\n", static_cast<unsigned>(files.size()));
    return true;
}

// Writes the report of a scanned image (and its PRG files) into the working folder.
int finish_report(const console_scan &scan, const console_options &options)
{
    std::string error;
    if (!console_write_text(console_report_name, console_report_text(scan), error))
        return fail(error);
    if (options.doprg && !write_prg_folder(scan.entries, options, error))
        return fail(error);
    unsigned copies = 0;
    unsigned turbo_blocks = 0;
    for (const tape_scan_entry &e : scan.entries) {
        // Pauses and other stretches count in the entries total but not as copies. A plain tape of
        // one ROM file can have 6 entries and 4 copies: header and data, each recorded twice.
        if (e.kind != cbm_entry_kind::header && e.kind != cbm_entry_kind::data)
            continue;
        // The conditional picks the counter itself, not its value, so the increment lands on one
        // of the two variables.
        ++(e.format == tape_entry_format::turbotape ? turbo_blocks : copies);
    }
    const std::string turbo_text =
        turbo_blocks ? ", " + std::to_string(turbo_blocks) + " Turbo Tape blocks" : std::string();
    std::printf("%s: %u entries, %u ROM copies%s, checksum test %s, read test %s\n", scan.tape_name.c_str(),
                static_cast<unsigned>(scan.entries.size()), copies, turbo_text.c_str(),
                console_checksum_test(scan.entries) ? "PASS" : "FAIL",
                console_read_test(scan.entries) ? "PASS" : "FAIL");
    // A tape that fails the checksum or read test is still a successful run: the verdict is in the
    // text, and the exit code only tells whether the outputs could be written.
    return 0;
}

// A failed run leaves no report and no PRG files of an earlier tape behind: the front end
// would show them as this run's (and its tape tools would cut the new tape by them).
int fail_without_report(const std::string &message, const console_options &options)
{
    g_remove(console_report_name);
    // Without doprg this run would not have written PRG files, so an existing prg folder is left
    // as it is.
    if (options.doprg) {
        std::error_code ec;
        fs::remove_all(console_prg_folder, ec);
    }
    return fail(message);
}

int run_test(const console_options &options)
{
    console_image image;
    std::string error;
    if (!console_image_load(options.path, image, error))
        return fail_without_report(error, options);
    return finish_report(scan_image(image, base_name(options.path), options), options);
}

// Builds the new image in memory, writes it next to the source and then scans the new bytes. The
// report therefore describes the output, under the output's name.
int run_rewrite(const console_options &options)
{
    console_image image;
    std::string error;
    if (!console_image_load(options.path, image, error))
        return fail_without_report(error, options);
    const bool clean = options.operation == console_operation::clean;
    std::vector<std::uint8_t> output;
    std::string name;
    if (clean) {
        // Cleaning needs the entries of the source to know which stretches are copies. Converting
        // works from the image alone, so it skips this scan.
        const console_scan scan = scan_image(image, base_name(options.path), options);
        // The boost widens the tolerance for the cleaning step alone. The scan above and the one
        // for the report keep the tolerance the user gave.
        const unsigned clean_tolerance = options.boostclean ? options.tolerance + boost_clean_units : options.tolerance;
        output = console_clean_image(image, scan.entries, clean_tolerance, !options.noaddpause);
        name = console_output_name("clean.", base_name(options.path));
    } else {
        // Only clean, convert_v0 and convert_v1 reach this function, so whatever is neither of the
        // first two means version 1.
        output = console_convert_image(image, options.operation == console_operation::convert_v0 ? 0 : 1);
        name = console_output_name("converted.", base_name(options.path));
    }
    const std::string path = (fs::path(dir_name(options.path)) / name).string();
    if (!console_write_file(path, output, error))
        return fail_without_report(error, options);
    std::printf("Written: %s\n", console_line_text(path).c_str());

    console_image written;
    // The written bytes are moved into the second image instead of being read back from disk. This
    // must stay after console_write_file, because output no longer holds them afterwards.
    console_image_hold(std::move(output), written);
    return finish_report(scan_image(written, name, options), options);
}

int run_record(const console_options &options)
{
    console_image image;
    std::string error;
    // Uses plain fail: recording makes no report, so a report already in the working folder is not
    // this run's to remove.
    if (!console_image_load(options.path, image, error))
        return fail(error);
    const bool wav = options.operation == console_operation::record_wav;
    const std::string path =
        (fs::path(dir_name(options.path)) / console_audio_name(base_name(options.path), wav)).string();
    file_writer out(path);
    // The order matters: commit is called only when the whole recording succeeded. Either failure
    // takes its text from the same writer.
    if (!console_record(image, out, wav, options.sine) || !out.commit())
        return fail(out.message());
    std::printf("Written: %s\n", console_line_text(path).c_str());
    return 0;
}

bool is_tape_name(const fs::path &path)
{
    std::string ext = path.extension().string();
    // The lambda takes unsigned char because tolower is undefined for negative char values, which
    // letters outside ASCII can have. "GAME.TAP" matches, "game.tap.old" does not, since only the
    // last extension counts.
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
    return ext == ".tap" || ext == ".dmp";
}

int run_batch(const console_options &options)
{
    const fs::path folder = options.path;
    std::error_code ec;
    if (!fs::is_directory(folder, ec)) {
        // Removes the table of an earlier batch, which could otherwise be taken for the result of
        // this folder.
        g_remove(console_batch_name);
        return fail("'" + options.path + "' is not a folder");
    }
    std::vector<fs::path> tapes;
    const auto consider = [&tapes](const fs::directory_entry &entry) {
        std::error_code e;
        // The overload with an error code skips an entry whose type cannot be read instead of
        // throwing out of the whole batch.
        if (entry.is_regular_file(e) && is_tape_name(entry.path()))
            tapes.push_back(entry.path());
    };
    if (options.incsubdirs) {
        // Stepping with increment(ec) reports an error through ec, where ++ would throw. Either
        // loop ends on the first error and leaves it in ec for the check below.
        for (fs::recursive_directory_iterator it(folder, fs::directory_options::skip_permission_denied, ec),
             end;
             !ec && it != end; it.increment(ec))
            consider(*it);
    } else {
        for (fs::directory_iterator it(folder, fs::directory_options::skip_permission_denied, ec), end;
             !ec && it != end; it.increment(ec))
            consider(*it);
    }
    // An error in the middle of the listing discards the tapes found so far, so that a partial
    // table cannot pass for the whole folder.
    if (ec) {
        g_remove(console_batch_name);
        return fail("cannot read the folder '" + options.path + "': " + ec.message());
    }
    // Directory iteration has no defined order. Sorting gives the same rows in the same order on
    // every run over the same folder.
    std::sort(tapes.begin(), tapes.end());

    std::vector<console_batch_row> rows;
    for (const fs::path &tape : tapes) {
        console_batch_row row;
        // Paths are shown relative to the scanned folder, such as "sub/game.tap", which tells
        // apart equal names in different subfolders.
        row.path = console_report_file_name(tape.lexically_relative(folder).string());
        console_image image;
        std::string error;
        if (!console_image_load(tape.string(), image, error)) {
            // A tape that cannot be loaded becomes a row with its reason, and the batch goes on
            // with the next one.
            row.refusal = image.file.reason();
        } else {
            const auto entries = console_scan_entries(image.bytes(), image.header(), scan_options(options),
                                                      console_turbotape_enabled(options));
            row.readable = true;
            row.crc = console_tape_crc(entries);
            row.files = static_cast<unsigned>(console_prg_files(entries).size());
            // Adds 1 for each header or data entry. Unlike the summary of finish_report, Turbo
            // Tape blocks are part of this number.
            for (const tape_scan_entry &e : entries)
                row.copies += e.kind == cbm_entry_kind::header || e.kind == cbm_entry_kind::data;
            row.checksum_ok = console_checksum_test(entries);
            row.read_ok = console_read_test(entries);
        }
        rows.push_back(std::move(row));
    }
    std::string error;
    if (!console_write_text(
            console_batch_name,
            console_batch_text(console_report_file_name(options.path), rows, options.sortbycrc), error))
        return fail(error);
    std::printf("Batch scan: %u tapes\n", static_cast<unsigned>(rows.size()));
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    // A run that is stopped leaves no half-written output behind.
    file_writer_cleanup_on_signals();
    const std::vector<std::string> args(argv + 1, argv + argc);
    const console_options options = console_args_parse(args);
    for (const std::string &unknown : options.unknown)
        std::fprintf(stderr, "dorvane: unknown switch %s ignored\n", console_line_text(unknown).c_str());
    // All parse errors are printed before the usage text, so several mistakes can be mended in one
    // go.
    if (!options.errors.empty()) {
        for (const std::string &error : options.errors)
            std::fprintf(stderr, "dorvane: %s\n", console_line_text(error).c_str());
        usage();
        return exit_usage;
    }
    // Each operation returns from its case. Only none breaks out, to the message and the usage
    // exit code below.
    switch (options.operation) {
    case console_operation::test:
        return run_test(options);
    case console_operation::clean:
    case console_operation::convert_v0:
    case console_operation::convert_v1:
        return run_rewrite(options);
    case console_operation::record_au:
    case console_operation::record_wav:
        return run_record(options);
    case console_operation::batch:
        return run_batch(options);
    case console_operation::none:
        break;
    }
    std::fputs("dorvane: no operation given\n", stderr);
    usage();
    return exit_usage;
}
