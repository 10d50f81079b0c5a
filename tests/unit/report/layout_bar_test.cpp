// Geometry and colours of the tape layout bar.
#include "report/layout_bar.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <vector>

namespace {

// Checks the tape layout bar in three parts: the pixel rectangle of an entry, the entry found
// under a click, and the colours chosen for an entry. Positions are fractions of the tape, scaled
// by the width of the bar, and clicks are turned back into fractions to search the entries.
// Colours depend on the type, read errors and checkbyte result of a report entry, any of which may
// be unset.
TEST(layout_bar, entry_rectangles)
{
    // The ordinary cases fit x = s * (width - 1) and w = (e - s) * width + 1, with the products
    // cut to whole pixels. For 0.5 to 0.75 on 601 pixels that is 300 and 150 + 1 = 151. The added
    // pixel keeps an empty span visible. A huge start is capped at half the int range, so x plus
    // width still fits an int.
    struct {
        const char *name;
        double s, e;
        int width;
        int x, w;
    } cases[] = {
        {"quarter of a 601-pixel bar", 0.5, 0.75, 601, 300, 151},
        {"whole bar", 0.0, 1.0, 601, 0, 602},
        {"sub-pixel entry is one pixel", 0.1, 0.1005, 601, 60, 1},
        {"empty span is one pixel", 0.3, 0.3, 100, 29, 1},
        {"span of exactly one pixel", 0.0, 0.01, 100, 0, 2},
        {"left edge truncates", 0.999, 1.0, 100, 98, 1},
        {"beyond the end stays representable", 1e300, 1e300, 100, std::numeric_limits<int>::max() / 2, 1},
    };
    for (const auto &c : cases) {
        bar_span span = layout_bar_span(c.s, c.e, c.width);
        EXPECT_EQ(span.x, c.x) << c.name;
        EXPECT_EQ(span.width, c.w) << c.name;
    }
}

TEST(layout_bar, entry_under_a_click)
{
    // A bar of 100 pixels with entries from 0.1 to 0.5 and 0.5 to 0.9 (a gap at both ends).
    std::vector<bar_fractions> entries = {{0.1, 0.5}, {0.5, 0.9}};
    struct {
        double x;
        int expected;
    } cases[] = {
        {0, -1},   // (0 + 1) / 100 lies before the first entry
        {8, -1},   // 0.09
        {9, 0},    // 0.1: start is inclusive
        {48, 0},   // 0.49
        {49, 1},   // 0.5: end is exclusive, so the next entry
        {88, 1},   // 0.89
        {89, -1},  // 0.9, past the last entry
        {99, -1},
    };
    for (const auto &c : cases)
        EXPECT_EQ(layout_bar_entry_at(c.x, 100, entries), c.expected) << c.x;

    // The left-most pixel selects the entry that contains 1/W; overlapping entries give the first.
    std::vector<bar_fractions> from_zero = {{0.0, 0.6}, {0.005, 1.0}};
    // 1/200 = 0.005 lies in both entries, as the second starts exactly there; the first in the
    // list wins.
    EXPECT_EQ(layout_bar_entry_at(0, 200, from_zero), 0);
    EXPECT_EQ(layout_bar_entry_at(0, 200, {}), -1);
    // A bar without width has no entry under any click, even with entries in the list.
    EXPECT_EQ(layout_bar_entry_at(0, 0, from_zero), -1);
}

TEST(layout_bar, colours_per_entry)
{
    auto entry = [](const char *type, const char *errors, const char *check) {
        report_entry e;
        if (type)
            report_entry_set_type(e, type);
        if (errors)
            e.read_errors = errors;
        if (check)
            e.checkbyte = check;
        return e;
    };
    struct {
        report_entry e;
        bool yellow, red, keeps_red;
    } cases[] = {
        {entry("CBM DATA", nullptr, "OK"), false, false, true},
        {entry("CBM DATA", nullptr, nullptr), false, false, true},
        {entry("CBM DATA", nullptr, "FAIL"), true, false, true},
        {entry("CBM DATA", "3", "OK"), true, false, true},
        {entry("UNRECOGNIZED", nullptr, "FAIL"), true, true, false},
        {entry("UNRECOGNIZED (pilot)", nullptr, nullptr), false, true, false},
        {entry("PAUSE", nullptr, nullptr), false, false, false},
        {entry("PAUSE (long)", nullptr, nullptr), false, false, false},
        {entry(nullptr, nullptr, nullptr), false, false, true},
    };
    for (const auto &c : cases) {
        const char *name = c.e.type_descriptor ? c.e.type_descriptor->c_str() : "(unset)";
        EXPECT_EQ(layout_bar_entry_yellow(c.e), c.yellow) << name;
        EXPECT_EQ(layout_bar_entry_red(c.e), c.red) << name;
        EXPECT_EQ(layout_bar_highlight_keeps_red(c.e), c.keeps_red) << name;
    }
}

}  // namespace

namespace {

// The pixels of a bar width wide that the rectangles cover.
std::vector<bool> covered(const std::vector<bar_span> &spans, int width)
{
    std::vector<bool> pixels(static_cast<std::size_t>(width), false);
    for (const bar_span &s : spans)
        for (long long x = std::max(0, s.x); x < std::min<long long>(width, 0LL + s.x + s.width); ++x)
            pixels[static_cast<std::size_t>(x)] = true;
    return pixels;
}

}  // namespace

// Drawing the runs paints what drawing each entry would: no pixel more, none less, nothing off
// the bar, and far fewer rectangles for many short entries.
TEST(layout_bar, runs_paint_the_pixels_of_their_entries)
{
    const int width = 100;
    struct runs_case {
        const char *name;
        std::vector<bar_item> items;
    } cases[] = {
        {"side by side", {{0.0, 0.1, false, true}, {0.1, 0.2, false, true}, {0.2, 0.3, false, true}}},
        {"overlapping, one inside another",
         {{0.1, 0.5, false, true}, {0.2, 0.3, false, true}, {0.4, 0.6, false, true}}},
        {"gaps between", {{0.0, 0.05, false, true}, {0.5, 0.55, false, true}, {0.9, 0.95, false, true}}},
        {"out of order", {{0.6, 0.7, false, true}, {0.1, 0.2, false, true}, {0.15, 0.65, false, true}}},
        {"beyond both ends", {{-5.0, 0.1, false, true}, {0.95, 1e9, false, true}, {2.0, 3.0, false, true}}},
        {"an end before the start", {{0.5, 0.2, false, true}, {0.3, 0.3, false, true}}},
        {"only the wanted colour", {{0.0, 0.3, true, false}, {0.4, 0.5, false, true}, {0.6, 0.9, true, true}}},
    };
    for (const runs_case &c : cases) {
        std::vector<bar_span> each;
        for (const bar_item &item : c.items)
            if (item.red)
                each.push_back(layout_bar_span(item.start_fraction, item.end_fraction, width));
        const std::vector<bar_span> runs = layout_bar_runs(c.items, &bar_item::red, width);
        EXPECT_EQ(covered(runs, width), covered(each, width)) << c.name;
        for (const bar_span &run : runs) {
            EXPECT_GE(run.x, 0) << c.name;
            EXPECT_GT(run.width, 0) << c.name;
            EXPECT_LE(run.x + run.width, width) << c.name;
        }
    }

    // A million entries of a pulse or two each, every other one red: one rectangle.
    std::vector<bar_item> noise(1000000);
    for (std::size_t i = 0; i < noise.size(); ++i)
        noise[i] = {i / 1e6, (i + 1) / 1e6, false, i % 2 == 0};
    EXPECT_EQ(layout_bar_runs(noise, &bar_item::red, width).size(), 1u);
    EXPECT_TRUE(layout_bar_runs(noise, &bar_item::yellow, width).empty());
}
