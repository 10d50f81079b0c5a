// The pulse-length histogram on tapes made with the project's encoder: counts, ranges, long
// pulses of every format, the ROM loader's peaks, the speed deviation and the caption.
#include <gtest/gtest.h>

#include "codec/cbm_rom_encode.h"
#include "codec/cbm_rom_format.h"
#include "codec/tape_format.h"
#include "tape/tape_histogram.h"
#include "codec/turbotape_encode.h"

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace
{

using bytes = std::vector<std::uint8_t>;

// A PRG file of a load address and size bytes that differ from each other.
cbm_file prg_file(const char *name, std::size_t size)
{
    cbm_file file;
    file.name = name;
    file.prg = {0x01, 0x08};
    // The factor 7 is odd, so the low byte runs through all 256 values before it repeats.
    for (std::size_t i = 0; i < size; ++i)
        file.prg.push_back(static_cast<std::uint8_t>(i * 7 + 3));
    return file;
}

// The tests fill this by position, as in {encoding::tap_v1, 4, 3.0, 300} for format, jitter, speed
// and noise, so a new member belongs at the end. An empty {} means a clean version 1 tape at
// normal speed.
struct encoding {
    enum format { tap_v0, tap_v1, dmp } as = tap_v1;
    std::uint32_t jitter = 0;
    double speed = 0.0; // percent fast
    std::uint32_t noise = 0;
};

cbm_pulse_track encode_track(const encoding &e)
{
    std::vector<cbm_file> files = {prg_file("FIRST", 300), prg_file("SECOND", 40)};
    files[0].faults.noise_after = e.noise;
    cbm_encode_options options;
    options.jitter = e.jitter;
    cbm_pulse_track track = cbm_encode_files(files, options);
    // The speed is changed on the finished track, so data, pauses and noise are all scaled alike,
    // as on a tape that ran at the wrong speed.
    if (e.speed != 0.0)
        cbm_track_speed_change(track, e.speed);
    return track;
}

bytes encode(const encoding &e)
{
    const cbm_pulse_track track = encode_track(e);
    switch (e.as) {
    case encoding::tap_v0:
        return cbm_track_to_tap(track, 0);
    case encoding::tap_v1:
        return cbm_track_to_tap(track, 1);
    case encoding::dmp:
        return cbm_track_to_dmp(track);
    }
    return {};
}

histogram_peaks peaks_of(const bytes &image, const tape_offset_range &range = {})
{
    // EXPECT is used because ASSERT cannot be used in a function that returns a value. After a
    // header that does not parse, the failure is recorded and the search still runs.
    tape_header header;
    EXPECT_TRUE(tape_header_parse(image, header));
    return tape_histogram_find_peaks(tape_histogram_count(image, range),
                                     cbm_pulse_ideals_for(header.platform, header.video));
}

const char *format_name(encoding::format f)
{
    return f == encoding::tap_v0 ? "TAP v0" : f == encoding::tap_v1 ? "TAP v1" : "DMP";
}

// What the counts must be, from the pulse decoder: every pulse whose coding starts in the
// range, a DMP pulse that runs on through overflow samples once.
tape_histogram reference_count(const bytes &image, const tape_offset_range &range)
{
    tape_histogram h;
    tape_header header;
    if (!tape_header_parse(image, header))
        return h;
    const bool dmp = tape_header_is_dmp(header);
    // Set while the previous sample was an overflow, meaning that the next one belongs to the same
    // pulse. With samples 780, 0xFFFF, 0xFFFF, 100 from offset 20 on, the long pulse starts at 22,
    // and the samples at 24 and 26 only carry it on.
    bool continued = false;
    for (const tape_pulse &p : tape_pulses_decode(image, header)) {
        const bool overflow = dmp && p.position + 1 < image.size() && image[p.position] == 0xFF &&
                              image[p.position + 1] == 0xFF;
        const bool counted = !continued && p.position >= range.first && p.position <= range.last;
        // Updated before samples outside the range are skipped. Otherwise a range that starts
        // inside an overflow run would take the rest of the run for a new pulse.
        continued = overflow;
        if (!counted)
            continue;
        // Long pulses go to one of two counters: a version 0 TAP can only say that a pulse was too
        // long, so it counts as an overflow, while the other formats give a length.
        if (!p.is_long)
            ++h.counts[p.units];
        else if (!dmp && header.version == 0)
            ++h.overflows;
        else
            ++h.long_pulses;
    }
    return h;
}

void expect_same_counts(const tape_histogram &got, const tape_histogram &want, const std::string &what)
{
    // The upper bound is inclusive because counts also has a slot for pulses of 0 units.
    for (unsigned v = 0; v <= histogram_lengths; ++v)
        EXPECT_EQ(got.counts[v], want.counts[v]) << what << ", length " << v;
    EXPECT_EQ(got.long_pulses, want.long_pulses) << what;
    EXPECT_EQ(got.overflows, want.overflows) << what;
}

bytes tap_image(std::uint8_t version, const bytes &data)
{
    bytes image;
    tap_header_append(image, version);
    image.insert(image.end(), data.begin(), data.end());
    // Set after the data is appended, since the field depends on the final length.
    tap_size_field_set(image);
    return image;
}

bytes dmp_image(std::uint8_t platform, std::uint8_t video, const std::vector<std::uint16_t> &samples)
{
    // Starts from an all-zero header and fills in only the fields named below.
    bytes image(tape_header_size, 0);
    std::memcpy(image.data(), tape_signature_dmp, tape_signature_size);
    image[tape_offset_version] = 1;
    image[tape_offset_platform] = platform;
    image[tape_offset_video] = video;
    for (std::uint16_t s : samples) {
        // Samples are stored low byte first: 780 is 0x030C and becomes 0x0C, 0x03.
        image.push_back(static_cast<std::uint8_t>(s));
        image.push_back(static_cast<std::uint8_t>(s >> 8));
    }
    return image;
}

// Takes the image by value, so the caller's copy stays as it was. On a DMP image the extra byte
// leaves half a sample at the end.
bytes with_byte(bytes image, std::uint8_t last)
{
    image.push_back(last);
    return image;
}

} // namespace

// Without jitter or a speed change every ROM pulse has exactly its ideal length, so each peak is
// one length wide and its centre equals its top. All three formats must agree on this, although
// DMP samples are converted to units first.
TEST(TapeHistogram, PeaksOfAnEncodedTapeSitAtTheEncodersPulseLengths)
{
    for (encoding::format as : {encoding::tap_v0, encoding::tap_v1, encoding::dmp}) {
        const histogram_peaks found = peaks_of(encode({as}));
        const unsigned ideal[] = {cbm_pulse_short, cbm_pulse_medium, cbm_pulse_long};
        for (int i = 0; i < 3; ++i) {
            const histogram_peak &p = found.peaks[i];
            ASSERT_TRUE(p.found) << format_name(as) << " peak " << i;
            EXPECT_EQ(p.top, ideal[i]) << format_name(as);
            EXPECT_EQ(p.width, 1u) << format_name(as);
            EXPECT_DOUBLE_EQ(p.centre, ideal[i]) << format_name(as);
        }
        // The deviation is an optional, so it is checked before it is read.
        ASSERT_TRUE(found.speed_deviation);
        EXPECT_NEAR(*found.speed_deviation, 0.0, 1e-9) << format_name(as);
    }
}

// One track is coded as version 1 and as version 2, with jitter, speed change and noise, and both
// images must give the same histogram. Identical counts make the peaks identical as well, so the
// deviations are compared without a tolerance.
TEST(TapeHistogram, AHalfWaveTapeCountsTheWholePulsesALoaderHears)
{
    const cbm_pulse_track track = encode_track({encoding::tap_v1, 4, 3.0, 300});
    const bytes whole = cbm_track_to_tap(track, 1);
    const bytes halves = cbm_track_to_tap(track, 2);
    const tape_histogram h = tape_histogram_count(halves);
    expect_same_counts(h, tape_histogram_count(whole), "half waves");
    const histogram_peaks from_halves = peaks_of(halves);
    const histogram_peaks from_whole = peaks_of(whole);
    ASSERT_TRUE(from_halves.speed_deviation && from_whole.speed_deviation);
    EXPECT_DOUBLE_EQ(*from_halves.speed_deviation, *from_whole.speed_deviation);
    // Guards against both results agreeing on a meaningless value: 3 % fast has to come out
    // clearly negative.
    EXPECT_LT(*from_halves.speed_deviation, -2.0) << "the tape was made 3 % fast";
}

TEST(TapeHistogram, JitteredPeaksAreWideAndCentredOnTheIdeals)
{
    // Every pulse up to J units off, evenly: 2J + 1 lengths stand about equally high. At J = 7
    // the flat tops stand close to each other, and a search that shifted every peak down by
    // one would catch more pulses in the medium and long windows than the true fit does.
    for (std::uint32_t jitter : {3u, 7u}) {
        const histogram_peaks found = peaks_of(encode({encoding::tap_v1, jitter}));
        const unsigned ideal[] = {cbm_pulse_short, cbm_pulse_medium, cbm_pulse_long};
        for (int i = 0; i < 3; ++i) {
            ASSERT_TRUE(found.peaks[i].found) << jitter << " peak " << i;
            EXPECT_NEAR(found.peaks[i].centre, ideal[i], 0.3) << jitter << " peak " << i;
            // A jitter of 7 spreads the short pulses over 41 to 55 and the medium ones over 59 to
            // 73, 15 lengths each. Only 56 to 58 lie between them, so a width measured too
            // generously would run into the neighbour.
            EXPECT_EQ(found.peaks[i].width, 2 * jitter + 1) << jitter << " peak " << i;
        }
        EXPECT_NEAR(*found.speed_deviation, 0.0, 0.3) << jitter;
    }
}

// The two signs are opposite: speed is given as percent fast, while the deviation describes pulse
// length. A tape 3 % fast has pulses about 3 % shorter and must report -3.0, and one 12 % slow
// must report +12.0.
TEST(TapeHistogram, ATapeThatRanFastShowsShorterPulsesAsANegativeDeviation)
{
    struct speed_case {
        encoding e;
        double deviation;
    };
    const speed_case cases[] = {
        {{encoding::tap_v1, 0, 3.0}, -3.0},  {{encoding::tap_v1, 2, 3.0}, -3.0},
        {{encoding::dmp, 2, 3.0}, -3.0},     {{encoding::tap_v1, 2, -3.0}, 3.0},
        {{encoding::tap_v0, 2, 8.0}, -8.0},  {{encoding::tap_v1, 2, -12.0}, 12.0},
    };
    for (const speed_case &c : cases) {
        const histogram_peaks found = peaks_of(encode(c.e));
        const std::string what = std::string(format_name(c.e.as)) + " jitter " + std::to_string(c.e.jitter) +
                                 " speed " + std::to_string(c.e.speed);
        for (int i = 0; i < 3; ++i)
            EXPECT_TRUE(found.peaks[i].found) << what << " peak " << i;
        ASSERT_TRUE(found.speed_deviation) << what;
        // Each pulse is rounded to whole cycles and then to whole units, so the tape itself is
        // only about that much off.
        EXPECT_NEAR(*found.speed_deviation, c.deviation, 0.5) << what;
    }
}

TEST(TapeHistogram, NoiseAndAnotherLoadersPulsesDoNotMoveThePeaks)
{
    // Turbo Tape's $1A and $28 pulses outnumber the ROM file's, and noise lies all around.
    std::vector<cbm_file> turbo = {prg_file("TURBO", 12000)};
    // The Turbo Tape part comes first and the ROM file is appended to the same track. The speed
    // change follows the joining, so both loaders' pulses are 4 % short, as in one recording.
    cbm_pulse_track track = turbotape_encode_files(turbo, {});
    std::vector<cbm_file> rom = {prg_file("ROM", 20)};
    rom[0].faults.noise_after = 5000;
    const cbm_pulse_track rom_track = cbm_encode_files(rom, {});
    track.cycles.insert(track.cycles.end(), rom_track.cycles.begin(), rom_track.cycles.end());
    cbm_track_speed_change(track, 4.0);
    const bytes image = cbm_track_to_tap(track, 1);
    const tape_histogram counted = tape_histogram_count(image);
    // Makes sure that the test is a hard one: at this speed $1A becomes 25, $28 becomes 38 and the
    // short ROM pulse 46, and both Turbo Tape lengths must occur more often than that short pulse.
    ASSERT_GT(counted.counts[25], counted.counts[46]);
    ASSERT_GT(counted.counts[38], counted.counts[46]);

    const histogram_peaks found = peaks_of(image);
    const unsigned fast[] = {46, 63, 83}; // $30, $42, $56 four percent short, rounded
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(found.peaks[i].found) << i;
        EXPECT_EQ(found.peaks[i].top, fast[i]) << i;
    }
    // Rounding to whole units puts the single peaks at about -4.2, -4.5 and -3.5 percent, so an
    // exact -4.0 cannot be asked for.
    EXPECT_NEAR(*found.speed_deviation, -4.0, 0.5);

    // Turbo Tape alone: its $28 pulses lie a sixth under the short ideal, further than any speed
    // the search tries, so no ROM-loader peak is claimed.
    const bytes turbo_only = cbm_track_to_tap(turbotape_encode_files(turbo, {}), 1);
    const histogram_peaks none = peaks_of(turbo_only);
    for (int i = 0; i < 3; ++i)
        EXPECT_FALSE(none.peaks[i].found) << i;
    EXPECT_FALSE(none.speed_deviation);
}

// Compares the histogram's own counting with reference_count, which works from the decoded pulses.
// Jitter and noise give the images many different lengths, and the ranges are chosen for their
// awkward ends.
TEST(TapeHistogram, CountsAreThoseOfTheDecodedPulsesForEveryRange)
{
    for (encoding::format as : {encoding::tap_v0, encoding::tap_v1, encoding::dmp}) {
        const bytes image = encode({as, 4, 0.0, 300});
        const std::uint64_t size = image.size();
        // Find a 24-bit value (TAP v1) or an overflow run (DMP) to start a range inside.
        std::uint64_t inside = 21;
        // In version 1 the first 0 byte after the header must be a marker, since no 24-bit value
        // comes before it, and the offset after it is the value's first byte. DMP samples start at
        // even offsets, hence the test on i, and two overflows in a row are needed so that the
        // second one lies inside a pulse. Version 0 has neither, and 21 stays.
        for (std::size_t i = tape_header_size; i + 3 < image.size(); ++i)
            if ((as == encoding::tap_v1 && image[i] == 0) ||
                (as == encoding::dmp && i % 2 == 0 && image[i] == 0xFF && image[i + 1] == 0xFF &&
                 image[i + 2] == 0xFF && image[i + 3] == 0xFF)) {
                inside = i + (as == encoding::dmp ? 2 : 1);
                break;
            }
        // Both ends are inclusive. The list covers the whole image, the header alone, a single
        // byte, starts inside a coded pulse, an odd start that splits a DMP sample, ends beyond
        // the image, a range wholly beyond it, and one whose first offset is after its last.
        const tape_offset_range ranges[] = {
            {},
            {0, 19},
            {20, 20},
            {21, 5000},
            {inside, inside + 3},
            {inside, size / 2},
            {inside + 1, size / 2 + 1},
            {size / 3, size - 1},
            {size - 1, size + 100},
            {size, size + 100},
            {7, 3},
        };
        for (const tape_offset_range &r : ranges)
            expect_same_counts(tape_histogram_count(image, r), reference_count(image, r),
                               std::string(format_name(as)) + " range " + std::to_string(r.first) + ".." +
                                   std::to_string(r.last));
    }
}

TEST(TapeHistogram, ARangeCountsOnlyItsPulses)
{
    // Without jitter each pilot pulse is exactly the short ideal, so one slot of the histogram
    // must hold them all.
    const bytes image = encode({encoding::tap_v1});
    // The first header's pilot: one byte a pulse from offset 20.
    const tape_offset_range pilot{20, 20 + cbm_pilot_header - 1};
    const tape_histogram h = tape_histogram_count(image, pilot);
    EXPECT_EQ(h.pulses(), cbm_pilot_header);
    EXPECT_EQ(h.counts[cbm_pulse_short], cbm_pilot_header);
    const histogram_peaks found = peaks_of(image, pilot);
    EXPECT_TRUE(found.peaks[0].found);
    EXPECT_FALSE(found.peaks[1].found);
    EXPECT_FALSE(found.peaks[2].found);
    // One peak is enough for a speed deviation; the missing medium and long peaks do not prevent
    // it.
    EXPECT_NEAR(*found.speed_deviation, 0.0, 1e-9);
    // The whole tape has far more.
    EXPECT_GT(tape_histogram_count(image).counts[cbm_pulse_short], 2u * cbm_pilot_header);
}

TEST(TapeHistogram, LongPulsesAreCountedApartInEachFormat)
{
    struct long_case {
        const char *what;
        bytes image;
        tape_offset_range range;
        // The expected total also covers pulses without a column of their own. In the first case
        // it is one short pulse, the medium $42 and three overflows, which makes 5.
        std::uint64_t short_48, zero_units, long_pulses, overflows, total;
    };
    // In "v1 long" the values are stored low byte first: 0x011000 cycles and 0x1F40 cycles (8000,
    // or 1000 units) are long, and 5 cycles give 0 units. For DMP, 780 samples for 48 units means
    // 16.25 a unit, so 0x2000 is about 504 units. The DMP ranges start at 22, 23 and 28: the run
    // begins at 22, so only the first of them counts it, and the pulse at 28 is counted by all
    // three.
    const long_case cases[] = {
        // Version 0: each 0 byte is an overflow, a pulse too long for a byte.
        {"v0 overflows", tap_image(0, {0x30, 0, 0, 0x42, 0}), {}, 1, 0, 0, 3, 5},
        // Version 1: a 0 byte and 24 bits of cycles; under 8 cycles it is a pulse of 0 units.
        {"v1 long", tap_image(1, {0x30, 0, 0x00, 0x10, 0x01, 0x30, 0, 5, 0, 0, 0, 0x40, 0x1F, 0}), {}, 2, 1, 2, 0, 5},
        // Version 1 ending on a 0 byte: a pulse of 0 units.
        {"v1 cut short", tap_image(1, {0x30, 0}), {}, 1, 1, 0, 0, 2},
        // A range starting inside the 24-bit value counts none of its bytes as pulses.
        {"v1 inside a value", tap_image(1, {0x30, 0, 0x30, 0x30, 0x30, 0x30}), {22, 100}, 1, 0, 0, 0, 1},
        // Version 2 reads as version 1.
        {"v2 long", tap_image(2, {0, 0x00, 0x10, 0x01}), {}, 0, 0, 1, 0, 1},
        // DMP, C64 PAL: 780 samples are 48 units; overflow samples carry one pulse on; a
        // sample of more than 255 units is long by itself.
        {"dmp", dmp_image(0, 0, {780, 0xFFFF, 0xFFFF, 100, 780, 0x2000, 780}), {}, 3, 0, 2, 0, 5},
        {"dmp inside an overflow run", dmp_image(0, 0, {780, 0xFFFF, 0xFFFF, 100, 780}), {23, 100}, 1, 0, 0, 0, 1},
        {"dmp after an overflow run", dmp_image(0, 0, {780, 0xFFFF, 0xFFFF, 100, 780}), {28, 100}, 1, 0, 0, 0, 1},
        {"dmp at an overflow run", dmp_image(0, 0, {780, 0xFFFF, 0xFFFF, 100, 780}), {22, 100}, 1, 0, 1, 0, 2},
        // A lone last byte is a sample by itself: 16 ticks, a pulse of 1 unit.
        {"dmp lone last byte", with_byte(dmp_image(0, 0, {780}), 0x10), {}, 1, 0, 0, 0, 2},
        // The high four bits of a DMP platform byte are not read: still a C64.
        {"dmp platform bits", dmp_image(0xF0, 0, {780, 780}), {}, 2, 0, 0, 0, 2},
    };
    for (const long_case &c : cases) {
        const tape_histogram h = tape_histogram_count(c.image, c.range);
        EXPECT_EQ(h.counts[48], c.short_48) << c.what;
        EXPECT_EQ(h.counts[0], c.zero_units) << c.what;
        EXPECT_EQ(h.long_pulses, c.long_pulses) << c.what;
        EXPECT_EQ(h.overflows, c.overflows) << c.what;
        EXPECT_EQ(h.pulses(), c.total) << c.what;
    }
}

// Covers an image that ends after its header and one too short to hold a header. Both must give an
// empty histogram instead of an error, and the peak search has to cope with that histogram.
TEST(TapeHistogram, ImagesWithoutPulsesCountNothing)
{
    const bytes header_only = tap_image(1, {});
    const bytes too_short(12, 0x30);
    for (const bytes *image : {&header_only, &too_short}) {
        const tape_histogram h = tape_histogram_count(*image);
        EXPECT_EQ(h.pulses(), 0u);
        const histogram_peaks found = tape_histogram_find_peaks(h, cbm_ideals_c64);
        EXPECT_FALSE(found.peaks[0].found);
        EXPECT_FALSE(found.speed_deviation);
    }
    // A few stray pulses make no peak.
    tape_histogram stray;
    // These three pulses lie exactly on the short and long ideals, so it is their small number
    // that rules them out, not their length.
    stray.counts[48] = 2;
    stray.counts[86] = 1;
    EXPECT_FALSE(tape_histogram_find_peaks(stray, cbm_ideals_c64).speed_deviation);
}

TEST(TapeHistogram, IdealsPerPlatformAndVideoStandard)
{
    struct platform_case {
        std::uint8_t platform, video;
        bool known;
    };
    // The C16 is the one platform here without ideals. The last case has a platform and a video
    // number that match none of the others and still gets the usual ones.
    const platform_case cases[] = {
        {tape_platform_c64, tape_video_pal, true},   {tape_platform_c64, tape_video_ntsc, true},
        {tape_platform_vic20, tape_video_pal, true}, {tape_platform_vic20, tape_video_ntsc, true},
        {tape_platform_c16, tape_video_pal, false},  {tape_platform_c16, tape_video_ntsc, false},
        {7, 3, true},
    };
    for (const platform_case &c : cases) {
        const auto ideals = cbm_pulse_ideals_for(c.platform, c.video);
        ASSERT_EQ(ideals.has_value(), c.known) << int(c.platform) << "/" << int(c.video);
        if (ideals) {
            EXPECT_EQ(ideals->short_pulse, 0x30);
            EXPECT_EQ(ideals->medium_pulse, 0x42);
            EXPECT_EQ(ideals->long_pulse, 0x56);
        }
    }
    // Without ideals no peak is looked for.
    const histogram_peaks none = tape_histogram_find_peaks(tape_histogram_count(encode({})), std::nullopt);
    EXPECT_FALSE(none.ideals);
    EXPECT_FALSE(none.peaks[0].found);
}

TEST(TapeHistogram, CaptionTellsWhatWasCountedAndWhatWasFound)
{
    struct caption_case {
        const char *what;
        bytes image;
        histogram_scope scope;
        tape_offset_range range;
        std::vector<std::string> lines;
    };
    // Only header bytes are changed in these copies, so the pulse counts stay at 96232 and
    // differences in the caption come from the platform and video fields alone.
    bytes c16 = encode({});
    c16[tape_offset_platform] = tape_platform_c16;
    bytes vic_ntsc = encode({});
    vic_ntsc[tape_offset_platform] = tape_platform_vic20;
    vic_ntsc[tape_offset_video] = tape_video_ntsc;
    // The totals follow from the ranges. Offsets 20 to 40000 are 39981 bytes: in version 0 that is
    // 39981 pulses, and in version 1 one long pulse takes four bytes, which leaves 39977 + 1 =
    // 39978. The second figure is called overflows for version 0 and long for version 1. Without
    // ideals the caption ends after its second line.
    const caption_case cases[] = {
        {"whole",
         encode({}),
         histogram_scope::whole_image,
         {},
         {"Whole image: pulses 96232, long 4", "Peaks: short 48.0 (width 1), medium 66.0 (width 1), long 86.0 (width 1)",
          "Ideal for Commodore 64 PAL: short $30, medium $42, long $56", "Speed deviation: +0.0 %"}},
        {"fast entry",
         encode({encoding::tap_v1, 0, 3.0}),
         histogram_scope::entry,
         {20, 40000},
         {"Entry from offset 20 to 40000 only: pulses 39978, long 1",
          "Peaks: short 47.0 (width 1), medium 64.0 (width 1), long 83.0 (width 1)",
          "Ideal for Commodore 64 PAL: short $30, medium $42, long $56",
          "Speed deviation: -3.0 % (pulses too short: the tape ran fast)"}},
        {"slow offsets",
         encode({encoding::tap_v0, 0, -5.0}),
         histogram_scope::offsets,
         {20, 40000},
         {"Offsets 20 to 40000 only: pulses 39981, overflows 17",
          "Peaks: short 50.0 (width 1), medium 69.0 (width 1), long 90.0 (width 1)",
          "Ideal for Commodore 64 PAL: short $30, medium $42, long $56",
          "Speed deviation: +4.5 % (pulses too long: the tape ran slow)"}},
        // A tenth of a percent is within what jitter and rounding give: no verdict.
        {"jittered",
         encode({encoding::tap_v1, 7}),
         histogram_scope::whole_image,
         {},
         {"Whole image: pulses 96232, long 4",
          "Peaks: short 48.0 (width 15), medium 66.0 (width 15), long 85.9 (width 15)",
          "Ideal for Commodore 64 PAL: short $30, medium $42, long $56", "Speed deviation: -0.1 %"}},
        {"pilot alone",
         encode({}),
         histogram_scope::offsets,
         {20, 1000},
         {"Offsets 20 to 1000 only: pulses 981, long 0", "Peaks: short 48.0 (width 1), no medium, no long",
          "Ideal for Commodore 64 PAL: short $30, medium $42, long $56", "Speed deviation: +0.0 %"}},
        {"nothing near the ideals",
         tap_image(1, bytes(500, 0x10)),
         histogram_scope::whole_image,
         {},
         {"Whole image: pulses 500, long 0", "Peaks: no short, no medium, no long",
          "Ideal for Commodore 64 PAL: short $30, medium $42, long $56",
          "Speed deviation: none, no ROM-loader peak found"}},
        {"C16", c16, histogram_scope::whole_image, {}, {"Whole image: pulses 96232, long 4",
                                                        "No ROM-loader pulse lengths are known for the Commodore 16."}},
        {"VIC 20 NTSC",
         vic_ntsc,
         histogram_scope::whole_image,
         {},
         {"Whole image: pulses 96232, long 4", "Peaks: short 48.0 (width 1), medium 66.0 (width 1), long 86.0 (width 1)",
          "Ideal for VIC 20 NTSC: short $30, medium $42, long $56", "Speed deviation: +0.0 %"}},
    };
    for (const caption_case &c : cases) {
        tape_header header;
        ASSERT_TRUE(tape_header_parse(c.image, header)) << c.what;
        // The range is passed twice on purpose: here it limits the counting, and the caption below
        // only prints it, so the two calls must be given the same one.
        const tape_histogram h = tape_histogram_count(c.image, c.range);
        const histogram_peaks p = tape_histogram_find_peaks(h, cbm_pulse_ideals_for(header.platform, header.video));
        EXPECT_EQ(tape_histogram_caption(h, p, header, c.scope, c.range), c.lines) << c.what;
    }
}

TEST(TapeHistogram, BarsFillTheWidthAndGrowWithTheLogarithmOfTheCount)
{
    // The bar of length v runs from its own left edge up to the next one's, so the edges must
    // start at 0 and end at the full width. At width 255 each bar is at least one pixel wide, and
    // at 700 at least two, by integer division.
    for (int width : {255, 512, 700, 1000}) {
        EXPECT_EQ(histogram_bar_left(1, width), 0) << width;
        EXPECT_EQ(histogram_bar_left(histogram_lengths + 1, width), width) << width;
        for (unsigned v = 1; v <= histogram_lengths; ++v) {
            EXPECT_GE(histogram_bar_left(v + 1, width) - histogram_bar_left(v, width), width / 255) << width;
            // The mark has to fall inside its own bar; the right edge already belongs to the next
            // length.
            const int mark = histogram_mark_x(v, width);
            EXPECT_GE(mark, histogram_bar_left(v, width));
            EXPECT_LT(mark, histogram_bar_left(v + 1, width));
        }
    }
    // A length that never occurs gets no bar at all, and the most frequent one gets the full
    // height.
    EXPECT_EQ(histogram_bar_height(0, 1000, 300), 0);
    EXPECT_EQ(histogram_bar_height(1000, 1000, 300), 300);
    EXPECT_EQ(histogram_bar_height(1, 1000000, 300), 15); // log 2 / log 1000001 of 300
    // One is added to both counts before the logarithm: log 1001 / log 1000001 is very nearly a
    // half, which gives 150 of 300.
    EXPECT_EQ(histogram_bar_height(1000, 1000000, 300), 150);
    // The logarithms alone would give about a quarter of a pixel here, so a count above zero is
    // raised to a height of 1.
    EXPECT_EQ(histogram_bar_height(1, 1000000000000, 10), 1); // a single pulse still shows
}
