// Geometry and colours of the tape layout bar under the interactive report: the whole tape
// from left to right, one rectangle per entry. Display-free so it can be tested alone.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "report/report_entry.h"

// Horizontal extent of an entry on the bar; the rectangle always spans the bar's full height.
struct bar_span {
    int x = 0;      // left edge
    int width = 0;  // at least 1 for any non-negative span
};

// The rectangle of an entry from start_fraction s to end_fraction e on a bar bar_width wide.
bar_span layout_bar_span(double s, double e, int bar_width);
// The part of that rectangle that lies on the bar, the part that is drawn; width 0 when none does.
bar_span layout_bar_span_drawn(double s, double e, int bar_width);

// Start and end fractions of an entry, as the click test reads them from the list's rows.
struct bar_fractions {
    double start = 0.0;
    double end = 0.0;
};

// Index (into entries, in the order given) of the first entry under a click at pointer_x,
// or -1 when the click lies outside every entry.
int layout_bar_entry_at(double pointer_x, int bar_width, std::span<const bar_fractions> entries);

// Colours of the bar, as RGB.
struct bar_rgb {
    std::uint8_t r, g, b;
};
constexpr bar_rgb bar_green{0, 255, 0};    // background: a readable tape
constexpr bar_rgb bar_yellow{255, 255, 0}; // a file with read or checkbyte errors
constexpr bar_rgb bar_red{255, 0, 0};      // nothing recognised there
constexpr bar_rgb bar_blue{0, 0, 255};     // the selected entry
constexpr bar_rgb bar_black{0, 0, 0};      // no report loaded

// Painted yellow: the entry has read errors, or a checkbyte that is not OK.
bool layout_bar_entry_yellow(const report_entry &e);
// Painted red (over yellow): the console recognised nothing there.
bool layout_bar_entry_red(const report_entry &e);
// Whether highlighting this entry must repaint the unrecognised stretches red afterwards, so a
// highlighted file never hides one; a highlighted pause or unrecognised stretch stays blue.
bool layout_bar_highlight_keeps_red(const report_entry &e);

// What the bar draws of one entry.
struct bar_item {
    double start_fraction = 0.0;
    double end_fraction = 0.0;
    bool yellow = false;  // layout_bar_entry_yellow
    bool red = false;     // layout_bar_entry_red
};
bar_item layout_bar_item(const report_entry &e);

// The rectangles that paint the same pixels of a bar bar_width wide as the spans of the items
// for which wanted holds, drawn one by one: each within the bar, and spans that overlap or touch
// the one before as one rectangle, so a tape of a million short entries costs no more than the
// bar is wide.
std::vector<bar_span> layout_bar_runs(std::span<const bar_item> items, bool bar_item::*wanted, int bar_width);
