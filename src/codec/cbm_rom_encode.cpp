// Commodore ROM tape recording: pilots, copies, silences and the injected faults.
#include "codec/cbm_rom_encode.h"

#include "codec/cbm_rom_format.h"
#include "codec/tape_format.h"

#include <algorithm>
#include <bit>
#include <cmath>

namespace
{

// Small deterministic generator: fixtures must come out the same on every run.
struct noise_source {
    std::uint32_t state;
    std::uint32_t next()
    {
        state = state * 1664525u + 1013904223u;
        // The low bits of such a generator repeat after short periods, so they are dropped;
        // callers that use the lowest bit or a small modulo get the better ones.
        return state >> 8;
    }
};

void append_pair(std::vector<std::uint32_t> &units, std::uint32_t a, std::uint32_t b)
{
    units.push_back(a);
    units.push_back(b);
}

// Both values use the same two pulses, so a bit lasts equally long either way and only the order
// of the pulses carries it.
void append_bit(std::vector<std::uint32_t> &units, bool one)
{
    if (one)
        append_pair(units, cbm_pulse_medium, cbm_pulse_short);
    else
        append_pair(units, cbm_pulse_short, cbm_pulse_medium);
}

// New-data marker, eight bits least significant first, and the odd parity bit of parity_from
// (the nine bits hold an odd number of ones when parity_from is the value).
void append_data_byte(std::vector<std::uint32_t> &units, std::uint8_t value, std::uint8_t parity_from)
{
    append_pair(units, cbm_pulse_long, cbm_pulse_medium);
    for (int bit = 0; bit < 8; ++bit)
        append_bit(units, value >> bit & 1);
    // The parity bit is one when the count of ones is even: 0x41 has two ones, so a third is
    // added, while 0x07 already has three and gets a zero.
    append_bit(units, (std::popcount(parity_from) & 1) == 0);
}

void append_shorts(std::vector<std::uint32_t> &units, unsigned count)
{
    units.insert(units.end(), count, cbm_pulse_short);
}

// One copy of a block with the flips that apply to it.
void append_copy(std::vector<std::uint32_t> &units, std::span<const std::uint8_t> block, bool first_copy,
                 cbm_copy which, const cbm_file_faults &faults)
{
    std::vector<std::uint8_t> bytes(block.begin(), block.end());
    // The checkbyte is taken from the intact block before any flip, so a flipped byte no longer
    // agrees with it. As the last element it can be flipped too, with an index equal to the
    // block's size.
    bytes.push_back(cbm_checkbyte(block));
    // Parity is worked out from this second array. A flip without keep_parity changes only bytes,
    // so the recorded parity bit still belongs to the old value and exposes the fault within that
    // byte.
    std::vector<std::uint8_t> parity_from = bytes;
    for (const cbm_bit_flip &flip : faults.flips) {
        if (flip.copy != which || flip.byte >= bytes.size())
            continue;
        bytes[flip.byte] ^= static_cast<std::uint8_t>(1u << (flip.bit & 7));
        if (flip.keep_parity)
            parity_from[flip.byte] = bytes[flip.byte];
    }
    // The countdown tells a reader which copy follows. Its bytes are outside the checkbyte and
    // cannot be reached by a flip.
    const std::uint8_t countdown = first_copy ? cbm_countdown_first : cbm_countdown_repeat;
    for (unsigned i = 0; i < cbm_countdown_length; ++i)
        append_data_byte(units, static_cast<std::uint8_t>(countdown - i),
                         static_cast<std::uint8_t>(countdown - i));
    for (std::size_t i = 0; i < bytes.size(); ++i)
        append_data_byte(units, bytes[i], parity_from[i]);
    append_pair(units, cbm_pulse_long, cbm_pulse_short); // end-of-data marker
}

// A saved block: FIRST copy, the gap, REPEAT copy, the trailer (or the FIRST copy and the
// trailer alone when the REPEAT copy is missing).
void append_saved_block(std::vector<std::uint32_t> &units, std::span<const std::uint8_t> block, bool header,
                        const cbm_file_faults &faults)
{
    append_copy(units, block, true, header ? cbm_copy::header_first : cbm_copy::data_first, faults);
    if (!faults.no_repeat) {
        append_shorts(units, cbm_gap_between_copies);
        append_copy(units, block, false, header ? cbm_copy::header_repeat : cbm_copy::data_repeat, faults);
    }
    append_shorts(units, cbm_trailer_after_repeat);
}

// The top bit is free to serve as a mark because silence_cycles caps its result at 24 bits and the
// pulse values stay far below it.
constexpr std::uint32_t silence_flag = 0x80000000u;

std::uint32_t silence_cycles(std::uint32_t ms, const cbm_encode_options &options)
{
    // Widened to 64 bits because at 985248 Hz the product would pass 32 bits from 4360 ms on. A
    // pause of 330 ms gives 325131 cycles, the fraction being dropped.
    const std::uint64_t cycles = static_cast<std::uint64_t>(ms) * options.cpu_clock / 1000;
    return static_cast<std::uint32_t>(std::min<std::uint64_t>(cycles, 0xFFFFFF));
}

// Pulse values no read tolerance takes for a short, medium or long pulse.
std::uint32_t noise_units(noise_source &noise)
{
    const std::uint32_t r = noise.next();
    // The lowest bit picks the side and the remaining bits the value: 0x08 to 0x1F below the data
    // pulses, or 0x68 to 0xBF above them.
    return (r & 1) ? 0x08 + (r >> 1) % 0x18 : 0x68 + (r >> 1) % 0x58;
}

} // namespace

void cbm_encode_block(std::vector<std::uint32_t> &units, std::span<const std::uint8_t> block, bool first_copy)
{
    // The copy named here has no effect, since there are no flips to match it; first_copy alone
    // selects the countdown.
    append_copy(units, block, first_copy, cbm_copy::data_first, cbm_file_faults{});
}

void cbm_encode_saved_block(std::vector<std::uint32_t> &units, std::span<const std::uint8_t> block)
{
    append_saved_block(units, block, false, cbm_file_faults{});
}

std::vector<std::uint8_t> cbm_header_block(const cbm_file &file)
{
    std::vector<std::uint8_t> block(cbm_header_block_size, cbm_header_padding);
    const std::uint16_t load =
        file.prg.size() >= 2 ? static_cast<std::uint16_t>(file.prg[0] | file.prg[1] << 8) : 0;
    const std::size_t length = file.prg.size() >= 2 ? file.prg.size() - 2 : 0;
    // The end address is one past the last byte and wraps at 16 bits. A file loading at 0x0801
    // with ten bytes of data ends at 0x080B; one with fewer than two bytes gets 0 for both
    // addresses.
    const std::uint16_t end = static_cast<std::uint16_t>(load + length);
    block[cbm_header_type] = file.file_type;
    block[cbm_header_load] = static_cast<std::uint8_t>(load);
    block[cbm_header_load + 1] = static_cast<std::uint8_t>(load >> 8);
    block[cbm_header_end] = static_cast<std::uint8_t>(end);
    block[cbm_header_end + 1] = static_cast<std::uint8_t>(end >> 8);
    // A longer name is cut, and a shorter one leaves the padding that already fills the block
    // behind it.
    const std::size_t name_length = std::min(file.name.size(), cbm_header_name_size);
    std::copy_n(file.name.begin(), name_length, block.begin() + cbm_header_name);
    return block;
}

cbm_pulse_track cbm_encode_files(std::span<const cbm_file> files, const cbm_encode_options &options)
{
    // Pulse values in units; a silence is its length in cycles marked by silence_flag.
    std::vector<std::uint32_t> units;
    // One generator serves the noise first and the jitter afterwards, so changing the number of
    // noise pulses in a file also changes the jitter of the whole track.
    noise_source noise{options.seed};
    for (const cbm_file &file : files) {
        const std::vector<std::uint8_t> header = cbm_header_block(file);
        append_shorts(units, cbm_pilot_header);
        append_saved_block(units, header, true, file.faults);
        units.push_back(silence_flag | silence_cycles(options.header_data_pause_ms, options));
        append_shorts(units, cbm_pilot_data);
        // The load address is recorded in the header only, so the data block starts after it. The
        // size test is needed because subspan(2) is undefined on a shorter span; such a file still
        // gets a data block, holding just a checkbyte of 0.
        const std::span<const std::uint8_t> data = file.prg.size() >= 2
                                                       ? std::span<const std::uint8_t>(file.prg).subspan(2)
                                                       : std::span<const std::uint8_t>();
        append_saved_block(units, data, false, file.faults);
        if (file.faults.pause_after_ms)
            units.push_back(silence_flag | silence_cycles(file.faults.pause_after_ms, options));
        for (std::uint32_t i = 0; i < file.faults.noise_after; ++i)
            units.push_back(noise_units(noise));
        units.push_back(silence_flag | silence_cycles(options.file_gap_ms, options));
    }

    cbm_pulse_track track;
    track.cycles.reserve(units.size());
    for (std::uint32_t value : units) {
        // Silences are already in cycles, so they skip both the jitter and the conversion from
        // units.
        if (value & silence_flag) {
            track.cycles.push_back(value & ~silence_flag);
            continue;
        }
        if (options.jitter) {
            // A jitter of 2 gives a span of 5, so the remainder 0 to 4 shifts the pulse by -2 to
            // +2 units.
            const std::uint32_t span = 2 * options.jitter + 1;
            value = value + noise.next() % span - options.jitter;
        }
        track.cycles.push_back(value * tape_cycles_per_unit);
    }
    return track;
}

void cbm_track_speed_change(cbm_pulse_track &track, double percent)
{
    const double factor = 1.0 - percent / 100.0;
    // A percent of 10 turns 1000 cycles into 900, and -10 turns them into 1100. The lower bound of
    // 1 keeps a very short entry from being rounded down to nothing.
    for (std::uint32_t &cycles : track.cycles)
        cycles = static_cast<std::uint32_t>(std::clamp(std::llround(cycles * factor), 1LL, 0xFFFFFFFFLL));
}

std::vector<std::uint8_t> cbm_track_to_tap(const cbm_pulse_track &track, std::uint8_t version)
{
    std::vector<std::uint8_t> image;
    image.reserve(tape_header_size + track.cycles.size());
    tap_header_append(image, version);
    for (std::uint32_t cycles : track.cycles)
        tap_pulse_append(image, cycles, version);
    // Has to come after the last pulse, because the field describes the finished image.
    tap_size_field_set(image);
    return image;
}

std::vector<std::uint8_t> cbm_track_to_dmp(const cbm_pulse_track &track)
{
    std::vector<std::uint8_t> image;
    image.reserve(tape_header_size + 2 * track.cycles.size());
    for (std::size_t i = 0; i < tape_signature_size; ++i)
        image.push_back(static_cast<std::uint8_t>(tape_signature_dmp[i]));
    image.insert(image.end(), {1, 0, 0, 0, 0, 0, 0, 0}); // version 1, C64, PAL
    tape_header header;
    // The header is parsed back from the bytes just written, so the pulses are encoded according
    // to what the image itself declares.
    tape_header_parse(image, header);
    for (std::uint32_t cycles : track.cycles)
        dmp_pulse_append(image, cycles, header);
    return image;
}
