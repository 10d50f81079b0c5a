// What the ROM-loader and Turbo Tape scanners share: a cursor over an image's pulses (whole
// waves: a half-wave image's values in pairs) that hands out the one-byte values of a TAP image in bulk, the result of reading one byte of a block, a
// countdown, the bytes of a block gathered into a copy entry, and a header's fields put on an entry.
// How pulses make a byte, what leads into a block and what ends it stay with each scanner.
#pragma once

#include "codec/cbm_rom_format.h"
#include "codec/cbm_rom_scan.h"
#include "codec/tape_format.h"

#include <cstdint>
#include <span>
#include <vector>

// Walks an image's pulses for a scanner, whole waves as a loader hears them, counting every
// pulse it reads.
class scan_cursor
{
  public:
    scan_cursor(std::span<const std::uint8_t> image, const tape_header &header, tape_scan_work &work)
        : reader_(image, header), data_(image.data()), size_(image.size()),
          one_byte_values_(reader_.one_byte_values()), work_(work)
    {
    }

    bool next(tape_pulse &pulse)
    {
        ++work_.pulses_read;
        return reader_.next(pulse);
    }
    std::uint32_t position() const { return static_cast<std::uint32_t>(reader_.position()); }
    // Position of the last byte read.
    std::uint32_t last_byte() const { return position() - 1; }
    tape_pulse_reader::mark save() const { return reader_.save(); }
    void restore(const tape_pulse_reader::mark &m) { reader_.restore(m); }

    // The next n bytes of a TAP image, when it holds that many; null for a DMP image and a TAP
    // image of half waves. Each is a pulse of its own value, except a 0 byte: that begins a
    // value only next() reads.
    const std::uint8_t *plain(std::size_t n) const
    {
        const std::size_t at = reader_.position();
        return one_byte_values_ && at <= size_ && size_ - at >= n ? data_ + at : nullptr;
    }
    // The bytes from the position to the end of a TAP image, read as plain() says; empty where
    // plain() gives null.
    std::span<const std::uint8_t> plain_rest() const
    {
        const std::size_t at = reader_.position();
        return one_byte_values_ && at < size_ ? std::span(data_ + at, size_ - at)
                                              : std::span<const std::uint8_t>();
    }
    // Moves past n pulses taken from plain() or plain_rest().
    void take(std::size_t n)
    {
        work_.pulses_read += n;
        reader_.restore({reader_.position() + n, false});
    }
    // Counts n pulses looked at in plain() without moving past them.
    void looked_at(std::size_t n) { work_.pulses_read += n; }

  private:
    tape_wave_reader reader_;
    const std::uint8_t *data_;
    std::size_t size_;
    bool one_byte_values_;
    tape_scan_work &work_;
};

// How reading one byte of a block ended.
enum class scan_byte_result { value, end_marker, fail };

struct scan_byte {
    scan_byte_result result = scan_byte_result::fail;
    std::uint8_t value = 0;
    bool error = false;      // a bit that could not be read: the byte counts as a read error
    std::uint32_t first = 0; // position of its first pulse

    // A value read without error: what a countdown or a pilot must be made of.
    bool clean() const { return result == scan_byte_result::value && !error; }
};

// Reads the rest of a countdown that began with the value first: first - 1 down to
// first - (length - 1), each byte read cleanly.
template <class read_byte_fn>
bool scan_countdown_rest(read_byte_fn &&read_byte, std::uint8_t first, unsigned length)
{
    for (unsigned i = 1; i < length; ++i) {
        const scan_byte b = read_byte();
        if (!b.clean() || b.value != static_cast<std::uint8_t>(first - i))
            return false;
    }
    return true;
}

// The bytes of one block as they are read; the last one is its checkbyte.
class scan_block_bytes
{
  public:
    // A byte read as a value; last_byte is the position of its last pulse's last byte.
    void add(const scan_byte &b, std::uint32_t last_byte)
    {
        if (bytes_.empty())
            data_start_ = b.first;
        bytes_.push_back(b.value);
        read_errors_ += b.error ? 1 : 0;
        last_start_ = b.first;
        last_end_ = last_byte;
    }
    std::size_t size() const { return bytes_.size(); }
    // Position of the last byte of the last byte's pulses.
    std::uint32_t last_end() const { return last_end_; }
    // Puts block, checkbytes, read errors, data_start and data_end on the entry; false, and the
    // entry left as it was, when fewer than two bytes were read: no block with its checkbyte.
    bool close(cbm_tape_entry &entry);

  private:
    std::vector<std::uint8_t> bytes_;
    unsigned read_errors_ = 0;
    std::uint32_t data_start_ = 0;
    std::uint32_t last_start_ = 0;
    std::uint32_t last_end_ = 0;
};

// Puts a header's fields on an entry: a header copy's own, or those of the header a data copy
// belongs to.
void scan_entry_describe(cbm_tape_entry &entry, const cbm_header_fields &fields);
