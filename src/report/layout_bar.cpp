// Geometry and colours of the tape layout bar.
#include "report/layout_bar.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace {

// Entries beyond the tape's end or far before it still give representable pixel values.
int to_pixels(double v)
{
    // Half the int range is the limit so that layout_bar_span_drawn can add two of these results,
    // x and width, without overflow: the largest sum is INT_MAX - 1.
    if (!(v > INT_MIN / 2))  // also catches NaN
        return INT_MIN / 2;
    if (v > INT_MAX / 2)
        return INT_MAX / 2;
    return static_cast<int>(v);
}

}  // namespace

// With s 0.5, e 0.75 and bar_width 200, x is 99.5 cut to 99 and width is 50.5 rounded to 51. The
// added 0.5 gives an entry of zero length one pixel.
bar_span layout_bar_span(double s, double e, int bar_width)
{
    bar_span span;
    span.x = to_pixels(std::trunc((bar_width - 1) * s));
    span.width = to_pixels(std::round((e - s) * bar_width + 0.5));
    return span;
}

bar_span layout_bar_span_drawn(double s, double e, int bar_width)
{
    const bar_span span = layout_bar_span(s, e, bar_width);
    const int x = std::max(span.x, 0);
    const int x_end = std::min(span.x + span.width, bar_width);
    if (span.width <= 0 || x_end <= x)
        return {};
    return {x, x_end - x};
}

int layout_bar_entry_at(double pointer_x, int bar_width, std::span<const bar_fractions> entries)
{
    if (bar_width <= 0)
        return -1;
    const double pos = (pointer_x + 1) / bar_width;
    // Ends are exclusive, so a click exactly where two entries meet goes to the one that starts
    // there; where entries overlap, the lowest index wins.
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

bar_item layout_bar_item(const report_entry &e)
{
    return {e.start_fraction, e.end_fraction, layout_bar_entry_yellow(e), layout_bar_entry_red(e)};
}

std::vector<bar_span> layout_bar_runs(std::span<const bar_item> items, bool bar_item::*wanted, int bar_width)
{
    std::vector<bar_span> runs;
    int start = 0, end = 0;  // the run being gathered, [start, end); empty when equal
    for (const bar_item &item : items) {
        if (!(item.*wanted))
            continue;
        // Only the part on the bar: what lies beyond is not drawn anyway.
        const bar_span span = layout_bar_span_drawn(item.start_fraction, item.end_fraction, bar_width);
        if (span.width <= 0)
            continue;
        const int x = span.x;
        const int x_end = span.x + span.width;
        // Touching counts as well: [10, 15) and [15, 20) become [10, 20). Only the run being
        // gathered is compared, so items out of tape order can leave runs that overlap, which
        // still paint the same pixels.
        if (end > start && x <= end && x_end >= start) {
            start = std::min(start, x);
            end = std::max(end, x_end);
            continue;
        }
        if (end > start)
            runs.push_back({start, end - start});
        start = x;
        end = x_end;
    }
    // The loop stores a run only when the next one begins, so the last is still held here.
    if (end > start)
        runs.push_back({start, end - start});
    return runs;
}
