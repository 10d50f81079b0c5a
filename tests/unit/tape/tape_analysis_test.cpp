// Laying pulses out into plot lines.
#include "tape/tape_analysis.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

namespace {

std::vector<std::uint8_t> tap_image(std::uint8_t version, std::initializer_list<std::uint8_t> data)
{
    std::vector<std::uint8_t> image(tape_header_size, 0);
    std::memcpy(image.data(), "C64-TAPE-RAW", 12);
    image[12] = version;
    for (std::uint8_t b : data)
        image.push_back(b);
    const std::uint32_t size = static_cast<std::uint32_t>(image.size() - tape_header_size);
    for (int i = 0; i < 4; ++i)
        image[16 + i] = static_cast<std::uint8_t>(size >> (8 * i));
    return image;
}

} // namespace

TEST(TapeAnalysisLayout, LongSliceCrossingALineStaysInItsLineAndTheNextLineStartsAfterIt)
{
    // Three 200-unit pulses bring x to 600; a 256-unit long value (2048 cycles) ends at 856,
    // so the next line starts at x = 234 and the following 100-unit pulse lies in line 1.
    auto image = tap_image(1, {200, 200, 200, 0x00, 0x00, 0x08, 0x00, 100});
    analysis_layout layout;
    ASSERT_EQ(analysis_layout_build(image, layout), analysis_layout_status::ok);

    EXPECT_EQ(std::vector<std::uint16_t>(layout.raw_workspace.begin(), layout.raw_workspace.end()), (std::vector<std::uint16_t>{200, 200, 200, 0x8100, 100}));
    EXPECT_EQ(std::vector<std::uint32_t>(layout.line_index.begin(), layout.line_index.end()), (std::vector<std::uint32_t>{0, 4, 5}));
    EXPECT_EQ(layout.line_count(), 2u);
    ASSERT_EQ(layout.offset_map.size(), image.size());
    EXPECT_EQ(layout.offset_map[23], 0u);  // the long value starts in line 0
    EXPECT_EQ(layout.offset_map[26], 0u);  // its count bytes share that line
    EXPECT_EQ(layout.offset_map[27], 1u);  // the pulse after it
}

TEST(TapeAnalysisLayout, LongPulsesAreSlicedBy256Units)
{
    struct Case {
        const char *what;
        std::vector<std::uint8_t> image;
        std::vector<std::uint16_t> entries;
    };
    const Case cases[] = {
        // 2500 units: nine full slices and one of 196.
        {"version 0 overlong pulse", tap_image(0, {0}),
         {0x8100, 0x8100, 0x8100, 0x8100, 0x8100, 0x8100, 0x8100, 0x8100, 0x8100, 0x8000 | 196}},
        // 257 units (2056 cycles): one full slice and one of 1.
        {"24-bit value just over a slice", tap_image(1, {0, 0x08, 0x08, 0x00}), {0x8100, 0x8001}},
        // 1..7 cycles is a short pulse of 0 units: an entry that takes no time.
        {"24-bit value below one unit", tap_image(1, {0, 0x05, 0x00, 0x00, 50}), {0, 50}},
    };
    for (const Case &c : cases) {
        analysis_layout layout;
        ASSERT_EQ(analysis_layout_build(c.image, layout), analysis_layout_status::ok) << c.what;
        EXPECT_EQ(std::vector<std::uint16_t>(layout.raw_workspace.begin(), layout.raw_workspace.end()), c.entries) << c.what;
        EXPECT_EQ(layout.line_index.back(), c.entries.size()) << c.what;
    }
}

TEST(TapeAnalysisLayout, LongValuesAreNeverDrawnButTakeTheirTime)
{
    // A line holds 622 units: a 24-bit value of 622 units pushes the following dot to line 1.
    auto image = tap_image(1, {0x00, 0x70, 0x13, 0x00, 48});  // 0x1370 = 4976 cycles = 622 units
    analysis_layout layout;
    ASSERT_EQ(analysis_layout_build(image, layout), analysis_layout_status::ok);
    ASSERT_EQ(layout.raw_workspace.size(), 4u);  // 256 + 256 + 110, then the dot
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(analysis_entry_length(layout.raw_workspace[i]), -1);
    EXPECT_EQ(analysis_entry_length(layout.raw_workspace[3]), 48);
    EXPECT_EQ(std::vector<std::uint32_t>(layout.line_index.begin(), layout.line_index.end()), (std::vector<std::uint32_t>{0, 3, 4}));
}

TEST(TapeAnalysisLayout, ALayoutOverTheMemoryBudgetIsRefusedAndLeavesNothing)
{
    // Sixteen of the longest 24-bit values: 64 bytes of tape that ask for 8,192 slices each.
    std::vector<std::uint8_t> longest;
    for (int i = 0; i < 16; ++i)
        longest.insert(longest.end(), {0x00, 0xFF, 0xFF, 0xFF});
    auto image = tap_image(1, {});
    image.insert(image.end(), longest.begin(), longest.end());
    analysis_layout whole;
    ASSERT_EQ(analysis_layout_build(image, whole), analysis_layout_status::ok);
    const std::uint64_t entry_bytes = whole.raw_workspace.size() * sizeof(std::uint16_t);
    const std::uint64_t all_bytes = entry_bytes + whole.line_index.size() * sizeof(std::uint32_t) +
                                    whole.offset_map.size() * sizeof(std::uint32_t);
    ASSERT_EQ(whole.raw_workspace.size(), 16u * 8192u);

    struct Case {
        std::uint64_t budget;
        analysis_layout_status status;
    };
    const Case cases[] = {
        {entry_bytes - 1, analysis_layout_status::no_raw_workspace},
        {entry_bytes, analysis_layout_status::no_index_workspace},
        {all_bytes - 1, analysis_layout_status::no_index_workspace},
        {all_bytes, analysis_layout_status::ok},
    };
    for (const Case &c : cases) {
        analysis_layout layout = whole;  // a refused layout replaces what was there by nothing
        EXPECT_EQ(analysis_layout_build(image, layout, {.memory_budget = c.budget}), c.status) << c.budget;
        if (c.status != analysis_layout_status::ok) {
            EXPECT_EQ(layout.line_count(), 0u) << c.budget;
            EXPECT_TRUE(layout.raw_workspace.empty()) << c.budget;
            EXPECT_TRUE(layout.offset_map.empty()) << c.budget;
        } else {
            EXPECT_EQ(layout.raw_workspace, whole.raw_workspace);
        }
    }
}

TEST(TapeAnalysisLayout, EmptyAndHeaderOnlyImagesGiveOneEmptyLine)
{
    for (std::size_t size : {std::size_t{0}, std::size_t{10}, tape_header_size}) {
        std::vector<std::uint8_t> image = tap_image(1, {});
        image.resize(size);
        analysis_layout layout;
        ASSERT_EQ(analysis_layout_build(image, layout), analysis_layout_status::ok) << size;
        EXPECT_TRUE(layout.raw_workspace.empty());
        EXPECT_EQ(layout.line_count(), 1u);
        EXPECT_EQ(layout.offset_map.size(), size);
    }
}

TEST(TapeAnalysisLayout, DmpSamplesAfterAnOverflowAreLong)
{
    std::vector<std::uint8_t> image(tape_header_size, 0);
    std::memcpy(image.data(), "DC2N-TAP-RAW", 12);
    // C64 PAL: 0xFFFF overflows into the next sample, which is long whatever its size.
    for (std::uint8_t b : {0xFF, 0xFF, 0x02, 0x00, 0x02, 0x00})
        image.push_back(b);
    analysis_layout layout;
    ASSERT_EQ(analysis_layout_build(image, layout), analysis_layout_status::ok);
    // 4036 units = 15 slices of 256 and one of 196; then a long 1-unit slice; then a short 1.
    ASSERT_EQ(layout.raw_workspace.size(), 18u);
    EXPECT_EQ(layout.raw_workspace[16], analysis_long_bit | 1);
    EXPECT_EQ(layout.raw_workspace[17], 1);
}

TEST(TapeAnalysisDrawing, DotsAreTwoPixelsAlongTheLengthAxisInBothLayouts)
{
    auto image = tap_image(1, {0x30, 0x00, 0x00, 0x08, 0x00, 0x42});  // short, long (no dot), short
    analysis_layout layout;
    ASSERT_EQ(analysis_layout_build(image, layout), analysis_layout_status::ok);
    std::vector<analysis_segment> dots;
    analysis_lines_segments(layout, 0, 10, 3, true, 396, dots);
    ASSERT_EQ(dots.size(), 2u);
    EXPECT_EQ((std::vector<int>{dots[0].x1, dots[0].y1, dots[0].x2, dots[0].y2}),
              (std::vector<int>{0x60, 3, 0x61, 3}));
    dots.clear();
    analysis_lines_segments(layout, 0, 10, 7, false, 512, dots);
    ASSERT_EQ(dots.size(), 2u);
    EXPECT_EQ((std::vector<int>{dots[1].x1, dots[1].y1, dots[1].x2, dots[1].y2}),
              (std::vector<int>{7, 512 - 0x84, 7, 512 - 0x84 - 1}));
}

TEST(TapeAnalysisDrawing, NoLinePastTheLastIsDrawn)
{
    // 20 pulses of 100 units: 2000 units, lines 0 to 3; asking for a page of 396 draws those.
    std::vector<std::uint8_t> image = tap_image(1, {});
    for (int i = 0; i < 20; ++i)
        image.push_back(100);
    analysis_layout layout;
    ASSERT_EQ(analysis_layout_build(image, layout), analysis_layout_status::ok);
    EXPECT_EQ(layout.line_count(), 4u);
    std::vector<analysis_segment> dots;
    analysis_lines_segments(layout, 0, 396, 0, true, 396, dots);
    EXPECT_EQ(dots.size(), 20u);
    for (const auto &d : dots)
        EXPECT_LT(d.y1, 4);
}

TEST(TapeAnalysisDrawing, ScrollPlanMovesThePageAndDrawsOnlyTheUncoveredLines)
{
    struct Case {
        std::int64_t from, to;
        int page;
        bool full;
        int copy_from, copy_to, copy_count, draw_at, draw_count;
    };
    const Case cases[] = {
        {10, 11, 396, false, 1, 0, 395, 395, 1},   // one line down: one line drawn
        {10, 9, 396, false, 0, 1, 395, 0, 1},      // one line up
        {10, 10, 396, false, 0, 0, 396, 0, 0},     // no move: nothing drawn
        {0, 396, 396, true, 0, 0, 0, 0, 0},        // a page or more: full redraw
        {500, 104, 396, true, 0, 0, 0, 0, 0},
        {500, 105, 396, false, 0, 395, 1, 0, 395},
    };
    for (const Case &c : cases) {
        const analysis_scroll_step s = analysis_scroll_plan(c.from, c.to, c.page);
        EXPECT_EQ(s.full_redraw, c.full) << c.from << "->" << c.to;
        if (c.full)
            continue;
        EXPECT_EQ(s.copy_from, c.copy_from) << c.from << "->" << c.to;
        EXPECT_EQ(s.copy_to, c.copy_to) << c.from << "->" << c.to;
        EXPECT_EQ(s.copy_count, c.copy_count) << c.from << "->" << c.to;
        EXPECT_EQ(s.draw_at, c.draw_at) << c.from << "->" << c.to;
        EXPECT_EQ(s.draw_count, c.draw_count) << c.from << "->" << c.to;
    }
}

namespace {

// The layout rules written out plainly, one decoded value after another with the position x
// carried within the line, to hold the fast layout against.
struct plain_layout {
    std::vector<std::uint16_t> entries;
    std::vector<std::uint32_t> line_index{0};
    std::vector<std::uint32_t> offset_map;  // every byte: the line of the value it belongs to
};

plain_layout lay_out_plainly(const std::vector<std::uint8_t> &image)
{
    plain_layout out;
    tape_header header;
    std::vector<tape_pulse> pulses;
    if (tape_header_parse(image, header))
        pulses = tape_pulses_decode(image, header);
    std::uint32_t line = 0;
    std::uint32_t x = 0;
    auto entry = [&](std::uint16_t bits, std::uint32_t width) {
        out.entries.push_back(bits);
        x += width;
        if (x > 621) {
            ++line;
            x -= 622;
            out.line_index.push_back(static_cast<std::uint32_t>(out.entries.size()));
        }
    };
    // The header's bytes go with the first value, a value's other bytes with the value.
    out.offset_map.assign(image.size(), 0);
    std::vector<std::uint32_t> value_lines;
    for (const tape_pulse &p : pulses) {
        value_lines.push_back(line);
        if (!p.is_long) {
            entry(static_cast<std::uint16_t>(p.units), p.units);
            continue;
        }
        std::uint32_t rest = p.units;
        for (; rest > 256; rest -= 256)
            entry(0x8000 | 256, 256);
        entry(static_cast<std::uint16_t>(0x8000 | rest), rest);
    }
    out.line_index.push_back(static_cast<std::uint32_t>(out.entries.size()));
    for (std::size_t k = 0; k < pulses.size(); ++k) {
        const std::size_t end = k + 1 < pulses.size() ? pulses[k + 1].position : image.size();
        std::fill(out.offset_map.begin() + pulses[k].position, out.offset_map.begin() + end, value_lines[k]);
    }
    return out;
}

} // namespace

TEST(TapeAnalysisLayout, AgreesWithThePlainRulesOnMixedImages)
{
    // TAP of every version (0 bytes and truncated 24-bit values among ordinary pulses), an
    // unknown signature, and DMP of several platforms with overflows and odd lengths.
    std::uint32_t seed = 12345;
    auto random = [&seed](std::uint32_t below) {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 16) % below;
    };
    const char *signatures[] = {"C64-TAPE-RAW", "C16-TAPE-RAW", "XXXXXXXXXXXX", "DC2N-TAP-RAW"};
    for (int n = 0; n < 400; ++n) {
        std::vector<std::uint8_t> image(tape_header_size, 0);
        std::memcpy(image.data(), signatures[n % 4], 12);
        image[12] = static_cast<std::uint8_t>(random(4));
        image[13] = static_cast<std::uint8_t>(random(4));
        image[14] = static_cast<std::uint8_t>(random(3));
        const std::uint32_t size = random(2500);
        for (std::uint32_t i = 0; i < size; ++i) {
            const std::uint32_t r = random(16);
            image.push_back(static_cast<std::uint8_t>(r == 0 ? 0 : r == 1 ? 0xFF : r < 4 ? random(256) : 0x30 + random(40)));
            if (n % 8 == 7 && r < 3)  // DMP overflows, many of them
                image.insert(image.end(), {0xFF, 0xFF});
        }
        const plain_layout plain = lay_out_plainly(image);
        // However the work is shared out, down to pieces of a few bytes (long values and DMP
        // overflows then lie across the pieces' borders), the arrays are the same.
        const analysis_layout_split splits[] = {{}, {1 + random(40), 1}, {1 + random(40), 3}, {2 + 2 * random(20), 2}};
        for (const analysis_layout_split &split : splits) {
            analysis_layout layout;
            ASSERT_EQ(analysis_layout_build(image, layout, split), analysis_layout_status::ok) << n;
            ASSERT_EQ(std::vector<std::uint16_t>(layout.raw_workspace.begin(), layout.raw_workspace.end()), plain.entries) << n;
            ASSERT_EQ(std::vector<std::uint32_t>(layout.line_index.begin(), layout.line_index.end()), plain.line_index) << n;
            ASSERT_EQ(std::vector<std::uint32_t>(layout.offset_map.begin(), layout.offset_map.end()), plain.offset_map)
                << n << " in pieces of " << split.piece_bytes;
        }
    }
}

TEST(TapeAnalysisLayout, LargeImagesAgreeWithThePlainRulesWhicheverWayTheWorkIsShared)
{
    // Several pieces of the default size on several threads, and the arrays exactly sized.
    struct Case {
        const char *what;
        std::vector<std::uint8_t> image;
    };
    std::uint32_t seed = 99;
    auto random = [&seed](std::uint32_t below) {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 16) % below;
    };
    auto noisy_tap = [&](std::uint8_t version) {
        std::vector<std::uint8_t> image = tap_image(version, {});
        while (image.size() < (std::size_t{5} << 20)) {
            const std::uint32_t r = random(1000);
            if (r == 0)
                image.insert(image.end(), {0, static_cast<std::uint8_t>(random(256)), static_cast<std::uint8_t>(random(256)),
                                           static_cast<std::uint8_t>(random(4))});
            else
                image.push_back(static_cast<std::uint8_t>(r < 10 ? random(256) : 0x30 + random(40)));
        }
        return image;
    };
    std::vector<std::uint8_t> dmp(tape_header_size, 0);
    std::memcpy(dmp.data(), "DC2N-TAP-RAW", 12);
    while (dmp.size() < (std::size_t{3} << 20) + 1) {
        const std::uint32_t sample = random(50) == 0 ? 0xFFFF : 80 + random(400);
        dmp.insert(dmp.end(), {static_cast<std::uint8_t>(sample), static_cast<std::uint8_t>(sample >> 8)});
    }
    dmp.pop_back();  // a lone last byte
    const Case cases[] = {{"TAP v1", noisy_tap(1)}, {"TAP v0", noisy_tap(0)}, {"DMP", dmp}};
    for (const Case &c : cases) {
        const plain_layout plain = lay_out_plainly(c.image);
        analysis_layout layout;
        ASSERT_EQ(analysis_layout_build(c.image, layout, {std::size_t{1} << 20, 4}), analysis_layout_status::ok) << c.what;
        EXPECT_TRUE(std::equal(layout.raw_workspace.begin(), layout.raw_workspace.end(), plain.entries.begin(),
                               plain.entries.end())) << c.what;
        EXPECT_TRUE(std::equal(layout.line_index.begin(), layout.line_index.end(), plain.line_index.begin(),
                               plain.line_index.end())) << c.what;
        EXPECT_TRUE(std::equal(layout.offset_map.begin(), layout.offset_map.end(), plain.offset_map.begin(),
                               plain.offset_map.end())) << c.what;
        EXPECT_EQ(layout.raw_workspace.capacity(), layout.raw_workspace.size()) << c.what;
        EXPECT_EQ(layout.line_index.capacity(), layout.line_index.size()) << c.what;
        EXPECT_EQ(layout.offset_map.capacity(), layout.offset_map.size()) << c.what;
    }
}
