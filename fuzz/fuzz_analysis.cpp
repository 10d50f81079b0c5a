// The analysis layout of any image: every image offset a jump may ask for maps to a line of
// the plot, the layout is the one the pulses make (worked out here the slow way), and the
// drawing and scrolling steps stay inside the plot and the page.
#include "fuzz_targets.h"
#include "harness_support.h"

#include "tape/tape_analysis.h"
#include "codec/tape_format.h"

namespace
{

std::string at(std::size_t i)
{
    return "at " + std::to_string(i);
}

// Lays the pulses out one entry at a time, as the plot is described: an entry lies in the line
// in which it begins, and a long pulse is cut into slices of at most 256 units.
void check_against_pulses(std::span<const std::uint8_t> image, const analysis_layout &layout)
{
    tape_header header;
    if (!tape_header_parse(image, header)) {
        FUZZ_CHECK(layout.raw_workspace.empty() && layout.line_count() == 1,
                   "an image without header has no pulses");
        return;
    }
    std::uint64_t time = 0;
    std::size_t e = 0;
    auto entry = [&](std::uint16_t expected, std::uint32_t width) {
        const std::uint64_t line = time / analysis_line_units;
        const bool ok = e < layout.raw_workspace.size() && layout.raw_workspace[e] == expected &&
                        line < layout.line_count() && layout.line_index[line] <= e &&
                        e < layout.line_index[line + 1];
        time += width;
        ++e;
        return FUZZ_CHECK(ok, "entry " + std::to_string(e - 1));
    };
    for (const tape_pulse &p : tape_pulses_decode(image, header)) {
        if (!FUZZ_CHECK(layout.offset_map[p.position] == time / analysis_line_units,
                        "line of the value " + at(p.position)))
            return;
        if (!p.is_long) {
            if (!entry(static_cast<std::uint16_t>(p.units), p.units))
                return;
            continue;
        }
        std::uint32_t rest = p.units;
        while (rest > analysis_slice_units) {
            if (!entry(analysis_long_bit | analysis_slice_units, analysis_slice_units))
                return;
            rest -= analysis_slice_units;
        }
        if (!entry(static_cast<std::uint16_t>(analysis_long_bit | rest), rest))
            return;
    }
    FUZZ_CHECK(e == layout.raw_workspace.size(), "no entry more than the pulses make");
    FUZZ_CHECK(time / analysis_line_units + 1 == layout.line_count(), "no line more than the tape lasts");
}

void check_segments(const analysis_layout &layout, std::uint32_t controls)
{
    const std::int64_t lines = layout.line_count();
    const std::int64_t first = static_cast<std::int64_t>(controls & 0xFFFF) % (lines + 8) - 4;
    const std::int64_t count = controls >> 16 & 0x3F;
    const bool vertical = (controls & 0x400000) != 0;
    constexpr int height = 600;
    constexpr int pos = 3;
    std::vector<analysis_segment> segments;
    analysis_lines_segments(layout, first, count, pos, vertical, height, segments);

    std::size_t dots = 0;
    for (std::int64_t line = std::max<std::int64_t>(first, 0); line < std::min(first + count, lines); ++line)
        for (std::uint32_t e = layout.line_index[line]; e < layout.line_index[line + 1]; ++e)
            dots += analysis_entry_length(layout.raw_workspace[e]) >= 0 ? 1 : 0;
    FUZZ_CHECK(segments.size() == dots, "one dot per short entry");
    for (const analysis_segment &s : segments) {
        const int along = vertical ? s.y1 : s.x1;
        const int length = vertical ? s.x1 : height - s.y1;
        FUZZ_CHECK(along >= pos && along < pos + count, "a dot lies in its line's row");
        FUZZ_CHECK(length >= 0 && length <= 2 * 255, "a dot lies on the length axis");
    }
}

void check_scroll_plan(std::uint32_t controls)
{
    const int page = static_cast<int>(controls % 700) + 1;
    const std::int64_t old_first = static_cast<std::int32_t>(controls * 2654435761u) % 5000;
    const std::int64_t new_first = old_first + static_cast<std::int8_t>(controls >> 24) * 9;
    const analysis_scroll_step step = analysis_scroll_plan(old_first, new_first, page);
    if (step.full_redraw)
        return;
    FUZZ_CHECK(step.copy_count >= 0 && step.copy_from >= 0 && step.copy_to >= 0 &&
                   step.copy_from + step.copy_count <= page && step.copy_to + step.copy_count <= page,
               "a scroll copies inside the page");
    FUZZ_CHECK(step.draw_at >= 0 && step.draw_count >= 0 && step.draw_at + step.draw_count <= page,
               "a scroll draws inside the page");
}

} // namespace

int fuzz_analysis(const std::uint8_t *data, std::size_t size)
{
    fuzz_input in(data, size);
    const std::span<const std::uint8_t> image = in.rest();
    // The image's last bytes also choose the lines drawn and the scroll.
    fuzz_input controls = in;
    const std::uint32_t drawing = controls.take_u32();
    const std::uint32_t scroll = controls.take_u32();

    analysis_layout layout;
    if (!FUZZ_CHECK(analysis_layout_build(image, layout) == analysis_layout_status::ok,
                    "small images are laid out"))
        return 0;
    const std::uint32_t lines = layout.line_count();
    if (!FUZZ_CHECK(lines >= 1 && layout.offset_map.size() == image.size(), ""))
        return 0;
    FUZZ_CHECK(layout.line_index.front() == 0 && layout.line_index.back() == layout.raw_workspace.size(), "");
    for (std::size_t k = 0; k + 1 < layout.line_index.size(); ++k)
        if (!FUZZ_CHECK(layout.line_index[k] <= layout.line_index[k + 1], "line " + std::to_string(k)))
            return 0;
    // A jump to any offset of the image lands on a line of the plot.
    for (std::size_t i = 0; i < layout.offset_map.size(); ++i)
        if (!FUZZ_CHECK(layout.offset_map[i] < lines, at(i)))
            return 0;

    check_against_pulses(image, layout);
    check_segments(layout, drawing);
    check_scroll_plan(scroll);
    return 0;
}
