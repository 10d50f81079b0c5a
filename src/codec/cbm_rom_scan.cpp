// Commodore ROM tape scanner: walks the pulses once, decoding a copy wherever a new-data
// marker starts a countdown, and fills the rest with pauses and unrecognised stretches.
//
// The one-byte values of a TAP image are classified by table and read in bulk; a value that
// begins with a 0 byte, and every DMP sample, goes through the codec one pulse at a time.
#include "codec/cbm_rom_scan.h"

#include "codec/cbm_rom_format.h"
#include "codec/tape_block_scan.h"

#include <algorithm>
#include <array>
#include <bit>
#include <limits>
#include <memory>
#include <optional>
#include <utility>

namespace
{

using pulse_class = cbm_pulse_class;

// What each one-byte TAP value is: its pulse class, or the start of a longer value (a 0 byte)
// that only the codec reads.
constexpr std::uint8_t code_value_start = 4;

std::array<std::uint8_t, 256> byte_codes(const cbm_pulse_table &table)
{
    std::array<std::uint8_t, 256> codes{};
    for (unsigned b = 1; b < codes.size(); ++b)
        codes[b] = static_cast<std::uint8_t>(table.classes[b]);
    codes[0] = code_value_start;
    return codes;
}

// How two one-byte TAP values in a row read: as a bit pair (the bit in bit 0, or broken), and
// as the marker at the start of a byte. Indexed by first | second << 8.
constexpr std::uint8_t pair_one = 1;
constexpr std::uint8_t pair_broken = 2;
constexpr std::uint8_t pair_value_start = 4;  // a 0 byte among them: read through the codec
constexpr std::uint8_t pair_new_data = 8;     // long, medium
constexpr std::uint8_t pair_end_of_data = 16; // long, short
using pair_table = std::array<std::uint8_t, 1u << 16>;

std::uint8_t pair_reading(std::uint8_t first, std::uint8_t second)
{
    constexpr auto code = [](cbm_pulse_class c) { return static_cast<std::uint8_t>(c); };
    constexpr std::uint8_t s = code(cbm_pulse_class::short_pulse);
    constexpr std::uint8_t m = code(cbm_pulse_class::medium_pulse);
    constexpr std::uint8_t l = code(cbm_pulse_class::long_pulse);
    if (first == code_value_start || second == code_value_start)
        return pair_value_start;
    std::uint8_t reading = first == m && second == s ? pair_one : first == s && second == m ? 0 : pair_broken;
    if (first == l && second == m)
        reading |= pair_new_data;
    if (first == l && second == s)
        reading |= pair_end_of_data;
    return reading;
}

std::unique_ptr<pair_table> make_pair_table(const std::array<std::uint8_t, 256> &codes)
{
    // Every second value of one code shares the row of readings of all first values.
    constexpr unsigned code_count = code_value_start + 1;
    std::array<std::array<std::uint8_t, 256>, code_count> rows{};
    for (unsigned second = 0; second < code_count; ++second)
        for (unsigned first = 0; first < 256; ++first)
            rows[second][first] = pair_reading(codes[first], static_cast<std::uint8_t>(second));
    auto table = std::make_unique<pair_table>();
    for (unsigned second = 0; second < 256; ++second)
        std::copy(rows[codes[second]].begin(), rows[codes[second]].end(), table->begin() + (second << 8));
    return table;
}

// A copy given up after its countdown (too short, or without its end-of-data marker) ran along
// a chain of bytes, each beginning a byte's pulses after the one before, up to a byte that is
// none. A later marker on that chain reads the same bytes up to the same end and is given up
// as well. A marker off the chain a whole byte or more before that end has a byte of the chain
// begin among the pulses of its own first byte, where a clean countdown byte has no long
// pulse: no countdown follows it. So no marker that far before the end starts a copy, and the
// scan never reads those pulses again: it stays linear. A byte's pulses take at most this many
// image bytes (twice as many where each pulse is two half waves).
constexpr std::uint32_t chain_end_margin = cbm_pulses_per_byte * tape_value_max_bytes;

class scanner
{
  public:
    scanner(std::span<const std::uint8_t> image, const tape_header &header, const cbm_scan_options &options,
            tape_scan_work &work)
        : cursor_(image, header, work), table_(options.tolerance), codes_(byte_codes(table_)),
          pairs_(make_pair_table(codes_)), options_(options), image_size_(image.size()),
          chain_end_margin_(tape_header_is_half_waves(header) ? 2 * chain_end_margin : chain_end_margin)
    {
    }

    std::vector<cbm_tape_entry> run();

  private:
    pulse_class classify(const tape_pulse &p) const
    {
        return p.is_long ? pulse_class::other : table_.classify(p.units);
    }

    scan_byte read_byte();
    [[gnu::noinline]] scan_byte read_byte_by_pulses();
    std::size_t skip_shorts(std::size_t limit);
    void walk(bool &in_run, std::uint32_t &run_start);
    bool read_copy(cbm_tape_entry &entry);
    void take_trailer(cbm_tape_entry &entry);
    void read_pause(const tape_pulse &first, cbm_tape_entry &entry);
    void flush_unrecognized(std::uint32_t until);
    void classify_copy(cbm_tape_entry &entry);

    scan_cursor cursor_;
    cbm_pulse_table table_;
    std::array<std::uint8_t, 256> codes_; // code of each one-byte TAP value
    std::unique_ptr<pair_table> pairs_;   // reading of each pair of them
    cbm_scan_options options_;
    std::size_t image_size_;
    std::uint32_t chain_end_margin_;
    std::vector<cbm_tape_entry> entries_;
    std::uint32_t stretch_start_ = tape_header_size; // first byte not yet in an entry
    std::uint32_t chain_end_ = 0;                    // where the byte chain of the last copy given up ran out
    std::optional<cbm_header_fields> last_header_;
};

// One byte: its new-data marker, or the end-of-data marker, or neither (fail). On a fail the
// position is left where it was.
[[gnu::always_inline]] inline scan_byte scanner::read_byte()
{
    if (const std::uint8_t *d = cursor_.plain(cbm_pulses_per_byte)) {
        const pair_table &pairs = *pairs_;
        const auto pair_at = [&pairs, d](unsigned i) { return pairs[d[i] | d[i + 1] << 8]; };
        const std::uint8_t marker = pair_at(0);
        if (!(marker & pair_value_start)) {
            scan_byte out;
            out.first = cursor_.position();
            if (marker & pair_end_of_data) {
                cursor_.take(cbm_marker_pulses);
                out.result = scan_byte_result::end_marker;
                return out;
            }
            if (!(marker & pair_new_data)) {
                cursor_.looked_at(cbm_marker_pulses);
                return out;
            }
            unsigned bits = 0;
            unsigned flags = 0;
#pragma GCC unroll 9
            for (unsigned i = 0; i < cbm_bit_pairs_per_byte; ++i) {
                const std::uint8_t pair = pair_at(2 + 2 * i);
                bits |= static_cast<unsigned>(pair & pair_one) << i;
                flags |= pair;
            }
            if (!(flags & pair_value_start)) {
                out.value = static_cast<std::uint8_t>(bits);
                // Odd parity over the nine bits.
                out.error = (flags & pair_broken) || (std::popcount(bits) & 1) == 0;
                out.result = scan_byte_result::value;
                cursor_.take(cbm_pulses_per_byte);
                return out;
            }
        }
    }
    return read_byte_by_pulses();
}

// read_byte for the pulses the codec decodes.
scan_byte scanner::read_byte_by_pulses()
{
    const tape_pulse_reader::mark start = cursor_.save();
    scan_byte out;
    tape_pulse a;
    tape_pulse b;
    if (!cursor_.next(a))
        return out;
    out.first = a.position;
    if (classify(a) != pulse_class::long_pulse || !cursor_.next(b)) {
        cursor_.restore(start);
        return out;
    }
    const pulse_class second = classify(b);
    if (second == pulse_class::short_pulse) {
        out.result = scan_byte_result::end_marker;
        return out;
    }
    if (second != pulse_class::medium_pulse) {
        cursor_.restore(start);
        return out;
    }
    unsigned bits = 0;
    for (unsigned i = 0; i < cbm_bit_pairs_per_byte; ++i) {
        tape_pulse x, y;
        if (!cursor_.next(x) || !cursor_.next(y)) {
            cursor_.restore(start);
            return out;
        }
        const pulse_class cx = classify(x);
        const pulse_class cy = classify(y);
        if (cx == pulse_class::medium_pulse && cy == pulse_class::short_pulse)
            bits |= 1u << i;
        else if (!(cx == pulse_class::short_pulse && cy == pulse_class::medium_pulse))
            out.error = true;
    }
    out.value = static_cast<std::uint8_t>(bits);
    if ((std::popcount(bits) & 1) == 0)
        out.error = true;
    out.result = scan_byte_result::value;
    return out;
}

// Moves past up to limit short pulses; returns how many.
std::size_t scanner::skip_shorts(std::size_t limit)
{
    std::size_t count = 0;
    for (;;) {
        const std::span<const std::uint8_t> rest = cursor_.plain_rest();
        const std::size_t most = std::min(rest.size(), limit - count);
        std::size_t n = 0;
        while (n < most && codes_[rest[n]] == static_cast<std::uint8_t>(pulse_class::short_pulse))
            ++n;
        cursor_.take(n);
        count += n;
        if (count == limit || (n < rest.size() && rest[n] != 0))
            return count;
        // A 0 byte, a DMP sample or the end of the image.
        const tape_pulse_reader::mark before = cursor_.save();
        tape_pulse p;
        if (!cursor_.next(p))
            return count;
        if (classify(p) != pulse_class::short_pulse) {
            cursor_.restore(before);
            return count;
        }
        ++count;
    }
}

bool scanner::read_copy(cbm_tape_entry &entry)
{
    // The countdown must be read cleanly: it is what tells a copy from noise.
    const scan_byte first = read_byte();
    if (!first.clean() || (first.value != cbm_countdown_first && first.value != cbm_countdown_repeat))
        return false;
    if (!scan_countdown_rest([this] { return read_byte(); }, first.value, cbm_countdown_length))
        return false;
    entry.first_copy = first.value == cbm_countdown_first;

    scan_block_bytes bytes;
    std::uint32_t chain_end = 0;
    for (;;) {
        const std::uint32_t before = cursor_.position();
        const scan_byte b = read_byte();
        if (b.result == scan_byte_result::value) {
            bytes.add(b, cursor_.last_byte());
            continue;
        }
        if (b.result == scan_byte_result::end_marker) {
            entry.end_marker = true;
            entry.end_offset = cursor_.last_byte();
        }
        chain_end = before;
        break;
    }
    if (bytes.size() < 2 || (!entry.end_marker && options_.end_marker_mandatory)) {
        chain_end_ = std::max(chain_end_, chain_end);
        return false;
    }
    if (!entry.end_marker)
        entry.end_offset = bytes.last_end();
    bytes.close(entry);
    return true;
}

// Short pulses after a copy belong to it, except those that lead into the next copy: the gap
// before a REPEAT copy is that copy's lead, and a REPEAT copy keeps at most the ROM's trailer.
void scanner::take_trailer(cbm_tape_entry &entry)
{
    const tape_pulse_reader::mark start = cursor_.save();
    const std::size_t run = skip_shorts(std::numeric_limits<std::size_t>::max());
    bool sync_follows = false;
    tape_pulse p;
    if (cursor_.next(p) && classify(p) == pulse_class::long_pulse) {
        tape_pulse q;
        sync_follows = cursor_.next(q) && classify(q) == pulse_class::medium_pulse;
    }
    std::size_t take = run;
    if (sync_follows)
        take = entry.first_copy ? 0 : std::min<std::size_t>(run, cbm_trailer_after_repeat);
    cursor_.restore(start);
    skip_shorts(take);
    if (take)
        entry.end_offset = cursor_.last_byte();
}

void scanner::read_pause(const tape_pulse &first, cbm_tape_entry &entry)
{
    entry.kind = cbm_entry_kind::pause;
    entry.offset = first.position;
    entry.pause_cycles = static_cast<std::uint64_t>(first.units) * tape_cycles_per_unit;
    entry.end_offset = cursor_.last_byte();
    tape_pulse p;
    for (;;) {
        const tape_pulse_reader::mark before = cursor_.save();
        if (!cursor_.next(p))
            break;
        if (!p.is_long) {
            cursor_.restore(before);
            break;
        }
        entry.pause_cycles += static_cast<std::uint64_t>(p.units) * tape_cycles_per_unit;
        entry.end_offset = cursor_.last_byte();
    }
}

void scanner::flush_unrecognized(std::uint32_t until)
{
    if (until <= stretch_start_)
        return;
    cbm_tape_entry entry;
    entry.kind = cbm_entry_kind::unrecognized;
    entry.offset = stretch_start_;
    entry.end_offset = until - 1;
    entries_.push_back(std::move(entry));
    stretch_start_ = until;
}

void scanner::classify_copy(cbm_tape_entry &entry)
{
    // A header announces how long its data are; a block of header size that is not the
    // announced data is taken for a header when it starts with a header's file type.
    const std::size_t expected = last_header_ ? last_header_->data_size() : 0;
    const std::uint8_t type = entry.block[cbm_header_type];
    const bool header_type = type == cbm_type_relocatable || type == cbm_type_absolute ||
                             type == cbm_type_seq_header || type == cbm_type_end_of_tape;
    if (entry.block.size() == cbm_header_block_size && header_type && entry.block.size() != expected) {
        entry.kind = cbm_entry_kind::header;
        const cbm_header_fields fields = cbm_header_read(entry.block);
        scan_entry_describe(entry, fields);
        // A damaged FIRST header is replaced by its healthy REPEAT, never the other way.
        if (entry.checkbyte_ok() || entry.first_copy || !last_header_)
            last_header_ = fields;
        return;
    }
    entry.kind = cbm_entry_kind::data;
    if (entry.block.size() == expected)
        scan_entry_describe(entry, *last_header_);
}

// Moves over the one-byte values of a TAP image up to the next that takes more than a look:
// a 0 byte, or a long pulse that can be the marker of a copy. Short pulses extend the run,
// any other pulse ends it; a long pulse that no medium pulse follows starts no copy.
void scanner::walk(bool &in_run, std::uint32_t &run_start)
{
    const std::span<const std::uint8_t> rest = cursor_.plain_rest();
    const std::uint8_t *d = rest.data();
    const std::size_t n = rest.size();
    const std::uint32_t base = cursor_.position();
    const pair_table &pairs = *pairs_;
    constexpr auto short_code = static_cast<std::uint8_t>(pulse_class::short_pulse);
    constexpr auto long_code = static_cast<std::uint8_t>(pulse_class::long_pulse);
    bool run = in_run;
    std::uint32_t start = run_start;
    std::size_t i = 0;
    for (; i < n; ++i) {
        const std::uint8_t code = codes_[d[i]];
        if (code == short_code) {
            if (!run) {
                run = true;
                start = base + static_cast<std::uint32_t>(i);
            }
            continue;
        }
        if (code == code_value_start)
            break;
        if (code == long_code && i + 1 < n) {
            const std::uint8_t marker = pairs[d[i] | d[i + 1] << 8];
            if ((marker & pair_value_start) ||
                ((marker & pair_new_data) && std::uint64_t{base} + i + chain_end_margin_ > chain_end_))
                break;
        }
        run = false;
    }
    cursor_.take(i);
    in_run = run;
    run_start = start;
}

std::vector<cbm_tape_entry> scanner::run()
{
    std::uint32_t run_start = 0; // first short pulse of the current run of short pulses
    bool in_run = false;
    for (;;) {
        walk(in_run, run_start);
        const tape_pulse_reader::mark at_pulse = cursor_.save();
        tape_pulse p;
        if (!cursor_.next(p))
            break;
        if (p.is_long) {
            flush_unrecognized(p.position);
            cbm_tape_entry pause;
            read_pause(p, pause);
            entries_.push_back(std::move(pause));
            stretch_start_ = cursor_.position();
            in_run = false;
            continue;
        }
        const pulse_class c = table_.classify(p.units);
        if (c == pulse_class::short_pulse) {
            if (!in_run) {
                run_start = p.position;
                in_run = true;
            }
            continue;
        }
        if (c == pulse_class::long_pulse && std::uint64_t{p.position} + chain_end_margin_ > chain_end_) {
            const tape_pulse_reader::mark after_marker = cursor_.save();
            cursor_.restore(at_pulse);
            cbm_tape_entry copy;
            if (read_copy(copy)) {
                classify_copy(copy);
                take_trailer(copy);
                copy.offset = in_run ? run_start : p.position;
                flush_unrecognized(copy.offset);
                entries_.push_back(std::move(copy));
                stretch_start_ = cursor_.position();
                in_run = false;
                continue;
            }
            cursor_.restore(after_marker);
        }
        in_run = false;
    }
    flush_unrecognized(static_cast<std::uint32_t>(image_size_));
    return std::move(entries_);
}

} // namespace

std::vector<cbm_tape_entry> cbm_rom_scan(std::span<const std::uint8_t> image, const tape_header &header,
                                         const cbm_scan_options &options)
{
    tape_scan_work work;
    return cbm_rom_scan(image, header, options, work);
}

std::vector<cbm_tape_entry> cbm_rom_scan(std::span<const std::uint8_t> image, const tape_header &header,
                                         const cbm_scan_options &options, tape_scan_work &work)
{
    if (image.size() <= tape_header_size)
        return {};
    scanner s(image, header, options, work);
    return s.run();
}
