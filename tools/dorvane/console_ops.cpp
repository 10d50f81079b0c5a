// Image loading, cleaning, conversion, audio and whole-file output of the stand-in console.
#include "console_ops.h"

#include "codec/cbm_rom_format.h"
#include "codec/turbotape_format.h"

#include <glib.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <numbers>

namespace
{

// Rebuilds tape images as new TAP images or as sampled audio, and hands finished bytes to the file
// writer. Cleaning and conversion share one path: a header comes first, a wave reader yields
// pulses, tap_pulse_writer encodes them, and the size field is set last. That order matters,
// because the writer holds back silence until it is flushed or destroyed. Audio takes another
// route: it turns the pulses straight into samples in a buffer and rewrites its header once the
// length is known.
constexpr std::uint32_t trailing_silence_seconds = 5;

// The TAP header of an output image: a TAP source keeps its own header with the new
// version; a DMP source gets a C64 TAP header with its platform and video standard.
std::vector<std::uint8_t> output_header(const console_image &image, std::uint8_t version)
{
    // The header offsets below count from the start of out, so the header has to be the first
    // thing placed in this empty vector.
    std::vector<std::uint8_t> out;
    if (tape_header_is_dmp(image.header())) {
        tap_header_append(out, version);
        out[tape_offset_platform] = image.header().platform;
        out[tape_offset_video] = image.header().video;
    } else {
        out.assign(image.header().raw, image.header().raw + tape_header_size);
        out[tape_offset_version] = version;
    }
    return out;
}

// A DMP source has no TAP version to keep, so it becomes version 1; a TAP source keeps its
// version, which lets cleaning copy its unrecognised bytes unchanged.
std::uint8_t output_version(const console_image &image)
{
    return tape_header_is_dmp(image.header()) ? 1 : image.header().version;
}

// Writes pulses (whole waves) in a TAP version; a run of long pulses (a silence, or a DMP
// counter overflowing) is written as one silence of their total length.
class tap_pulse_writer
{
  public:
    // out is held by reference and must outlive the writer. Code that appends to it directly has
    // to call flush first, or silence still pending here lands after those bytes.
    tap_pulse_writer(std::vector<std::uint8_t> &out, std::uint8_t version)
        : out_(out), version_(version), one_byte_pulses_(version != tap_version_half_waves)
    {
    }
    // Silence at the end of a tape has no later short pulse to push it out, so destruction writes
    // it.
    ~tap_pulse_writer() { flush(); }

    void add(const tape_pulse &p)
    {
        // Long pulses are only summed here, so two in a row of 30000 and 20000 cycles leave as one
        // silence of 50000.
        if (p.is_long) {
            silence_ += static_cast<std::uint64_t>(p.units) * tape_cycles_per_unit;
            return;
        }
        flush();
        // One byte holds 1 to 255 units. A length of 0 or above 255 does not fit that form and
        // goes to tap_pulse_append as cycles, as does each pulse of a half-wave image.
        if (one_byte_pulses_ && p.units >= 1 && p.units <= 255)
            out_.push_back(static_cast<std::uint8_t>(p.units));
        else
            tap_pulse_append(out_, p.units * tape_cycles_per_unit, version_);
    }
    void add_silence(std::uint64_t cycles) { silence_ += cycles; }
    void flush()
    {
        // A silence longer than 24 bits can count is split: 20,000,000 cycles become 16,777,215
        // and then 3,222,785. With nothing pending the loop does not run, so repeated flushes are
        // harmless.
        while (silence_ > 0) {
            const std::uint32_t part =
                static_cast<std::uint32_t>(std::min<std::uint64_t>(silence_, 0xFFFFFF));
            tap_pulse_append(out_, part, version_);
            silence_ -= part;
        }
    }

  private:
    std::vector<std::uint8_t> &out_;
    std::uint8_t version_;
    bool one_byte_pulses_; // a short pulse is its byte (not two half waves)
    std::uint64_t silence_ = 0;
};

// Low byte first, as WAV fields need: 44100 (0xAC44) in four bytes is 44 AC 00 00.
void put_le(std::vector<std::uint8_t> &out, std::uint32_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

// High byte first, as AU fields need: 44100 in four bytes is 00 00 AC 44.
void put_be(std::vector<std::uint8_t> &out, std::uint32_t value, int bytes)
{
    for (int i = bytes - 1; i >= 0; --i)
        out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

// The length is fixed for each format, 44 bytes for WAV and 24 for AU, whatever data_bytes is.
// console_record relies on this to overwrite its first header in place.
std::vector<std::uint8_t> audio_header(bool wav, std::uint32_t data_bytes)
{
    std::vector<std::uint8_t> h;
    if (wav) {
        h.insert(h.end(), {'R', 'I', 'F', 'F'});
        // The RIFF size leaves out its own eight leading bytes: 44 - 8 = 36, plus the samples.
        put_le(h, 36 + data_bytes, 4);
        h.insert(h.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
        put_le(h, 16, 4); // fmt chunk size
        put_le(h, 1, 2);  // PCM
        put_le(h, 1, 2);  // mono
        put_le(h, console_audio_rate, 4);
        put_le(h, console_audio_rate * 2, 4); // bytes per second
        put_le(h, 2, 2);                      // bytes per sample frame
        put_le(h, 16, 2);                     // bits per sample
        h.insert(h.end(), {'d', 'a', 't', 'a'});
        put_le(h, data_bytes, 4);
    } else {
        h.insert(h.end(), {'.', 's', 'n', 'd'});
        put_be(h, 24, 4); // offset of the samples
        put_be(h, data_bytes, 4);
        put_be(h, 3, 4); // 16-bit linear PCM
        put_be(h, console_audio_rate, 4);
        put_be(h, 1, 4); // mono
    }
    return h;
}

// The ideal Turbo Tape bit for a pulse within the tolerance of the bits; others are kept.
std::uint32_t turbotape_ideal(std::uint32_t units, unsigned tolerance)
{
    // The tolerance is added on both sides instead of subtracted, so a large tolerance cannot wrap
    // an unsigned value below zero. A pulse exactly tolerance units outside the two ideals still
    // counts.
    if (units + tolerance < turbotape_pulse_zero || units > turbotape_pulse_one + tolerance)
        return units;
    // Lengths between the two ideals are snapped as well, with the threshold deciding the side; a
    // pulse equal to the threshold becomes a one.
    return units < turbotape_threshold ? turbotape_pulse_zero : turbotape_pulse_one;
}

} // namespace

bool console_image_load(const std::string &path, console_image &image, std::string &error)
{
    switch (image.file.open(path)) {
    case tape_open_status::ok:
        return true;
    case tape_open_status::cannot_read:
        // A folder fails to open like an unreadable file, so it is tested for here to give the
        // user a clearer sentence.
        error = g_file_test(path.c_str(), G_FILE_TEST_IS_DIR) ? "'" + path + "' is a folder, not a tape image"
                                                              : "cannot read '" + path + "': " + image.file.reason();
        return false;
    case tape_open_status::too_short:
    case tape_open_status::not_a_tape:
        error = "'" + path + "' is not a TAP or DMP image";
        return false;
    case tape_open_status::unknown_version:
    case tape_open_status::too_large:
        error = "'" + path + "': " + image.file.reason();
        return false;
    }
    return false;
}

bool console_image_hold(std::vector<std::uint8_t> bytes, console_image &image)
{
    return image.file.hold(std::move(bytes)) == tape_open_status::ok;
}

std::string console_output_name(const std::string &prefix, const std::string &base_name)
{
    // With the prefix "clean.", "game.DMP" becomes "clean.game.tap", while "game.tap" just gains
    // the prefix.
    std::string name = prefix + base_name;
    const auto ends_with = [&name](const char *suffix) {
        const std::size_t n = std::strlen(suffix);
        return name.size() >= n && name.compare(name.size() - n, n, suffix) == 0;
    };
    if (ends_with(".DMP") || ends_with(".dmp")) {
        std::size_t at = name.rfind(".DMP");
        if (at == std::string::npos)
            at = name.rfind(".dmp");
        name = name.substr(0, at) + ".tap";
    }
    return name;
}

std::string console_audio_name(const std::string &base_name, bool wav)
{
    // Only the last extension goes: "game.side1.tap" gives "game.side1.wav". A name whose only dot
    // comes first is kept whole, so ".tap" gives ".tap.wav" and not a bare extension.
    const std::size_t dot = base_name.rfind('.');
    const std::string stem = dot == std::string::npos || dot == 0 ? base_name : base_name.substr(0, dot);
    return stem + (wav ? ".wav" : ".au");
}

std::vector<std::uint8_t> console_clean_image(const console_image &image,
                                              const std::vector<tape_scan_entry> &entries,
                                              unsigned clean_tolerance, bool add_pause)
{
    const std::uint8_t version = output_version(image);
    const bool dmp = tape_header_is_dmp(image.header());
    std::vector<std::uint8_t> out = output_header(image, version);
    const std::span<const std::uint8_t> bytes = image.bytes();
    out.reserve(bytes.size() + 64);
    const cbm_pulse_table table(clean_tolerance);
    tape_wave_reader reader(image.bytes(), image.header());
    tape_pulse p;
    {
        // The inner scope ends the writer's life before the size field is set, so that silence
        // flushed by its destructor is counted.
        tap_pulse_writer writer(out, version);
        for (const tape_scan_entry &e : entries) {
            const bool copy = e.kind == cbm_entry_kind::header || e.kind == cbm_entry_kind::data;
            const bool turbo = e.format == tape_entry_format::turbotape;
            // Stretches of a TAP source that are not copies pass byte for byte, since the output
            // has the same version. DMP bytes are encoded differently, so those stretches go
            // through the pulse loop below without being idealised.
            if (!copy && !dmp) {
                writer.flush();
                // end_offset is the last byte of the entry, hence the + 1 for the iterator range.
                out.insert(out.end(), bytes.begin() + e.offset, bytes.begin() + e.end_offset + 1);
                continue;
            }
            reader.seek(e.offset);
            // The position is tested before each read, so a pulse that starts inside the entry is
            // taken whole.
            while (reader.position() <= e.end_offset && reader.next(p)) {
                // Long pulses inside a copy keep their length; only short ones are moved to the
                // ideal values of the entry's own format.
                if (copy && !p.is_long)
                    p.units = turbo ? turbotape_ideal(p.units, clean_tolerance) : table.ideal(p.units);
                writer.add(p);
            }
        }
        if (add_pause) {
            // The tape may stop inside a pulse: the silence must follow that pulse, not be read
            // as part of it.
            writer.flush();
            // The completion is gathered in a separate vector because out is the input it is
            // worked out from. If the new header does not parse, it stays empty and the silence
            // follows directly.
            tape_header written;
            std::vector<std::uint8_t> completion;
            if (tape_header_parse(out, written))
                tap_end_complete(completion, out, written);
            out.insert(out.end(), completion.begin(), completion.end());
            // The length is in CPU cycles of the source machine: at 985,248 cycles a second, 5
            // seconds are 4,926,240 cycles. The writer's destructor puts them out.
            writer.add_silence(static_cast<std::uint64_t>(trailing_silence_seconds) *
                               tape_cpu_clock(image.header()));
        }
    }
    tap_size_field_set(out);
    return out;
}

// Needs no scan entries: each pulse is re-encoded with its length unchanged, apart from long runs
// being joined by the writer.
std::vector<std::uint8_t> console_convert_image(const console_image &image, std::uint8_t version)
{
    std::vector<std::uint8_t> out = output_header(image, version);
    out.reserve(image.bytes().size() + 64);
    {
        tap_pulse_writer writer(out, version);
        tape_wave_reader reader(image.bytes(), image.header());
        tape_pulse p;
        while (reader.next(p))
            writer.add(p);
    }
    tap_size_field_set(out);
    return out;
}

bool console_record(const console_image &image, file_writer &out, bool wav, bool sine)
{
    constexpr double amplitude = 20000.0;
    const double clock = tape_cpu_clock(image.header());
    const double cycles_per_sample = clock / console_audio_rate;
    // The sample count is not known yet, so a header with size 0 reserves the space and is
    // overwritten at the end.
    std::vector<std::uint8_t> header = audio_header(wav, 0);
    if (!out.write(header))
        return false;

    std::vector<std::uint8_t> buffer;
    buffer.reserve(1 << 16);
    std::uint64_t samples = 0;
    // Time is kept as a whole number of cycles from the start of the tape, so no rounding error
    // builds up over a long recording.
    std::uint64_t cycles_done = 0; // start of the current pulse
    bool ok = true;
    tape_wave_reader reader(image.bytes(), image.header());
    tape_pulse p;
    while (ok && reader.next(p)) {
        const std::uint64_t cycles = static_cast<std::uint64_t>(p.units) * tape_cycles_per_unit;
        const std::uint64_t pulse_end = cycles_done + cycles;
        // The end is computed from the tape's start, not per pulse. At 22.34 cycles a sample,
        // pulses of 384 cycles end at samples 17, 34, 51, 68, 85 and 103: the sixth gets 18
        // samples to make up the lost fractions.
        const auto end_sample =
            static_cast<std::uint64_t>(static_cast<double>(pulse_end) / cycles_per_sample);
        for (; samples < end_sample; ++samples) {
            double value = 0.0;
            // Pauses stay at zero level, and the test on cycles keeps the division below from
            // dividing by zero.
            if (!p.is_long && cycles) {
                // The phase is taken at the middle of the sample. It can fall slightly below 0
                // when a sample straddles the pulse's start, but stays under 1 because end_sample
                // is rounded down.
                const double phase =
                    ((samples + 0.5) * cycles_per_sample - static_cast<double>(cycles_done)) /
                    static_cast<double>(cycles);
                value = sine ? amplitude * std::sin(2 * std::numbers::pi * phase)
                             : (phase < 0.5 ? amplitude : -amplitude);
            }
            // Going through int16_t gives the two's complement bits: -20000 becomes 0xB1E0, stored
            // as E0 B1 in WAV and B1 E0 in AU.
            const auto sample = static_cast<std::uint16_t>(static_cast<std::int16_t>(std::lround(value)));
            if (wav) {
                buffer.push_back(static_cast<std::uint8_t>(sample));
                buffer.push_back(static_cast<std::uint8_t>(sample >> 8));
            } else {
                buffer.push_back(static_cast<std::uint8_t>(sample >> 8));
                buffer.push_back(static_cast<std::uint8_t>(sample));
            }
            if (buffer.size() >= (1 << 16)) {
                ok = out.write(buffer);
                buffer.clear();
            }
        }
        cycles_done = pulse_end;
    }
    // Writes what is left below the 64 KB block size.
    if (ok && !buffer.empty())
        ok = out.write(buffer);
    if (!ok)
        return false;
    // Two bytes per mono sample. The cap below leaves room for the 36 that the WAV header adds, so
    // its 32-bit sum cannot wrap.
    const std::uint64_t data_bytes = samples * 2;
    // Beyond 4 GB the size fields cannot say it; players then read to the end of the file.
    header =
        audio_header(wav, static_cast<std::uint32_t>(std::min<std::uint64_t>(data_bytes, 0xFFFFFFFFu - 36)));
    return out.write_at(0, header.data(), header.size());
}

bool console_write_file(const std::string &path, std::span<const std::uint8_t> bytes, std::string &error)
{
    return file_write_whole(path, bytes, &error);
}

bool console_write_text(const std::string &path, const std::string &text, std::string &error)
{
    return file_write_whole(path, std::string_view(text), &error);
}
