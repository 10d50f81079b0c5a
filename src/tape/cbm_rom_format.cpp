// Pulse classification and the checksums of the Commodore ROM tape format.
#include "tape/cbm_rom_format.h"

#include <cstdlib>

// Works out the class of each one-byte pulse value once, so that classify is a plain lookup and
// ideal only maps the class back to a length. A value outside the tolerance of all three ideals
// stays other.
cbm_pulse_table::cbm_pulse_table(unsigned tolerance)
{
    constexpr std::uint8_t ideals[] = {cbm_pulse_short, cbm_pulse_medium, cbm_pulse_long};
    constexpr cbm_pulse_class kinds[] = {cbm_pulse_class::short_pulse, cbm_pulse_class::medium_pulse,
                                         cbm_pulse_class::long_pulse};
    for (unsigned value = 0; value < classes.size(); ++value) {
        cbm_pulse_class best = cbm_pulse_class::other;
        // Starting one above the tolerance lets the strict comparison accept a distance equal to
        // it. At tolerance 10, 0x39 is 9 from both short and medium and stays short.
        unsigned best_distance = tolerance + 1;
        // Within the tolerance of more than one ideal value the nearest wins, the shorter on a tie.
        for (std::size_t k = 0; k < std::size(ideals); ++k) {
            const unsigned distance = static_cast<unsigned>(std::abs(static_cast<int>(value) - ideals[k]));
            if (distance < best_distance) {
                best_distance = distance;
                best = kinds[k];
            }
        }
        classes[value] = best;
    }
}

std::uint32_t cbm_pulse_table::ideal(std::uint32_t units) const
{
    switch (classify(units)) {
    case cbm_pulse_class::short_pulse:
        return cbm_pulse_short;
    case cbm_pulse_class::medium_pulse:
        return cbm_pulse_medium;
    case cbm_pulse_class::long_pulse:
        return cbm_pulse_long;
    default:
        return units;
    }
}

// An empty block gives 0. XORing a block together with its checkbyte also gives 0.
std::uint8_t cbm_checkbyte(std::span<const std::uint8_t> block)
{
    std::uint8_t value = 0;
    for (std::uint8_t b : block)
        value ^= b;
    return value;
}

namespace
{

// Each entry is the CRC step for one byte, worked out at compile time.
constexpr std::array<std::uint32_t, 256> make_crc_table()
{
    std::array<std::uint32_t, 256> table{};
    for (std::uint32_t i = 0; i < 256; ++i) {
        std::uint32_t c = i;
        for (int k = 0; k < 8; ++k)
            c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        table[i] = c;
    }
    return table;
}

constexpr auto crc_table = make_crc_table();

} // namespace

// Starts from all ones and inverts at the end; the text 123456789 gives 0xCBF43926, no bytes give
// 0.
std::uint32_t cbm_crc32(std::span<const std::uint8_t> bytes)
{
    std::uint32_t crc = 0xFFFFFFFFu;
    for (std::uint8_t b : bytes)
        crc = crc_table[(crc ^ b) & 0xFF] ^ (crc >> 8);
    return crc ^ 0xFFFFFFFFu;
}
