// Layout of a tape image's pulses into plot lines for the graphical tape analysis.
#pragma once

#include "codec/tape_format.h"

#include <cstdint>
#include <cstdlib>
#include <new>
#include <span>
#include <string>
#include <utility>
#include <vector>

constexpr std::uint32_t analysis_line_units = 622;  // tape time of one plot line, in units
constexpr std::uint32_t analysis_slice_units = 256; // widest slice of a long pulse
constexpr std::uint16_t analysis_long_bit = 0x8000; // entry is a slice of a long pulse
constexpr std::uint32_t analysis_empty_lines = 395; // line count before the first parse

void *analysis_array_allocate(std::size_t bytes);
void analysis_array_free(void *p) noexcept;

// Allocator of the layout arrays: no zeroing (the filling pass writes every element) and
// large blocks on huge pages where available.
template <class T> struct analysis_array_allocator {
    using value_type = T;
    analysis_array_allocator() = default;
    template <class U> analysis_array_allocator(const analysis_array_allocator<U> &) {}
    T *allocate(std::size_t n) { return static_cast<T *>(analysis_array_allocate(n * sizeof(T))); }
    void deallocate(T *p, std::size_t) noexcept { analysis_array_free(p); }
    template <class U> void construct(U *p) noexcept { ::new (static_cast<void *>(p)) U; }
    template <class U, class... Args> void construct(U *p, Args &&...args)
    {
        ::new (static_cast<void *>(p)) U(std::forward<Args>(args)...);
    }
    template <class U> bool operator==(const analysis_array_allocator<U> &) const { return true; }
};
template <class T> using analysis_array = std::vector<T, analysis_array_allocator<T>>;

// The laid-out plot: each array sized exactly by a counting pass.
struct analysis_layout {
    // Short entry: bits 0-14 its length (0-255). Long slice: bit 15 set, bits 0-8 its width (1-256).
    analysis_array<std::uint16_t> raw_workspace;
    // Line k holds entries line_index[k] .. line_index[k + 1] - 1; one more slot than lines.
    analysis_array<std::uint32_t> line_index;
    // Per image byte: the line of the value whose coding starts there.
    analysis_array<std::uint32_t> offset_map;

    std::uint32_t line_count() const
    {
        return line_index.empty() ? 0 : static_cast<std::uint32_t>(line_index.size() - 1);
    }
};

// How the layout shares out its work: the image in pieces of about piece_bytes, laid out on
// up to threads threads at once (0: one per processor the program may run on, at most 8).
// The arrays do not depend on it. A layout whose arrays would take more than memory_budget
// bytes (0: the memory the system has available) is refused like one that cannot be
// allocated: a few MB of long pulses can ask for many GB, and the system would rather swap
// or end the program than refuse the allocation.
struct analysis_layout_split {
    std::size_t piece_bytes = std::size_t{1} << 20;
    unsigned threads = 0;
    std::uint64_t memory_budget = 0;
};

enum class analysis_layout_status {
    ok,
    no_raw_workspace,   // the entry array could not be allocated
    no_index_workspace, // the line index or the offset map could not be allocated
};

// Decodes image (header included) and lays its pulses out into out, replacing its contents.
analysis_layout_status analysis_layout_build(std::span<const std::uint8_t> image, analysis_layout &out,
                                             analysis_layout_split split = {});

// A short entry's pulse length, or -1 for a long slice (which is never drawn).
inline int analysis_entry_length(std::uint16_t entry)
{
    return (entry & analysis_long_bit) ? -1 : static_cast<int>(entry & 0x7FFF);
}

// A dot of the plot as a line segment from (x1, y1) to (x2, y2), laid out like GdkSegment.
struct analysis_segment {
    int x1, y1, x2, y2;
};

// Appends the dots of lines first .. first + count - 1 (those that exist) drawn at positions
// pos, pos + 1, ... along the tape axis: rows in the vertical layout, columns in the horizontal
// one (height is the area's height, which the horizontal layout measures lengths up from).
void analysis_lines_segments(const analysis_layout &layout, std::int64_t first, std::int64_t count, int pos,
                             bool vertical, int height, std::vector<analysis_segment> &out);

// What a scroll from old_first to new_first does to a page of page lines.
struct analysis_scroll_step {
    bool full_redraw = false; // a page or more: draw the page anew
    int copy_from = 0;        // positions copy_from .. copy_from + copy_count - 1 of the pixmap
    int copy_to = 0;          // move to copy_to ..
    int copy_count = 0;
    int draw_at = 0;    // positions draw_at .. draw_at + draw_count - 1 are cleared and
    int draw_count = 0; // get the lines that now fall into them
    int delta = 0;      // new_first - old_first
};
analysis_scroll_step analysis_scroll_plan(std::int64_t old_first, std::int64_t new_first, int page);
