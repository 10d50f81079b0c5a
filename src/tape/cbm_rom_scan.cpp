// Commodore ROM tape scanner: walks the pulses once, decoding a copy wherever a new-data
// marker starts a countdown, and fills the rest with pauses and unrecognised stretches.
#include "tape/cbm_rom_scan.h"

#include "tape/cbm_rom_format.h"

#include <algorithm>
#include <bit>

namespace
{

using pulse_class = cbm_pulse_class;

// A byte with damaged bits still counts as value, with its error flag set; fail means that no
// marker was found or the image ended.
enum class byte_result { value, end_marker, fail };

struct byte_read {
    byte_result result = byte_result::fail;
    std::uint8_t value = 0;
    bool error = false;      // broken bit pair or wrong parity
    std::uint32_t first = 0; // position of the marker's first pulse
};

// The header most recently accepted by classify_copy, kept so that the data copies after it can
// take over its name and addresses.
struct header_info {
    bool valid = false;
    std::uint8_t file_type = 0;
    std::uint16_t load = 0;
    std::uint16_t end = 0;
    std::string name;
};

// run() walks the pulses with one shared reader. At a long pulse it lets read_copy try to decode a
// copy, then classify_copy decides between header and data and take_trailer settles where the copy
// ends. Methods that look ahead save the reader's position and restore it, because the next entry
// begins wherever the reader stands. Everything before stretch_start_ is already covered by
// entries_.
class scanner
{
  public:
    scanner(std::span<const std::uint8_t> image, const tape_header &header, const cbm_scan_options &options)
        : reader_(image, header), table_(options.tolerance), options_(options), image_size_(image.size())
    {
    }

    std::vector<cbm_tape_entry> run();

  private:
    pulse_class classify(const tape_pulse &p) const
    {
        // A silence is never a short, medium or long pulse, whatever its units say, so it breaks
        // any byte or run it falls into.
        return p.is_long ? pulse_class::other : table_.classify(p.units);
    }
    // Holds only after a pulse has been read: the reader then stands on the byte after it.
    std::uint32_t last_byte() const { return static_cast<std::uint32_t>(reader_.position() - 1); }

    byte_read read_byte(const tape_pulse *marker_start);
    bool read_copy(const tape_pulse &marker_start, cbm_tape_entry &entry);
    void take_trailer(cbm_tape_entry &entry);
    void read_pause(const tape_pulse &first, cbm_tape_entry &entry);
    void flush_unrecognized(std::uint32_t until);
    void classify_copy(cbm_tape_entry &entry);

    tape_pulse_reader reader_;
    cbm_pulse_table table_;
    cbm_scan_options options_;
    std::size_t image_size_;
    std::vector<cbm_tape_entry> entries_;
    std::uint32_t stretch_start_ = tape_header_size; // first byte not yet in an entry
    header_info last_header_;
};

// Takes marker_start when the caller has already consumed the marker's first pulse, otherwise
// reads it. After a fail the reader stays where decoding stopped, so going back is the caller's
// job.
byte_read scanner::read_byte(const tape_pulse *marker_start)
{
    byte_read out;
    tape_pulse a;
    if (marker_start)
        a = *marker_start;
    else if (!reader_.next(a))
        return out;
    out.first = a.position;
    if (classify(a) != pulse_class::long_pulse)
        return out;
    tape_pulse b;
    if (!reader_.next(b))
        return out;
    const pulse_class second = classify(b);
    if (second == pulse_class::short_pulse) {
        out.result = byte_result::end_marker;
        return out;
    }
    if (second != pulse_class::medium_pulse)
        return out;
    unsigned bits = 0;
    // Bits 0 to 7 are the value, bit 8 the parity. A broken pair leaves its bit at 0 and sets
    // error, but reading goes on so that the following bytes stay aligned.
    for (int i = 0; i < 9; ++i) {
        tape_pulse x, y;
        if (!reader_.next(x) || !reader_.next(y))
            return out;
        const pulse_class cx = classify(x);
        const pulse_class cy = classify(y);
        if (cx == pulse_class::medium_pulse && cy == pulse_class::short_pulse)
            bits |= 1u << i;
        else if (!(cx == pulse_class::short_pulse && cy == pulse_class::medium_pulse))
            out.error = true;
    }
    // The cast drops the parity bit: $03 with its parity bit is 0x103 here, three ones, and yields
    // $03.
    out.value = static_cast<std::uint8_t>(bits);
    if ((std::popcount(bits) & 1) == 0) // odd parity over the nine bits
        out.error = true;
    out.result = byte_result::value;
    return out;
}

// On false the entry may be half filled and the reader has moved; run() discards the one and
// restores the other.
bool scanner::read_copy(const tape_pulse &marker_start, cbm_tape_entry &entry)
{
    // The countdown must be read cleanly: it is what tells a copy from noise.
    std::uint8_t countdown = 0;
    for (unsigned i = 0; i < cbm_countdown_length; ++i) {
        const byte_read b = read_byte(i == 0 ? &marker_start : nullptr);
        if (b.result != byte_result::value || b.error)
            return false;
        if (i == 0) {
            if (b.value != cbm_countdown_first && b.value != cbm_countdown_repeat)
                return false;
            // The first byte fixes which sequence must follow: after $89 the ninth byte has to be
            // $81, after $09 it has to be $01.
            countdown = b.value;
        } else if (b.value != countdown - i) {
            return false;
        }
    }
    entry.first_copy = countdown == cbm_countdown_first;

    std::vector<std::uint8_t> bytes;
    std::uint32_t last_start = 0;
    std::uint32_t last_end = 0;
    // No length is known here, so bytes are taken until something other than a byte comes. Bytes
    // with errors are kept and counted, which preserves the position of those after them.
    for (;;) {
        const tape_pulse_reader::mark before = reader_.save();
        const byte_read b = read_byte(nullptr);
        if (b.result == byte_result::value) {
            if (bytes.empty())
                entry.data_start = b.first;
            bytes.push_back(b.value);
            entry.read_errors += b.error ? 1 : 0;
            last_start = b.first;
            last_end = last_byte();
            continue;
        }
        if (b.result == byte_result::end_marker) {
            entry.end_marker = true;
            entry.end_offset = last_byte();
        } else {
            // Hands back the pulses of the failed attempt, so that they can belong to the trailer
            // or to a later entry.
            reader_.restore(before);
        }
        break;
    }
    // At least one block byte and the checkbyte are needed; classify_copy relies on this when it
    // reads block[0].
    if (bytes.size() < 2)
        return false;
    if (!entry.end_marker) {
        if (options_.end_marker_mandatory)
            return false;
        // Without a marker the copy ends with the last byte that decoded.
        entry.end_offset = last_end;
    }
    // The last byte read is the checkbyte, so its start is the end of the data, and it must leave
    // bytes before the checksum is computed.
    entry.data_end = last_start;
    entry.checkbyte_read = bytes.back();
    bytes.pop_back();
    entry.checkbyte_computed = cbm_checkbyte(bytes);
    entry.block = std::move(bytes);
    return true;
}

// Short pulses after a copy belong to it, except those that lead into the next copy: the gap
// before a REPEAT copy is that copy's lead, and a REPEAT copy keeps at most the ROM's trailer.
void scanner::take_trailer(cbm_tape_entry &entry)
{
    const tape_pulse_reader::mark start = reader_.save();
    unsigned run = 0;
    tape_pulse p;
    bool sync_follows = false;
    for (;;) {
        if (!reader_.next(p))
            break;
        if (classify(p) == pulse_class::short_pulse) {
            ++run;
            continue;
        }
        if (classify(p) == pulse_class::long_pulse) {
            tape_pulse q;
            // Long then medium is the marker that opens a byte, so the shorts just counted lead
            // into another copy.
            sync_follows = reader_.next(q) && classify(q) == pulse_class::medium_pulse;
        }
        break;
    }
    unsigned take = run;
    // The 79 shorts after a FIRST copy all go to the REPEAT copy that follows. If a REPEAT copy
    // runs straight into a pilot of 5376 shorts, it keeps 78 and the other 5298 go to the next
    // copy.
    if (sync_follows)
        take = entry.first_copy ? 0 : std::min(run, cbm_trailer_after_repeat);
    // The first pass only counted; the second moves the reader past exactly the pulses that are
    // kept.
    reader_.restore(start);
    for (unsigned i = 0; i < take; ++i)
        reader_.next(p);
    if (take)
        entry.end_offset = last_byte();
}

// Joins consecutive long pulses into one pause and sums their cycles in 64 bits.
void scanner::read_pause(const tape_pulse &first, cbm_tape_entry &entry)
{
    entry.kind = cbm_entry_kind::pause;
    entry.offset = first.position;
    entry.pause_cycles = static_cast<std::uint64_t>(first.units) * tape_cycles_per_unit;
    entry.end_offset = last_byte();
    tape_pulse p;
    for (;;) {
        const tape_pulse_reader::mark before = reader_.save();
        if (!reader_.next(p))
            break;
        if (!p.is_long) {
            // The first ordinary pulse goes back to run(), as it may begin a pilot.
            reader_.restore(before);
            break;
        }
        entry.pause_cycles += static_cast<std::uint64_t>(p.units) * tape_cycles_per_unit;
        entry.end_offset = last_byte();
    }
}

// until is exclusive while end_offset is inclusive: a stretch starting at 20 with until 25 covers
// 20 to 24. An empty stretch makes no entry.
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
    const std::size_t expected = last_header_.valid && last_header_.end > last_header_.load
                                     ? static_cast<std::size_t>(last_header_.end - last_header_.load)
                                     : 0;
    // An expected length of 0 means that no usable header is known; it matches no block, since a
    // block here holds at least one byte. A header for $0801 to $08C1 announces 192 bytes, so a
    // 192-byte block after it is data even when it starts with $01.
    const std::uint8_t type = entry.block[0];
    const bool header_type = type == cbm_type_relocatable || type == cbm_type_absolute ||
                             type == cbm_type_seq_header || type == cbm_type_end_of_tape;
    if (entry.block.size() == cbm_header_block_size && header_type && entry.block.size() != expected) {
        entry.kind = cbm_entry_kind::header;
        entry.has_header = true;
        entry.file_type = type;
        entry.load_address =
            static_cast<std::uint16_t>(entry.block[cbm_header_load] | entry.block[cbm_header_load + 1] << 8);
        entry.end_address =
            static_cast<std::uint16_t>(entry.block[cbm_header_end] | entry.block[cbm_header_end + 1] << 8);
        std::string name(entry.block.begin() + cbm_header_name,
                         entry.block.begin() + cbm_header_name + cbm_header_name_size);
        // Only blanks at the end go; an all-blank name becomes empty.
        while (!name.empty() && name.back() == static_cast<char>(cbm_header_padding))
            name.pop_back();
        entry.name = name;
        // A damaged FIRST header is replaced by its healthy REPEAT, never the other way.
        if (entry.checkbyte_ok() || entry.first_copy || !last_header_.valid)
            last_header_ = {true, entry.file_type, entry.load_address, entry.end_address, entry.name};
        return;
    }
    entry.kind = cbm_entry_kind::data;
    // Data of another length than announced stay without name and addresses. The header remains in
    // force after a match, so the REPEAT data copy finds it too.
    if (entry.block.size() == expected) {
        entry.has_header = true;
        entry.file_type = last_header_.file_type;
        entry.load_address = last_header_.load;
        entry.end_address = last_header_.end;
        entry.name = last_header_.name;
    }
}

std::vector<cbm_tape_entry> scanner::run()
{
    std::uint32_t run_start = 0; // first short pulse of the current run of short pulses
    bool in_run = false;
    tape_pulse p;
    while (reader_.next(p)) {
        if (p.is_long) {
            flush_unrecognized(p.position);
            cbm_tape_entry pause;
            read_pause(p, pause);
            entries_.push_back(std::move(pause));
            stretch_start_ = static_cast<std::uint32_t>(reader_.position());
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
        if (c == pulse_class::long_pulse) {
            // Saved just after the marker's first pulse, so a failed attempt resumes with the very
            // next pulse and can still find a copy that starts inside the stretch just tried.
            const tape_pulse_reader::mark after_marker = reader_.save();
            cbm_tape_entry copy;
            if (read_copy(p, copy)) {
                classify_copy(copy);
                // The trailer comes before the push because it settles end_offset and the reader's
                // position, from which stretch_start_ is taken below.
                take_trailer(copy);
                // The copy begins with the run of shorts leading to it. Whatever lies before that
                // is flushed first, which keeps entries_ in file order.
                copy.offset = in_run ? run_start : p.position;
                flush_unrecognized(copy.offset);
                entries_.push_back(std::move(copy));
                stretch_start_ = static_cast<std::uint32_t>(reader_.position());
                in_run = false;
                continue;
            }
            reader_.restore(after_marker);
        }
        // Any pulse that is not short and starts no copy ends the run, so a later pilot is counted
        // from after it.
        in_run = false;
    }
    // Covers the tail up to the last byte of the image.
    flush_unrecognized(static_cast<std::uint32_t>(image_size_));
    // The entries are moved out, so a scanner serves for one run only.
    return std::move(entries_);
}

} // namespace

std::vector<cbm_tape_entry> cbm_rom_scan(std::span<const std::uint8_t> image, const tape_header &header,
                                         const cbm_scan_options &options)
{
    // An image with no bytes after its header has nothing to scan and gives an empty list.
    if (image.size() <= tape_header_size)
        return {};
    scanner s(image, header, options);
    return s.run();
}
