// Properties every list of tape entries keeps, whichever scanner made it.
#pragma once

#include <string>
#include <vector>

#include "half_wave_tape.h"
#include "harness_support.h"
#include "codec/cbm_rom_format.h"
#include "codec/cbm_rom_scan.h"
#include "codec/tape_format.h"

inline bool fuzz_is_copy(const cbm_tape_entry &e)
{
    return e.kind == cbm_entry_kind::header || e.kind == cbm_entry_kind::data;
}

// A copy's positions lie inside the image and in order, and its checkbyte is its block's.
inline void fuzz_check_copy(const cbm_tape_entry &e, std::size_t image_size, const std::string &what)
{
    FUZZ_CHECK(e.offset <= e.data_start && e.data_start <= e.data_end && e.data_end <= e.end_offset, what);
    FUZZ_CHECK(e.end_offset < image_size, what);
    FUZZ_CHECK(!e.block.empty(), what);
    FUZZ_CHECK(e.checkbyte_computed == cbm_checkbyte(e.block), what);
}

// The entries follow each other without gaps or overlaps and cover the pulse data exactly.
template <class entry>
void fuzz_check_cover(const std::vector<entry> &entries, std::size_t image_size, const char *list)
{
    if (image_size <= tape_header_size) {
        FUZZ_CHECK(entries.empty(), list);
        return;
    }
    std::size_t next = tape_header_size;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const cbm_tape_entry &e = entries[i];
        const std::string what = std::string(list) + " entry " + std::to_string(i);
        if (!FUZZ_CHECK(e.offset == next && e.offset <= e.end_offset, what))
            return;
        if (fuzz_is_copy(e))
            fuzz_check_copy(e, image_size, what);
        next = static_cast<std::size_t>(e.end_offset) + 1;
    }
    FUZZ_CHECK(next == image_size, std::string(list) + " ends at the image's end");
}

// The half-wave twin of a whole-wave TAP image (every pulse as two half waves), or nothing for
// an image that has none: a DMP image, a half-wave image, one of an unknown version.
inline std::vector<std::uint8_t> fuzz_half_wave_twin(std::span<const std::uint8_t> image, const tape_header &header)
{
    if (tape_header_is_dmp(header) || header.version > 1 || image.size() <= tape_header_size)
        return {};
    return half_wave_twin(image);
}

// A scanner finds on the half-wave twin what it finds on the image: the same entries, each
// beginning and ending at the same pulses.
template <class entry>
void fuzz_check_twin(const std::vector<entry> &found, const std::vector<entry> &twin_found,
                     std::span<const std::uint8_t> image, std::span<const std::uint8_t> twin, const char *list)
{
    if (!FUZZ_CHECK(twin_found.size() == found.size(), std::string(list) + ": the twin's entries"))
        return;
    const std::vector<std::int64_t> numbers = pulse_numbers(image);
    const std::vector<std::int64_t> twin_numbers = pulse_numbers(twin);
    const auto at = [](const std::vector<std::int64_t> &n, std::size_t position) {
        return position < n.size() ? n[position] : -2;
    };
    for (std::size_t i = 0; i < found.size(); ++i) {
        const cbm_tape_entry &e = found[i];
        const cbm_tape_entry &t = twin_found[i];
        const std::string what = std::string(list) + ": twin entry " + std::to_string(i);
        if (!FUZZ_CHECK(t.kind == e.kind && t.first_copy == e.first_copy && t.block == e.block &&
                            t.checkbyte_read == e.checkbyte_read && t.read_errors == e.read_errors &&
                            t.end_marker == e.end_marker && t.pause_cycles == e.pause_cycles,
                        what))
            return;
        FUZZ_CHECK(at(twin_numbers, t.offset) == at(numbers, e.offset) &&
                       at(twin_numbers, std::size_t{t.end_offset} + 1) == at(numbers, std::size_t{e.end_offset} + 1),
                   what + " at the same pulses");
        if (fuzz_is_copy(e))
            FUZZ_CHECK(at(twin_numbers, t.data_start) == at(numbers, e.data_start) &&
                           at(twin_numbers, t.data_end) == at(numbers, e.data_end),
                       what + " data at the same pulses");
    }
}
