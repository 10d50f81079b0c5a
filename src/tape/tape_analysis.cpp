// Lays a tape image's pulses out into plot lines: a counting pass sizes every array exactly
// and notes where each piece of the image starts, then the pieces fill their parts of the
// arrays side by side, so a large image costs only the arrays themselves.
//
// Every width is at most 256 units, less than a line, so an entry moves to the next line at
// most once and the position within the line is always the tape time so far modulo 622: an
// entry lies in line (time before it) / 622. Working from the running time keeps the loops
// free of the carried "position in line", lets the counting pass be a plain sum, and lets a
// piece start anywhere once the entries and the time before it are known.
//
// The counting pass too works on all pieces at once. Where a piece's values really begin is
// known only once the piece before has been walked (a value can lie across the border), so
// each piece is first counted from its nominal start, noting the first places it passes; the
// pieces are then joined up in order: the walk from a piece's true start reaches one of those
// places within a value or two, and from there on the counts are the ones already made. A
// piece whose walk never meets its true start's is counted again from there.
#include "tape/tape_analysis.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <new>
#include <stdexcept>
#include <thread>

#include <unistd.h>

#if defined(__linux__)
#include <sched.h>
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

void analysis_array_free(void *p) noexcept
{
    std::free(p);
}

namespace
{

constexpr std::uint32_t max_width = analysis_slice_units;
static_assert(max_width < analysis_line_units, "an entry must move on by at most one line");

// Entries a long pulse of units is cut into: slices of 256 and the rest (a 0-unit one alone).
std::uint64_t slice_count(std::uint32_t units)
{
    return units == 0 ? 1 : (units + max_width - 1) / max_width;
}

// Sum of count bytes, eight at a time.
std::uint64_t byte_sum(const std::uint8_t *bytes, std::size_t count)
{
    constexpr std::uint64_t low_bytes = 0x00FF00FF00FF00FFu;
    std::uint64_t total = 0;
    std::size_t i = 0;
    while (count - i >= 8) {
        // Four 16-bit lanes, each adding two bytes per word: 128 words fit below 65536.
        std::uint64_t lanes = 0;
        const std::size_t words = std::min<std::size_t>((count - i) / 8, 128);
        for (std::size_t w = 0; w < words; ++w, i += 8) {
            std::uint64_t word;
            std::memcpy(&word, bytes + i, 8);
            lanes += (word & low_bytes) + ((word >> 8) & low_bytes);
        }
        lanes = (lanes & 0x0000FFFF0000FFFFu) + ((lanes >> 16) & 0x0000FFFF0000FFFFu);
        total += (lanes & 0xFFFFFFFFu) + (lanes >> 32);
    }
    for (; i < count; ++i)
        total += bytes[i];
    return total;
}

// Entries and time of the pulses walked.
struct counting {
    std::uint64_t entries = 0;
    std::uint64_t time = 0; // units since the first pulse

    void short_run(const std::uint8_t *values, std::size_t, std::size_t count)
    {
        entries += count;
        time += byte_sum(values, count);
    }
    void pulse(const tape_pulse &p)
    {
        entries += p.is_long ? slice_count(p.units) : 1;
        time += p.units;
    }
};

// Where a piece of the image starts, and the entries and time before it.
struct piece_start {
    tape_pulse_reader::mark at;
    std::uint64_t entries;
    std::uint64_t time;
};

bool same_place(const tape_pulse_reader::mark &a, const tape_pulse_reader::mark &b)
{
    return a.position == b.position && a.previous_overflow == b.previous_overflow;
}

// One value at a time this often before a piece's walk goes on in one go.
constexpr int guess_steps = 16;

// A piece counted from its nominal start, before the piece before it is known.
struct piece_guess {
    counting total;                                                  // up to the piece's end
    tape_pulse_reader::mark end{};                                   // where that walk stopped
    std::vector<std::pair<tape_pulse_reader::mark, counting>> early; // first places, counts before
};

// Counts the piece from begin to end into guess, whose early places have room reserved (the
// helper threads allocate nothing).
void guess_piece(std::span<const std::uint8_t> image, const tape_header &header, std::size_t begin,
                 std::size_t end, piece_guess &guess)
{
    tape_pulse_reader::mark at{begin, false};
    guess.early.emplace_back(at, guess.total);
    for (int step = 0; step < guess_steps && at.position < end; ++step) {
        at = tape_pulses_walk(image, header, at, at.position + 1, guess.total);
        guess.early.emplace_back(at, guess.total);
    }
    guess.end = tape_pulses_walk(image, header, at, end, guess.total);
}

// Counts the piece from its true start at on top of counted (the counts before it), using
// its guess where the walk from at meets it; returns where the piece ends.
tape_pulse_reader::mark join_piece(std::span<const std::uint8_t> image, const tape_header &header,
                                   tape_pulse_reader::mark at, std::size_t end, const piece_guess &guess,
                                   counting &counted)
{
    while (at.position < end && at.position <= guess.early.back().first.position) {
        for (const auto &[place, before] : guess.early)
            if (same_place(place, at)) {
                counted.entries += guess.total.entries - before.entries;
                counted.time += guess.total.time - before.time;
                return guess.end;
            }
        at = tape_pulses_walk(image, header, at, at.position + 1, counted);
    }
    return tape_pulses_walk(image, header, at, end, counted);
}

// Line starts as a piece writes them: an entry that ends at entry number e (one past it)
// and has brought the time to line next starts that line when it differs from the current
// one. Once the current line's start is the piece's own, an entry that starts no line writes
// it again, which needs no branch (the boundary falls at random among ordinary pulses); the
// line the piece begins in belongs to the piece before.
struct line_starts {
    std::uint32_t *index;
    std::uint32_t line;      // the current line
    std::uint32_t start = 0; // its start, once own
    bool own = false;

    void after_entry(std::uint32_t next, std::uint32_t e)
    {
        if (own) {
            start = next != line ? e : start;
            index[next] = start;
        } else if (next != line) {
            index[next] = start = e;
            own = true;
        }
        line = next;
    }
};

// Writes the entries, line starts and image bytes' lines of one piece.
struct filling {
    std::uint16_t *entries_out;
    std::uint32_t *map_out;
    line_starts lines;
    std::uint64_t entries = 0;    // entries before the next one
    std::uint64_t time = 0;       // units before the next entry
    std::size_t mapped = 0;       // image bytes whose line is written
    std::uint32_t value_line = 0; // line of the value whose bytes are being mapped

    // A value starts at position: the bytes before it belong to the value before.
    void map_to(std::size_t position)
    {
        std::fill(map_out + mapped, map_out + std::max(mapped, position), value_line);
        mapped = std::max(mapped, position);
    }

    void short_run(const std::uint8_t *values, std::size_t position, std::size_t count)
    {
        map_to(position);
        // The state in locals: the stores through the arrays would otherwise write it back
        // at every value.
        std::uint16_t *entries_at = entries_out + entries;
        std::uint32_t *map_at = map_out + position;
        line_starts l = lines;
        std::uint64_t t = time;
        std::uint32_t e = static_cast<std::uint32_t>(entries);
        for (std::size_t i = 0; i < count; ++i) {
            const std::uint8_t b = values[i];
            map_at[i] = l.line;
            entries_at[i] = b;
            t += b;
            l.after_entry(static_cast<std::uint32_t>(t / analysis_line_units), ++e);
        }
        lines = l;
        entries = e;
        time = t;
        mapped = position + count;
        value_line = l.line;
    }

    void pulse(const tape_pulse &p)
    {
        map_to(p.position);
        value_line = lines.line;
        line_starts l = lines;
        std::uint64_t t = time;
        std::uint64_t e = entries;
        if (!p.is_long) {
            entries_out[e++] = static_cast<std::uint16_t>(p.units & 0x7FFF);
            t += p.units;
            l.after_entry(static_cast<std::uint32_t>(t / analysis_line_units), static_cast<std::uint32_t>(e));
        } else {
            // Slices of 256 units and the rest (a pulse of 0 units is one slice of 0).
            std::uint32_t rest = p.units;
            do {
                const std::uint32_t width = std::min(rest, max_width);
                entries_out[e++] = static_cast<std::uint16_t>(analysis_long_bit | width);
                t += width;
                l.after_entry(static_cast<std::uint32_t>(t / analysis_line_units),
                              static_cast<std::uint32_t>(e));
                rest -= width;
            } while (rest != 0);
        }
        lines = l;
        entries = e;
        time = t;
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

// Memory the system can give without swapping: MemAvailable where the kernel tells it, else
// the physical memory.
std::uint64_t available_memory()
{
#if defined(__linux__)
    if (std::FILE *f = std::fopen("/proc/meminfo", "r")) {
        char line[256];
        unsigned long long kib = 0;
        bool found = false;
        while (!found && std::fgets(line, sizeof line, f))
            found = std::sscanf(line, "MemAvailable: %llu kB", &kib) == 1;
        std::fclose(f);
        if (found)
            return static_cast<std::uint64_t>(kib) * 1024;
    }
#endif
    const long pages = sysconf(_SC_PHYS_PAGES);
    const long page_size = sysconf(_SC_PAGESIZE);
    if (pages > 0 && page_size > 0)
        return static_cast<std::uint64_t>(pages) * static_cast<std::uint64_t>(page_size);
    return std::numeric_limits<std::uint64_t>::max();
}

// Processors this program may run on: fewer than the machine has when it is bound to some
// (taskset, a container's CPU set), and more threads than those only take turns.
unsigned usable_processors()
{
#if defined(__linux__)
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) == 0) {
        const int n = CPU_COUNT(&set);
        if (n > 0)
            return static_cast<unsigned>(n);
    }
#endif
    return std::thread::hardware_concurrency();
}

// Runs job(k) for k = 0 .. count - 1 on up to threads threads, this one among them (0: one
// per usable processor, at most 8).
template <class Job> void share_out(std::size_t count, unsigned threads, const Job &job)
{
    if (threads == 0)
        threads = std::clamp(usable_processors(), 1u, 8u);
    threads = static_cast<unsigned>(std::min<std::size_t>(threads, count));
    std::atomic<std::size_t> next{0};
    auto work = [&] {
        for (std::size_t k; (k = next.fetch_add(1, std::memory_order_relaxed)) < count;)
            job(k);
    };
    std::vector<std::thread> helpers;
    try {
        for (unsigned t = 1; t < threads; ++t)
            helpers.emplace_back(work);
    } catch (const std::exception &) {
        // Fewer helpers: the jobs they would have taken are done by the others.
    }
    work();
    for (std::thread &t : helpers)
        t.join();
}

} // namespace

analysis_layout_status analysis_layout_build(std::span<const std::uint8_t> image, analysis_layout &out,
                                             analysis_layout_split split)
{
    out = analysis_layout{};
    tape_header header;
    const bool has_header = tape_header_parse(image, header);

    std::vector<piece_start> pieces;
    counting count;
    if (has_header && image.size() > tape_header_size) {
        // Pieces begin at nominal starts piece_bytes apart; piece k ends where piece k + 1 begins.
        const std::size_t piece_bytes = std::max<std::size_t>(split.piece_bytes, 1);
        const std::size_t piece_count = (image.size() - tape_header_size - 1) / piece_bytes + 1;
        auto nominal_start = [&](std::size_t k) {
            return k < piece_count ? tape_header_size + k * piece_bytes : image.size();
        };
        std::vector<piece_guess> guesses;
        try {
            guesses.resize(piece_count);
            for (piece_guess &guess : guesses)
                guess.early.reserve(guess_steps + 1);
            pieces.reserve(piece_count);
        } catch (const std::bad_alloc &) {
            return analysis_layout_status::no_raw_workspace;
        }
        share_out(piece_count, split.threads, [&](std::size_t k) {
            guess_piece(image, header, nominal_start(k), nominal_start(k + 1), guesses[k]);
        });
        tape_pulse_reader::mark at{tape_header_size, false};
        for (std::size_t k = 0; k < piece_count; ++k) {
            pieces.push_back({at, count.entries, count.time});
            at = join_piece(image, header, at, nominal_start(k + 1), guesses[k], count);
        }
    }
    // Entry and line numbers are 32-bit: a layout that needs more cannot be held.
    constexpr std::uint64_t limit = std::numeric_limits<std::uint32_t>::max();
    const std::uint64_t lines = count.time / analysis_line_units + 1;
    const std::uint64_t budget = split.memory_budget != 0 ? split.memory_budget : available_memory();
    const std::uint64_t entry_bytes = count.entries * sizeof(std::uint16_t);
    const std::uint64_t all_bytes = entry_bytes + (lines + 1) * sizeof(std::uint32_t) +
                                    static_cast<std::uint64_t>(image.size()) * sizeof(std::uint32_t);
    if (count.entries > limit || entry_bytes > budget || !allocate(out.raw_workspace, count.entries)) {
        out = analysis_layout{};
        return analysis_layout_status::no_raw_workspace;
    }
    if (lines >= limit || all_bytes > budget || !allocate(out.line_index, lines + 1) ||
        !allocate(out.offset_map, image.size())) {
        out = analysis_layout{};
        return analysis_layout_status::no_index_workspace;
    }
    out.line_index[0] = 0;
    out.line_index[static_cast<std::size_t>(lines)] = static_cast<std::uint32_t>(count.entries);
    if (pieces.empty()) {
        std::fill(out.offset_map.begin(), out.offset_map.end(), 0u);
        return analysis_layout_status::ok;
    }

    // Each piece writes its own entries, the starts of the lines its entries begin and the
    // lines of its own image bytes: no two pieces write the same element.
    auto lay_out_piece = [&](std::size_t k) {
        const piece_start &p = pieces[k];
        const std::size_t end = k + 1 < pieces.size() ? pieces[k + 1].at.position : image.size();
        const std::uint32_t line = static_cast<std::uint32_t>(p.time / analysis_line_units);
        filling fill{out.raw_workspace.data(), out.offset_map.data(), {out.line_index.data(), line}};
        fill.entries = p.entries;
        fill.time = p.time;
        fill.value_line = line;
        fill.mapped = k == 0 ? 0 : p.at.position; // the first piece maps the header too
        tape_pulses_walk(image, header, p.at, end, fill);
        fill.map_to(end);
    };
    share_out(pieces.size(), split.threads, lay_out_piece);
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
