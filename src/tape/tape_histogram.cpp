// Counting pulse lengths over an image, finding the ROM loader's peaks in the counts, and the
// caption and bar geometry of the histogram.
#include "tape/tape_histogram.h"

#include "common/i18n.h"
#include "common/text_printf.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{

// Counts the bytes of runs without a 0 byte. A step takes eight bytes as four pairs, each pair
// one counter of a table of its own: half the counter updates of one per byte, and a run of
// equal pulses (a pilot) spreads over four counters instead of waiting on one. The pairs go
// into the histogram at the end (and before a 32-bit counter could fill up).
class byte_counter
{
  public:
    explicit byte_counter(tape_histogram &histogram)
        : histogram_(histogram), pairs_(pair_tables * pair_values)
    {
    }
    ~byte_counter() { flush(); }
    byte_counter(const byte_counter &) = delete;
    byte_counter &operator=(const byte_counter &) = delete;

    // Counts every byte from p up to end (none of them 0).
    void run(const std::uint8_t *p, const std::uint8_t *end)
    {
        while (p < end) {
            const std::size_t piece = std::min<std::size_t>(static_cast<std::size_t>(end - p), room_);
            run_piece(p, p + piece);
            p += piece;
            room_ -= piece;
            if (room_ == 0)
                flush();
        }
    }

  private:
    void run_piece(const std::uint8_t *p, const std::uint8_t *stop)
    {
        std::uint32_t *t0 = pairs_.data();
        std::uint32_t *t1 = t0 + pair_values;
        std::uint32_t *t2 = t1 + pair_values;
        std::uint32_t *t3 = t2 + pair_values;
        for (; stop - p >= 8; p += 8) {
            std::uint64_t w;
            std::memcpy(&w, p, sizeof w);
            ++t0[w & 0xFFFF];
            ++t1[(w >> 16) & 0xFFFF];
            ++t2[(w >> 32) & 0xFFFF];
            ++t3[w >> 48];
        }
        for (; p < stop; ++p)
            ++histogram_.counts[*p];
    }

    void flush()
    {
        for (std::uint32_t &n : pairs_) {
            if (n == 0)
                continue;
            // Either byte of a pair may stand first: the pair's value as memory holds it.
            const std::size_t pair = static_cast<std::size_t>(&n - pairs_.data()) % pair_values;
            histogram_.counts[pair & 0xFF] += n;
            histogram_.counts[pair >> 8] += n;
            n = 0;
        }
        room_ = capacity;
    }

    static constexpr std::size_t pair_tables = 4;
    static constexpr std::size_t pair_values = 0x10000;
    // Bytes counted between flushes: no counter can reach 2^32.
    static constexpr std::size_t capacity = std::size_t{1} << 31;
    tape_histogram &histogram_;
    std::vector<std::uint32_t> pairs_;
    std::size_t room_ = capacity;
};

void take(const tape_pulse &pulse, bool tap_v0, tape_histogram &histogram)
{
    if (!pulse.is_long)
        ++histogram.counts[std::min<std::uint32_t>(pulse.units, histogram_lengths)];
    else if (tap_v0)
        ++histogram.overflows;
    else
        ++histogram.long_pulses;
}

// A TAP image: the runs of bytes other than 0 go to the byte counter in bulk, the values that
// begin with a 0 byte one by one. The walk starts at the header, not at first: the bytes of a
// 24-bit value are no pulses, and only walking over the values tells where they are.
struct nothing_visited {
    void short_run(const std::uint8_t *, std::size_t, std::size_t) {}
    void pulse(const tape_pulse &) {}
};

struct tap_counting {
    byte_counter bytes;
    bool v0;
    tape_histogram &histogram;

    void short_run(const std::uint8_t *values, std::size_t, std::size_t count)
    {
        bytes.run(values, values + count);
    }
    void pulse(const tape_pulse &p) { take(p, v0, histogram); }
};

void count_tap(std::span<const std::uint8_t> image, const tape_header &header, std::size_t first,
               std::size_t end, tape_histogram &histogram)
{
    nothing_visited skip;
    const tape_pulse_reader::mark start =
        tape_pulses_walk(image, header, tape_pulse_reader::mark{tape_header_size, false}, first, skip);
    tap_counting counting{byte_counter(histogram), header.version == 0, histogram};
    tape_pulses_walk(image, header, start, end, counting);
}

// A half-wave image: a loader hears two values as one pulse, and the peaks and the speed are
// those of whole pulses, so the pairs are counted, each where its first half begins.
void count_half_waves(std::span<const std::uint8_t> image, const tape_header &header, std::size_t first,
                      std::size_t end, tape_histogram &histogram)
{
    tape_wave_reader reader(image, header);
    for (tape_pulse pulse; reader.next(pulse) && pulse.position < end;)
        if (pulse.position >= first)
            take(pulse, false, histogram);
}

constexpr std::size_t dmp_sample_values = 0x10000;
constexpr std::uint16_t dmp_long_slot = histogram_lengths + 1; // a sample of more than 255 units

// Where the units of every sample value are counted with this header: the length, or
// dmp_long_slot. Twenty million samples are then looked up instead of converted. Not inlined:
// in count_dmp its loop cost the counting loop a tenth of its speed.
[[gnu::noinline]] std::vector<std::uint16_t> dmp_slots(const tape_header &header)
{
    std::vector<std::uint16_t> slots(dmp_sample_values);
    for (std::uint32_t s = 0; s < dmp_sample_values; ++s)
        slots[s] = static_cast<std::uint16_t>(
            std::min<std::uint32_t>(tape_dmp_sample_units(header, s), dmp_long_slot));
    return slots;
}

// A DMP image: two bytes a sample from offset 20 (a lone last byte is a sample by itself). An
// overflow sample and the samples that carry its pulse on are one pulse, counted where it begins.
void count_dmp(std::span<const std::uint8_t> image, const tape_header &header, std::size_t first,
               std::size_t end, tape_histogram &histogram)
{
    const std::uint8_t *data = image.data();
    const std::size_t size = image.size();
    std::size_t pos = tape_header_size;
    if (first > pos)
        pos += (first - pos + 1) / 2 * 2;
    if (pos >= end)
        return;
    // Past the samples that carry on a pulse begun before at, and the sample that ends it.
    const auto past_run = [&](std::size_t at) {
        while (at + 1 < size && tape_dmp_sample_at(image, at) == tape_dmp_overflow_sample)
            at += 2;
        return at + 2;
    };
    if (pos > tape_header_size && tape_dmp_sample_at(image, pos - 2) == tape_dmp_overflow_sample)
        pos = past_run(pos);

    const std::vector<std::uint16_t> slots = dmp_slots(header);
    // Four tables in turn, as for TAP bytes: a pilot's equal samples do not wait on one counter.
    std::array<std::array<std::uint64_t, dmp_long_slot + 1>, 4> tables{};
    const auto one_sample = [&]() {
        const std::uint32_t sample = tape_dmp_sample_at(image, pos);
        ++tables[0][slots[sample]];
        pos += 2;
        if (sample == tape_dmp_overflow_sample)
            pos = past_run(pos);
    };
    while (pos + 7 < size && pos + 6 < end) {
        const std::uint8_t *p = data + pos;
        const std::uint32_t s0 = p[0] | p[1] << 8, s1 = p[2] | p[3] << 8, s2 = p[4] | p[5] << 8,
                            s3 = p[6] | p[7] << 8;
        if ((s0 == tape_dmp_overflow_sample) | (s1 == tape_dmp_overflow_sample) |
            (s2 == tape_dmp_overflow_sample) | (s3 == tape_dmp_overflow_sample)) {
            one_sample();
            continue;
        }
        ++tables[0][slots[s0]];
        ++tables[1][slots[s1]];
        ++tables[2][slots[s2]];
        ++tables[3][slots[s3]];
        pos += 8;
    }
    while (pos < end)
        one_sample();
    for (const auto &table : tables) {
        for (unsigned v = 0; v <= histogram_lengths; ++v)
            histogram.counts[v] += table[v];
        histogram.long_pulses += table[dmp_long_slot];
    }
}

// The speeds the peak search tries, as factors on the ideal lengths: up to 12 % either way.
// The ideals lie 30 % and more apart, so no speed in this range can put one ideal where its
// neighbour is, and a search cannot take the medium peak for the short one.
constexpr double scale_lowest = 0.88;
constexpr double scale_step = 0.0025;
constexpr int scale_steps = 96; // up to 1.12
// How near a length must lie to a scaled ideal to count for that speed (a share of the length).
constexpr double scale_reach = 0.03;
// From this many percent off the caption says which way the tape ran.
constexpr double speed_verdict = 0.5;

} // namespace

std::uint64_t tape_histogram::pulses() const
{
    std::uint64_t total = long_pulses + overflows;
    for (std::uint64_t c : counts)
        total += c;
    return total;
}

std::uint64_t tape_histogram::highest() const
{
    return *std::max_element(counts.begin() + 1, counts.end());
}

tape_histogram tape_histogram_count(std::span<const std::uint8_t> image, const tape_offset_range &range)
{
    tape_header header;
    if (!tape_header_parse(image, header))
        return {};
    return tape_histogram_count(image, header, range);
}

tape_histogram tape_histogram_count(std::span<const std::uint8_t> image, const tape_header &header,
                                    const tape_offset_range &range)
{
    tape_histogram histogram;
    if (range.first > range.last)
        return histogram;
    const std::size_t first = static_cast<std::size_t>(std::min<std::uint64_t>(range.first, image.size()));
    const std::size_t end =
        range.last >= image.size() ? image.size() : static_cast<std::size_t>(range.last) + 1;
    if (std::max(first, tape_header_size) >= end)
        return histogram;
    if (tape_header_is_dmp(header))
        count_dmp(image, header, first, end, histogram);
    else if (tape_header_is_half_waves(header))
        count_half_waves(image, header, first, end, histogram);
    else
        count_tap(image, header, first, end, histogram);
    return histogram;
}

std::array<unsigned, 3> histogram_ideal_lengths(const cbm_pulse_ideals &ideals)
{
    return {ideals.short_pulse, ideals.medium_pulse, ideals.long_pulse};
}

// The short peak holds the pilot tones, often a hundred times the pulses of the long one, and a
// tape may hold another loader's pulses or noise near them. So the search first finds the speed
// at which all three peaks are best present, each counting by the logarithm of the pulses near
// its scaled ideal (a peak's size then matters far less than its being there). Each peak's top
// is then the fullest length near its scaled ideal, climbed up to the nearest summit; the peak
// reaches out from there as far as its lengths hold half the top's count, over single empty
// lengths (a speed that rounds unevenly to whole units leaves some lengths empty), but never
// past half way to a neighbouring peak.
histogram_peaks tape_histogram_find_peaks(const tape_histogram &histogram,
                                          const std::optional<cbm_pulse_ideals> &ideals)
{
    histogram_peaks result;
    result.ideals = ideals;
    if (!ideals)
        return result;
    const std::array<unsigned, 3> ideal = histogram_ideal_lengths(*ideals);
    const auto &counts = histogram.counts;
    // below[v]: pulses of lengths 1..v-1.
    std::array<std::uint64_t, histogram_lengths + 2> below{};
    for (unsigned v = 1; v <= histogram_lengths; ++v)
        below[v + 1] = below[v] + counts[v];
    const auto between = [&](double low, double high) -> std::uint64_t {
        const int a = std::max(1, static_cast<int>(std::ceil(low)));
        const int b = std::min(static_cast<int>(histogram_lengths), static_cast<int>(std::floor(high)));
        return a > b ? 0 : below[static_cast<unsigned>(b) + 1] - below[static_cast<unsigned>(a)];
    };

    double best_scale = 1.0;
    double best_score = 0.0;
    for (int step = 0; step <= scale_steps; ++step) {
        const double scale = scale_lowest + step * scale_step;
        double score = 0.0;
        for (unsigned i : ideal) {
            const double at = scale * i;
            const double reach = std::max(1.0, scale_reach * at);
            score += std::log1p(static_cast<double>(between(at - reach, at + reach)));
        }
        // Of speeds that fit as well, the one nearest the ideal speed.
        const bool better =
            score > best_score + 1e-9 ||
            (score > best_score - 1e-9 && std::fabs(scale - 1.0) < std::fabs(best_scale - 1.0));
        if (better && score > 0.0) {
            best_score = score;
            best_scale = scale;
        }
    }
    if (best_score <= 0.0)
        return result;

    const double k = best_scale;
    const double bounds[4] = {k * (ideal[0] - (ideal[1] - ideal[0]) / 2.0), k * (ideal[0] + ideal[1]) / 2.0,
                              k * (ideal[1] + ideal[2]) / 2.0, k * (ideal[2] + (ideal[2] - ideal[1]) / 2.0)};
    double found_centres = 0.0;
    double found_ideals = 0.0;
    for (std::size_t i = 0; i < ideal.size(); ++i) {
        const int low = std::max(1, static_cast<int>(std::ceil(bounds[i])));
        const int high =
            std::min(static_cast<int>(histogram_lengths), static_cast<int>(std::ceil(bounds[i + 1])) - 1);
        if (low > high)
            continue;
        const double expected = k * ideal[i];
        const double reach = std::max(1.0, scale_reach * expected);
        const int near_low = std::max(low, static_cast<int>(std::ceil(expected - reach)));
        const int near_high = std::min(high, static_cast<int>(std::floor(expected + reach)));
        if (near_low > near_high)
            continue;
        int top = near_low;
        for (int v = near_low + 1; v <= near_high; ++v)
            if (counts[v] > counts[top] ||
                (counts[v] == counts[top] && std::fabs(v - expected) < std::fabs(top - expected)))
                top = v;
        for (;;) {
            if (top > low && counts[top - 1] > counts[top])
                --top;
            else if (top < high && counts[top + 1] > counts[top])
                ++top;
            else
                break;
        }
        const std::uint64_t height = counts[top];
        if (height < histogram_peak_min_pulses)
            continue;
        const auto holds = [&](int v) { return v >= low && v <= high && 2 * counts[v] >= height; };
        int left = top;
        while (holds(left - 1) || holds(left - 2))
            left -= holds(left - 1) ? 1 : 2;
        int right = top;
        while (holds(right + 1) || holds(right + 2))
            right += holds(right + 1) ? 1 : 2;
        histogram_peak &peak = result.peaks[i];
        peak.found = true;
        peak.top = static_cast<unsigned>(top);
        peak.width = static_cast<unsigned>(right - left + 1);
        double weighted = 0.0;
        for (int v = left; v <= right; ++v) {
            peak.pulses += counts[v];
            weighted += static_cast<double>(v) * static_cast<double>(counts[v]);
        }
        peak.centre = weighted / static_cast<double>(peak.pulses);
        found_centres += peak.centre;
        found_ideals += ideal[i];
    }
    if (found_ideals > 0.0)
        result.speed_deviation = (found_centres / found_ideals - 1.0) * 100.0;
    return result;
}

std::vector<std::string> tape_histogram_caption(const tape_histogram &histogram, const histogram_peaks &peaks,
                                                const tape_header &header, histogram_scope scope,
                                                const tape_offset_range &range)
{
    std::vector<std::string> lines;
    const auto first = static_cast<unsigned long long>(range.first);
    const auto last = static_cast<unsigned long long>(range.last);
    std::string where;
    switch (scope) {
    case histogram_scope::whole_image:
        where = _("Whole image");
        break;
    case histogram_scope::entry:
        where = text_printf(_("Entry from offset %llu to %llu only"), first, last);
        break;
    case histogram_scope::offsets:
        where = text_printf(_("Offsets %llu to %llu only"), first, last);
        break;
    }
    const auto pulses = static_cast<unsigned long long>(histogram.pulses());
    // A version 0 TAP has overflows and no long pulses; every other image the other way round.
    if (histogram.overflows > 0)
        lines.push_back(text_printf(_("%s: pulses %llu, overflows %llu"), where.c_str(), pulses,
                                    static_cast<unsigned long long>(histogram.overflows)));
    else
        lines.push_back(text_printf(_("%s: pulses %llu, long %llu"), where.c_str(), pulses,
                                    static_cast<unsigned long long>(histogram.long_pulses)));

    const char *platform = tape_platform_name(header.platform);
    const char *video = tape_video_name(header.video);
    if (!peaks.ideals) {
        lines.push_back(text_printf(_("No ROM-loader pulse lengths are known for the %s."), platform));
        return lines;
    }
    const char *found_formats[3] = {_("short %.1f (width %u)"), _("medium %.1f (width %u)"),
                                    _("long %.1f (width %u)")};
    const char *missing[3] = {_("no short"), _("no medium"), _("no long")};
    std::string parts[3];
    for (std::size_t i = 0; i < 3; ++i) {
        const histogram_peak &peak = peaks.peaks[i];
        parts[i] = peak.found ? text_printf(found_formats[i], peak.centre, peak.width) : missing[i];
    }
    lines.push_back(
        text_printf(_("Peaks: %s, %s, %s"), parts[0].c_str(), parts[1].c_str(), parts[2].c_str()));
    lines.push_back(text_printf(_("Ideal for %s %s: short $%02X, medium $%02X, long $%02X"), platform, video,
                                peaks.ideals->short_pulse, peaks.ideals->medium_pulse,
                                peaks.ideals->long_pulse));
    if (!peaks.speed_deviation) {
        lines.push_back(_("Speed deviation: none, no ROM-loader peak found"));
        return lines;
    }
    // Shown to one decimal, never as "-0.0". Under half a percent off, jitter and the rounding to
    // whole units weigh as much as the deck's speed: no verdict then.
    const double deviation = std::round(*peaks.speed_deviation * 10.0) / 10.0;
    if (deviation <= -speed_verdict)
        lines.push_back(
            text_printf(_("Speed deviation: %+.1f %% (pulses too short: the tape ran fast)"), deviation));
    else if (deviation >= speed_verdict)
        lines.push_back(
            text_printf(_("Speed deviation: %+.1f %% (pulses too long: the tape ran slow)"), deviation));
    else
        lines.push_back(text_printf(_("Speed deviation: %+.1f %%"), deviation == 0.0 ? 0.0 : deviation));
    return lines;
}

histogram_findings tape_histogram_findings(const tape_histogram &histogram, const tape_header &header,
                                           histogram_scope scope, const tape_offset_range &range)
{
    histogram_findings findings;
    findings.peaks =
        tape_histogram_find_peaks(histogram, cbm_pulse_ideals_for(header.platform, header.video));
    findings.caption = tape_histogram_caption(histogram, findings.peaks, header, scope, range);
    return findings;
}

int histogram_bar_left(unsigned length, int width)
{
    return static_cast<int>((static_cast<long long>(length) - 1) * width /
                            static_cast<long long>(histogram_lengths));
}

int histogram_bar_height(std::uint64_t count, std::uint64_t highest, int plot_height)
{
    if (count == 0 || highest == 0 || plot_height <= 0)
        return 0;
    const double share = std::log1p(static_cast<double>(count)) / std::log1p(static_cast<double>(highest));
    return std::clamp(static_cast<int>(std::lround(share * plot_height)), 1, plot_height);
}

int histogram_mark_x(unsigned length, int width)
{
    return (histogram_bar_left(length, width) + histogram_bar_left(length + 1, width) - 1) / 2;
}
