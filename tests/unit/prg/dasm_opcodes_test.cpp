// The opcode table against facts of the 6502, and the operand formatter against each row's length.
#include "prg/dasm_opcodes.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <set>
#include <string>

namespace
{

std::string mnemonic(const dasm_opcode &row)
{
    return std::string(row.mnemonic.begin(), row.mnemonic.end());
}

std::string text(std::uint8_t op, char prefix, unsigned value)
{
    char buffer[32]{};
    const std::size_t length = dasm_instruction_text(op, prefix, value, buffer);
    return std::string(buffer, length);
}

bool is_hex_digit(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F');
}

// The listing takes as many operand bytes as the row's length says and the formatter shows
// the mode's operand: a row whose mode and length disagree would print a wrong value or
// swallow the next instruction's opcode.
TEST(dasm_opcodes, operand_text_shows_the_bytes_the_row_takes)
{
    for (unsigned op = 0; op < 256; ++op) {
        const dasm_opcode &row = dasm_opcode_table[op];
        const std::string shown = text(static_cast<std::uint8_t>(op), '@', 0xABCD);
        const std::string head = mnemonic(row) + (dasm_documented(static_cast<std::uint8_t>(op)) ? "" : "*");
        EXPECT_EQ(shown.substr(0, head.size()), head) << std::hex << op;
        const std::size_t at = shown.find('@');
        if (row.operand_length == 0) {
            EXPECT_EQ(shown, head) << std::hex << op;
            continue;
        }
        ASSERT_NE(at, std::string::npos) << std::hex << op;
        std::size_t digits = 0;
        while (at + 1 + digits < shown.size() && is_hex_digit(shown[at + 1 + digits]))
            ++digits;
        // A branch's one byte is shown as the four digits of its target.
        const std::size_t expected = row.mode == dasm_mode::rel ? 4 : 2u * row.operand_length;
        EXPECT_EQ(digits, expected) << shown;
        EXPECT_EQ(shown.substr(at + 1, digits), std::string("ABCD").substr(4 - digits)) << shown;
        EXPECT_LE(shown.size(), dasm_instruction_width) << shown;
    }
}

TEST(dasm_opcodes, texts_of_each_mode)
{
    struct {
        std::uint8_t op;
        char prefix;
        unsigned value;
        const char *text;
    } const cases[] = {
        {0x60, '$', 0, "RTS"},
        {0x0A, '$', 0, "ASL"},
        {0xA9, '$', 0x05, "LDA #$05"},
        {0xA5, '$', 0xFB, "LDA $FB"},
        {0xB5, '$', 0xFB, "LDA $FB,X"},
        {0x96, '$', 0xFB, "STX $FB,Y"},
        {0xA1, '$', 0xFB, "LDA ($FB,X)"},
        {0xB1, '$', 0xFB, "LDA ($FB),Y"},
        {0x20, 'S', 0xC00A, "JSR SC00A"},
        {0xBD, 'T', 0xC010, "LDA TC010,X"},
        {0xB9, '$', 0x0400, "LDA $0400,Y"},
        {0x6C, '$', 0x0314, "JMP ($0314)"},
        {0xD0, 'B', 0x0812, "BNE B0812"},
        {0x83, '$', 0xFB, "SAX* ($FB,x)"},
        {0x02, '$', 0, "JAM*"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(text(c.op, c.prefix, c.value), c.text);
}

// Each flag drives one thing in the listing; here each one stands where the 6502 puts it.
TEST(dasm_opcodes, flags_agree_with_the_6502)
{
    const std::set<std::string> routine_ends = {"JMP", "RTS", "RTI"};
    const std::set<std::string> data_accesses = {"LDA", "LDX", "LDY", "STA", "STX", "STY", "INC", "DEC"};
    std::set<std::string> documented_mnemonics;
    int documented = 0;
    for (unsigned op = 0; op < 256; ++op) {
        const dasm_opcode &row = dasm_opcode_table[op];
        const std::string name = mnemonic(row);
        const bool undocumented = row.has(dasm_op_flag::undocumented);
        const bool absolute_operand =
            row.mode == dasm_mode::abs || row.mode == dasm_mode::abx || row.mode == dasm_mode::aby;
        char where[16];
        std::snprintf(where, sizeof where, "%s $%02X", name.c_str(), op);
        SCOPED_TRACE(where);
        if (!undocumented) {
            ++documented;
            documented_mnemonics.insert(name);
        }
        // The eight conditional branches are the opcodes xxx10000, all of them relative.
        EXPECT_EQ(row.has(dasm_op_flag::branch), (op & 0x1F) == 0x10);
        EXPECT_EQ(row.has(dasm_op_flag::branch), row.mode == dasm_mode::rel);
        EXPECT_EQ(row.has(dasm_op_flag::call), op == 0x20 && name == "JSR" && row.mode == dasm_mode::abs);
        // Only JMP absolute names its target; JMP ($hhll) names where the target is stored.
        EXPECT_EQ(row.has(dasm_op_flag::jump), name == "JMP" && row.mode == dasm_mode::abs);
        EXPECT_EQ(row.has(dasm_op_flag::ends_routine), !undocumented && routine_ends.count(name) == 1);
        if (row.has(dasm_op_flag::data_ref)) {
            EXPECT_FALSE(undocumented);
            EXPECT_TRUE(absolute_operand);
            EXPECT_EQ(data_accesses.count(name), 1u);
        }
        if (row.has(dasm_op_flag::has_comment)) {
            EXPECT_FALSE(undocumented);
            EXPECT_EQ(row.mode, dasm_mode::abs);
        }
    }
    // The documented instruction set: 151 opcodes, 56 mnemonics.
    EXPECT_EQ(documented, 151);
    EXPECT_EQ(documented_mnemonics.size(), 56u);
}

} // namespace
