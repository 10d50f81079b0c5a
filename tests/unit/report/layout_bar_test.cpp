// Geometry and colours of the tape layout bar.
#include "report/layout_bar.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

namespace {

TEST(layout_bar, entry_rectangles)
{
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
    EXPECT_EQ(layout_bar_entry_at(0, 200, from_zero), 0);
    EXPECT_EQ(layout_bar_entry_at(0, 200, {}), -1);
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
