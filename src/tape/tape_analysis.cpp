// Lays a tape image's pulses out into plot lines: a counting pass sizes every array exactly,
// a second pass fills them, so a large image costs only the arrays themselves.
//
// Every width is at most 256 units, less than a line, so an entry moves to the next line at
// most once and the position within the line is always the tape time so far modulo 622: an
// entry lies in line (time before it) / 622. Working from the running time keeps the loops
// free of the carried "position in line" and lets the counting pass be a plain sum.
#include "tape/tape_analysis.h"

#include <cstdint>
#include <limits>
#include <new>
#include <stdexcept>

#if defined(__linux__)
#include <sys/mman.h>
#endif

void *analysis_array_allocate(std::size_t bytes)
{
    // Large arrays go on huge pages where the system offers them: a 40 MB image needs
    // some 270 MB of arrays, and faulting that in 4 KiB pages costs more than the layout.
    constexpr std::size_t huge = std::size_t{2} << 20;
    if (bytes >= huge) {
        void *p = std::aligned_alloc(huge, (bytes + huge - 1) / huge * huge);
        if (!p)
            throw std::bad_alloc();
#if defined(__linux__) && defined(MADV_HUGEPAGE)
        madvise(p, (bytes + huge - 1) / huge * huge, MADV_HUGEPAGE);
#endif
        return p;
    }
    void *p = std::malloc(bytes ? bytes : 1);
    if (!p)
        throw std::bad_alloc();
    return p;
}

void analysis_array_free(void *p) noexcept { std::free(p); }

namespace {

constexpr std::uint32_t max_width = analysis_slice_units;
static_assert(max_width < analysis_line_units, "an entry must move on by at most one line");

// One pass over the image. The counting pass (fill = false) only adds up entries and time;
// the filling pass writes the entries, the line starts and the line of every image byte.
template <bool fill> struct layout_pass {
    std::uint16_t *entries_out = nullptr;
    std::uint32_t *index_out = nullptr;
    std::uint32_t *map_out = nullptr;
    std::size_t index_scratch = 0;  // last slot of the line index, rewritten at the end

    std::uint64_t entries = 0;
    std::uint64_t time = 0;  // units since the first pulse
    std::uint32_t line = 0;  // time / 622 (filling pass only)
    std::size_t mapped = 0;  // image bytes whose line is already written
    std::uint32_t value_line = 0;

    void emit(std::uint16_t bits, std::uint32_t width)
    {
        ++entries;
        time += width;
        if constexpr (fill) {
            entries_out[entries - 1] = bits;
            const std::uint32_t next = static_cast<std::uint32_t>(time / analysis_line_units);
            // No branch: the boundary falls at random among ordinary pulses.
            index_out[next != line ? next : index_scratch] = static_cast<std::uint32_t>(entries);
            line = next;
        }
    }

    // A value starts at position: the bytes before it belong to the value before.
    void value_at(std::size_t position)
    {
        if constexpr (fill) {
            while (mapped < position)
                map_out[mapped++] = value_line;
            value_line = line;
        }
    }

    void take(const tape_pulse &pulse)
    {
        value_at(pulse.position);
        if (!pulse.is_long) {
            emit(static_cast<std::uint16_t>(pulse.units & 0x7FFF), pulse.units);
            return;
        }
        std::uint32_t rest = pulse.units;
        while (rest > max_width) {
            emit(static_cast<std::uint16_t>(analysis_long_bit | max_width), max_width);
            rest -= max_width;
        }
        emit(static_cast<std::uint16_t>(analysis_long_bit | rest), rest);
    }

    // Runs of one-byte TAP values, the bulk of every TAP image; stops at a 0 byte.
    std::size_t short_run(const std::uint8_t *data, std::size_t position, std::size_t size)
    {
        if constexpr (!fill) {
            std::uint64_t sum = 0;
            std::size_t start = position;
            while (position < size && data[position] != 0)
                sum += data[position++];
            entries += position - start;
            time += sum;
        } else {
            value_at(position);
            std::uint64_t t = time;
            std::uint64_t e = entries;
            std::uint32_t l = line;
            while (position < size) {
                const std::uint8_t b = data[position];
                if (b == 0)
                    break;
                map_out[position] = l;
                entries_out[e++] = b;
                t += b;
                const std::uint32_t next = static_cast<std::uint32_t>(t / analysis_line_units);
                index_out[next != l ? next : index_scratch] = static_cast<std::uint32_t>(e);
                l = next;
                ++position;
            }
            time = t;
            entries = e;
            line = l;
            mapped = position;
            value_line = l;
        }
        return position;
    }

    void run(std::span<const std::uint8_t> image, const tape_header &header)
    {
        tape_pulse_reader reader(image, header);
        tape_pulse pulse;
        if (tape_header_is_dmp(header)) {
            while (reader.next(pulse))
                take(pulse);
        } else {
            // The codec decodes the values that start with a 0 byte.
            const std::uint8_t *data = image.data();
            const std::size_t size = image.size();
            std::size_t position = tape_header_size;
            while (position < size) {
                position = short_run(data, position, size);
                if (position >= size)
                    break;
                reader.seek(position);
                if (!reader.next(pulse))
                    break;
                take(pulse);
                position = reader.position();
            }
        }
        if constexpr (fill) {
            while (mapped < image.size())
                map_out[mapped++] = value_line;
        }
    }
};

template <class T> bool allocate(analysis_array<T> &array, std::uint64_t n)
{
    if (n > std::numeric_limits<std::size_t>::max() / sizeof(T))
        return false;
    try {
        array.resize(static_cast<std::size_t>(n));
    } catch (const std::bad_alloc &) {
        return false;
    } catch (const std::length_error &) {
        return false;
    }
    return true;
}

} // namespace

analysis_layout_status analysis_layout_build(std::span<const std::uint8_t> image, analysis_layout &out)
{
    out = analysis_layout{};
    tape_header header;
    const bool has_header = tape_header_parse(image, header);

    layout_pass<false> count;
    if (has_header)
        count.run(image, header);
    // Entry and line numbers are 32-bit: a layout that needs more cannot be held.
    constexpr std::uint64_t limit = std::numeric_limits<std::uint32_t>::max();
    const std::uint64_t lines = count.time / analysis_line_units + 1;
    if (count.entries > limit || !allocate(out.raw_workspace, count.entries)) {
        out = analysis_layout{};
        return analysis_layout_status::no_raw_workspace;
    }
    if (lines >= limit || !allocate(out.line_index, lines + 1) || !allocate(out.offset_map, image.size())) {
        out = analysis_layout{};
        return analysis_layout_status::no_index_workspace;
    }

    layout_pass<true> filling;
    filling.entries_out = out.raw_workspace.data();
    filling.index_out = out.line_index.data();
    filling.map_out = out.offset_map.data();
    filling.index_scratch = static_cast<std::size_t>(lines);
    out.line_index[0] = 0;
    if (has_header)
        filling.run(image, header);
    else
        std::fill(out.offset_map.begin(), out.offset_map.end(), 0u);
    out.line_index[static_cast<std::size_t>(lines)] = static_cast<std::uint32_t>(filling.entries);
    return analysis_layout_status::ok;
}

void analysis_lines_segments(const analysis_layout &layout, std::int64_t first, std::int64_t count, int pos,
                             bool vertical, int height, std::vector<analysis_segment> &out)
{
    const std::int64_t lines = layout.line_count();
    for (std::int64_t k = 0; k < count; ++k) {
        const std::int64_t line = first + k;
        if (line < 0)
            continue;
        if (line >= lines)
            break;
        const std::uint32_t begin = layout.line_index[static_cast<std::size_t>(line)];
        const std::uint32_t end = layout.line_index[static_cast<std::size_t>(line) + 1];
        const int at = pos + static_cast<int>(k);
        for (std::uint32_t e = begin; e < end; ++e) {
            const int v = analysis_entry_length(layout.raw_workspace[e]);
            if (v < 0)
                continue;
            if (vertical)
                out.push_back({2 * v, at, 2 * v + 1, at});
            else
                out.push_back({at, height - 2 * v, at, height - 2 * v - 1});
        }
    }
}

analysis_scroll_step analysis_scroll_plan(std::int64_t old_first, std::int64_t new_first, int page)
{
    analysis_scroll_step step;
    const std::int64_t d = new_first - old_first;
    step.delta = static_cast<int>(d);
    if (d >= page || -d >= page) {
        step.full_redraw = true;
        return step;
    }
    const int di = static_cast<int>(d);
    if (di > 0) {
        step.copy_from = di;
        step.copy_to = 0;
        step.copy_count = page - di;
        step.draw_at = page - di;
        step.draw_count = di;
    } else {
        step.copy_from = 0;
        step.copy_to = -di;
        step.copy_count = page + di;
        step.draw_at = 0;
        step.draw_count = -di;
    }
    return step;
}
