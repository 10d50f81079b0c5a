// Turbo Tape 250 on the stand-in: its report beside ROM copies as the front end reads it, its
// PRG files, Clean, and a tape of two Turbo Tape programs split by the front end's split tool
// into tapes that each read back whole.
#include "console_ops.h"
#include "console_report.h"

#include "report/report_parse.h"
#include "codec/cbm_rom_encode.h"
#include "codec/cbm_rom_format.h"
#include "tape/tape_split.h"
#include "codec/turbotape_encode.h"
#include "codec/turbotape_format.h"

#include "scratch_dir.h"
#include "test_files.h"

#include <glib.h>
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace
{

// The PRG is the load address low byte first, then `length` data bytes, so `prg` is `length` + 2
// bytes long. Byte i is i * 13 + seed cut to eight bits: with seed 2 the data runs 2, 15, 28.
// Different seeds give each program different data, so one read back in place of another shows up.
cbm_file make_file(const std::string &name, std::uint16_t load, std::size_t length, std::uint8_t seed)
{
    cbm_file file;
    file.name = name;
    file.prg = {static_cast<std::uint8_t>(load), static_cast<std::uint8_t>(load >> 8)};
    for (std::size_t i = 0; i < length; ++i)
        file.prg.push_back(static_cast<std::uint8_t>(i * 13 + seed));
    return file;
}

// A refused image is recorded as a failure, but the test goes on with whatever `image` then holds,
// because EXPECT does not return.
console_image image_of(std::vector<std::uint8_t> bytes)
{
    console_image image;
    EXPECT_TRUE(console_image_hold(std::move(bytes), image));
    return image;
}

// Callers pass temporary images and go on using the scan afterwards, so its entries must not refer
// back to the image's bytes. Passing false for `turbotape` leaves that scanner out.
console_scan scan_of(const console_image &image, bool turbotape = true)
{
    console_scan scan;
    scan.tape_name = "mixed.tap";
    scan.file_size = image.bytes().size();
    scan.header = image.header();
    scan.entries = console_scan_entries(image.bytes(), image.header(), {}, turbotape);
    return scan;
}

// A row without a descriptor becomes an empty string instead of being dropped, so positions in the
// result match positions in `rows`.
std::vector<std::string> types_of(const std::vector<report_entry> &rows)
{
    std::vector<std::string> types;
    for (const report_entry &r : rows)
        types.push_back(r.type_descriptor.value_or(""));
    return types;
}

} // namespace

TEST(console_turbotape, a_mixed_tape_reports_rom_copies_and_turbo_blocks_as_the_front_end_reads_them)
{
    const cbm_file rom = make_file("ROM ONE", 0x0801, 60, 1);
    const cbm_file turbo = make_file("TURBO TWO", 0xC000, 300, 2);
    cbm_pulse_track track = cbm_encode_files(std::span(&rom, 1), {});
    // The turbo file is appended to the track that already holds the ROM copies, so one scan has
    // to cope with both formats in turn.
    turbotape_encode_file(track, turbo, {});
    const console_scan scan = scan_of(image_of(cbm_track_to_tap(track, 1)));

    std::vector<report_entry> rows;
    report_summary summary;
    report_parse_text(console_report_text(scan), rows, summary);
    EXPECT_EQ(types_of(rows),
              (std::vector<std::string>{"C64 ROM-TAPE HEADER", "C64 ROM-TAPE HEADER", "PAUSE",
                                        "C64 ROM-TAPE DATA", "C64 ROM-TAPE DATA", "PAUSE",
                                        "TURBOTAPE-250 HEADER", "TURBOTAPE-250 DATA", "PAUSE"}));
    EXPECT_TRUE(summary.checkbyte_test_passed);
    EXPECT_TRUE(summary.read_test_passed);
    // Rows have to cover the image without gap or overlap: the first begins right after the TAP
    // header, and each next one begins a byte past the inclusive `end_offset` of the one before.
    // The last row must end at the file size.
    long next = tape_header_size;
    for (const report_entry &r : rows) {
        EXPECT_EQ(r.offset, next) << r.index;
        next = r.end_offset + 1;
    }
    EXPECT_EQ(next, static_cast<long>(scan.file_size));

    // The CRC and the PRG bytes cover the data alone, so the two load address bytes are left off.
    const std::vector<std::uint8_t> turbo_data(turbo.prg.begin() + 2, turbo.prg.end());
    char crc[16];
    std::snprintf(crc, sizeof crc, "%08X", cbm_crc32(turbo_data));
    // Rows 0 to 5 are the ROM copies and their pauses, which leaves 6 and 7 for the turbo header
    // and data. Both must carry the same name and addresses.
    for (const report_entry &r : {rows[6], rows[7]}) {
        EXPECT_EQ(r.file_name, "TURBO TWO");
        EXPECT_EQ(r.load_address, "C000");
        // The end address is one past the last byte: 0xC000 + 300 (0x12C) = 0xC12C.
        EXPECT_EQ(r.end_address, "C12C");
        EXPECT_EQ(r.checkbyte, "OK");
        EXPECT_FALSE(r.read_errors) << "no read errors";
        EXPECT_TRUE(r.first_copy);
        // The strict order means that both blocks have pulses in front of their data and after it.
        EXPECT_LT(r.offset, r.data_start);
        EXPECT_LT(r.data_start, r.data_end);
        EXPECT_LT(r.data_end, r.end_offset);
    }
    EXPECT_EQ(rows[7].crc32, crc);
    // Each bit takes one TAP byte, so 300 data bytes span 300 * 8 = 2400 offsets, with `data_end`
    // lying just past the last.
    EXPECT_EQ(rows[7].data_end - rows[7].data_start, 300 * 8);

    const std::vector<console_prg> prgs = console_prg_files(scan.entries);
    // The two ROM copies give a single PRG between them, which puts the turbo program at index 1.
    ASSERT_EQ(prgs.size(), 2u);
    EXPECT_EQ(prgs[1].name, "TURBO TWO");
    EXPECT_EQ(prgs[1].load_address, 0xC000);
    EXPECT_EQ(prgs[1].bytes, turbo_data);

    // Without its scanner the Turbo Tape stretch cannot be read.
    std::vector<report_entry> rom_rows;
    report_parse_text(console_report_text(scan_of(image_of(cbm_track_to_tap(track, 1)), false)), rom_rows,
                      summary);
    // The six ROM rows stay as they were, and one UNRECOGNIZED row at index 6 stands for the turbo
    // header and data together, so nine rows become eight.
    EXPECT_EQ(rom_rows.size(), 8u);
    EXPECT_EQ(rom_rows[6].type_descriptor, "UNRECOGNIZED");
    EXPECT_FALSE(summary.read_test_passed);
    EXPECT_EQ(console_prg_files(scan_of(image_of(cbm_track_to_tap(track, 1)), false).entries).size(), 1u);
}

TEST(console_turbotape, a_block_the_tape_breaks_off_inside_fails_the_read_test_and_gives_no_prg)
{
    const cbm_file turbo = make_file("CUT", 0x0801, 100, 6);
    const std::vector<std::uint8_t> whole =
        cbm_track_to_tap(turbotape_encode_files(std::span(&turbo, 1), {}), 1);
    const console_scan full = scan_of(image_of(whole));
    ASSERT_EQ(full.entries.size(), 3u);
    // Entry 1 is the data block. Keeping 8 * 50 pulses past its data start leaves 50 of the 100
    // bytes, so the tape ends in the middle of the data.
    std::vector<std::uint8_t> cut(whole.begin(), whole.begin() + full.entries[1].data_start + 8 * 50);
    // The copied header still gives the size of the whole tape, so the field is set again for the
    // shorter one before the image is held.
    tap_size_field_set(cut);
    const console_scan scan = scan_of(image_of(cut));
    // The header and the broken data block remain; the pause went with the cut. The block is still
    // reported as Turbo Tape data, marked as broken off.
    ASSERT_EQ(scan.entries.size(), 2u);
    EXPECT_NE(console_report_text(scan).find("File Type: TURBOTAPE-250 DATA\n"), std::string::npos);
    EXPECT_NE(console_report_text(scan).find("Block: broken off\n"), std::string::npos);
    EXPECT_FALSE(console_read_test(scan.entries));
    EXPECT_TRUE(console_prg_files(scan.entries).empty());
}

TEST(console_turbotape, clean_rewrites_turbo_blocks_with_ideal_pulses)
{
    const cbm_file turbo = make_file("WOBBLY", 0x0801, 120, 3);
    cbm_pulse_track track = turbotape_encode_files(std::span(&turbo, 1), {});
    // Each bit pulse 3 units off its ideal value, alternately up and down.
    int sign = 1;
    for (std::uint32_t &c : track.cycles) {
        // A pulse longer than 255 units does not fit in one TAP byte: it is a pause and keeps its
        // length.
        if (c > 255 * tape_cycles_per_unit)
            continue;
        // A negative step becomes a huge unsigned number, and the addition wraps modulo 2^32,
        // which comes out as a subtraction.
        c += static_cast<std::uint32_t>(sign * 3 * static_cast<int>(tape_cycles_per_unit));
        sign = -sign;
    }
    const console_image source = image_of(cbm_track_to_tap(track, 1));
    const console_scan before = scan_of(source);
    // The wobbly tape must still read as header, data and pause, since Clean works from these
    // entries.
    ASSERT_EQ(before.entries.size(), 3u);
    const console_image cleaned = image_of(console_clean_image(source, before.entries, 10, false));
    const console_scan after = scan_of(cleaned);
    ASSERT_EQ(after.entries.size(), 3u);
    // Only the header and data blocks are checked, as the pause after them is not made of bit
    // pulses.
    for (std::size_t i = 0; i < 2; ++i) {
        const tape_scan_entry &e = after.entries[i];
        EXPECT_EQ(e.format, tape_entry_format::turbotape);
        EXPECT_EQ(e.block, before.entries[i].block);
        EXPECT_TRUE(e.checkbyte_ok());
        // `end_offset` belongs to the block, hence the <=. ASSERT stops at the first wrong byte
        // instead of reporting one failure per pulse.
        for (std::uint32_t at = e.offset; at <= e.end_offset; ++at)
            ASSERT_TRUE(cleaned.bytes()[at] == turbotape_pulse_zero || cleaned.bytes()[at] == turbotape_pulse_one)
                << "offset " << at;
    }
    // Pulses are replaced one for one, so the image keeps its length.
    EXPECT_EQ(cleaned.bytes().size(), source.bytes().size());
}

// The whole road through the built programs: the encoder records two Turbo Tape programs, the
// stand-in tests the tape, the front end's split tool cuts it where its report says, and each
// piece is a tape the stand-in reads whole, giving its program back.
TEST(console_turbotape, a_tape_of_two_turbo_programs_splits_into_two_tapes_that_read_whole)
{
    const scratch_dir root_dir("standin-turbotape-split");
    const fs::path root = root_dir.path();
    const fs::path console = root / "console";
    const fs::path tapes = root / "tapes";
    fs::create_directories(console);
    fs::create_directories(tapes);
    const cbm_file files[] = {make_file("FIRST", 0x0801, 200, 4), make_file("SECOND", 0x2000, 90, 5)};
    write_bytes(tapes / "first.prg", files[0].prg);
    write_bytes(tapes / "second.prg", files[1].prg);

    // `args` is taken by value because argv needs writable strings. Its pointers lead into that
    // copy, which lives until the call returns, and a null pointer ends the list.
    const auto run = [&console](std::vector<std::string> args) {
        std::vector<char *> argv;
        for (std::string &a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        gint status = -1;
        gchar *err = nullptr;
        // The child runs with `console` as its working directory, the folder the report and PRG
        // files are read from below. A run's report therefore has to be parsed before the next
        // run.
        const bool started = g_spawn_sync(console.c_str(), argv.data(), nullptr, G_SPAWN_STDOUT_TO_DEV_NULL,
                                          nullptr, nullptr, nullptr, &err, &status, nullptr);
        // `err` stays null when the spawn succeeds, and a std::string must not be built from null.
        const std::string error = err ? err : "";
        g_free(err);
        // `status` is looked at only if the child started, and its exit code only if it exited by
        // itself and not through a signal.
        EXPECT_TRUE(started && WIFEXITED(status) && WEXITSTATUS(status) == 0) << args[0] << ": " << error;
    };
    const fs::path tape = tapes / "two.tap";
    // The first program gets no --name, yet its PRG is looked up as FIRST.prg at the end, so its
    // tape name has to come from the file name in upper case.
    run({TAPENCODE_PROGRAM, "-o", tape.string(), "--turbo", (tapes / "first.prg").string(), "--turbo",
         "--name", "SECOND", (tapes / "second.prg").string()});
    run({DORVANE_PROGRAM, "-t", tape.string()});

    std::vector<report_entry> rows;
    report_summary summary;
    ASSERT_TRUE(report_parse(console.string(), rows, summary));
    EXPECT_EQ(types_of(rows),
              (std::vector<std::string>{"TURBOTAPE-250 HEADER", "TURBOTAPE-250 DATA", "PAUSE",
                                        "TURBOTAPE-250 HEADER", "TURBOTAPE-250 DATA", "PAUSE"}));
    // This marks the rows to cut at, which `split_write` then follows. Row 3 is the header of the
    // second program.
    split_points_analyze(rows);
    ASSERT_TRUE(rows[3].cut_before);
    const fs::path out = root / "pieces";
    fs::create_directories(out);
    const split_result split = split_write(rows, tape.string(), out.string(), summary.data_size);
    ASSERT_EQ(split.status, split_status::done);
    // The loop below indexes `written` and `files` with the same i, so there must be two pieces,
    // in tape order.
    ASSERT_EQ(split.written.size(), 2u);

    for (std::size_t i = 0; i < 2; ++i) {
        // -doprg has the program's PRG written too, into the prg folder under `console`.
        run({DORVANE_PROGRAM, "-doprg", "-t", split.written[i]});
        std::vector<report_entry> piece;
        report_summary piece_summary;
        ASSERT_TRUE(report_parse(console.string(), piece, piece_summary));
        EXPECT_EQ(types_of(piece),
                  (std::vector<std::string>{"TURBOTAPE-250 HEADER", "TURBOTAPE-250 DATA", "PAUSE"}))
            << split.written[i];
        EXPECT_TRUE(piece_summary.checkbyte_test_passed) << split.written[i];
        EXPECT_TRUE(piece_summary.read_test_passed) << split.written[i];
        const std::string prg = read_file(console / "prg" / (files[i].name + ".prg"));
        // The file is compared with the load address included: 202 bytes for FIRST and 92 for
        // SECOND.
        EXPECT_EQ(prg, std::string(files[i].prg.begin(), files[i].prg.end())) << split.written[i];
    }
}
