// A tape image as a stranger may hand it over: header, pulses, the constant-memory walker that
// the scanners and the analysis use, the TAP writer's coding read back, and pulses put after
// an image that stops inside one.
#include "fuzz_targets.h"
#include "half_wave_tape.h"
#include "harness_support.h"

#include <cstdio>
#include <unistd.h>

#include "codec/tape_format.h"
#include "codec/tape_image_file.h"

namespace
{

bool same_pulse(const tape_pulse &a, const tape_pulse &b)
{
    return a.position == b.position && a.units == b.units && a.is_long == b.is_long;
}

std::string at(std::size_t i)
{
    return "pulse " + std::to_string(i);
}

// The walker gives the pulses of the decoder, and going back to a mark or to a pulse's
// position reads the same pulses again.
void check_walker(std::span<const std::uint8_t> image, const tape_header &header,
                  const std::vector<tape_pulse> &pulses, std::uint32_t controls)
{
    tape_pulse_reader reader(image, header);
    tape_pulse p;
    std::size_t i = 0;
    while (reader.next(p)) {
        if (!FUZZ_CHECK(i < pulses.size() && same_pulse(p, pulses[i]), at(i)))
            return;
        ++i;
        FUZZ_CHECK(reader.position() == (i < pulses.size() ? pulses[i].position : image.size()), at(i));
    }
    FUZZ_CHECK(i == pulses.size() && reader.at_end(), "");
    if (pulses.empty())
        return;

    const std::size_t from = (controls & 0xFFFF) % pulses.size();
    const std::size_t count = std::min<std::size_t>(controls >> 16 & 0xFF, pulses.size() - from);
    tape_pulse_reader again(image, header);
    again.seek(pulses[from].position);
    const tape_pulse_reader::mark mark = again.save();
    for (int pass = 0; pass < 2; ++pass) {
        for (std::size_t k = 0; k < count; ++k) {
            if (!FUZZ_CHECK(again.next(p), at(from + k)))
                return;
            // A seek forgets the DMP overflow state that decides whether a pulse is long.
            FUZZ_CHECK(p.position == pulses[from + k].position && p.units == pulses[from + k].units,
                       at(from + k));
        }
        again.restore(mark);
    }
}

// The whole waves of an image: the decoder's values, in a half-wave image two by two (the
// first one's position, both lengths together, long when either is or together they exceed a
// byte, a lone last value alone).
std::vector<tape_pulse> waves_of(const tape_header &header, const std::vector<tape_pulse> &values)
{
    if (!tape_header_is_half_waves(header))
        return values;
    std::vector<tape_pulse> waves;
    for (std::size_t i = 0; i < values.size(); i += 2) {
        tape_pulse w = values[i];
        if (i + 1 < values.size()) {
            w.units += values[i + 1].units;
            w.is_long = w.is_long || values[i + 1].is_long || w.units > 255;
        }
        waves.push_back(w);
    }
    return waves;
}

// The wave reader gives those waves, also after going back to a mark or to a wave's position.
void check_wave_reader(std::span<const std::uint8_t> image, const tape_header &header,
                       const std::vector<tape_pulse> &waves, std::uint32_t controls)
{
    tape_wave_reader reader(image, header);
    FUZZ_CHECK(!reader.one_byte_values() || !tape_header_is_half_waves(header), "half waves are never bytes alone");
    tape_pulse p;
    std::size_t i = 0;
    while (reader.next(p)) {
        if (!FUZZ_CHECK(i < waves.size() && same_pulse(p, waves[i]), "wave " + std::to_string(i)))
            return;
        ++i;
    }
    FUZZ_CHECK(i == waves.size() && reader.at_end(), "");
    if (waves.empty())
        return;
    const std::size_t from = (controls >> 8 & 0xFFFF) % waves.size();
    reader.seek(waves[from].position);
    const tape_pulse_reader::mark mark = reader.save();
    for (int pass = 0; pass < 2; ++pass) {
        if (!FUZZ_CHECK(reader.next(p) && p.position == waves[from].position && p.units == waves[from].units,
                        "wave " + std::to_string(from) + " again"))
            return;
        reader.restore(mark);
    }
}

// Pulses written by the TAP writer read back with the lengths they were written with: the
// values of a version 0 or 1 image, the whole waves of a half-wave image.
void check_tap_coding(std::span<const std::uint8_t> image, const tape_header &header,
                      const std::vector<tape_pulse> &waves)
{
    if (tape_header_is_dmp(header) || header.version > 2)
        return;
    std::vector<std::uint8_t> written(image.begin(), image.begin() + tape_header_size);
    for (const tape_pulse &p : waves)
        tap_pulse_append(written, p.units * tape_cycles_per_unit, header.version);
    tap_size_field_set(written);
    tape_header again;
    if (!FUZZ_CHECK(tape_header_parse(written, again), ""))
        return;
    FUZZ_CHECK(again.data_size == written.size() - tape_header_size, "the size field holds the data size");
    const std::vector<tape_pulse> read = image_waves(written, again);
    if (!FUZZ_CHECK(read.size() == waves.size(), std::to_string(read.size()) + " pulses read back"))
        return;
    for (std::size_t i = 0; i < read.size(); ++i)
        if (!FUZZ_CHECK(read[i].units == waves[i].units, at(i)))
            return;
}

// A pulse put after an image's end, once the end is completed, is read as that pulse after the
// image's own, which stay as they were.
void check_end_completion(std::span<const std::uint8_t> image, const tape_header &header,
                          const std::vector<tape_pulse> &waves)
{
    if (tape_header_is_dmp(header) || header.version > 2)
        return;
    std::vector<std::uint8_t> longer(image.begin(), image.end());
    tap_end_complete(longer, image, header);
    constexpr std::uint32_t pulse_units = 0x30;
    tap_pulse_append(longer, pulse_units * tape_cycles_per_unit, header.version);
    const std::vector<tape_pulse> read = image_waves(longer, header);
    if (!FUZZ_CHECK(read.size() == waves.size() + 1, std::to_string(read.size()) + " pulses after the end"))
        return;
    for (std::size_t i = 0; i < waves.size(); ++i)
        if (!FUZZ_CHECK(same_pulse(read[i], waves[i]), at(i) + " after the end was completed"))
            return;
    FUZZ_CHECK(read.back().units == pulse_units && !read.back().is_long, "the pulse put after the end");
}

// The size field a tool fixes in its open output file is the data size; nothing else changes.
void check_size_field_fix(std::span<const std::uint8_t> image)
{
    std::FILE *file = std::tmpfile();
    if (!file)
        return;
    std::fwrite(image.data(), 1, image.size(), file);
    tap_size_field_fix(file);
    std::vector<std::uint8_t> back(image.size() + 4);
    std::rewind(file);
    const std::size_t n = std::fread(back.data(), 1, back.size(), file);
    std::fclose(file);
    if (!FUZZ_CHECK(n == image.size(), std::to_string(n) + " bytes"))
        return;
    back.resize(n);
    for (std::size_t i = 0; i < image.size(); ++i)
        if (i < tape_offset_data_size || i >= tape_offset_data_size + 4)
            FUZZ_CHECK(back[i] == image[i], "byte " + std::to_string(i));
    tape_header header;
    if (FUZZ_CHECK(tape_header_parse(back, header), ""))
        FUZZ_CHECK(header.data_size == image.size() - tape_header_size, "");
}

// Opened from a file, an image is refused exactly when its header is, and otherwise given whole,
// also once another program has cut the file short.
void check_image_file(std::span<const std::uint8_t> image)
{
    fuzz_scratch::empty();
    if (!fuzz_scratch::write("image", image))
        return;
    tape_image_file file;
    const tape_open_status status = file.open(fuzz_scratch::path("image"));
    tape_header header;
    if (!tape_header_parse(image, header)) {
        FUZZ_CHECK(status == tape_open_status::too_short && file.reason() == "not a TAP or DMP image", "");
        return;
    }
    const tape_image_fault fault = tape_image_check(header);
    FUZZ_CHECK(file.ok() == (fault == tape_image_fault::none), "the file is refused as its header is");
    if (file.ok()) {
        FUZZ_CHECK(::truncate(fuzz_scratch::path("image").c_str(), 0) == 0, "the file is cut short");
        FUZZ_CHECK(std::equal(file.bytes().begin(), file.bytes().end(), image.begin(), image.end()),
                   "the file's bytes are the image");
    } else
        FUZZ_CHECK(file.bytes().empty() && file.reason() == tape_image_fault_text(header, fault), "");
}

} // namespace

int fuzz_tape_format(const std::uint8_t *data, std::size_t size)
{
    fuzz_input in(data, size);
    const std::span<const std::uint8_t> image = in.rest();
    fuzz_input controls = in;
    const std::uint32_t walk = controls.take_u32();

    tape_header_describe(nullptr);
    tape_header header;
    const bool parsed = tape_header_parse(image, header);
    if (!FUZZ_CHECK(parsed == (image.size() >= tape_header_size), ""))
        return 0;
    // Every sixteenth input also through a file.
    if ((walk >> 28) == 0)
        check_image_file(image);
    if (!parsed)
        return 0;
    const tape_header_texts texts = tape_header_describe(&header);
    FUZZ_CHECK(!texts.kind.empty() && !texts.platform.empty() && !texts.video.empty(), "");
    FUZZ_CHECK(tape_cpu_clock(header) > 0, "");
    tape_header_is_known(header);

    const std::vector<tape_pulse> pulses = tape_pulses_decode(image, header);
    for (std::size_t i = 0; i < pulses.size(); ++i) {
        const tape_pulse &p = pulses[i];
        const std::size_t earliest = i == 0 ? tape_header_size : pulses[i - 1].position + 1;
        if (!FUZZ_CHECK(i == 0 ? p.position == earliest : p.position >= earliest, at(i)))
            break;
        FUZZ_CHECK(p.position < image.size(), at(i));
        FUZZ_CHECK(p.units <= tape_units_max, at(i));
    }

    check_walker(image, header, pulses, walk);
    const std::vector<tape_pulse> waves = waves_of(header, pulses);
    check_wave_reader(image, header, waves, walk);
    check_tap_coding(image, header, waves);
    check_end_completion(image, header, waves);
    switch (tape_image_check(header)) {
    case tape_image_fault::none:
        FUZZ_CHECK(tape_header_is_known(header) && tape_image_fault_text(header, tape_image_fault::none).empty(), "");
        break;
    case tape_image_fault::not_a_tape:
        FUZZ_CHECK(!tape_header_is_known(header), "");
        break;
    case tape_image_fault::unknown_version:
        FUZZ_CHECK(tape_image_fault_text(header, tape_image_fault::unknown_version)
                           .find(std::to_string(header.version)) != std::string::npos,
                   "the refusal names the version");
        break;
    }
    if ((walk >> 24 & 0x0F) == 0)
        check_size_field_fix(image);
    return 0;
}
