// TAP (versions 0, 1, 2) and DC2N DMP tape images: header, descriptions, pulse decoding.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <span>
#include <string>
#include <vector>

class file_writer;

constexpr std::size_t tape_header_size = 20; // bytes before the pulse data in TAP and DMP

// Signatures at offset 0, twelve bytes without terminator.
constexpr char tape_signature_c64[] = "C64-TAPE-RAW";
constexpr char tape_signature_c16[] = "C16-TAPE-RAW";
constexpr char tape_signature_dmp[] = "DC2N-TAP-RAW";
constexpr std::size_t tape_signature_size = 12;

// Header field offsets.
constexpr std::size_t tape_offset_version = 12;   // TAP version or DMP dump format version
constexpr std::size_t tape_offset_platform = 13;  // platform (DMP: low four bits)
constexpr std::size_t tape_offset_video = 14;     // video standard
constexpr std::size_t tape_offset_reserved = 15;  // reserved, 0 in a standard TAP
constexpr std::size_t tape_offset_data_size = 16; // 32-bit little-endian data size

// Values of the platform and video standard bytes.
constexpr std::uint8_t tape_platform_c64 = 0;
constexpr std::uint8_t tape_platform_vic20 = 1;
constexpr std::uint8_t tape_platform_c16 = 2;
constexpr std::uint8_t tape_video_pal = 0;
constexpr std::uint8_t tape_video_ntsc = 1;

constexpr std::uint32_t tap_v0_overflow_units = 2500; // a 0 byte in a version 0 TAP: 20 000 cycles
constexpr std::uint32_t tape_units_max = 0x1FFFFF;    // a 24-bit cycle count shifted by 3
constexpr std::uint32_t tape_cycles_per_unit = 8;
constexpr std::size_t tape_value_max_bytes = 4; // the longest coding of one value: a 0 byte and 24 bits
constexpr std::uint16_t tape_dmp_overflow_sample = 0xFFFF; // the DMP counter ran over: the pulse goes on

// Versions the readers know. A TAP image of version 2 holds half waves: each value is one half
// of a pulse, and two values in a row make the pulse a loader hears.
constexpr std::uint8_t tap_version_max = 2;
constexpr std::uint8_t tap_version_half_waves = 2;
constexpr std::uint8_t dmp_version_known = 1; // the DC2N dump format version this program reads and writes

// The first 20 bytes of every image; multi-byte fields little-endian.
struct tape_header {
    char signature[12] = {};                 // "C64-TAPE-RAW", "C16-TAPE-RAW" (TAP) or "DC2N-TAP-RAW" (DMP)
    std::uint8_t version = 0;                // TAP: 0, 1 or 2; DMP: dump format version
    std::uint8_t platform = 0;               // 0 C64, 1 VIC 20, 2 C16 (DMP: low four bits only)
    std::uint8_t video = 0;                  // 0 PAL, 1 NTSC
    std::uint8_t reserved = 0;               // 0 in a standard TAP
    std::uint32_t data_size = 0;             // TAP: file length - 20; never trusted by readers
    std::uint8_t raw[tape_header_size] = {}; // the 20 bytes as read
};

// One decoded pulse, in units of 8 CPU cycles.
struct tape_pulse {
    std::uint32_t position = 0; // file offset where the value's coding starts
    std::uint32_t units = 0;    // 0..0x1FFFFF
    bool is_long = false;       // not a short pulse: the analysis plot draws no dot for it
};

struct tape_header_texts {
    std::string kind;
    std::string platform;
    std::string video;
};

// Reads the first 20 bytes of path; false for anything but a regular file (a folder, a FIFO),
// an unreadable or a too short file.
bool tape_header_read(const std::string &path, tape_header &header);
// Parses a header from the first 20 bytes of an image held in memory; false when shorter.
bool tape_header_parse(std::span<const std::uint8_t> bytes, tape_header &header);
// Kind, platform and video texts for display; "---" three times when header is null.
tape_header_texts tape_header_describe(const tape_header *header);
// Decodes the whole image (header included in image) into pulses, in file order.
std::vector<tape_pulse> tape_pulses_decode(std::span<const std::uint8_t> image, const tape_header &header);
// Writes (file length - 20) at offset 16 of a TAP file open for update; leaves the position at the end.
void tap_size_field_fix(std::FILE *file);

// True when the header's signature is "DC2N-TAP-RAW": the pulse data are DMP samples.
bool tape_header_is_dmp(const tape_header &header);
// True when the signature is one of the three known ones.
bool tape_header_is_known(const tape_header &header);

// Whether a reader can take an image by its header.
enum class tape_image_fault {
    none,
    not_a_tape,      // none of the three signatures (or shorter than a header)
    unknown_version, // a TAP version other than 0, 1, 2, or a DMP version other than 1
};
// Checks the signature, then the version: all a reader needs to know before it reads further.
tape_image_fault tape_image_check(const tape_header &header);
// Why the image cannot be read, for a message that names the file: "not a TAP or DMP image",
// or the unknown version.
std::string tape_image_fault_text(const tape_header &header, tape_image_fault fault);
// True for a TAP image of half waves (version 2).
bool tape_header_is_half_waves(const tape_header &header);
// CPU clock in Hz that the image's platform and video standard stand for.
std::uint32_t tape_cpu_clock(const tape_header &header);
// Names shown for a platform and a video standard byte ("Commodore 64", "PAL", else "Unknown").
const char *tape_platform_name(unsigned value);
const char *tape_video_name(unsigned value);

// The DMP sample whose coding starts at position (before the image's end): two bytes,
// little-endian, or a lone last byte as a sample by itself.
inline std::uint32_t tape_dmp_sample_at(std::span<const std::uint8_t> image, std::size_t position)
{
    const std::uint8_t *data = image.data();
    return position + 1 < image.size() ? static_cast<std::uint32_t>(data[position] | data[position + 1] << 8)
                                       : data[position];
}
// A DMP sample's length in units with the clock of the header's platform and video standard,
// at least 1, as the pulse reader gives it.
std::uint32_t tape_dmp_sample_units(const tape_header &header, std::uint32_t sample);

// Walks the pulses of an image one by one without holding them all: the same values,
// positions and order as tape_pulses_decode, in constant memory.
class tape_pulse_reader
{
  public:
    tape_pulse_reader(std::span<const std::uint8_t> image, const tape_header &header);

    // The next pulse; false at the end of the image.
    bool next(tape_pulse &pulse)
    {
        if (pos_ >= size_)
            return false;
        // The common case: a one-byte TAP value.
        if (!dmp_ && data_[pos_] != 0) {
            pulse.position = static_cast<std::uint32_t>(pos_);
            pulse.units = data_[pos_];
            pulse.is_long = false;
            ++pos_;
            return true;
        }
        return next_slow(pulse);
    }
    // File offset of the next value's coding (the image size at the end).
    std::size_t position() const { return pos_; }
    // True for a TAP image: there every byte but 0 is a short pulse of that many units on its
    // own, so that readers may take such bytes straight from the image and leave only the
    // values that begin with a 0 byte to next().
    bool one_byte_values() const { return !dmp_; }
    // Continues at a file offset where a value's coding starts (clamped to 20 and the end).
    void seek(std::size_t position);
    bool at_end() const { return pos_ >= size_; }

    // A place in the walk to come back to after looking ahead (DMP overflow state included).
    struct mark {
        std::size_t position;
        bool previous_overflow;
    };
    mark save() const { return {pos_, previous_overflow_}; }
    void restore(const mark &m)
    {
        pos_ = m.position;
        previous_overflow_ = m.previous_overflow;
    }

  private:
    bool next_slow(tape_pulse &pulse);

    const std::uint8_t *data_;
    std::size_t size_;
    std::size_t pos_;
    bool dmp_;
    std::uint8_t version_;
    std::uint32_t dmp_mul_;
    std::uint32_t dmp_div_;
    bool previous_overflow_ = false;
};

// Walks the pulses of an image as a loader hears them, one whole wave at a time: in a TAP image
// of half waves two values in a row make one pulse (at the first one's position, as long as
// both together, long when either is or when together they exceed a byte; a lone last value
// is a pulse by itself); in every other image each value is a pulse, as tape_pulse_reader
// gives them. Positions, marks and seeks are those of the values; a seek goes to where a
// pulse starts.
class tape_wave_reader
{
  public:
    tape_wave_reader(std::span<const std::uint8_t> image, const tape_header &header)
        : values_(image, header), halves_(tape_header_is_half_waves(header))
    {
    }

    // The next pulse; false at the end of the image.
    bool next(tape_pulse &pulse) { return halves_ ? next_pair(pulse) : values_.next(pulse); }
    std::size_t position() const { return values_.position(); }
    // True when every byte but 0 is a pulse on its own (see tape_pulse_reader); never for half waves.
    bool one_byte_values() const { return !halves_ && values_.one_byte_values(); }
    void seek(std::size_t position) { values_.seek(position); }
    bool at_end() const { return values_.at_end(); }
    tape_pulse_reader::mark save() const { return values_.save(); }
    void restore(const tape_pulse_reader::mark &m) { values_.restore(m); }

  private:
    bool next_pair(tape_pulse &pulse);

    tape_pulse_reader values_;
    bool halves_;
};

// Walks the pulses of image (header included) in file order, from the value whose coding
// starts at from up to the first value starting at or after to, and returns the place where
// it stopped. Runs of one-byte TAP values (the bulk of a TAP image) come as
// visitor.short_run(values, position, count): count values of values[i] units each, the first
// at file offset position; every other value as visitor.pulse(const tape_pulse &).
template <class Visitor>
tape_pulse_reader::mark tape_pulses_walk(std::span<const std::uint8_t> image, const tape_header &header,
                                         tape_pulse_reader::mark from, std::size_t to, Visitor &visitor)
{
    tape_pulse_reader reader(image, header);
    reader.restore(from);
    tape_pulse pulse;
    if (tape_header_is_dmp(header)) {
        while (reader.position() < to && reader.next(pulse))
            visitor.pulse(pulse);
        return reader.save();
    }
    // A 0 byte starts every value of another coding; the codec decodes those.
    const std::uint8_t *data = image.data();
    const std::size_t end = std::min(to, image.size());
    std::size_t position = from.position;
    while (position < end) {
        if (data[position] == 0) {
            if (reader.position() != position)
                reader.seek(position);
            if (!reader.next(pulse))
                break;
            visitor.pulse(pulse);
            position = reader.position();
            continue;
        }
        const void *zero = std::memchr(data + position, 0, end - position);
        const std::size_t run_end =
            zero ? static_cast<std::size_t>(static_cast<const std::uint8_t *>(zero) - data) : end;
        visitor.short_run(data + position, position, run_end - position);
        position = run_end;
    }
    return {position, false};
}

// The whole image's pulses, as above.
template <class Visitor>
void tape_pulses_walk(std::span<const std::uint8_t> image, const tape_header &header, Visitor &visitor)
{
    tape_pulses_walk(image, header, tape_pulse_reader::mark{tape_header_size, false}, image.size(), visitor);
}

// Appends the TAP coding of one pulse of the given length in CPU cycles: one byte when it
// fits, otherwise the 0 byte with a 24-bit cycle count (version 1; as many as it takes)
// or a run of 0 bytes of 20 000 cycles each (version 0). Version 2 gets two half waves that
// tape_wave_reader reads back as the pulse version 1 would hold.
void tap_pulse_append(std::vector<std::uint8_t> &out, std::uint32_t cycles, std::uint8_t version);
// Appends what a TAP image (header included) that stops inside a pulse needs before more
// pulses can follow it, without changing a pulse it holds: the rest of a 24-bit value cut short,
// in 0 bytes, and after a lone last half wave of a half-wave image, a half of no length.
void tap_end_complete(std::vector<std::uint8_t> &out, std::span<const std::uint8_t> image,
                      const tape_header &header);
// Appends the DMP coding of one pulse of the given length in CPU cycles, in samples of the
// 2 MHz clock of the header's platform and video standard: overflow samples while the pulse is
// longer than the counter holds, then the rest (at least 1).
void dmp_pulse_append(std::vector<std::uint8_t> &out, std::uint32_t cycles, const tape_header &header);
// Appends a 20-byte TAP header ("C64-TAPE-RAW", version, C64 PAL) with the data size field
// set from data_size.
void tap_header_append(std::vector<std::uint8_t> &out, std::uint8_t version, std::uint32_t data_size = 0);
// Sets the data size field of a TAP image held in memory to its length - 20.
void tap_size_field_set(std::vector<std::uint8_t> &image);
// Sets the TAP size field of the tape out writes to the bytes appended after its 20-byte header,
// which out must already hold; false when the writer failed.
bool tap_size_field_write(file_writer &out);
