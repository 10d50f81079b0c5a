// Geometry and colours of the tape layout bar.
#include "report/layout_bar.h"

#include <climits>
#include <cmath>

namespace {

// Entries beyond the tape's end or far before it still give representable pixel values.
int to_pixels(double v)
{
    if (!(v > INT_MIN / 2))  // also catches NaN
        return INT_MIN / 2;
    if (v > INT_MAX / 2)
        return INT_MAX / 2;
    return static_cast<int>(v);
}

}  // namespace

bar_span layout_bar_span(double s, double e, int bar_width)
{
    bar_span span;
    span.x = to_pixels(std::trunc((bar_width - 1) * s));
    span.width = to_pixels(std::round((e - s) * bar_width + 0.5));
    return span;
}

int layout_bar_entry_at(double pointer_x, int bar_width, std::span<const bar_fractions> entries)
{
    if (bar_width <= 0)
        return -1;
    const double pos = (pointer_x + 1) / bar_width;
    for (std::size_t i = 0; i < entries.size(); ++i)
        if (entries[i].start <= pos && pos < entries[i].end)
            return static_cast<int>(i);
    return -1;
}

bool layout_bar_entry_yellow(const report_entry &e) { return entry_fault_suspected(e); }

bool layout_bar_entry_red(const report_entry &e) { return entry_is_unrecognised(e); }

bool layout_bar_highlight_keeps_red(const report_entry &e)
{
    return !entry_is_pause(e) && !entry_is_unrecognised(e);
}
