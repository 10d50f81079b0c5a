// Pulse classification and the checksums of the Commodore ROM tape format.
#include "codec/cbm_rom_format.h"

#include "codec/tape_format.h"

#include <cstdlib>

// Holds the rules for reading Commodore ROM recordings: which pulse lengths count as short, medium
// or long, what a header block says, and how a block is checked. A platform with no ideals here
// yields nothing, so a caller must test the result before using it. Classification is worked out
// once per table for a given tolerance and then looked up for each pulse. The checksums keep no
// state between calls, and their CRC tables are built at compile time.
std::optional<cbm_pulse_ideals> cbm_pulse_ideals_for(std::uint8_t platform, std::uint8_t /*video*/)
{
    if (platform == tape_platform_c16)
        return std::nullopt;
    return cbm_ideals_c64;
}

cbm_pulse_table::cbm_pulse_table(unsigned tolerance)
{
    constexpr std::uint8_t ideals[] = {cbm_pulse_short, cbm_pulse_medium, cbm_pulse_long};
    constexpr cbm_pulse_class kinds[] = {cbm_pulse_class::short_pulse, cbm_pulse_class::medium_pulse,
                                         cbm_pulse_class::long_pulse};
    for (unsigned value = 0; value < classes.size(); ++value) {
        cbm_pulse_class best = cbm_pulse_class::other;
        // Starting one above the tolerance makes the strict comparison below accept a distance
        // equal to it: with a tolerance of 10, a value 10 away matches and one 11 away stays
        // other.
        unsigned best_distance = tolerance + 1;
        // Within the tolerance of more than one ideal value the nearest wins, the shorter on a tie.
        for (std::size_t k = 0; k < std::size(ideals); ++k) {
            // Subtracted as signed numbers, since a value below the ideal would wrap around in
            // unsigned arithmetic.
            const unsigned distance = static_cast<unsigned>(std::abs(static_cast<int>(value) - ideals[k]));
            if (distance < best_distance) {
                best_distance = distance;
                best = kinds[k];
            }
        }
        classes[value] = best;
    }
}

// A length that matches no class comes back unchanged, so noise and silences keep their real
// duration.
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

cbm_header_fields cbm_header_read(std::span<const std::uint8_t> block)
{
    cbm_header_fields fields;
    // Guards the fixed offsets read below; a block that is too short gives default fields instead
    // of an error.
    if (block.size() < cbm_header_fields_size)
        return fields;
    fields.file_type = block[cbm_header_type];
    fields.load_address =
        static_cast<std::uint16_t>(block[cbm_header_load] | block[cbm_header_load + 1] << 8);
    fields.end_address = static_cast<std::uint16_t>(block[cbm_header_end] | block[cbm_header_end + 1] << 8);
    std::size_t length = cbm_header_name_size;
    // Padding is stripped from the right only, so the same character inside a name survives, and a
    // name made up entirely of padding becomes empty.
    while (length > 0 && block[cbm_header_name + length - 1] == cbm_header_padding)
        --length;
    fields.name.assign(reinterpret_cast<const char *>(block.data()) + cbm_header_name, length);
    return fields;
}

// An XOR over all bytes: 0x12 and 0x34 give 0x26, and an empty block gives 0. The same bit flipped
// in two bytes cancels out and goes unnoticed.
std::uint8_t cbm_checkbyte(std::span<const std::uint8_t> block)
{
    std::uint8_t value = 0;
    for (std::uint8_t b : block)
        value ^= b;
    return value;
}

namespace
{

// Eight tables, so that the CRC takes eight bytes a step: table k gives the CRC of a byte
// followed by k zero bytes.
constexpr std::array<std::array<std::uint32_t, 256>, 8> make_crc_tables()
{
    std::array<std::array<std::uint32_t, 256>, 8> tables{};
    for (std::uint32_t i = 0; i < 256; ++i) {
        std::uint32_t c = i;
        for (int k = 0; k < 8; ++k)
            c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        tables[0][i] = c;
    }
    for (std::size_t k = 1; k < tables.size(); ++k)
        for (std::uint32_t i = 0; i < 256; ++i)
            tables[k][i] = tables[0][tables[k - 1][i] & 0xFF] ^ (tables[k - 1][i] >> 8);
    return tables;
}

constexpr auto crc_tables = make_crc_tables();

} // namespace

std::uint32_t cbm_crc32(std::span<const std::uint8_t> bytes)
{
    const auto &t = crc_tables;
    std::uint32_t crc = 0xFFFFFFFFu;
    std::size_t i = 0;
    for (; i + 8 <= bytes.size(); i += 8) {
        // The running CRC only overlaps the first four bytes, joined lowest byte first. The cast
        // on the fourth keeps its shift out of the sign bit of an int.
        const std::uint32_t low = crc ^ (bytes[i] | bytes[i + 1] << 8 | bytes[i + 2] << 16 |
                                         static_cast<std::uint32_t>(bytes[i + 3]) << 24);
        // The table number is the count of bytes that still follow within the step: seven after
        // the first, none after the last.
        crc = t[7][low & 0xFF] ^ t[6][low >> 8 & 0xFF] ^ t[5][low >> 16 & 0xFF] ^ t[4][low >> 24] ^
              t[3][bytes[i + 4]] ^ t[2][bytes[i + 5]] ^ t[1][bytes[i + 6]] ^ t[0][bytes[i + 7]];
    }
    // Takes the up to seven bytes left over, one at a time; 20 bytes make two full steps and four
    // of these.
    for (; i < bytes.size(); ++i)
        crc = t[0][(crc ^ bytes[i]) & 0xFF] ^ (crc >> 8);
    // With the initial value this final inversion gives 0 for empty input.
    return crc ^ 0xFFFFFFFFu;
}
