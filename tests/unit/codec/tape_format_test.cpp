// Header reading and description, pulse decoding of TAP and DMP images, size field patch.
#include "codec/tape_format.h"

#include "fifo_guard.h"
#include "half_wave_tape.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace
{

// Builds the 20 header bytes: 12 of signature, then version, platform, video and reserved at 12 to
// 15, and the data size at 16 to 19. The signature must have at least 12 characters, and its
// terminator is not copied. The size stays 0 even when data follow, so the decoding tests also
// show that pulses are read up to the end of the image whatever this field says.
std::vector<std::uint8_t> header_bytes(const char *signature, std::uint8_t version, std::uint8_t platform = 0,
                                       std::uint8_t video = 0, std::uint8_t reserved = 0)
{
    std::vector<std::uint8_t> bytes(signature, signature + 12);
    bytes.push_back(version);
    bytes.push_back(platform);
    bytes.push_back(video);
    bytes.push_back(reserved);
    bytes.insert(bytes.end(), {0, 0, 0, 0});
    return bytes;
}

// The header is taken by value, so the caller's bytes stay as they are. The first data byte lands
// at position 20, which is where the expected positions start.
std::vector<std::uint8_t> image_of(std::vector<std::uint8_t> header, std::initializer_list<std::uint8_t> data)
{
    header.insert(header.end(), data);
    return header;
}

std::vector<tape_pulse> decode(const std::vector<std::uint8_t> &image)
{
    tape_header header;
    EXPECT_TRUE(tape_header_parse(image, header));
    return tape_pulses_decode(image, header);
}

// The position is the offset in the whole image of the first byte of a value, header included.
// Units are 8 cycles long.
struct expected_pulse {
    std::uint32_t position;
    std::uint32_t units;
    bool is_long;
};

// Different counts end the helper before the loop could index past the pulses. That leaves this
// function alone, the calling test goes on; the text in what tells which call failed.
void expect_pulses(const std::vector<tape_pulse> &pulses, std::initializer_list<expected_pulse> expected,
                   const std::string &what)
{
    ASSERT_EQ(pulses.size(), expected.size()) << what;
    std::size_t i = 0;
    for (const expected_pulse &e : expected) {
        EXPECT_EQ(pulses[i].position, e.position) << what << " pulse " << i;
        EXPECT_EQ(pulses[i].units, e.units) << what << " pulse " << i;
        EXPECT_EQ(pulses[i].is_long, e.is_long) << what << " pulse " << i;
        ++i;
    }
}

// Files go to the build folder, and the prefix keeps them apart from those of other tests there.
std::filesystem::path temp_path(const std::string &name)
{
    return std::filesystem::path(TEST_BINARY_DIR) / ("tape_format_test_" + name);
}

} // namespace

TEST(tape_header_read, reads_a_file_and_refuses_folders_and_short_files)
{
    const auto header = header_bytes("C64-TAPE-RAW", 1);
    const auto good = temp_path("good.tap");
    const auto short_file = temp_path("short.tap");
    {
        // Both streams are temporaries, closed at the end of their statement, so the bytes are on
        // disk before the reader opens the files. A file of 20 bytes is just a header and is
        // accepted, one of 19 is refused.
        std::ofstream(good, std::ios::binary).write(reinterpret_cast<const char *>(header.data()), 20);
        std::ofstream(short_file, std::ios::binary).write(reinterpret_cast<const char *>(header.data()), 19);
    }
    tape_header read;
    EXPECT_TRUE(tape_header_read(good.string(), read));
    EXPECT_EQ(std::string(read.signature, 12), "C64-TAPE-RAW");
    EXPECT_EQ(read.version, 1);
    EXPECT_FALSE(tape_header_read(short_file.string(), read));
    EXPECT_FALSE(tape_header_read(std::string(TEST_BINARY_DIR), read));
    EXPECT_FALSE(tape_header_read(temp_path("missing.tap").string(), read));
    std::filesystem::remove(good);
    std::filesystem::remove(short_file);

    // The open dialog reads the header of whatever the user points at: a FIFO there is not a
    // tape, and is not waited on until someone writes into it.
    fifo_guard fifo(temp_path("pipe.tap").string());
    ASSERT_TRUE(fifo.made());
    EXPECT_FALSE(tape_header_read(fifo.path(), read));
    EXPECT_FALSE(fifo.released()) << "the header reader waited for a writer";
}

TEST(tape_header_parse, takes_fields_little_endian_and_masks_the_dmp_platform)
{
    auto bytes = header_bytes("C64-TAPE-RAW", 1, 2, 1, 0);
    // The size is stored low byte first: 0xD4 and 0x03 make 0x03D4, which is 980.
    bytes[16] = 0xD4;
    bytes[17] = 0x03;
    tape_header header;
    ASSERT_TRUE(tape_header_parse(bytes, header));
    EXPECT_EQ(header.platform, 2);
    EXPECT_EQ(header.video, 1);
    EXPECT_EQ(header.data_size, 980u);

    // For this signature the platform is in the low four bits, so 0xA1 gives 1. The raw bytes keep
    // the full value for whoever needs the upper bits.
    ASSERT_TRUE(tape_header_parse(header_bytes("DC2N-TAP-RAW", 1, 0xA1, 0), header));
    EXPECT_EQ(header.platform, 1);
    EXPECT_EQ(header.raw[13], 0xA1);

    // One byte less than a header is refused, though the fields looked at above would still be
    // there.
    bytes.resize(19);
    EXPECT_FALSE(tape_header_parse(bytes, header));
}

TEST(tape_header_describe, names_kind_platform_and_video)
{
    struct row {
        std::vector<std::uint8_t> bytes;
        const char *kind;
        const char *platform;
        const char *video;
    };
    // "Standard" needs the C64 signature, version 0 or 1, and zero in platform, video and
    // reserved; the rows change one of these at a time. The C16 and DC2N signatures have kinds of
    // their own, whatever the version. With an unknown signature platform and video are not named
    // either, even though a 0 would have a name.
    const row rows[] = {
        {header_bytes("C64-TAPE-RAW", 0), "Standard TAP v 0", "Commodore 64", "PAL"},
        {header_bytes("C64-TAPE-RAW", 1), "Standard TAP v 1", "Commodore 64", "PAL"},
        {header_bytes("C64-TAPE-RAW", 1, 1), "Non-standard TAP v 1", "VIC 20", "PAL"},
        {header_bytes("C64-TAPE-RAW", 2), "Non-standard TAP v 2", "Commodore 64", "PAL"},
        {header_bytes("C64-TAPE-RAW", 1, 0, 1), "Non-standard TAP v 1", "Commodore 64", "NTSC"},
        {header_bytes("C64-TAPE-RAW", 0, 0, 0, 7), "Non-standard TAP v 0", "Commodore 64", "PAL"},
        {header_bytes("C16-TAPE-RAW", 2, 2, 0), "Markus' Extended TAP v 2", "Commodore 16", "PAL"},
        {header_bytes("C16-TAPE-RAW", 1, 3, 2), "Markus' Extended TAP v 1", "Unknown", "Unknown"},
        {header_bytes("DC2N-TAP-RAW", 1, 0xF1, 1), "DC2N v 1", "VIC 20", "NTSC"},
        {header_bytes("DC2N-TAP-RAW", 3, 0x02, 2), "DC2N v 3", "Commodore 16", "Unknown"},
        {header_bytes("RIFF-WAVE-XX", 1), "---", "---", "---"},
    };
    for (const row &r : rows) {
        tape_header header;
        ASSERT_TRUE(tape_header_parse(r.bytes, header));
        const tape_header_texts texts = tape_header_describe(&header);
        EXPECT_EQ(texts.kind, r.kind);
        EXPECT_EQ(texts.platform, r.platform) << r.kind;
        EXPECT_EQ(texts.video, r.video) << r.kind;
    }
    // A null header is allowed and gives the same dashes as an unknown signature.
    const tape_header_texts none = tape_header_describe(nullptr);
    EXPECT_EQ(none.kind, "---");
    EXPECT_EQ(none.platform, "---");
    EXPECT_EQ(none.video, "---");
}

TEST(tape_pulses_decode, tap_values_by_version)
{
    // Version 0: a 0 byte is an overlong pulse of one byte.
    expect_pulses(decode(image_of(header_bytes("C64-TAPE-RAW", 0), {0x30, 0x00, 0xFF})),
                  {{20, 0x30, false}, {21, 2500, true}, {22, 255, false}}, "v0");
    // Version 1 and 2: a 0 byte carries a 24-bit cycle count.
    for (std::uint8_t version : {1, 2}) {
        // The count is stored low byte first: 0x40 0x9C 0x00 is 0x009C40, or 40000 cycles and 5000
        // units. The value takes four bytes, so the next pulse starts at 25.
        expect_pulses(
            decode(image_of(header_bytes("C64-TAPE-RAW", version), {0x42, 0x00, 0x40, 0x9C, 0x00, 0x56})),
            {{20, 0x42, false}, {21, 40000 >> 3, true}, {25, 0x56, false}}, "v1/v2");
        // The largest count, 0xFFFFFF cycles, shifted right by 3 is 0x1FFFFF units; the remaining
        // 7 cycles are dropped.
        expect_pulses(decode(image_of(header_bytes("C64-TAPE-RAW", version), {0x00, 0xFF, 0xFF, 0xFF})),
                      {{20, 0x1FFFFF, true}}, "largest");
        // 1..7 cycles are a short pulse of 0 units, 8 cycles a long pulse of 1 unit.
        expect_pulses(decode(image_of(header_bytes("C64-TAPE-RAW", version), {0x00, 7, 0, 0, 0x00, 8, 0, 0})),
                      {{20, 0, false}, {24, 1, true}}, "few cycles");
    }
    // Any other version: a 0 byte is a pulse of 0 units.
    expect_pulses(decode(image_of(header_bytes("C64-TAPE-RAW", 3), {0x00, 0x30})),
                  {{20, 0, false}, {21, 0x30, false}}, "v3");
    // The signature does not change the decoding.
    expect_pulses(decode(image_of(header_bytes("C16-TAPE-RAW", 1), {0x30, 0x00, 0x10, 0x00, 0x00})),
                  {{20, 0x30, false}, {21, 2, true}}, "c16");
    expect_pulses(decode(image_of(header_bytes("XXXXXXXXXXXX", 0), {0x00})), {{20, 2500, true}}, "unknown");
}

TEST(tape_pulses_decode, truncated_24_bit_values)
{
    struct row {
        std::initializer_list<std::uint8_t> data;
        expected_pulse last;
    };
    // Bytes missing at the end of the image count as 0: a lone 0x50 is 80 cycles or 10 units, 0x00
    // 0x01 is 256 cycles or 32 units. With nothing after the 0 byte the pulse is still reported,
    // with 0 units and not as long.
    const row rows[] = {
        {{0x30, 0x00}, {21, 0, false}},                     // nothing after the 0 byte
        {{0x30, 0x00, 0x50}, {21, 0x50 >> 3, true}},        // the low byte alone
        {{0x30, 0x00, 0x00, 0x01}, {21, 0x100 >> 3, true}}, // low and middle byte
    };
    for (const row &r : rows) {
        const auto pulses = decode(image_of(header_bytes("C64-TAPE-RAW", 1), r.data));
        ASSERT_EQ(pulses.size(), 2u);
        EXPECT_EQ(pulses[1].position, r.last.position);
        EXPECT_EQ(pulses[1].units, r.last.units);
        EXPECT_EQ(pulses[1].is_long, r.last.is_long);
    }
    EXPECT_TRUE(decode(header_bytes("C64-TAPE-RAW", 1)).empty());
}

TEST(tape_pulses_decode, dmp_clock_ratios)
{
    // Sample 1000 at 2 MHz is 500 us; in units of 8 cycles of each CPU clock.
    struct row {
        std::uint8_t platform;
        std::uint8_t video;
        std::uint32_t mul;
        std::uint32_t div;
    };
    // The ratio mul / div is the CPU clock over the 2 MHz sample clock; 30789 / 62500 is the
    // 985248 Hz of a PAL Commodore 64. A platform or video value without an entry of its own falls
    // back to this ratio, on the VIC 20 and the C16 too.
    const row rows[] = {
        {0, 0, 30789, 62500}, {0, 1, 15980, 31250}, {0, 7, 30789, 62500},    {1, 0, 17319, 31250},
        {1, 1, 15980, 31250}, {1, 2, 30789, 62500}, {2, 0, 27710, 62500},    {2, 1, 27965, 62500},
        {2, 5, 30789, 62500}, {9, 0, 30789, 62500}, {0x31, 0, 17319, 31250}, // high four bits not read
    };
    for (const row &r : rows) {
        const std::uint32_t sample = 1000;
        const auto pulses = decode(image_of(header_bytes("DC2N-TAP-RAW", 1, r.platform, r.video),
                                            {static_cast<std::uint8_t>(sample), sample >> 8}));
        ASSERT_EQ(pulses.size(), 1u);
        // Rounds twice, first to whole cycles, then to units. For the first row 30789000 + 31250
        // over 62500 is 493 cycles, and 497 >> 3 is 62 units. A single rounding could differ by
        // one unit in other cases.
        const std::uint32_t cycles = (sample * r.mul + r.div / 2) / r.div;
        EXPECT_EQ(pulses[0].units, (cycles + 4) >> 3) << int(r.platform) << "/" << int(r.video);
    }
}

TEST(tape_pulses_decode, dmp_rounding_overflow_and_lone_last_byte)
{
    // Two samples are 1 cycle, which would round to 0 units and is raised to 1. 0xFFFF samples are
    // 32284 cycles, 4036 units. The 16 samples after it are 8 cycles, 1 unit: marked long directly
    // after the overflow, but not when they come again. The lone 0x7F is read as a low byte with a
    // high byte of 0, 127 samples or 8 units.
    const auto pulses = decode(
        image_of(header_bytes("DC2N-TAP-RAW", 1, 0, 0), {0x02, 0x00, // 1 cycle: at least 1 unit
                                                         0xFF, 0xFF, // overflow: 32 284 cycles
                                                         0x10, 0x00, // short by size, long after an overflow
                                                         0x10, 0x00, // short again
                                                         0x30, 0x02, // 560 samples: more than 255 units
                                                         0x7F}));    // lone last byte
    expect_pulses(pulses,
                  {{20, 1, false},
                   {22, 4036, true},
                   {24, 1, true},
                   {26, 1, false},
                   {28, ((560u * 30789 + 31250) / 62500 + 4) >> 3, false},
                   {30, ((0x7Fu * 30789 + 31250) / 62500 + 4) >> 3, false}},
                  "dmp");
    // 0x2000 samples are 4036 cycles or 505 units. That is beyond what one byte of units holds, so
    // the pulse is long without an overflow before it.
    const auto slow = decode(image_of(header_bytes("DC2N-TAP-RAW", 1, 0, 0), {0x00, 0x20}));
    ASSERT_EQ(slow.size(), 1u);
    EXPECT_TRUE(slow[0].is_long);
}

TEST(tape_pulse_reader, walks_the_same_pulses_and_seeks)
{
    // The values start at 20, 21, 25 and 26; the one at 21 is four bytes long and holds 0x1000
    // cycles.
    const auto image = image_of(header_bytes("C64-TAPE-RAW", 1), {0x30, 0x00, 0x00, 0x10, 0x00, 0x42, 0x56});
    tape_header header;
    ASSERT_TRUE(tape_header_parse(image, header));
    const auto all = tape_pulses_decode(image, header);
    tape_pulse_reader reader(image, header);
    tape_pulse pulse;
    for (const tape_pulse &expected : all) {
        ASSERT_TRUE(reader.next(pulse));
        EXPECT_EQ(pulse.position, expected.position);
        EXPECT_EQ(pulse.units, expected.units);
    }
    EXPECT_FALSE(reader.next(pulse));
    // A seek works after the end was reached too. The target has to be the start of a value: 22
    // would read the bytes of the cycle count as pulses.
    reader.seek(25);
    ASSERT_TRUE(reader.next(pulse));
    EXPECT_EQ(pulse.units, 0x42u);
}

// Gives whole waves where decode above gives the values as stored. The two differ for version 2
// images, in which two values make one wave.
std::vector<tape_pulse> waves(const std::vector<std::uint8_t> &image)
{
    tape_header header;
    EXPECT_TRUE(tape_header_parse(image, header));
    return image_waves(image, header);
}

TEST(tape_wave_reader, half_waves_come_in_pairs_other_images_value_by_value)
{
    // Two bytes; a byte and a 24-bit half; two bytes that are longer than a byte together;
    // a 24-bit half of under 8 cycles with a byte; a lone last half.
    const auto half = image_of(header_bytes("C64-TAPE-RAW", 2),
                               {0x18, 0x18, 0x20, 0x00, 0x40, 0x00, 0x00, 0x80, 0x90, 0x00, 0x05, 0x00, 0x00,
                                0x21, 0x2B});
    expect_pulses(waves(half), {{20, 0x30, false}, {22, 0x20 + 8, true}, {27, 0x110, true}, {29, 0x21, false},
                                {34, 0x2B, false}},
                  "v2");
    // The version decides about the pairing, not the signature.
    const auto c16_half = image_of(header_bytes("C16-TAPE-RAW", 2), {0x18, 0x18, 0x21, 0x21});
    expect_pulses(waves(c16_half), {{20, 0x30, false}, {22, 0x42, false}}, "C16 v2");
    // Every other image: the decoder's values.
    for (const auto &image : {image_of(header_bytes("C64-TAPE-RAW", 1), {0x18, 0x18, 0x00, 0x40, 0x00, 0x00}),
                              image_of(header_bytes("C64-TAPE-RAW", 0), {0x18, 0x00, 0x18}),
                              image_of(header_bytes("DC2N-TAP-RAW", 1), {0x02, 0x00, 0xFF, 0xFF, 0x02, 0x00})}) {
        const auto values = decode(image);
        const auto read = waves(image);
        ASSERT_EQ(read.size(), values.size());
        for (std::size_t i = 0; i < read.size(); ++i)
            EXPECT_TRUE(read[i].position == values[i].position && read[i].units == values[i].units &&
                        read[i].is_long == values[i].is_long)
                << i;
    }
    // A mark or a seek to where a pulse starts reads the same pair again.
    tape_header header;
    ASSERT_TRUE(tape_header_parse(half, header));
    tape_wave_reader reader(half, header);
    EXPECT_FALSE(reader.one_byte_values());
    tape_pulse p;
    // 27 is the first half of a pair. Starting at 28 would join its second half with the value
    // after it, and the pulses from there on would be paired wrongly.
    reader.seek(27);
    // The mark is taken before the read, so restoring it gives the pair at 27 a second time.
    // Afterwards the reader stands at 29, behind both halves.
    const tape_pulse_reader::mark at = reader.save();
    ASSERT_TRUE(reader.next(p));
    EXPECT_EQ(p.units, 0x110u);
    reader.restore(at);
    ASSERT_TRUE(reader.next(p));
    EXPECT_EQ(p.position, 27u);
    EXPECT_EQ(reader.position(), 29u);
}

// The half-wave coding of a pulse reads back as the pulse its version 1 twin holds; beyond
// 24 bits of cycles as pulses that together last the pulse's length.
TEST(tap_pulse_append, half_waves_read_back_as_the_version_1_pulse)
{
    // The values sit at the edges of the coding: 3 and 4, 11 and 12 lie around half a unit, 255
    // units is the most one byte holds, 510 the most two halves of one byte hold, and 0xFFFFFF
    // cycles the most a 24-bit count holds.
    for (std::uint32_t cycles : {0u, 3u, 4u, 11u, 12u, 0x30u * 8, 0x30u * 8 + 5, 255u * 8, 256u * 8, 510u * 8,
                                 511u * 8 + 3, 40000u, 0xFFFFFFu}) {
        std::vector<std::uint8_t> v1, v2;
        tap_header_append(v1, 1);
        tap_header_append(v2, 2);
        tap_pulse_append(v1, cycles, 1);
        tap_pulse_append(v2, cycles, 2);
        const auto one = waves(v1);
        const auto two = waves(v2);
        // Even 0 cycles must leave exactly one pulse in either version, otherwise the images would
        // have different numbers of pulses.
        ASSERT_EQ(one.size(), 1u) << cycles;
        ASSERT_EQ(two.size(), 1u) << cycles;
        EXPECT_EQ(two[0].units, one[0].units) << cycles;
        EXPECT_EQ(two[0].is_long, one[0].is_long) << cycles;
    }
    std::vector<std::uint8_t> longer;
    tap_header_append(longer, 2);
    // More cycles than 24 bits hold, so the length is spread over several pulses. Their units must
    // add up to 0x400000; the 5 cycles left over must not add or cost one.
    tap_pulse_append(longer, 0x2000005, 2);
    std::uint64_t units = 0;
    for (const tape_pulse &p : waves(longer)) {
        EXPECT_TRUE(p.is_long);
        units += p.units;
    }
    EXPECT_EQ(units, 0x2000005u >> 3);
}

TEST(tape_image_check, refuses_other_signatures_and_versions_no_reader_knows)
{
    struct row {
        const char *signature;
        std::uint8_t version;
        tape_image_fault fault;
        const char *text;
    };
    // A known signature with a wrong version and an unknown signature are separate faults, and the
    // text for a version names it together with the versions that are read. The last two rows have
    // version 1, so it is the signature that is refused; the comparison minds upper and lower
    // case.
    const row rows[] = {
        {"C64-TAPE-RAW", 0, tape_image_fault::none, ""},
        {"C64-TAPE-RAW", 2, tape_image_fault::none, ""},
        {"C16-TAPE-RAW", 1, tape_image_fault::none, ""},
        {"DC2N-TAP-RAW", 1, tape_image_fault::none, ""},
        {"C64-TAPE-RAW", 3, tape_image_fault::unknown_version, "unknown TAP version 3: only versions 0, 1 and 2 are read"},
        {"C16-TAPE-RAW", 9, tape_image_fault::unknown_version, "unknown TAP version 9: only versions 0, 1 and 2 are read"},
        {"DC2N-TAP-RAW", 0, tape_image_fault::unknown_version, "unknown DMP version 0: only version 1 is read"},
        {"DC2N-TAP-RAW", 2, tape_image_fault::unknown_version, "unknown DMP version 2: only version 1 is read"},
        {"# Dorvane Fr", 1, tape_image_fault::not_a_tape, "not a TAP or DMP image"},
        {"c64-tape-raw", 1, tape_image_fault::not_a_tape, "not a TAP or DMP image"},
    };
    for (const row &r : rows) {
        tape_header header;
        // Parsing succeeds for any 20 bytes, so it does not tell whether the image can be read.
        // That is left to the check.
        ASSERT_TRUE(tape_header_parse(header_bytes(r.signature, r.version), header));
        const tape_image_fault fault = tape_image_check(header);
        EXPECT_EQ(fault, r.fault) << r.signature << " v" << int(r.version);
        EXPECT_EQ(tape_image_fault_text(header, fault), r.text) << r.signature << " v" << int(r.version);
    }
}

TEST(tap_pulse_append, codes_by_version)
{
    struct row {
        std::uint32_t cycles;
        std::uint8_t version;
        std::vector<std::uint8_t> expected;
    };
    // A pulse of up to 255 units is one byte; 256 units need a 0 byte and a count in versions 1
    // and 2. Version 2 splits first, so 300 units still fit as two bytes of 150. An odd unit or
    // cycle goes to the second half: 0x31 gives 0x18 and 0x19, 40001 gives 20000 and 20001. A half
    // of 0 units must be a full count of 0, as a bare 0 byte would swallow the next three.
    // 0x2000000 cycles are two full counts and a rest of 2. In version 0 each 0 byte stands for
    // 20000 cycles, so 40000 takes two.
    const row rows[] = {
        {0x30 * 8, 1, {0x30}},
        {255 * 8, 0, {0xFF}},
        {256 * 8, 1, {0x00, 0x00, 0x08, 0x00}},
        // Version 2 holds half waves: two values per pulse, together as long as version 1 holds it.
        {0x31 * 8, 2, {0x18, 0x19}},
        {300 * 8, 2, {0x96, 0x96}},
        {8, 2, {0x01, 0x00, 0x00, 0x00, 0x00}},
        {40000, 2, {0x00, 0x20, 0x4E, 0x00, 0x00, 0x20, 0x4E, 0x00}},
        {40001, 2, {0x00, 0x20, 0x4E, 0x00, 0x00, 0x21, 0x4E, 0x00}},
        {0x2000000, 1, {0x00, 0xFF, 0xFF, 0xFF, 0x00, 0xFF, 0xFF, 0xFF, 0x00, 0x02, 0x00, 0x00}},
        {40000, 0, {0x00, 0x00}},
        {256 * 8, 0, {0x00}},
    };
    for (const row &r : rows) {
        std::vector<std::uint8_t> out;
        tap_pulse_append(out, r.cycles, r.version);
        EXPECT_EQ(out, r.expected) << r.cycles << " v" << int(r.version);
    }
}

TEST(tap_size_field_fix, writes_length_less_header_and_ends_at_the_end)
{
    const auto path = temp_path("size.tap");
    std::FILE *file = std::fopen(path.string().c_str(), "w+b");
    ASSERT_NE(file, nullptr);
    const std::vector<std::uint8_t> zeros(1000, 0);
    std::fwrite(zeros.data(), 1, zeros.size(), file);
    // Starting from the front shows that the function itself moves to the end, where the position
    // is checked below.
    std::rewind(file);
    tap_size_field_fix(file);
    EXPECT_EQ(std::ftell(file), 1000);
    // The file must be closed before it is read back, as the patched bytes may still be in the
    // buffer of the stream.
    std::fclose(file);
    std::ifstream in(path, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_EQ(bytes.size(), 1000u);
    // 1000 bytes less the 20 of the header are 980 or 0x03D4, stored low byte first in bytes 16 to
    // 19.
    EXPECT_EQ(static_cast<std::uint8_t>(bytes[16]), 0xD4);
    EXPECT_EQ(static_cast<std::uint8_t>(bytes[17]), 0x03);
    EXPECT_EQ(static_cast<std::uint8_t>(bytes[18]), 0x00);
    EXPECT_EQ(static_cast<std::uint8_t>(bytes[19]), 0x00);
    std::filesystem::remove(path);
}
