// Turbo Tape 250 scanner: follows the bits pulse by pulse until the last eight make a pilot
// byte, then reads byte-aligned from there: the rest of the pilot, the countdown, the block.
//
// The one-byte values of a TAP image are read by table and in bulk; a value that begins with a
// 0 byte, and every DMP sample, goes through the codec one pulse at a time.
#include "codec/turbotape_scan.h"

#include "codec/cbm_rom_format.h"
#include "codec/tape_block_scan.h"
#include "codec/turbotape_format.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <optional>

namespace
{

// What a one-byte TAP value reads as: the bit by the threshold in bit 0, a pulse that is no bit,
// or a 0 byte (a value the codec reads).
constexpr std::uint8_t pulse_one = 1;
constexpr std::uint8_t pulse_no_bit = 2;
constexpr std::uint8_t pulse_value_start = 4;

// The bits of the pilot byte as the last eight bits read, the earliest first.
constexpr std::array<std::uint8_t, turbotape_pulses_per_byte> lock_bits = [] {
    std::array<std::uint8_t, turbotape_pulses_per_byte> bits{};
    for (unsigned i = 0; i < bits.size(); ++i)
        bits[i] = turbotape_pilot_byte >> (turbotape_pulses_per_byte - 1 - i) & 1;
    return bits;
}();

class scanner
{
  public:
    scanner(std::span<const std::uint8_t> image, const tape_header &header,
            const turbotape_scan_options &options, tape_scan_work &work)
        : cursor_(image, header, work),
          lowest_(turbotape_pulse_zero > options.tolerance ? turbotape_pulse_zero - options.tolerance : 1),
          highest_(turbotape_pulse_one + options.tolerance)
    {
        for (unsigned b = 0; b < codes_.size(); ++b) {
            const tape_pulse p{0, b, false};
            codes_[b] = b == 0 ? pulse_value_start
                               : static_cast<std::uint8_t>((b >= turbotape_threshold ? pulse_one : 0) |
                                                           (is_bit(p) ? 0 : pulse_no_bit));
        }
    }

    std::vector<cbm_tape_entry> run();

  private:
    bool is_bit(const tape_pulse &p) const { return !p.is_long && p.units >= lowest_ && p.units <= highest_; }
    scan_byte read_byte();
    [[gnu::noinline]] scan_byte read_byte_by_pulses();
    std::size_t plain_run(std::span<const std::uint8_t> rest);
    bool find_lock(std::uint32_t &pilot_start);
    bool find_lock_by_pulses(std::uint32_t &pilot_start);
    bool read_block(std::uint32_t pilot_start, cbm_tape_entry &entry, tape_pulse_reader::mark &resume);
    void describe(cbm_tape_entry &entry);

    scan_cursor cursor_;
    std::uint32_t lowest_;
    std::uint32_t highest_;
    std::array<std::uint8_t, 256> codes_{}; // how each one-byte TAP value reads
    // The first 0 byte at or after zero_from_ is at zero_at_ (the image size when there is none).
    std::uint32_t zero_from_ = 0;
    std::uint32_t zero_at_ = 0;
    std::optional<cbm_header_fields> last_header_;
    std::vector<cbm_tape_entry> entries_;
};

// Eight pulses; a silence or the end of the tape breaks the byte off (fail, the position left
// where it was), any other pulse that is no bit is read by the threshold and marks the byte as
// misread.
[[gnu::always_inline]] inline scan_byte scanner::read_byte()
{
    if (const std::uint8_t *d = cursor_.plain(turbotape_pulses_per_byte)) {
        unsigned value = 0;
        unsigned flags = 0;
        for (unsigned i = 0; i < turbotape_pulses_per_byte; ++i) {
            const std::uint8_t code = codes_[d[i]];
            value = value << 1 | (code & pulse_one);
            flags |= code;
        }
        if (!(flags & pulse_value_start)) {
            scan_byte out;
            out.first = cursor_.position();
            out.value = static_cast<std::uint8_t>(value);
            out.error = flags & pulse_no_bit;
            out.result = scan_byte_result::value;
            cursor_.take(turbotape_pulses_per_byte);
            return out;
        }
    }
    return read_byte_by_pulses();
}

// read_byte for the pulses the codec decodes.
scan_byte scanner::read_byte_by_pulses()
{
    const tape_pulse_reader::mark start = cursor_.save();
    scan_byte out;
    unsigned value = 0;
    for (unsigned i = 0; i < turbotape_pulses_per_byte; ++i) {
        tape_pulse p;
        if (!cursor_.next(p) || p.is_long) {
            cursor_.restore(start);
            return scan_byte{};
        }
        if (i == 0)
            out.first = p.position;
        out.error = out.error || !is_bit(p);
        value = value << 1 | (p.units >= turbotape_threshold ? 1u : 0u);
    }
    out.value = static_cast<std::uint8_t>(value);
    out.result = scan_byte_result::value;
    return out;
}

// Offset of the first byte in [lowest, highest] among the n bytes at p, or n; highest below 128.
std::size_t find_in_range(const std::uint8_t *p, std::size_t n, std::uint8_t lowest, std::uint8_t highest)
{
    // Eight bytes at a time: a byte's high bit is set in found when lowest <= byte <= highest.
    constexpr std::uint64_t ones = ~std::uint64_t{0} / 255;
    const std::uint64_t below = ones * (127u + highest + 1u);
    const std::uint64_t above = ones * (127u - (lowest - 1u));
    std::size_t i = 0;
    for (; i + 8 <= n; i += 8) {
        std::uint64_t x;
        std::memcpy(&x, p + i, 8);
        const std::uint64_t low7 = x & ones * 127;
        const std::uint64_t found = (below - low7) & ~x & (low7 + above) & ones * 128;
        if (found) {
            const int bit = std::endian::native == std::endian::little ? std::countr_zero(found)
                                                                       : std::countl_zero(found);
            return i + static_cast<std::size_t>(bit) / 8;
        }
    }
    while (i < n && (p[i] < lowest || p[i] > highest))
        ++i;
    return i;
}

// How many of the bytes rest, from the position on, come before the next 0 byte. Remembered,
// so that a stretch without 0 bytes is searched for one only once however many blocks it holds.
std::size_t scanner::plain_run(std::span<const std::uint8_t> rest)
{
    const std::uint32_t position = cursor_.position();
    if (rest.front() == 0)
        return 0;
    if (position < zero_from_ || position > zero_at_) {
        const void *zero = std::memchr(rest.data(), 0, rest.size());
        zero_from_ = position;
        zero_at_ = position + static_cast<std::uint32_t>(
                                  zero ? static_cast<const std::uint8_t *>(zero) - rest.data() : rest.size());
    }
    return zero_at_ - position;
}

// Moves past the first eight bit pulses in a row that read as the pilot byte; pilot_start is
// the position of the first of them. False at the end of the image.
bool scanner::find_lock(std::uint32_t &pilot_start)
{
    if (cursor_.plain_rest().empty())
        return find_lock_by_pulses(pilot_start);
    // The pilot byte begins with a 0 bit: look where one is.
    const auto zero_lowest = static_cast<std::uint8_t>(lowest_);
    const auto zero_highest =
        static_cast<std::uint8_t>(std::min<std::uint32_t>(turbotape_threshold - 1, highest_));
    static_assert(turbotape_threshold <= 128 && (turbotape_pilot_byte & 0x80) == 0);
    for (;;) {
        // The bytes up to the next 0 byte are pulses of their own; the 0 byte's value is no bit.
        const std::span<const std::uint8_t> rest = cursor_.plain_rest();
        if (rest.empty())
            return false;
        const std::size_t run = plain_run(rest);
        std::size_t i = 0;
        while (i + turbotape_pulses_per_byte <= run) {
            i += find_in_range(rest.data() + i, run - turbotape_pulses_per_byte + 1 - i, zero_lowest,
                               zero_highest);
            if (i + turbotape_pulses_per_byte > run)
                break;
            std::size_t k = 0;
            while (k < turbotape_pulses_per_byte && codes_[rest[i + k]] == lock_bits[k])
                ++k;
            if (k == turbotape_pulses_per_byte) {
                pilot_start = cursor_.position() + static_cast<std::uint32_t>(i);
                cursor_.take(i + turbotape_pulses_per_byte);
                return true;
            }
            ++i;
        }
        cursor_.take(run);
        tape_pulse p;
        if (!cursor_.next(p))
            return false;
    }
}

// find_lock for the pulses the codec decodes.
bool scanner::find_lock_by_pulses(std::uint32_t &pilot_start)
{
    // Positions of the last eight bit pulses, to find where a pilot byte began.
    std::array<std::uint32_t, turbotape_pulses_per_byte> positions{};
    unsigned bits = 0; // bit pulses in a row
    unsigned shift = 0;
    tape_pulse p;
    while (cursor_.next(p)) {
        if (!is_bit(p)) {
            bits = 0;
            continue;
        }
        positions[bits % positions.size()] = p.position;
        ++bits;
        shift = (shift << 1 | (p.units >= turbotape_threshold ? 1u : 0u)) & 0xFF;
        if (bits >= turbotape_pulses_per_byte && shift == turbotape_pilot_byte) {
            pilot_start = positions[bits % positions.size()];
            return true;
        }
    }
    return false;
}

// On failure resume is where the search goes on: the end of the pilot read, since no other
// lock inside a pilot would read anything different after it.
bool scanner::read_block(std::uint32_t pilot_start, cbm_tape_entry &entry, tape_pulse_reader::mark &resume)
{
    // The pilot and the countdown must be read cleanly: they tell a block from noise.
    unsigned pilot = 1; // the byte that started the lock
    scan_byte b;
    for (;;) {
        resume = cursor_.save();
        b = read_byte();
        if (!b.clean())
            return false;
        if (b.value != turbotape_pilot_byte)
            break;
        ++pilot;
    }
    if (pilot < turbotape_pilot_min_bytes || b.value != turbotape_countdown_start ||
        !scan_countdown_rest([this] { return read_byte(); }, turbotape_countdown_start,
                             turbotape_countdown_length))
        return false;
    b = read_byte();
    if (!b.clean() || (b.value != turbotape_block_header && b.value != turbotape_block_data))
        return false;
    const bool header = b.value == turbotape_block_header;

    // Block size without the checkbyte; 0 when not known.
    const std::size_t expected = header         ? turbotape_header_block_size
                                 : last_header_ ? last_header_->data_size()
                                                : 0;
    scan_block_bytes bytes;
    bool complete = false;
    for (;;) {
        const tape_pulse_reader::mark before = cursor_.save();
        b = read_byte();
        // Without a known size the block ends where the bits end.
        if (b.result != scan_byte_result::value || (expected == 0 && b.error)) {
            cursor_.restore(before);
            complete = expected == 0;
            break;
        }
        bytes.add(b, cursor_.last_byte());
        if (expected && bytes.size() == expected + 1) {
            complete = true;
            break;
        }
    }
    const std::uint32_t end_offset = bytes.last_end();
    if (!bytes.close(entry))
        return false;
    entry.kind = header ? cbm_entry_kind::header : cbm_entry_kind::data;
    entry.offset = pilot_start;
    entry.end_offset = end_offset;
    entry.first_copy = true;
    entry.end_marker = complete;
    describe(entry);
    return true;
}

void scanner::describe(cbm_tape_entry &entry)
{
    if (entry.kind == cbm_entry_kind::header) {
        if (entry.block.size() != turbotape_header_block_size) {
            last_header_.reset();
            return;
        }
        last_header_ = cbm_header_read(entry.block);
        scan_entry_describe(entry, *last_header_);
        return;
    }
    // One data block per header: a second one is a file of its own, without a header.
    if (last_header_ && entry.block.size() == last_header_->data_size())
        scan_entry_describe(entry, *last_header_);
    last_header_.reset();
}

std::vector<cbm_tape_entry> scanner::run()
{
    std::uint32_t pilot_start = 0;
    while (find_lock(pilot_start)) {
        tape_pulse_reader::mark resume = cursor_.save();
        cbm_tape_entry entry;
        if (read_block(pilot_start, entry, resume))
            entries_.push_back(std::move(entry));
        else
            cursor_.restore(resume);
    }
    return std::move(entries_);
}

cbm_tape_entry unrecognized(std::uint32_t from, std::uint32_t to)
{
    cbm_tape_entry entry;
    entry.kind = cbm_entry_kind::unrecognized;
    entry.offset = from;
    entry.end_offset = to;
    return entry;
}

} // namespace

std::vector<cbm_tape_entry> turbotape_scan(std::span<const std::uint8_t> image, const tape_header &header,
                                           const turbotape_scan_options &options)
{
    tape_scan_work work;
    return turbotape_scan(image, header, options, work);
}

std::vector<cbm_tape_entry> turbotape_scan(std::span<const std::uint8_t> image, const tape_header &header,
                                           const turbotape_scan_options &options, tape_scan_work &work)
{
    if (image.size() <= tape_header_size)
        return {};
    scanner s(image, header, options, work);
    return s.run();
}

std::vector<tape_scan_entry> turbotape_merge(const std::vector<cbm_tape_entry> &rom,
                                             const std::vector<cbm_tape_entry> &turbo)
{
    return turbotape_merge(std::vector<cbm_tape_entry>(rom), std::vector<cbm_tape_entry>(turbo));
}

std::vector<tape_scan_entry> turbotape_merge(std::vector<cbm_tape_entry> &&rom,
                                             std::vector<cbm_tape_entry> &&turbo)
{
    std::vector<tape_scan_entry> out;
    out.reserve(rom.size() + 2 * turbo.size());
    std::size_t t = 0;
    for (cbm_tape_entry &e : rom) {
        if (e.kind != cbm_entry_kind::unrecognized) {
            out.emplace_back(std::move(e), tape_entry_format::cbm_rom);
            continue;
        }
        std::uint32_t from = e.offset; // first byte of the stretch not yet listed
        // Blocks that begin before this stretch can no longer fit anywhere.
        while (t < turbo.size() && turbo[t].data_start < e.offset)
            ++t;
        for (; t < turbo.size() && turbo[t].end_offset <= e.end_offset; ++t) {
            cbm_tape_entry &block = turbo[t];
            if (block.data_start < from)
                continue;
            block.offset = std::max(block.offset, from);
            if (block.offset > from)
                out.emplace_back(unrecognized(from, block.offset - 1), tape_entry_format::cbm_rom);
            from = block.end_offset + 1;
            out.emplace_back(std::move(block), tape_entry_format::turbotape);
        }
        if (from <= e.end_offset)
            out.emplace_back(unrecognized(from, e.end_offset), tape_entry_format::cbm_rom);
    }
    return out;
}

std::vector<tape_scan_entry> tape_entries_of_rom(const std::vector<cbm_tape_entry> &rom)
{
    return turbotape_merge(rom, {});
}

std::vector<tape_scan_entry> tape_entries_of_rom(std::vector<cbm_tape_entry> &&rom)
{
    return turbotape_merge(std::move(rom), {});
}
