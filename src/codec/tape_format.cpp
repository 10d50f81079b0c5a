// TAP and DMP images: reading and describing headers, turning the data into pulses,
// and the few pieces every TAP writer shares.
#include "codec/tape_format.h"

#include "common/fd_read.h"
#include "common/file_writer.h"
#include "common/i18n.h"
#include "common/text_printf.h"

#include <glib.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <unistd.h>

namespace
{

// Clock ratio of a DMP sample: cycles = (sample * mul + div / 2) / div.
// Each ratio is the CPU clock over the dump's 2 MHz sample clock.
struct dmp_ratio {
    std::uint32_t mul;
    std::uint32_t div;
    std::uint32_t cpu_clock; // Hz
};

constexpr dmp_ratio dmp_c64_pal{30789, 62500, 985248};
constexpr dmp_ratio dmp_c64_ntsc{15980, 31250, 1022720};
constexpr dmp_ratio dmp_vic_pal{17319, 31250, 1108416};
constexpr dmp_ratio dmp_vic_ntsc{15980, 31250, 1022720};
constexpr dmp_ratio dmp_c16_pal{27710, 62500, 886720};
constexpr dmp_ratio dmp_c16_ntsc{27965, 62500, 894880};

dmp_ratio ratio_for(std::uint8_t platform, std::uint8_t video)
{
    switch (platform) {
    case 0:
        return video == 1 ? dmp_c64_ntsc : dmp_c64_pal;
    case 1:
        if (video == 0)
            return dmp_vic_pal;
        return video == 1 ? dmp_vic_ntsc : dmp_c64_pal;
    case 2:
        if (video == 0)
            return dmp_c16_pal;
        return video == 1 ? dmp_c16_ntsc : dmp_c64_pal;
    default:
        return dmp_c64_pal;
    }
}

std::uint32_t sample_units(std::uint32_t sample, std::uint32_t mul, std::uint32_t div)
{
    const std::uint32_t cycles = (sample * mul + div / 2) / div;
    return std::max<std::uint32_t>((cycles + 4) >> 3, 1);
}

constexpr std::array<const char *, 3> platform_names = {"Commodore 64", "VIC 20", "Commodore 16"};
constexpr std::array<const char *, 2> video_names = {"PAL", "NTSC"};

bool signature_is(const tape_header &header, const char *signature)
{
    return std::memcmp(header.signature, signature, tape_signature_size) == 0;
}

// The TAP size field as it is stored: the bytes after the header, 32 bits little-endian.
std::array<std::uint8_t, 4> size_field(std::uint32_t size)
{
    return {static_cast<std::uint8_t>(size), static_cast<std::uint8_t>(size >> 8),
            static_cast<std::uint8_t>(size >> 16), static_cast<std::uint8_t>(size >> 24)};
}

} // namespace

const char *tape_platform_name(unsigned value)
{
    return value < std::size(platform_names) ? platform_names[value] : "Unknown";
}

const char *tape_video_name(unsigned value)
{
    return value < std::size(video_names) ? video_names[value] : "Unknown";
}

bool tape_header_parse(std::span<const std::uint8_t> bytes, tape_header &header)
{
    if (bytes.size() < tape_header_size)
        return false;
    std::memcpy(header.raw, bytes.data(), tape_header_size);
    std::memcpy(header.signature, bytes.data(), tape_signature_size);
    header.version = bytes[tape_offset_version];
    header.platform = bytes[tape_offset_platform];
    header.video = bytes[tape_offset_video];
    header.reserved = bytes[tape_offset_reserved];
    header.data_size = static_cast<std::uint32_t>(bytes[16]) | static_cast<std::uint32_t>(bytes[17]) << 8 |
                       static_cast<std::uint32_t>(bytes[18]) << 16 |
                       static_cast<std::uint32_t>(bytes[19]) << 24;
    if (tape_header_is_dmp(header))
        header.platform &= 0x0F;
    return true;
}

bool tape_header_read(const std::string &path, tape_header &header)
{
    // Read only when a regular file: the open dialog asks for the header of whatever is
    // selected, and a FIFO would hold it until someone wrote into it.
    const fd_regular opened = fd_open_regular(path.c_str());
    if (opened.fd < 0)
        return false;
    std::uint8_t bytes[tape_header_size];
    const ssize_t got = fd_read_full(opened.fd, bytes, sizeof bytes);
    ::close(opened.fd);
    return got == static_cast<ssize_t>(sizeof bytes) && tape_header_parse(bytes, header);
}

bool tape_header_is_dmp(const tape_header &header)
{
    return signature_is(header, tape_signature_dmp);
}

bool tape_header_is_known(const tape_header &header)
{
    return signature_is(header, tape_signature_c64) || signature_is(header, tape_signature_c16) ||
           signature_is(header, tape_signature_dmp);
}

tape_image_fault tape_image_check(const tape_header &header)
{
    if (!tape_header_is_known(header))
        return tape_image_fault::not_a_tape;
    const bool known = tape_header_is_dmp(header) ? header.version == dmp_version_known
                                                  : header.version <= tap_version_max;
    return known ? tape_image_fault::none : tape_image_fault::unknown_version;
}

std::string tape_image_fault_text(const tape_header &header, tape_image_fault fault)
{
    switch (fault) {
    case tape_image_fault::none:
        break;
    case tape_image_fault::not_a_tape:
        return _("not a TAP or DMP image");
    case tape_image_fault::unknown_version:
        return tape_header_is_dmp(header)
                   ? text_printf(_("unknown DMP version %u: only version %u is read"), unsigned{header.version},
                                 unsigned{dmp_version_known})
                   : text_printf(_("unknown TAP version %u: only versions 0, 1 and 2 are read"),
                                 unsigned{header.version});
    }
    return {};
}

bool tape_header_is_half_waves(const tape_header &header)
{
    return !tape_header_is_dmp(header) && header.version == tap_version_half_waves;
}

std::uint32_t tape_cpu_clock(const tape_header &header)
{
    return ratio_for(header.platform & (tape_header_is_dmp(header) ? 0x0F : 0xFF), header.video).cpu_clock;
}

tape_header_texts tape_header_describe(const tape_header *header)
{
    tape_header_texts texts{"---", "---", "---"};
    if (!header)
        return texts;
    const std::uint8_t *raw = header->raw;
    const int version = raw[tape_offset_version];
    if (signature_is(*header, tape_signature_dmp)) {
        texts.kind = "DC2N v " + std::to_string(version);
        texts.platform = tape_platform_name(raw[tape_offset_platform] & 0x0F);
    } else if (signature_is(*header, tape_signature_c64)) {
        const bool standard = version <= 1 && raw[tape_offset_platform] == 0 && raw[tape_offset_video] == 0 &&
                              raw[tape_offset_reserved] == 0;
        texts.kind = (standard ? "Standard TAP v " : "Non-standard TAP v ") + std::to_string(version);
        texts.platform = tape_platform_name(raw[tape_offset_platform]);
    } else if (signature_is(*header, tape_signature_c16)) {
        texts.kind = "Markus' Extended TAP v " + std::to_string(version);
        texts.platform = tape_platform_name(raw[tape_offset_platform]);
    } else {
        return texts;
    }
    texts.video = tape_video_name(raw[tape_offset_video]);
    return texts;
}

std::uint32_t tape_dmp_sample_units(const tape_header &header, std::uint32_t sample)
{
    const dmp_ratio ratio = ratio_for(header.platform & 0x0F, header.video);
    return sample_units(sample, ratio.mul, ratio.div);
}

tape_pulse_reader::tape_pulse_reader(std::span<const std::uint8_t> image, const tape_header &header)
    : data_(image.data()), size_(image.size()), pos_(tape_header_size), dmp_(tape_header_is_dmp(header)),
      version_(header.version)
{
    const dmp_ratio ratio = ratio_for(header.platform & 0x0F, header.video);
    dmp_mul_ = ratio.mul;
    dmp_div_ = ratio.div;
}

void tape_pulse_reader::seek(std::size_t position)
{
    pos_ = std::clamp(position, tape_header_size, std::max(size_, tape_header_size));
    previous_overflow_ = false;
}

bool tape_pulse_reader::next_slow(tape_pulse &pulse)
{
    const std::size_t p = pos_;
    pulse.position = static_cast<std::uint32_t>(p);
    if (dmp_) {
        const std::uint32_t sample = tape_dmp_sample_at({data_, size_}, p);
        pos_ = std::min(p + 2, size_);
        pulse.units = sample_units(sample, dmp_mul_, dmp_div_);
        pulse.is_long = previous_overflow_ || pulse.units > 255;
        previous_overflow_ = sample == tape_dmp_overflow_sample;
        return true;
    }
    // A 0 byte: its meaning depends on the version.
    if (version_ == 0) {
        pulse.units = tap_v0_overflow_units;
        pulse.is_long = true;
        pos_ = p + 1;
        return true;
    }
    if (version_ == 1 || version_ == 2) {
        const std::size_t available = std::min<std::size_t>(3, size_ - (p + 1));
        if (available == 0) {
            pulse.units = 0;
            pulse.is_long = false;
            pos_ = size_;
            return true;
        }
        std::uint32_t cycles = 0;
        for (std::size_t i = 0; i < available; ++i)
            cycles |= static_cast<std::uint32_t>(data_[p + 1 + i]) << (8 * i);
        pulse.units = cycles >> 3;
        pulse.is_long = pulse.units != 0;
        pos_ = p + 1 + available;
        return true;
    }
    pulse.units = 0;
    pulse.is_long = false;
    pos_ = p + 1;
    return true;
}

bool tape_wave_reader::next_pair(tape_pulse &pulse)
{
    if (!values_.next(pulse))
        return false;
    tape_pulse second;
    if (!values_.next(second))
        return true; // a lone last half wave
    pulse.units += second.units;
    pulse.is_long = pulse.is_long || second.is_long || pulse.units > 255;
    return true;
}

std::vector<tape_pulse> tape_pulses_decode(std::span<const std::uint8_t> image, const tape_header &header)
{
    std::vector<tape_pulse> pulses;
    if (image.size() <= tape_header_size)
        return pulses;
    // One pulse per byte at most: reserve for the common TAP case.
    pulses.reserve(tape_header_is_dmp(header) ? (image.size() - tape_header_size + 1) / 2
                                              : image.size() - tape_header_size);
    tape_pulse_reader reader(image, header);
    tape_pulse pulse;
    while (reader.next(pulse))
        pulses.push_back(pulse);
    return pulses;
}

void tap_size_field_fix(std::FILE *file)
{
    std::fseek(file, 0, SEEK_END);
    const long length = std::ftell(file);
    const auto bytes = size_field(static_cast<std::uint32_t>(length - static_cast<long>(tape_header_size)));
    std::fseek(file, static_cast<long>(tape_offset_data_size), SEEK_SET);
    std::fwrite(bytes.data(), 1, bytes.size(), file);
    std::fseek(file, 0, SEEK_END);
}

namespace
{

void cycles_value_append(std::vector<std::uint8_t> &out, std::uint32_t cycles)
{
    out.push_back(0);
    out.push_back(static_cast<std::uint8_t>(cycles));
    out.push_back(static_cast<std::uint8_t>(cycles >> 8));
    out.push_back(static_cast<std::uint8_t>(cycles >> 16));
}

// One pulse as two half waves of a version 2 image, read back together as version 1 reads the
// pulse: its rounded length in units while both halves fit a byte, else cycles >> 3.
void half_waves_append(std::vector<std::uint8_t> &out, std::uint32_t cycles)
{
    const std::uint32_t units = (cycles + 4) / tape_cycles_per_unit;
    if (units >= 2 && units <= 2 * 255) {
        out.push_back(static_cast<std::uint8_t>(units / 2));
        out.push_back(static_cast<std::uint8_t>(units - units / 2));
        return;
    }
    if (units == 1) {
        out.push_back(1);
        cycles_value_append(out, 0); // a half wave of no length
        return;
    }
    // Longer than two halves of 24 bits hold: several pairs, each but the last a whole number
    // of units. The first half is a whole number of units too, so that the two halves shifted by
    // 3 add up to the part shifted by 3, and the pairs to the pulse shifted by 3.
    constexpr std::uint32_t pair_cycles_max = 2 * (0xFFFFFF / tape_cycles_per_unit * tape_cycles_per_unit);
    do {
        const std::uint32_t part = std::min<std::uint32_t>(cycles, pair_cycles_max);
        const std::uint32_t first = part / (2 * tape_cycles_per_unit) * tape_cycles_per_unit;
        cycles_value_append(out, first);
        cycles_value_append(out, part - first);
        cycles -= part;
    } while (cycles != 0);
}

} // namespace

void tap_pulse_append(std::vector<std::uint8_t> &out, std::uint32_t cycles, std::uint8_t version)
{
    if (version == tap_version_half_waves) {
        half_waves_append(out, cycles);
        return;
    }
    const std::uint32_t units = (cycles + 4) / tape_cycles_per_unit;
    if (units >= 1 && units <= 255) {
        out.push_back(static_cast<std::uint8_t>(units));
        return;
    }
    if (version == 0) {
        if (units == 0) {
            out.push_back(1); // the shortest pulse a version 0 image can hold
            return;
        }
        const std::uint32_t overflow_cycles = tap_v0_overflow_units * tape_cycles_per_unit;
        const std::uint32_t count =
            std::max<std::uint32_t>(1, (cycles + overflow_cycles / 2) / overflow_cycles);
        out.insert(out.end(), count, 0);
        return;
    }
    // Longer than 24 bits hold: several values one after the other.
    do {
        const std::uint32_t value = std::min<std::uint32_t>(cycles, 0xFFFFFF);
        cycles_value_append(out, value);
        cycles -= value;
    } while (cycles != 0);
}

// The missing high bytes of a 24-bit value cut short count as 0, so 0 bytes complete it with the
// length it was read with and keep the next pulses from being taken for its bytes; a half of no
// length after a lone last half makes a pulse of that half alone, as it was read, and the next
// pulses are read in their own pairs.
void tap_end_complete(std::vector<std::uint8_t> &out, std::span<const std::uint8_t> image,
                      const tape_header &header)
{
    if (tape_header_is_dmp(header))
        return;
    tape_pulse_reader reader(image, header);
    tape_pulse pulse;
    std::size_t values = 0;
    std::size_t last = 0;
    while (reader.next(pulse)) {
        ++values;
        last = pulse.position;
    }
    if (values == 0)
        return;
    const bool counted = header.version == 1 || header.version == tap_version_half_waves;
    if (counted && image[last] == 0 && image.size() - last < tape_value_max_bytes)
        out.insert(out.end(), tape_value_max_bytes - (image.size() - last), 0);
    if (tape_header_is_half_waves(header) && values % 2 != 0)
        cycles_value_append(out, 0);
}

void dmp_pulse_append(std::vector<std::uint8_t> &out, std::uint32_t cycles, const tape_header &header)
{
    // The inverse of the decoding's ratio, to the nearest sample.
    const dmp_ratio ratio = ratio_for(header.platform & 0x0F, header.video);
    std::uint64_t samples = (static_cast<std::uint64_t>(cycles) * ratio.div + ratio.mul / 2) / ratio.mul;
    while (samples >= tape_dmp_overflow_sample) {
        out.push_back(0xFF);
        out.push_back(0xFF);
        samples -= tape_dmp_overflow_sample;
    }
    samples = std::max<std::uint64_t>(samples, 1);
    out.push_back(static_cast<std::uint8_t>(samples));
    out.push_back(static_cast<std::uint8_t>(samples >> 8));
}

void tap_header_append(std::vector<std::uint8_t> &out, std::uint8_t version, std::uint32_t data_size)
{
    out.insert(out.end(), tape_signature_c64, tape_signature_c64 + tape_signature_size);
    out.push_back(version);
    out.push_back(0); // Commodore 64
    out.push_back(0); // PAL
    out.push_back(0); // reserved
    const auto field = size_field(data_size);
    out.insert(out.end(), field.begin(), field.end());
}

void tap_size_field_set(std::vector<std::uint8_t> &image)
{
    if (image.size() < tape_header_size)
        return;
    const auto field = size_field(static_cast<std::uint32_t>(image.size() - tape_header_size));
    std::copy(field.begin(), field.end(), image.begin() + tape_offset_data_size);
}

bool tap_size_field_write(file_writer &out)
{
    const auto field = size_field(static_cast<std::uint32_t>(out.size() - tape_header_size));
    return out.write_at(tape_offset_data_size, field.data(), field.size());
}
