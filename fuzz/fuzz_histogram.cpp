// The pulse-length histogram of any image, for the whole image and for a stretch of offsets:
// its counts are those of the pulses the wave reader gives in that stretch (worked out here
// one pulse at a time), a stretch outside the image counts nothing, the peaks lie inside the
// lengths with a width, and every caption line is UTF-8 without a NUL.
//
// Input: the image as it is; its last bytes also choose the stretch and the ideals the peaks
// are looked for with.
#include "fuzz_targets.h"
#include "harness_support.h"

#include <cmath>

#include "codec/cbm_rom_format.h"
#include "codec/tape_format.h"
#include "tape/tape_histogram.h"

namespace
{

constexpr std::uint16_t dmp_overflow_sample = 0xFFFF;

// The histogram the wave reader gives for the pulses that start in range (half waves in pairs). On a DMP image the
// samples after an overflow sample carry its pulse on: the pulse counts once, where it begins.
tape_histogram reference_count(std::span<const std::uint8_t> image, const tape_offset_range &range)
{
    tape_histogram expected;
    tape_header header;
    if (!tape_header_parse(image, header))
        return expected;
    const bool dmp = tape_header_is_dmp(header);
    const bool tap_v0 = !dmp && header.version == 0;
    bool carried = false;
    tape_wave_reader reader(image, header);
    tape_pulse pulse;
    while (reader.next(pulse)) {
        const bool continues = carried;
        carried = dmp && pulse.position + 1 < image.size() && image[pulse.position] == 0xFF &&
                  image[pulse.position + 1] == 0xFF;
        if (continues || pulse.position < range.first || pulse.position > range.last)
            continue;
        if (!pulse.is_long)
            ++expected.counts[std::min<std::uint32_t>(pulse.units, histogram_lengths)];
        else if (tap_v0)
            ++expected.overflows;
        else
            ++expected.long_pulses;
    }
    static_assert(dmp_overflow_sample == 0xFFFF);
    return expected;
}

std::string range_text(const tape_offset_range &range)
{
    return "offsets " + std::to_string(range.first) + " to " + std::to_string(range.last);
}

// The histogram of the stretch, checked against the pulse reader's.
tape_histogram checked_count(std::span<const std::uint8_t> image, const tape_offset_range &range)
{
    const tape_histogram got = tape_histogram_count(image, range);
    const tape_histogram expected = reference_count(image, range);
    for (unsigned length = 0; length <= histogram_lengths; ++length)
        FUZZ_CHECK(got.counts[length] == expected.counts[length],
                   "length " + std::to_string(length) + ": " + std::to_string(got.counts[length]) +
                       " pulses, not " + std::to_string(expected.counts[length]) + ", " + range_text(range));
    FUZZ_CHECK(got.long_pulses == expected.long_pulses,
               std::to_string(got.long_pulses) + " long pulses, not " + std::to_string(expected.long_pulses) +
                   ", " + range_text(range));
    FUZZ_CHECK(got.overflows == expected.overflows, std::to_string(got.overflows) + " overflows, not " +
                                                        std::to_string(expected.overflows) + ", " +
                                                        range_text(range));
    if (range.first >= image.size() || range.first > range.last || range.last < tape_header_size)
        FUZZ_CHECK(got.pulses() == 0, "a stretch outside the image counts nothing, " + range_text(range));
    return got;
}

void check_peaks(const tape_histogram &histogram, const histogram_peaks &peaks)
{
    unsigned after = 0;
    bool any = false;
    for (std::size_t i = 0; i < peaks.peaks.size(); ++i) {
        const histogram_peak &p = peaks.peaks[i];
        if (!p.found)
            continue;
        any = true;
        const std::string what = "peak " + std::to_string(i) + " at " + std::to_string(p.top) + " width " +
                                 std::to_string(p.width) + " centre " + std::to_string(p.centre);
        FUZZ_CHECK(peaks.ideals, what + " without ideals");
        FUZZ_CHECK(p.top >= 1 && p.top <= histogram_lengths && p.top > after, what);
        FUZZ_CHECK(p.width >= 1 && p.width <= histogram_lengths, what);
        FUZZ_CHECK(p.centre >= 1.0 && p.centre <= histogram_lengths && std::fabs(p.centre - p.top) < p.width,
                   what);
        FUZZ_CHECK(p.pulses >= histogram.counts[p.top] &&
                       histogram.counts[p.top] >= histogram_peak_min_pulses && p.pulses <= histogram.pulses(),
                   what);
        after = p.top;
    }
    FUZZ_CHECK(peaks.speed_deviation.has_value() == any && (!any || std::isfinite(*peaks.speed_deviation)),
               "a speed deviation exactly when a peak is found");
}

void check_caption(const std::vector<std::string> &lines)
{
    FUZZ_CHECK(!lines.empty(), "a caption");
    for (const std::string &line : lines)
        FUZZ_CHECK(!line.empty() && line.find('\0') == std::string::npos && fuzz_utf8_valid(line) &&
                       line.find('\n') == std::string::npos,
                   "caption line '" + line + "'");
}

} // namespace

int fuzz_histogram(const std::uint8_t *data, std::size_t size)
{
    const std::span<const std::uint8_t> image(data, size);
    fuzz_input in(data, size);
    const std::uint8_t choice = in.take_byte();
    const std::uint32_t a = in.take_u32();
    const std::uint32_t b = in.take_u32();

    // A stretch inside the image, one reaching past its end, one past it, one the wrong way round.
    tape_offset_range range;
    const std::uint64_t reach = size + 8;
    switch (choice & 3) {
    case 0:
        range.first = a % reach;
        range.last = range.first + b % reach;
        break;
    case 1:
        range.first = a % reach;
        break;
    case 2:
        range.first = size + a % 16;
        range.last = range.first + b;
        break;
    case 3:
        range.first = a;
        range.last = b;
        break;
    }
    checked_count(image, {});
    const tape_histogram histogram = checked_count(image, range);

    tape_header header;
    const bool has_header = tape_header_parse(image, header);
    // The platform's ideals, or those of a C64 for any header (a C16 has none of its own).
    const std::optional<cbm_pulse_ideals> ideals = (choice & 4)
                                                       ? std::optional<cbm_pulse_ideals>(cbm_ideals_c64)
                                                       : cbm_pulse_ideals_for(header.platform, header.video);
    const histogram_peaks peaks = tape_histogram_find_peaks(histogram, ideals);
    check_peaks(histogram, peaks);
    for (const histogram_scope scope :
         {histogram_scope::whole_image, histogram_scope::entry, histogram_scope::offsets})
        check_caption(
            tape_histogram_caption(histogram, peaks, has_header ? header : tape_header{}, scope, range));
    return 0;
}
