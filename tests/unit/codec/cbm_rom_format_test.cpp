// Checksums, pulse classification and header fields of the Commodore ROM tape format.
#include "codec/cbm_rom_format.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

TEST(cbm_rom_format, checksums)
{
    const std::uint8_t text[] = {'1', '2', '3', '4', '5', '6', '7', '8', '9'};
    // The digits 1 to 9 are the customary check input of CRC-32, and this is its known result. The
    // checkbyte is a plain XOR: nine times 0x30 leaves 0x30, 1 to 9 leave 1, together 0x31.
    EXPECT_EQ(cbm_crc32(text), 0xCBF43926u);
    EXPECT_EQ(cbm_checkbyte(text), 0x31u);
    const cbm_pulse_table table(10);
    // With a tolerance of 10 the edge itself still counts: 0x30 is 48, so 38 units is a short
    // pulse and 37 is nothing. Where two ranges overlap the nearer centre wins, as 0x3A shows: 10
    // away from short, 8 from medium.
    EXPECT_EQ(table.classify(0x30 - 10), cbm_pulse_class::short_pulse);
    EXPECT_EQ(table.classify(0x30 - 11), cbm_pulse_class::other);
    EXPECT_EQ(table.classify(0x39), cbm_pulse_class::short_pulse); // as near to medium: the shorter
    EXPECT_EQ(table.classify(0x3A), cbm_pulse_class::medium_pulse);
    EXPECT_EQ(table.classify(0x56 + 10), cbm_pulse_class::long_pulse);
    EXPECT_EQ(table.classify(300), cbm_pulse_class::other);
}

TEST(cbm_rom_format, header_fields_as_both_scanners_read_them)
{
    // Unused name bytes keep the padding value, which the reader has to strip again. The name is
    // copied without a length check, so it must fit behind the name offset in a block of the given
    // size.
    const auto block_of = [](std::uint16_t load, std::uint16_t end, const std::string &name,
                             std::size_t size) {
        std::vector<std::uint8_t> block(size, cbm_header_padding);
        block[cbm_header_type] = cbm_type_absolute;
        block[cbm_header_load] = static_cast<std::uint8_t>(load);
        block[cbm_header_load + 1] = static_cast<std::uint8_t>(load >> 8);
        block[cbm_header_end] = static_cast<std::uint8_t>(end);
        block[cbm_header_end + 1] = static_cast<std::uint8_t>(end >> 8);
        std::copy(name.begin(), name.end(), block.begin() + cbm_header_name);
        return block;
    };
    const struct {
        const char *what;
        std::vector<std::uint8_t> block;
        std::string name;
        std::size_t data_size;
    } cases[] = {
        {"ROM header", block_of(0x0801, 0x0901, "HELLO", cbm_header_block_size), "HELLO", 0x100},
        {"Turbo Tape header", block_of(0xC000, 0xC001, "A B", cbm_header_fields_size), "A B", 1},
        {"full name", block_of(0x1000, 0x2000, "SIXTEEN CHARS!!!", cbm_header_fields_size),
         "SIXTEEN CHARS!!!", 0x1000},
        {"blank name, end before load", block_of(0x2000, 0x1000, "", cbm_header_block_size), "", 0},
        {"end at load", block_of(0x2000, 0x2000, "X", cbm_header_block_size), "X", 0},
    };
    for (const auto &c : cases) {
        const cbm_header_fields fields = cbm_header_read(c.block);
        EXPECT_EQ(fields.file_type, cbm_type_absolute) << c.what;
        EXPECT_EQ(fields.load_address, c.block[1] | c.block[2] << 8) << c.what;
        EXPECT_EQ(fields.end_address, c.block[3] | c.block[4] << 8) << c.what;
        EXPECT_EQ(fields.name, c.name) << c.what;
        // An end at or below the load address must give 0 and not wrap: 0x1000 less 0x2000 would
        // otherwise come out as a huge size.
        EXPECT_EQ(fields.data_size(), c.data_size) << c.what;
    }
    // A block too short to hold the fields gives none.
    const std::vector<std::uint8_t> short_block(cbm_header_fields_size - 1, 0x41);
    // The filler 0x41 is the letter A, so a partial read would show up as a name.
    EXPECT_EQ(cbm_header_read(short_block).name, "");
    EXPECT_EQ(cbm_header_read(short_block).load_address, 0);
}
