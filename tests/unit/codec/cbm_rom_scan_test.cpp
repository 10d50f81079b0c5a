// Round trips through the ROM tape encoder and scanner, and what each recorded fault looks
// like to the scanner.
#include "codec/cbm_rom_encode.h"
#include "codec/cbm_rom_format.h"
#include "codec/cbm_rom_scan.h"
#include "codec/turbotape_scan.h"

#include "half_wave_tape.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace
{

// The file starts with its load address, low byte first, as a PRG does. The step of 37 is odd, so
// the content runs through 256 different byte values before it repeats, and a shifted or swapped
// byte shows up in a comparison. Another seed gives a second file different data.
cbm_file make_file(const std::string &name, std::uint16_t load, std::size_t length, std::uint8_t seed = 1)
{
    cbm_file file;
    file.name = name;
    file.prg = {static_cast<std::uint8_t>(load), static_cast<std::uint8_t>(load >> 8)};
    for (std::size_t i = 0; i < length; ++i)
        file.prg.push_back(static_cast<std::uint8_t>(i * 37 + seed));
    return file;
}

// A failed parse is reported with EXPECT because the ASSERT macros return without a value and
// cannot be used in a function that returns one.
std::vector<cbm_tape_entry> scan(const std::vector<std::uint8_t> &image, cbm_scan_options options = {})
{
    tape_header header;
    EXPECT_TRUE(tape_header_parse(image, header));
    return cbm_rom_scan(image, header, options);
}

// Tape order is kept, so for a file with both copies the indexes are fixed: 0 FIRST header, 1
// REPEAT header, 2 FIRST data, 3 REPEAT data. The tests below rely on these numbers.
std::vector<cbm_tape_entry> copies_of(const std::vector<cbm_tape_entry> &entries)
{
    std::vector<cbm_tape_entry> copies;
    for (const cbm_tape_entry &e : entries)
        if (e.kind == cbm_entry_kind::header || e.kind == cbm_entry_kind::data)
            copies.push_back(e);
    return copies;
}

// One short word per entry lets a test compare the whole layout of a tape in a single string. A
// space follows each word, the last one included, so expected strings end in a space too.
std::string kinds_of(const std::vector<cbm_tape_entry> &entries)
{
    std::string text;
    for (const cbm_tape_entry &e : entries) {
        switch (e.kind) {
        case cbm_entry_kind::header:
            text += e.first_copy ? "H1 " : "H2 ";
            break;
        case cbm_entry_kind::data:
            text += e.first_copy ? "D1 " : "D2 ";
            break;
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

// The entries tile the pulse data: each starts right after the one before.
void expect_contiguous(const std::vector<cbm_tape_entry> &entries, std::size_t image_size)
{
    // Pulse data begin behind the 20 byte header. Since end_offset is the last byte that belongs
    // to an entry, the next one has to start at end_offset + 1.
    std::uint32_t next = 20;
    for (const cbm_tape_entry &e : entries) {
        EXPECT_EQ(e.offset, next);
        EXPECT_LE(e.offset, e.end_offset);
        next = e.end_offset + 1;
    }
    // The last entry must reach the last byte of the image. With no entries this holds just for an
    // image that is a bare header.
    EXPECT_EQ(next, image_size);
}

} // namespace

TEST(cbm_rom_round_trip, v0_v1_v2_and_dmp_give_the_files_back)
{
    std::vector<cbm_file> files = {make_file("HELLO", 0x0801, 300), make_file("GAME CODE", 0xC000, 1000, 9)};
    // The second file gets another type than the default one, so that file_type is seen to come
    // from the tape.
    files[1].file_type = cbm_type_absolute;
    const cbm_pulse_track track = cbm_encode_files(files, {});
    const std::vector<std::uint8_t> images[] = {cbm_track_to_tap(track, 0), cbm_track_to_tap(track, 1),
                                                cbm_track_to_tap(track, 2), cbm_track_to_dmp(track)};
    for (const auto &image : images) {
        const auto entries = scan(image);
        // The gap between FIRST and REPEAT makes no entry of its own, it is counted to the REPEAT.
        // A P therefore stands just after a pair of copies.
        EXPECT_EQ(kinds_of(entries), "H1 H2 P D1 D2 P H1 H2 P D1 D2 P ");
        expect_contiguous(entries, image.size());
        const auto copies = copies_of(entries);
        ASSERT_EQ(copies.size(), 8u);
        for (std::size_t i = 0; i < copies.size(); ++i) {
            const cbm_tape_entry &c = copies[i];
            // Four copies belong to one file: indexes 0 to 3 to the first, 4 to 7 to the second.
            const cbm_file &f = files[i / 4];
            EXPECT_TRUE(c.checkbyte_ok());
            EXPECT_EQ(c.read_errors, 0u);
            EXPECT_TRUE(c.end_marker);
            EXPECT_EQ(c.name, f.name);
            EXPECT_EQ(c.load_address, f.prg[0] | f.prg[1] << 8);
            // The end address is one past the last data byte; the 2 takes off the address bytes at
            // the front of the PRG. HELLO has 300 bytes at 0x0801 and so ends at 0x092D.
            EXPECT_EQ(c.end_address, (f.prg[0] | f.prg[1] << 8) + f.prg.size() - 2);
            // A data block comes back without the two address bytes. Its name and addresses,
            // checked above, are those of the header before it.
            if (c.kind == cbm_entry_kind::data)
                EXPECT_EQ(c.block, std::vector<std::uint8_t>(f.prg.begin() + 2, f.prg.end()));
            else
                EXPECT_EQ(c.file_type, f.file_type);
        }
    }
}

TEST(cbm_rom_round_trip, positions_of_a_copy)
{
    const std::vector<cbm_file> files = {make_file("A", 0x0801, 10)};
    // In a version 1 image these pulses take one byte each, so the counts of pulses below are also
    // distances in bytes.
    const auto image = cbm_track_to_tap(cbm_encode_files(files, {}), 1);
    const auto copies = copies_of(scan(image));
    ASSERT_EQ(copies.size(), 4u);
    // FIRST header: pilot, countdown, 192 bytes, checkbyte, end-of-data marker.
    const cbm_tape_entry &h1 = copies[0];
    EXPECT_EQ(h1.offset, 20u);
    // Nine countdown bytes of 20 pulses each stand between the pilot and the first data byte.
    EXPECT_EQ(h1.data_start, 20u + cbm_pilot_header + 9 * 20);
    // data_end is the position of the checkbyte, one past the data: 192 bytes of 20 pulses are
    // 3840 positions.
    EXPECT_EQ(h1.data_end, h1.data_start + 192 * 20);
    // From data_end come 20 pulses of checkbyte and 2 of marker. The last of these 22 is at
    // data_end + 21, as end_offset is inclusive.
    EXPECT_EQ(h1.end_offset, h1.data_end + 20 + 1);
    EXPECT_EQ(image[h1.end_offset - 1], cbm_pulse_long);
    EXPECT_EQ(image[h1.end_offset], cbm_pulse_short);
    // REPEAT header: the gap before it is its lead, the trailer after it its end.
    const cbm_tape_entry &h2 = copies[1];
    EXPECT_EQ(h2.offset, h1.end_offset + 1);
    EXPECT_EQ(h2.data_start, h2.offset + cbm_gap_between_copies + 9 * 20);
    EXPECT_EQ(h2.end_offset, h2.data_end + 20 + 2 + cbm_trailer_after_repeat - 1);
    // The repair tool copies data_end - data_start + 20 bytes: the data and the checkbyte.
    const cbm_tape_entry &d2 = copies[3];
    // Ten data bytes and the checkbyte make 11 groups of 20 pulses, 220 bytes. The marker, one
    // long and one short pulse, follows directly and is not part of what is copied.
    EXPECT_EQ(d2.data_end - d2.data_start + 20, 11u * 20);
    EXPECT_EQ(image[d2.data_end + 20], cbm_pulse_long);
    EXPECT_EQ(image[d2.data_end + 21], cbm_pulse_short);
}

TEST(cbm_rom_faults, each_fault_as_the_repair_tool_needs_it)
{
    struct row {
        const char *what;
        std::vector<cbm_bit_flip> flips;
        bool first_ok;
        bool repeat_ok;
        unsigned first_errors;
    };
    // A flip names the copy, the byte, the bit and whether the parity is kept right. With good
    // parity the byte reads without an error and just the checkbyte gives it away; with broken
    // parity a read error is counted as well. Byte 20 of a file of 20 data bytes is the checkbyte
    // itself.
    const row rows[] = {
        {"faulty FIRST", {{cbm_copy::data_first, 5, 3, true}}, false, true, 0},
        {"faulty REPEAT", {{cbm_copy::data_repeat, 0, 0, true}}, true, false, 0},
        {"both faulty",
         {{cbm_copy::data_first, 1, 1, true}, {cbm_copy::data_repeat, 2, 2, true}},
         false,
         false,
         0},
        {"broken parity", {{cbm_copy::data_first, 4, 7, false}}, false, true, 1},
        {"faulty checkbyte", {{cbm_copy::data_first, 20, 0, true}}, false, true, 0},
    };
    for (const row &r : rows) {
        std::vector<cbm_file> files = {make_file("F", 0x0801, 20)};
        files[0].faults.flips = r.flips;
        const auto copies = copies_of(scan(cbm_track_to_tap(cbm_encode_files(files, {}), 1)));
        // The four copies must still be found: a fault changes what a copy is worth, not whether
        // it is recognized. The indexes below would also run out of range without this stop.
        ASSERT_EQ(copies.size(), 4u) << r.what;
        // The flips touch data copies, so the header has to stay good.
        EXPECT_TRUE(copies[0].checkbyte_ok()) << r.what;
        EXPECT_EQ(copies[2].checkbyte_ok(), r.first_ok) << r.what;
        EXPECT_EQ(copies[3].checkbyte_ok(), r.repeat_ok) << r.what;
        EXPECT_EQ(copies[2].read_errors, r.first_errors) << r.what;
        EXPECT_TRUE(copies[2].first_copy);
        EXPECT_FALSE(copies[3].first_copy);
        // The data keep their header's addresses, so the twins still pair up.
        EXPECT_EQ(copies[2].load_address, copies[3].load_address) << r.what;
        EXPECT_EQ(copies[2].end_address, copies[3].end_address) << r.what;
    }
}

TEST(cbm_rom_faults, noise_pause_and_missing_repeat)
{
    std::vector<cbm_file> files = {make_file("ONE", 0x0801, 30), make_file("TWO", 0x0801, 40)};
    files[0].faults.pause_after_ms = 500;
    files[0].faults.noise_after = 300;
    // The option drops the REPEAT of the header and of the data alike, hence a lone H1 and a lone
    // D1 for the second file.
    files[1].faults.no_repeat = true;
    // Version 0 holds an overlong pulse as one 0 byte without its length, version 1 as a 24-bit
    // cycle count. The sequence of entries must not depend on that.
    for (std::uint8_t version : {0, 1}) {
        const auto image = cbm_track_to_tap(cbm_encode_files(files, {}), version);
        const auto entries = scan(image);
        // The extra pause, the noise, then the gap after the file.
        EXPECT_EQ(kinds_of(entries), "H1 H2 P D1 D2 P U P H1 P D1 P ") << int(version);
        expect_contiguous(entries, image.size());
        for (const auto &c : copies_of(entries))
            EXPECT_TRUE(c.checkbyte_ok());
        // Without its REPEAT the FIRST copy keeps the trailer.
        const auto copies = copies_of(entries);
        EXPECT_EQ(image[copies.back().end_offset], cbm_pulse_short);
    }
}

TEST(cbm_rom_scan, tolerance_decides_whether_jittered_pulses_read)
{
    const std::vector<cbm_file> files = {make_file("JITTER", 0x0801, 50)};
    cbm_encode_options options;
    options.jitter = 6;
    const auto image = cbm_track_to_tap(cbm_encode_files(files, options), 1);
    struct row {
        unsigned tolerance;
        std::size_t copies;
    };
    // Jitter of 6 units is read with a tolerance of 10 and just as well with exactly 6, as the
    // edge of a range belongs to it. With 3 too many pulses fall outside and no copy is left.
    for (const row r : {row{10, 4}, row{6, 4}, row{3, 0}}) {
        cbm_scan_options scan_options;
        scan_options.tolerance = r.tolerance;
        const auto entries = scan(image, scan_options);
        EXPECT_EQ(copies_of(entries).size(), r.copies) << r.tolerance;
        // Holds at a tolerance of 3 as well: pulses that form no copy still have to be covered by
        // some entry.
        expect_contiguous(entries, image.size());
    }
}

TEST(cbm_rom_scan, end_marker_rule)
{
    // A copy whose end-of-data marker is missing is taken only when the marker is optional.
    std::vector<std::uint32_t> units(200, cbm_pulse_short);
    const std::vector<std::uint8_t> block = {1, 2, 3};
    // The block is encoded as a FIRST copy, which is why it reads as D1 below, without any header
    // before it.
    cbm_encode_block(units, block, true);
    // Takes off the end-of-data marker, the last two pulses of the block. The short pulses added
    // next make sure that the copy is followed by ordinary pulses and not cut off by the end of
    // the image.
    units.resize(units.size() - 2);
    units.insert(units.end(), 50, cbm_pulse_short);
    std::vector<std::uint8_t> image;
    tap_header_append(image, 1);
    // The units used here fit into one byte, so they can be written as they are.
    for (std::uint32_t u : units)
        image.push_back(static_cast<std::uint8_t>(u));

    // With the strict rule the pilot, the block and the tail become one single unrecognized entry.
    EXPECT_EQ(kinds_of(scan(image)), "U ");
    cbm_scan_options lenient;
    lenient.end_marker_mandatory = false;
    const auto entries = scan(image, lenient);
    ASSERT_EQ(kinds_of(entries), "D1 ");
    EXPECT_FALSE(entries[0].end_marker);
    EXPECT_EQ(entries[0].block, block);
    expect_contiguous(entries, image.size());
}

TEST(cbm_rom_scan, empty_and_pure_noise_images)
{
    std::vector<std::uint8_t> image;
    tap_header_append(image, 1);
    EXPECT_TRUE(scan(image).empty());
    // The step of 7 is odd, so the low bytes run through all 256 values. Now and then a 0 comes
    // up, as at i = 73, and takes the next three bytes as its cycle count.
    for (int i = 0; i < 1000; ++i)
        image.push_back(static_cast<std::uint8_t>(i * 7 + 1));
    const auto entries = scan(image);
    for (const auto &e : entries)
        EXPECT_TRUE(e.kind == cbm_entry_kind::unrecognized || e.kind == cbm_entry_kind::pause);
    expect_contiguous(entries, image.size());
}

// A half-wave image reads like the whole-wave image it was made from: the same entries of both
// scanners, each beginning and ending at the same pulses.
TEST(tape_scan, half_wave_twins_read_like_their_sources)
{
    namespace fs = std::filesystem;
    const fs::path data = TEST_DATA_DIR;
    std::vector<fs::path> tapes;
    for (const fs::path &folder : {data, data / ".." / ".." / "samples"})
        for (const auto &entry : fs::directory_iterator(folder))
            if (entry.path().extension() == ".tap")
                tapes.push_back(entry.path());
    // Without a lower limit a wrong folder would leave nothing to compare and the test would pass.
    ASSERT_GE(tapes.size(), 10u);
    // Both scanners run over the same image and their results are merged, so a difference in
    // either of them shows in the comparison.
    const auto whole_scan = [](const std::vector<std::uint8_t> &image) {
        tape_header header;
        EXPECT_TRUE(tape_header_parse(image, header));
        return turbotape_merge(cbm_rom_scan(image, header, {}), turbotape_scan(image, header, {}));
    };
    for (const fs::path &tape : tapes) {
        std::ifstream in(tape, std::ios::binary);
        const std::vector<std::uint8_t> source{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        const std::vector<std::uint8_t> twin = half_wave_twin(source);
        // Byte 12 is the version; 2 is what makes the readers pair up half waves.
        ASSERT_EQ(twin[12], 2) << tape;
        const auto expected = whole_scan(source);
        const auto found = whole_scan(twin);
        ASSERT_EQ(found.size(), expected.size()) << tape;
        // Offsets of the two images cannot be compared directly, because a pulse takes two values
        // in the twin. Each position is turned into the number of its pulse first.
        const auto source_pulses = pulse_numbers(source);
        const auto twin_pulses = pulse_numbers(twin);
        // The pulse that starts at a position; one past the last at the end of the image.
        const auto pulse_at = [](const std::vector<std::int64_t> &numbers, std::uint32_t position) {
            return position < numbers.size() ? numbers[position] : -2;
        };
        for (std::size_t i = 0; i < found.size(); ++i) {
            const tape_scan_entry &f = found[i];
            const tape_scan_entry &e = expected[i];
            const std::string what = tape.filename().string() + " entry " + std::to_string(i);
            EXPECT_TRUE(f.kind == e.kind && f.format == e.format && f.first_copy == e.first_copy) << what;
            EXPECT_TRUE(f.block == e.block && f.checkbyte_read == e.checkbyte_read && f.read_errors == e.read_errors &&
                        f.end_marker == e.end_marker && f.name == e.name)
                << what;
            EXPECT_EQ(f.pause_cycles, e.pause_cycles) << what;
            EXPECT_EQ(pulse_at(twin_pulses, f.offset), pulse_at(source_pulses, e.offset)) << what;
            // end_offset may lie within a value of several bytes. The position after it is the
            // start of the next pulse, which has a number in both images.
            EXPECT_EQ(pulse_at(twin_pulses, f.end_offset + 1), pulse_at(source_pulses, e.end_offset + 1)) << what;
            // Zero stands for an entry without data positions. It cannot be a real one, as the
            // first 20 bytes are the header.
            if (e.data_start != 0) {
                EXPECT_EQ(pulse_at(twin_pulses, f.data_start), pulse_at(source_pulses, e.data_start)) << what;
                EXPECT_EQ(pulse_at(twin_pulses, f.data_end), pulse_at(source_pulses, e.data_end)) << what;
            }
        }
    }
}
