// Round trips through the Turbo Tape encoder and scanner, the faults it reports, and how its
// blocks fit between the ROM scanner's entries.
#include "codec/cbm_rom_encode.h"
#include "codec/cbm_rom_format.h"
#include "codec/cbm_rom_scan.h"
#include "codec/turbotape_encode.h"
#include "codec/turbotape_format.h"
#include "codec/turbotape_scan.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

// Makes files with predictable bytes, encodes them as pulses and then as TAP or DMP images, and
// reads them back with the Turbo Tape and ROM scanners, whose results are merged into one list.
// Tests compare that list as a short string of kinds, so a lost or extra entry shows, and several
// also check that it covers the image without a gap. Faults go in at one of three stages: in the
// file before encoding, in the track's cycles, or in the image's bytes. An image that has been
// shortened gets its size field set again before it is scanned.
cbm_file make_file(const std::string &name, std::uint16_t load, std::size_t length, std::uint8_t seed = 1)
{
    cbm_file file;
    file.name = name;
    file.prg = {static_cast<std::uint8_t>(load), static_cast<std::uint8_t>(load >> 8)};
    for (std::size_t i = 0; i < length; ++i)
        file.prg.push_back(static_cast<std::uint8_t>(i * 37 + seed));
    return file;
}

// The turbo list is kept as it was before the merge, so a test can count what that scanner found
// by itself. The image is kept because contiguity is checked against its size.
struct scanned {
    std::vector<std::uint8_t> image;
    std::vector<cbm_tape_entry> turbo;
    std::vector<tape_scan_entry> all;
};

// Both scanners get the same tolerance and the whole image. Neither is told what the other found,
// so turbotape_merge has to settle where they overlap. A header that does not parse fails the test
// but does not stop the scan.
scanned scan(std::vector<std::uint8_t> image, unsigned tolerance = 10)
{
    scanned s;
    s.image = std::move(image);
    tape_header header;
    EXPECT_TRUE(tape_header_parse(s.image, header));
    s.turbo = turbotape_scan(s.image, header, {tolerance});
    s.all = turbotape_merge(cbm_rom_scan(s.image, header, {tolerance, true}), s.turbo);
    return s;
}

// T/R for the format, then H header, D data, P pause, U unrecognised.
std::string kinds_of(const std::vector<tape_scan_entry> &entries)
{
    std::string text;
    for (const tape_scan_entry &e : entries) {
        const char *format = e.format == tape_entry_format::turbotape ? "T" : "R";
        switch (e.kind) {
        case cbm_entry_kind::header:
            text += std::string(format) + "H ";
            break;
        case cbm_entry_kind::data:
            text += std::string(format) + "D ";
            break;
        // Pauses and unrecognised stretches carry no format letter, so the string does not tell
        // which scanner they came from.
        case cbm_entry_kind::pause:
            text += "P ";
            break;
        case cbm_entry_kind::unrecognized:
            text += "U ";
            break;
        }
    }
    return text;
}

// end_offset is the last byte of an entry, not the one after it, so the next entry starts at
// end_offset + 1. An entry from 20 to 99 must be followed by one at 100, and the last must end at
// image_size - 1.
void expect_contiguous(const std::vector<tape_scan_entry> &entries, std::size_t image_size)
{
    std::uint32_t next = tape_header_size;
    for (const tape_scan_entry &e : entries) {
        EXPECT_EQ(e.offset, next);
        EXPECT_LE(e.offset, e.end_offset);
        next = e.end_offset + 1;
    }
    EXPECT_EQ(next, image_size);
}

// Skips the two bytes of load address, which a scanned entry gives as load_address and not as part
// of its block.
std::vector<std::uint8_t> data_of(const cbm_file &file)
{
    return {file.prg.begin() + 2, file.prg.end()};
}

TEST(turbotape_scan, files_come_back_byte_for_byte_from_every_image_kind)
{
    // The sizes include a block of a single byte, and the last name is exactly 16 characters long.
    const std::vector<cbm_file> files = {make_file("FIRST", 0x0801, 300, 3),
                                         make_file("SECOND", 0xC000, 1, 9),
                                         make_file("A NAME OF 16 CHR", 0x2000, 4000, 5)};
    const cbm_pulse_track track = turbotape_encode_files(files, {});
    const struct {
        const char *what;
        std::vector<std::uint8_t> image;
    } cases[] = {{"TAP v0", cbm_track_to_tap(track, 0)},
                 {"TAP v1", cbm_track_to_tap(track, 1)},
                 {"DMP", cbm_track_to_dmp(track)}};
    for (const auto &c : cases) {
        const scanned s = scan(c.image);
        EXPECT_EQ(kinds_of(s.all), "TH TD P TH TD P TH TD P ") << c.what;
        expect_contiguous(s.all, s.image.size());
        for (std::size_t f = 0; f < files.size(); ++f) {
            // A file gives three entries, header, data and pause, so file 1 has its header at
            // index 3 and its data at 4.
            const tape_scan_entry &h = s.all[3 * f];
            const tape_scan_entry &d = s.all[3 * f + 1];
            EXPECT_EQ(h.name, files[f].name) << c.what;
            EXPECT_EQ(d.name, files[f].name) << c.what;
            EXPECT_EQ(d.load_address, files[f].prg[0] | files[f].prg[1] << 8) << c.what;
            // The end address is exclusive, and prg.size() counts the two address bytes. FIRST has
            // 302 bytes in prg, so it runs from 0x0801 to 0x0801 + 300 = 0x092D.
            EXPECT_EQ(d.end_address, d.load_address + files[f].prg.size() - 2) << c.what;
            EXPECT_EQ(d.block, data_of(files[f])) << c.what;
            for (const tape_scan_entry *e : {&h, &d}) {
                EXPECT_TRUE(e->checkbyte_ok()) << c.what;
                EXPECT_EQ(e->read_errors, 0u) << c.what;
                EXPECT_TRUE(e->first_copy) << c.what;
                EXPECT_TRUE(e->end_marker) << c.what;
                EXPECT_TRUE(e->has_header) << c.what;
                EXPECT_LT(e->offset, e->data_start);
                EXPECT_LT(e->data_start, e->data_end);
                EXPECT_LT(e->data_end, e->end_offset);
            }
        }
    }
}

TEST(turbotape_scan, locations_mark_pilot_block_checkbyte_and_its_last_pulse)
{
    const cbm_file file = make_file("LAYOUT", 0x1000, 10);
    const scanned s = scan(cbm_track_to_tap(turbotape_encode_files(std::span(&file, 1), {}), 1));
    ASSERT_EQ(kinds_of(s.all), "TH TD P ");
    // In a version 1 TAP a bit's pulse is one byte, so a byte on the tape takes eight bytes of the
    // image. The lead is what stands before the first data byte: the pilot, the countdown and one
    // byte more.
    const std::uint32_t block_lead = (turbotape_pilot_bytes + turbotape_countdown_length + 1) * 8;
    const tape_scan_entry &h = s.all[0];
    EXPECT_EQ(h.offset, tape_header_size);
    EXPECT_EQ(h.data_start, h.offset + block_lead);
    EXPECT_EQ(h.data_end, h.data_start + turbotape_header_block_size * 8);
    // data_end is the first pulse of the checkbyte; its eighth pulse, 7 further on, closes the
    // block.
    EXPECT_EQ(h.end_offset, h.data_end + 7);
    const tape_scan_entry &d = s.all[1];
    // The data block's pilot follows the header block directly, with no pause between them.
    EXPECT_EQ(d.offset, h.end_offset + 1);
    EXPECT_EQ(d.data_start, d.offset + block_lead);
    EXPECT_EQ(d.data_end, d.data_start + 10 * 8);
    EXPECT_EQ(d.end_offset, d.data_end + 7);
    EXPECT_EQ(h.file_type, 1);
}

TEST(turbotape_scan, faults_show_as_a_failed_checkbyte_a_misread_byte_or_an_unrecognised_stretch)
{
    cbm_file flipped_data = make_file("DATA", 0x0801, 40);
    flipped_data.faults.flips = {{cbm_copy::data_first, 5, 2, true}};
    cbm_file flipped_header = make_file("HEAD", 0x0801, 40);
    // The damaged byte is in the name, so the header's checkbyte fails while the data block is
    // still read with its full 40 bytes.
    flipped_header.faults.flips = {{cbm_copy::header_first, turbotape_header_name, 0, true}};
    cbm_file noisy = make_file("NOISY", 0x0801, 40);
    noisy.faults.noise_after = 50;
    const struct {
        const char *what;
        cbm_file file;
        std::string kinds;
        bool header_ok;
        bool data_ok;
    } cases[] = {
        {"data bit flipped", flipped_data, "TH TD P ", true, false},
        {"header name flipped", flipped_header, "TH TD P ", false, true},
        {"noise after the file", noisy, "TH TD U P ", true, true},
    };
    for (const auto &c : cases) {
        const scanned s = scan(cbm_track_to_tap(turbotape_encode_files(std::span(&c.file, 1), {}), 1));
        ASSERT_EQ(kinds_of(s.all), c.kinds) << c.what;
        expect_contiguous(s.all, s.image.size());
        EXPECT_EQ(s.all[0].checkbyte_ok(), c.header_ok) << c.what;
        EXPECT_EQ(s.all[1].checkbyte_ok(), c.data_ok) << c.what;
        EXPECT_EQ(s.all[1].block.size(), 40u) << c.what;
    }

    // A pulse no bit can be inside a block of known size: that byte counts as misread.
    const cbm_file file = make_file("MISREAD", 0x0801, 40);
    std::vector<std::uint8_t> image = cbm_track_to_tap(turbotape_encode_files(std::span(&file, 1), {}), 1);
    const scanned good = scan(image);
    ASSERT_EQ(kinds_of(good.all), "TH TD P ");
    // Byte 3 of the data is 3 * 37 + 1 = 112, or 01110000, and bits go on the tape highest first,
    // so the pulse at index 1 of that byte is a 1 bit.
    image[good.all[1].data_start + 8 * 3 + 1] = 0x36; // past the 1 bit's tolerance, read as 1
    const scanned bad = scan(image);
    ASSERT_EQ(kinds_of(bad.all), "TH TD P ");
    EXPECT_EQ(bad.all[1].read_errors, 1u);
    EXPECT_EQ(bad.all[1].block.size(), 40u);

    // A tape that ends inside a block: what was read is kept, marked as broken off, and the
    // bits of the last, unfinished byte are left unrecognised.
    std::vector<std::uint8_t> cut(image.begin(), image.begin() + good.all[1].data_start + 8 * 30 + 3);
    // The cut leaves 30 whole bytes and 3 pulses of the data block, and the size field has to
    // follow the new length.
    tap_size_field_set(cut);
    const scanned broken = scan(cut);
    // The pause went with the cut, so the 3 pulses left over are the final U.
    ASSERT_EQ(kinds_of(broken.all), "TH TD U ");
    expect_contiguous(broken.all, broken.image.size());
    EXPECT_FALSE(broken.all[1].end_marker);
    EXPECT_FALSE(broken.all[1].has_header);
    EXPECT_EQ(broken.all[1].block.size(), 29u); // the 30th byte read is taken for the checkbyte
}

TEST(turbotape_scan, tolerance_decides_which_pulses_are_bits)
{
    // Every pulse 4 units off its ideal value, away from the threshold.
    const cbm_file file = make_file("WIDE", 0x0801, 30);
    cbm_pulse_track track = turbotape_encode_files(std::span(&file, 1), {});
    // Only pulses at exactly an ideal value are moved, so the pause keeps its length.
    for (std::uint32_t &c : track.cycles) {
        if (c == turbotape_pulse_zero * tape_cycles_per_unit)
            c -= 4 * tape_cycles_per_unit;
        else if (c == turbotape_pulse_one * tape_cycles_per_unit)
            c += 4 * tape_cycles_per_unit;
    }
    const std::vector<std::uint8_t> image = cbm_track_to_tap(track, 1);
    // The limit is inclusive: 4 units off passes with a tolerance of 4 and fails with 3. Then the
    // pilots are no longer bits either, and both blocks fall into one unrecognised stretch.
    EXPECT_EQ(kinds_of(scan(image, 4).all), "TH TD P ");
    EXPECT_EQ(kinds_of(scan(image, 3).all), "U P ");
}

TEST(turbotape_scan, a_data_block_without_its_header_is_read_to_where_the_bits_end)
{
    const cbm_file file = make_file("ALONE", 0x0801, 25);
    std::vector<std::uint8_t> image = cbm_track_to_tap(turbotape_encode_files(std::span(&file, 1), {}), 1);
    const scanned s = scan(image);
    ASSERT_EQ(kinds_of(s.all), "TH TD P ");
    // Cut the header block out: the data block alone is left.
    std::vector<std::uint8_t> cut = image;
    // all[1].offset is the first pulse of the data block's own pilot, so the block keeps the pilot
    // and countdown it is found by.
    cut.erase(cut.begin() + tape_header_size, cut.begin() + s.all[1].offset);
    tap_size_field_set(cut);
    const scanned alone = scan(cut);
    // Without a header there is no size to go by. The bits end at the pause, and the last byte
    // before it is taken for the checkbyte, which leaves 25 of the 26 bytes as data.
    ASSERT_EQ(kinds_of(alone.all), "TD P ");
    EXPECT_FALSE(alone.all[0].has_header);
    EXPECT_EQ(alone.all[0].block, data_of(file));
    EXPECT_TRUE(alone.all[0].checkbyte_ok());
}

TEST(turbotape_scan, rom_and_turbo_files_share_one_tape_without_overlapping)
{
    const std::vector<cbm_file> rom_files = {make_file("ROMFILE", 0x0801, 100)};
    const cbm_file turbo_file = make_file("TURBOFILE", 0x4000, 500);
    cbm_pulse_track track = cbm_encode_files(rom_files, {});
    // This appends to the track, so the turbo file lies between the ROM file before it and the
    // copy of that file added next.
    turbotape_encode_file(track, turbo_file, {});
    const cbm_pulse_track tail = cbm_encode_files(rom_files, {});
    track.cycles.insert(track.cycles.end(), tail.cycles.begin(), tail.cycles.end());
    const scanned s = scan(cbm_track_to_tap(track, 1));
    // A ROM file gives six entries: two copies of the header, a pause, two copies of the data, a
    // pause. That puts the turbo header at index 6 and its data at 7.
    EXPECT_EQ(kinds_of(s.all), "RH RH P RD RD P TH TD P RH RH P RD RD P ");
    expect_contiguous(s.all, s.image.size());
    EXPECT_EQ(s.all[7].block, data_of(turbo_file));
    EXPECT_EQ(s.all[7].name, "TURBOFILE");

    // The ROM copies give the Turbo Tape scanner nothing to read.
    EXPECT_EQ(s.turbo.size(), 2u);
}

TEST(turbotape_scan, a_pilot_is_taken_only_when_long_enough_and_followed_by_the_countdown)
{
    const cbm_file file = make_file("AFTER", 0x0801, 20);
    const cbm_pulse_track block = turbotape_encode_files(std::span(&file, 1), {});
    const auto pilot_then = [&block](unsigned pilot_bytes, std::uint8_t after) {
        cbm_pulse_track track;
        // The loop runs once more than pilot_bytes, and the extra round writes the single byte
        // that follows the pilot.
        for (unsigned i = 0; i <= pilot_bytes; ++i) {
            const std::uint8_t value = i < pilot_bytes ? turbotape_pilot_byte : after;
            for (int bit = 7; bit >= 0; --bit)
                track.cycles.push_back((value >> bit & 1 ? turbotape_pulse_one : turbotape_pulse_zero) *
                                       tape_cycles_per_unit);
        }
        // Far too long to be a bit, it ends the false start and gives the P after the U.
        track.cycles.push_back(1000000); // a silence before the real file
        track.cycles.insert(track.cycles.end(), block.cycles.begin(), block.cycles.end());
        return cbm_track_to_tap(track, 1);
    };
    const struct {
        const char *what;
        unsigned pilot_bytes;
        std::uint8_t after;
        std::string kinds;
    } cases[] = {
        {"a long pilot without countdown", 5000, 0x55, "U P TH TD P "},
        {"a short pilot with countdown start", turbotape_pilot_min_bytes - 1, turbotape_countdown_start,
         "U P TH TD P "},
    };
    for (const auto &c : cases) {
        const scanned s = scan(pilot_then(c.pilot_bytes, c.after));
        EXPECT_EQ(kinds_of(s.all), c.kinds) << c.what;
        expect_contiguous(s.all, s.image.size());
    }
}

TEST(turbotape_merge, blocks_replace_the_unrecognised_stretches_that_hold_them)
{
    // The cases differ in offset, data_start and end_offset, so data_end is simply set to
    // data_start.
    const auto entry = [](cbm_entry_kind kind, std::uint32_t offset, std::uint32_t data_start,
                          std::uint32_t end) {
        cbm_tape_entry e;
        e.kind = kind;
        e.offset = offset;
        e.data_start = data_start;
        e.data_end = data_start;
        e.end_offset = end;
        return e;
    };
    using k = cbm_entry_kind;
    // The ROM list covers 20 to 599 without a gap, which is an image of 600 bytes. Turbo blocks
    // can take room only from the two unrecognised stretches, 100 to 499 and 504 to 599.
    const std::vector<cbm_tape_entry> rom = {
        entry(k::header, 20, 30, 99), entry(k::unrecognized, 100, 0, 499), entry(k::pause, 500, 0, 503),
        entry(k::unrecognized, 504, 0, 599)};
    const struct {
        const char *what;
        std::vector<cbm_tape_entry> turbo;
        std::string kinds;
        std::uint32_t first_turbo_offset;
    } cases[] = {
        {"inside, with noise around",
         {entry(k::header, 150, 200, 300), entry(k::data, 301, 320, 400)},
         "RH U TH TD U P U ",
         150},
        {"filling the stretch", {entry(k::data, 100, 120, 499)}, "RH TD P U ", 100},
        {"pilot under the ROM copy", {entry(k::data, 90, 120, 200)}, "RH TD U P U ", 100},
        {"block under the ROM copy", {entry(k::data, 50, 95, 200)}, "RH U P U ", 0},
        {"running into the pause",
         {entry(k::data, 450, 460, 501), entry(k::data, 510, 520, 599)},
         "RH U P U TD ",
         510},
    };
    for (const auto &c : cases) {
        // The ROM header runs to 99. A block at 90 with data from 120 loses only part of its pilot
        // and now starts at 100, while one with data from 95 is dropped. The block from 450 to 501
        // is dropped as well, because it runs past 499, the end of its stretch.
        const std::vector<tape_scan_entry> all = turbotape_merge(rom, c.turbo);
        EXPECT_EQ(kinds_of(all), c.kinds) << c.what;
        expect_contiguous(all, 600);
        for (const tape_scan_entry &e : all)
            if (e.format == tape_entry_format::turbotape) {
                // Only the first turbo entry is compared. The case that gives 0 has no turbo
                // entry, so its value is not looked at.
                EXPECT_EQ(e.offset, c.first_turbo_offset) << c.what;
                break;
            }
    }
}

} // namespace
