// Pulse-length histogram of a tape image: how many pulses of each length the analysis plot
// reads, for the whole image or one stretch of it; the three peaks of ROM-loader data found in
// the counts; the speed deviation they imply; and the caption that tells all this.
#pragma once

#include "codec/cbm_rom_format.h"
#include "codec/tape_format.h"

#include <array>
#include <cstdint>
#include <limits>
#include <optional>
#include <span>
#include <string>
#include <vector>

constexpr unsigned histogram_lengths = 255; // short pulses are 1..255 units long

// A stretch of an image: the pulses whose coding starts at a file offset from first to last,
// both included (a report entry's offset and end offset).
struct tape_offset_range {
    std::uint64_t first = 0;
    std::uint64_t last = std::numeric_limits<std::uint64_t>::max();

    bool operator==(const tape_offset_range &) const = default;
};

struct tape_histogram {
    // Short pulses by their length in units; [0] holds those of 0 units (a 24-bit value under 8
    // cycles, a 0 byte of an unknown TAP version).
    std::array<std::uint64_t, histogram_lengths + 1> counts{};
    // Measured pulses too long for a byte: a TAP version 1 or 2 value of a 0 byte and 24 bits,
    // a DMP pulse over 255 units. A DMP pulse that runs through overflow samples counts once.
    std::uint64_t long_pulses = 0;
    // TAP version 0 bytes 0: each a pulse too long for a byte whose length was not kept.
    std::uint64_t overflows = 0;

    std::uint64_t pulses() const;
    // The largest count of lengths 1..255 (the tallest bar).
    std::uint64_t highest() const;
};

// Counts the pulses of image (header included) that start in range; a half-wave image's
// values in pairs, the whole pulses a loader hears. An image too short for a header has none.
// Linear in the image, constant memory.
tape_histogram tape_histogram_count(std::span<const std::uint8_t> image, const tape_offset_range &range = {});
// As above, with the header already parsed from image (a default one for an image too short
// for a header, which has no pulses).
tape_histogram tape_histogram_count(std::span<const std::uint8_t> image, const tape_header &header,
                                    const tape_offset_range &range);

// One peak of ROM-loader pulses.
struct histogram_peak {
    bool found = false;
    unsigned top = 0;         // the length with the most pulses in the peak's window
    unsigned width = 0;       // full width at half height, in units: from the shortest to the
                              // longest length of the window holding at least half the top's count
    double centre = 0.0;      // mean length of the pulses from that shortest to that longest length
    std::uint64_t pulses = 0; // pulses in those lengths
};

// A peak needs at least this many pulses at its top: fewer are stray noise.
constexpr std::uint64_t histogram_peak_min_pulses = 3;

struct histogram_peaks {
    std::optional<cbm_pulse_ideals> ideals; // none: the platform's ROM pulses are not known
    std::array<histogram_peak, 3> peaks{};  // short, medium, long
    // Percent by which the found peaks lie off their ideals together: negative when the pulses
    // are shorter than ideal (the tape ran fast). None without a peak.
    std::optional<double> speed_deviation;
};

// Finds the short, medium and long peaks near the ideals (scaled together by the tape's speed).
histogram_peaks tape_histogram_find_peaks(const tape_histogram &histogram,
                                          const std::optional<cbm_pulse_ideals> &ideals);

// The ideal lengths of a peak set, in the order of the peaks.
std::array<unsigned, 3> histogram_ideal_lengths(const cbm_pulse_ideals &ideals);

// What part of the image a histogram counts, for its caption.
enum class histogram_scope {
    whole_image,
    entry,  // the stretch of the report entry the user chose
    offsets // a stretch given by offsets
};

// The caption: the scope and the pulse counts, the peaks, the ideals, the speed deviation (one
// text a line, through the catalogue).
std::vector<std::string> tape_histogram_caption(const tape_histogram &histogram, const histogram_peaks &peaks,
                                                const tape_header &header, histogram_scope scope,
                                                const tape_offset_range &range);

// What the histogram of an image with this header shows besides its bars: the peaks near the
// ideals of the header's platform and video standard, and the caption that tells them.
struct histogram_findings {
    histogram_peaks peaks;
    std::vector<std::string> caption;
};
histogram_findings tape_histogram_findings(const tape_histogram &histogram, const tape_header &header,
                                           histogram_scope scope, const tape_offset_range &range);

// Drawing, in an area width pixels wide: the bar of length 1..255 covers the columns from
// histogram_bar_left(length) up to histogram_bar_left(length + 1); bar heights go by the
// logarithm of the count, the tallest bar taking the plot's full height, a single pulse at
// least one pixel.
int histogram_bar_left(unsigned length, int width);
int histogram_bar_height(std::uint64_t count, std::uint64_t highest, int plot_height);
// The column of the thin line that marks an ideal length: the middle of its bar.
int histogram_mark_x(unsigned length, int width);
