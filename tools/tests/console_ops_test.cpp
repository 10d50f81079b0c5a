// Cleaning, converting and recording tapes, and the output names the front end expects.
#include "console_ops.h"
#include "console_report.h"

#include "codec/cbm_rom_encode.h"
#include "codec/cbm_rom_format.h"

#include "half_wave_tape.h"
#include "scratch_dir.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace
{

// Checks cleaning, conversion and audio recording on tapes that the ROM encoder makes in memory.
// The common path is a small PRG file from one_file, encoded to image bytes, loaded by image_of
// and read by scan; the tests then compare what is read before and after an operation. The PRG
// loads at 0x0801 and its data counts up in steps of 5, wrapping at 256.
std::vector<cbm_file> one_file(std::size_t length = 40)
{
    cbm_file file;
    file.name = "CLEAN ME";
    file.prg = {0x01, 0x08};
    for (std::size_t i = 0; i < length; ++i)
        file.prg.push_back(static_cast<std::uint8_t>(i * 5));
    return {file};
}

console_image image_of(std::vector<std::uint8_t> bytes)
{
    console_image image;
    // EXPECT and not ASSERT, because ASSERT returns without a value and so works in void functions
    // only. A refused image is recorded as a failure and the test goes on.
    EXPECT_TRUE(console_image_hold(std::move(bytes), image));
    return image;
}

std::vector<tape_scan_entry> scan(const console_image &image)
{
    return console_scan_entries(image.bytes(), image.header(), {}, true);
}

// An intact ROM file gives 4: the header and the data, each with its repeat.
std::size_t copies_in(const std::vector<tape_scan_entry> &entries)
{
    std::size_t n = 0;
    for (const cbm_tape_entry &e : entries)
        n += e.kind == cbm_entry_kind::header || e.kind == cbm_entry_kind::data;
    return n;
}

} // namespace

TEST(console_output_name, clean_and_converted_names_with_the_dump_rule)
{
    struct row {
        const char *prefix;
        const char *base;
        const char *expected;
    };
    // A dump extension turns into a lower-case ".tap", while a TAP name keeps its own spelling.
    // "a.DMP.dmp" loses both dump extensions, but in "a.dmp.old" the dump extension is not last
    // and stays.
    const row rows[] = {
        {"clean.", "game.dmp", "clean.game.tap"},   {"clean.", "GAME.TAP", "clean.GAME.TAP"},
        {"converted.", "x.TAP", "converted.x.TAP"}, {"converted.", "GAME.DMP", "converted.GAME.tap"},
        {"clean.", "a.DMP.dmp", "clean.a.tap"},     {"clean.", "a.dmp.old", "clean.a.dmp.old"},
    };
    for (const row &r : rows)
        EXPECT_EQ(console_output_name(r.prefix, r.base), r.expected) << r.base;
    EXPECT_EQ(console_audio_name("game.tap", true), "game.wav");
    EXPECT_EQ(console_audio_name("game.tap", false), "game.au");
    EXPECT_EQ(console_audio_name("noext", true), "noext.wav");
}

TEST(console_clean, ideal_pulses_in_copies_other_stretches_kept_and_the_trailing_silence)
{
    cbm_encode_options options;
    // Jitter of up to 5 units stays within the tolerance of 10 used for cleaning, so the pulses
    // are off their ideal values and still readable.
    options.jitter = 5;
    std::vector<cbm_file> files = one_file();
    // The noise makes a stretch that is no copy, which cleaning has to pass on byte for byte.
    files[0].faults.noise_after = 50;
    const console_image source = image_of(cbm_track_to_tap(cbm_encode_files(files, options), 1));
    const auto entries = scan(source);
    ASSERT_EQ(copies_in(entries), 4u);

    for (bool add_pause : {true, false}) {
        const console_image cleaned = image_of(console_clean_image(source, entries, 10, add_pause));
        const auto cleaned_entries = scan(cleaned);
        // The loop below pairs old and new entries by index, so a difference in their number has
        // to stop the test here.
        ASSERT_EQ(cleaned_entries.size(), entries.size());
        for (std::size_t i = 0; i < entries.size(); ++i) {
            const cbm_tape_entry &e = cleaned_entries[i];
            EXPECT_EQ(e.kind, entries[i].kind);
            // end_offset is the last byte of the entry, not the one after it, hence the + 1.
            const std::span<const std::uint8_t> bytes(cleaned.bytes().data() + e.offset,
                                                      e.end_offset - e.offset + 1);
            const std::span<const std::uint8_t> before(source.bytes().data() + entries[i].offset,
                                                       entries[i].end_offset - entries[i].offset + 1);
            if (e.kind == cbm_entry_kind::header || e.kind == cbm_entry_kind::data) {
                for (std::uint8_t b : bytes)
                    ASSERT_TRUE(b == cbm_pulse_short || b == cbm_pulse_medium || b == cbm_pulse_long)
                        << int(b);
                EXPECT_EQ(e.block, entries[i].block);
            } else if (i + 1 < entries.size() || !add_pause) {
                // With add_pause the last entry is left out, since it is the one that grows.
                EXPECT_TRUE(std::equal(bytes.begin(), bytes.end(), before.begin(), before.end())) << i;
            }
        }
        // The last pause grows by five seconds: one more 24-bit value.
        EXPECT_EQ(cleaned.bytes().size(), source.bytes().size() + (add_pause ? 4 : 0));
        // The TAP header is 20 bytes long and holds the size of the pulse data after it at offset
        // 16, low byte first. A longer tape with the old size would fail here.
        std::uint32_t size = 0;
        std::memcpy(&size, cleaned.bytes().data() + 16, 4);
        EXPECT_EQ(size, cleaned.bytes().size() - 20);
        if (add_pause) {
            // In version 1 a zero byte announces three bytes of length in clock cycles, low byte
            // first. Five seconds are 5 * 985248 = 4926240 cycles, below the 24-bit limit of
            // 16777215, so one value of 4 bytes holds them.
            const std::uint8_t *tail = cleaned.bytes().data() + cleaned.bytes().size() - 4;
            EXPECT_EQ(tail[0], 0);
            EXPECT_EQ(tail[1] | tail[2] << 8 | tail[3] << 16, 5 * 985248);
        }
    }
}

// A tape may stop inside a pulse: inside a 24-bit value, or after the first half of a wave of
// a half-wave tape. The five seconds of silence put after it are read as that silence, and
// the tape's own last pulse as it was.
TEST(console_clean, the_trailing_silence_follows_a_tape_that_stops_inside_a_pulse)
{
    struct ending_case {
        const char *what;
        std::uint8_t version;
        std::vector<std::uint8_t> end;
    };
    const ending_case cases[] = {
        {"half of a 24-bit value", 1, {0x00, 0x40}},
        {"a lone half wave", 2, {0x30}},
        {"half of a 24-bit half wave", 2, {0x00, 0x40}},
    };
    const auto waves = [](const console_image &image) { return image_waves(image.bytes(), image.header()); };
    for (const ending_case &c : cases) {
        std::vector<std::uint8_t> bytes = cbm_track_to_tap(cbm_encode_files(one_file(), {}), c.version);
        bytes.insert(bytes.end(), c.end.begin(), c.end.end());
        const console_image source = image_of(bytes);
        const console_image cleaned = image_of(console_clean_image(source, scan(source), 10, true));
        const std::vector<tape_pulse> before = waves(source);
        const std::vector<tape_pulse> after = waves(cleaned);
        // Exactly one pulse more: the added silence must neither merge with the broken last pulse
        // nor be split by it.
        ASSERT_EQ(after.size(), before.size() + 1) << c.what;
        EXPECT_EQ(after[before.size() - 1].units, before.back().units) << c.what;
        EXPECT_TRUE(after.back().is_long) << c.what;
        // Pulse lengths are in units of 8 cycles: 4926240 / 8 = 615780.
        EXPECT_EQ(after.back().units, 5u * 985248 / 8) << c.what;
    }
}

TEST(console_clean, a_dump_becomes_a_tap_image)
{
    const console_image source = image_of(cbm_track_to_dmp(cbm_encode_files(one_file(), {})));
    const console_image cleaned = image_of(console_clean_image(source, scan(source), 10, true));
    // The length is given because the signature is a field of exactly 12 characters. Together with
    // version 1 it shows that the output is a TAP image and no longer a dump.
    EXPECT_EQ(std::string(cleaned.header().signature, 12), "C64-TAPE-RAW");
    EXPECT_EQ(cleaned.header().version, 1);
    const auto entries = scan(cleaned);
    EXPECT_EQ(copies_in(entries), 4u);
    for (const cbm_tape_entry &e : entries) {
        if (e.kind == cbm_entry_kind::data || e.kind == cbm_entry_kind::header) {
            EXPECT_TRUE(e.checkbyte_ok());
        }
    }
}

TEST(console_convert, between_versions_and_from_a_dump)
{
    const cbm_pulse_track track = cbm_encode_files(one_file(), {});
    // The three sources hold the same track, so each of the six conversions must scan to the same
    // entries.
    const console_image sources[] = {image_of(cbm_track_to_tap(track, 0)),
                                     image_of(cbm_track_to_tap(track, 1)), image_of(cbm_track_to_dmp(track))};
    for (const console_image &source : sources) {
        for (std::uint8_t version : {0, 1}) {
            const console_image converted = image_of(console_convert_image(source, version));
            EXPECT_EQ(converted.header().version, version);
            EXPECT_EQ(std::string(converted.header().signature, 12), "C64-TAPE-RAW");
            const auto entries = scan(converted);
            ASSERT_EQ(copies_in(entries), 4u);
            EXPECT_EQ(entries.size(), 6u);
            // A pause of 0.33 s: 16 overflow bytes in version 0, one 24-bit value in version 1.
            const cbm_tape_entry &pause = entries[2];
            ASSERT_EQ(pause.kind, cbm_entry_kind::pause);
            // Version 0 cannot state a length, so a silence is a row of overflow bytes. Version 1
            // needs one zero byte and three length bytes, however long the pause is up to the
            // 24-bit limit.
            EXPECT_EQ(pause.end_offset - pause.offset + 1, version == 0 ? 16u : 4u);
        }
    }
}

TEST(console_record, audio_files_hold_the_tape_at_44100_hz)
{
    const console_image source = image_of(cbm_track_to_tap(cbm_encode_files(one_file(), {}), 1));
    // The expected playing time comes from the pulses themselves: units times 8 cycles, divided by
    // the PAL clock of 985248 Hz. The factor 8ull makes the product 64 bits wide.
    double seconds = 0;
    {
        tape_pulse_reader reader(source.bytes(), source.header());
        tape_pulse p;
        std::uint64_t cycles = 0;
        while (reader.next(p))
            cycles += p.units * 8ull;
        seconds = static_cast<double>(cycles) / 985248;
    }
    const scratch_dir dir("console-record");
    for (bool wav : {true, false}) {
        for (bool sine : {false, true}) {
            const std::string path = dir.file("record.audio");
            file_writer out(path);
            // The file is read back only after commit has succeeded; && keeps commit from running
            // after a failed recording.
            ASSERT_TRUE(console_record(source, out, wav, sine) && out.commit()) << out.message();
            std::ifstream in(path, std::ios::binary);
            const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            // All four rounds use the same path, so the file is removed before the next one.
            std::remove(path.c_str());
            const std::size_t header = wav ? 44 : 24;
            // Each sample takes two bytes on a single channel; the header, 44 bytes for WAV and 24
            // for AU, is taken off first.
            const double samples = static_cast<double>(bytes.size() - header) / 2;
            // A millisecond is about 44 samples, which leaves room for rounding but not for a lost
            // pause.
            EXPECT_NEAR(samples / 44100, seconds, 0.001);
            if (wav) { // RIFF header, 44 bytes
                EXPECT_EQ(std::memcmp(bytes.data(), "RIFF", 4), 0);
                EXPECT_EQ(std::memcmp(bytes.data() + 8, "WAVE", 4), 0);
                // WAV numbers are stored low byte first: 44100 is 0xAC44, so the bytes are 44 AC
                // 00.
                EXPECT_EQ(bytes[24] | bytes[25] << 8 | bytes[26] << 16, 44100);
                const std::uint32_t data = bytes[40] | bytes[41] << 8 | bytes[42] << 16 | bytes[43] << 24;
                EXPECT_EQ(data, bytes.size() - 44);
            } else {
                EXPECT_EQ(std::memcmp(bytes.data(), ".snd", 4), 0);
                // AU numbers are stored high byte first, so the shifts run the other way round
                // from the WAV branch.
                const std::uint32_t data = bytes[8] << 24 | bytes[9] << 16 | bytes[10] << 8 | bytes[11];
                EXPECT_EQ(data, bytes.size() - 24);
                EXPECT_EQ(bytes[15], 3); // 16-bit linear
            }
        }
    }
}
