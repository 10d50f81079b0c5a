// Turbo Tape 250 recording: pilots, countdowns, blocks and the faults of the test fixtures.
#include "codec/turbotape_encode.h"

#include "codec/cbm_rom_format.h"
#include "codec/tape_format.h"
#include "codec/turbotape_format.h"

#include <algorithm>

namespace
{

// Turns files into a list of pulse lengths in CPU cycles, appended to the caller's track. Each
// block goes through append_block, which frames it and hands every byte to append_byte, so pilot,
// countdown, id and contents share one bit coding. Silences and noise are single pulses pushed
// between files. The noise generator's state lives in the caller and advances with each pulse.
void append_byte(std::vector<std::uint32_t> &cycles, std::uint8_t value)
{
    // $02 becomes six 0 pulses, a 1 pulse and a 0 pulse.
    for (int bit = 7; bit >= 0; --bit)
        cycles.push_back((value >> bit & 1 ? turbotape_pulse_one : turbotape_pulse_zero) *
                         tape_cycles_per_unit);
}

void append_block(std::vector<std::uint32_t> &cycles, std::uint8_t block_id,
                  std::span<const std::uint8_t> block, cbm_copy which, const cbm_file_faults &faults)
{
    std::vector<std::uint8_t> bytes(block.begin(), block.end());
    bytes.push_back(cbm_checkbyte(block));
    // The checkbyte was computed before the flips, so a single flip leaves a mismatch. A flip.byte
    // equal to block.size() hits the checkbyte itself; larger ones are ignored.
    for (const cbm_bit_flip &flip : faults.flips)
        if (flip.copy == which && flip.byte < bytes.size())
            bytes[flip.byte] ^= static_cast<std::uint8_t>(1u << (flip.bit & 7));

    for (unsigned i = 0; i < turbotape_pilot_bytes; ++i)
        append_byte(cycles, turbotape_pilot_byte);
    for (unsigned i = 0; i < turbotape_countdown_length; ++i)
        append_byte(cycles, static_cast<std::uint8_t>(turbotape_countdown_start - i));
    append_byte(cycles, block_id);
    for (std::uint8_t b : bytes)
        append_byte(cycles, b);
}

std::uint32_t silence_cycles(std::uint32_t ms, const turbotape_encode_options &options)
{
    // Multiplied in 64 bits: at 985248 Hz the product passes 32 bits from 4360 ms on.
    const std::uint64_t cycles = static_cast<std::uint64_t>(ms) * options.cpu_clock / 1000;
    return static_cast<std::uint32_t>(
        std::clamp<std::uint64_t>(cycles, 256 * tape_cycles_per_unit, 0xFFFFFF));
}

// Pulse values too short for a Turbo Tape bit and too long for any bit: nothing reads them.
std::uint32_t noise_cycles(std::uint32_t &state)
{
    state = state * 1664525u + 1013904223u;
    // Bit 0 picks the range and the bits above it the length: 0x04 to 0x0B units when odd, 0x68 to
    // 0xBF when even.
    const std::uint32_t r = state >> 8;
    const std::uint32_t units = (r & 1) ? 0x04 + (r >> 1) % 0x08 : 0x68 + (r >> 1) % 0x58;
    return units * tape_cycles_per_unit;
}

} // namespace

std::vector<std::uint8_t> turbotape_header_block(const cbm_file &file)
{
    // The ROM header's fields at their offsets, without its padding.
    std::vector<std::uint8_t> block = cbm_header_block(file);
    block.resize(turbotape_header_block_size);
    return block;
}

void turbotape_encode_file(cbm_pulse_track &track, const cbm_file &file,
                           const turbotape_encode_options &options)
{
    append_block(track.cycles, turbotape_block_header, turbotape_header_block(file), cbm_copy::header_first,
                 file.faults);
    // The PRG's first two bytes are its load address, which the header block carries. A shorter
    // file records an empty data block.
    const std::span<const std::uint8_t> data = file.prg.size() >= 2
                                                   ? std::span<const std::uint8_t>(file.prg).subspan(2)
                                                   : std::span<const std::uint8_t>();
    append_block(track.cycles, turbotape_block_data, data, cbm_copy::data_first, file.faults);
    if (file.faults.pause_after_ms)
        track.cycles.push_back(silence_cycles(file.faults.pause_after_ms, options));
    // Seeded by file size, so the same file gets the same noise on every run.
    std::uint32_t noise = static_cast<std::uint32_t>(file.prg.size()) + 1;
    for (std::uint32_t i = 0; i < file.faults.noise_after; ++i)
        track.cycles.push_back(noise_cycles(noise));
    // Zero is skipped here because silence_cycles would raise it to its minimum.
    if (options.file_gap_ms)
        track.cycles.push_back(silence_cycles(options.file_gap_ms, options));
}

cbm_pulse_track turbotape_encode_files(std::span<const cbm_file> files,
                                       const turbotape_encode_options &options)
{
    cbm_pulse_track track;
    for (const cbm_file &file : files)
        turbotape_encode_file(track, file, options);
    return track;
}
