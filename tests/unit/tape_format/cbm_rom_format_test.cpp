// Checksums and pulse classification of the Commodore ROM tape format.
#include "tape/cbm_rom_format.h"

#include <gtest/gtest.h>

TEST(cbm_rom_format, checksums)
{
    const std::uint8_t text[] = {'1', '2', '3', '4', '5', '6', '7', '8', '9'};
    EXPECT_EQ(cbm_crc32(text), 0xCBF43926u);
    EXPECT_EQ(cbm_checkbyte(text), 0x31u);
    const cbm_pulse_table table(10);
    EXPECT_EQ(table.classify(0x30 - 10), cbm_pulse_class::short_pulse);
    EXPECT_EQ(table.classify(0x30 - 11), cbm_pulse_class::other);
    EXPECT_EQ(table.classify(0x39), cbm_pulse_class::short_pulse); // as near to medium: the shorter
    EXPECT_EQ(table.classify(0x3A), cbm_pulse_class::medium_pulse);
    EXPECT_EQ(table.classify(0x56 + 10), cbm_pulse_class::long_pulse);
    EXPECT_EQ(table.classify(300), cbm_pulse_class::other);
}
