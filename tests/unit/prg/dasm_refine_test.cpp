// Refinement sweeps with their optimization count, branch labels and the cross reference.
#include "prg/dasm_refine.h"

#include <gtest/gtest.h>

#include "dasm_test_support.h"

namespace
{

struct refine_case {
    const char *name;
    std::vector<std::uint8_t> data; // loaded at $C000
    int optimizations;
    std::string body; // the listing after the origin line
};

const refine_case refine_cases[] = {
    {"eight code bytes between two zeros become data",
     {0x00, 0xA9, 0x01, 0xA9, 0x01, 0xA9, 0x01, 0xA9, 0x01, 0x00, 0x60},
     2,
     "\n\nTC000   .byte $00,$A9,$01,$A9,$01,$A9,$01,$A9,$01,$00\n" + code("RTS") + "\n"},
    {"nine code bytes between two zeros stay code",
     {0x00, 0xA9, 0x01, 0xA9, 0x01, 0xA9, 0x01, 0xA9, 0x01, 0xEA, 0x00, 0x60},
     0,
     "\n\nTC000   .byte $00\n" + code("LDA #$01") + code("LDA #$01") + code("LDA #$01") + code("LDA #$01") +
         code("NOP") + "\n\nTC00A   .byte $00\n" + code("RTS") + "\n"},
    {"five equal bytes become data and a former operand starts code",
     {0xC9, 0xC9, 0xC9, 0xC9, 0xC9, 0x60},
     1,
     "\n\nTC000   .byte $C9,$C9,$C9,$C9,$C9\n" + code("RTS") + "\n"},
    {"a short run at the end, then the lone first byte, become data",
     {0x60, 0xC9, 0xC9},
     1,
     "\n\nTC000   .byte $60,$C9,$C9"},
    {"of eight equal bytes only the first five become data",
     {0xC9, 0xC9, 0xC9, 0xC9, 0xC9, 0xC9, 0xC9, 0xC9, 0x60},
     1,
     "\n\nTC000   .byte $C9,$C9,$C9,$C9,$C9\n" + code("CMP #$C9") + code("CMP #$60")},
    {"of ten equal bytes the run continues from its own fifth byte",
     {0x18, 0x18, 0x18, 0x18, 0x18, 0x18, 0x18, 0x18, 0x18, 0x18, 0x60},
     1,
     "\n\nTC000   .byte $18,$18,$18,$18,$18,$18,$18,$18,$18\n" + code("CLC") + code("RTS") + "\n"},
    {"a run reaching the end of the file takes the last bytes too",
     {0x18, 0x18, 0x18, 0x18, 0x18, 0x18, 0x18, 0x18, 0x18, 0x18},
     1,
     "\n\nTC000   .byte $18,$18,$18,$18,$18,$18,$18,$18,$18,$18"},
    {"NOPs never start a run",
     {0xEA, 0xEA, 0xEA, 0xEA, 0xEA, 0xEA},
     0,
     code("NOP") + code("NOP") + code("NOP") + code("NOP") + code("NOP") + code("NOP")},
};

TEST(dasm_refine, sweeps_count_their_optimizations)
{
    for (const refine_case &c : refine_cases) {
        EXPECT_EQ(listing(prg(0xC000, c.data)), opening(c.optimizations, 0xC000) + c.body + "\n") << c.name;
    }
}

// Twelve NOPs, a BNE with the given offset, twelve NOPs and RTS, loaded at $C000.
std::vector<std::uint8_t> branch_among_nops(std::uint8_t offset)
{
    std::vector<std::uint8_t> data(12, 0xEA);
    data.insert(data.end(), {0xD0, offset});
    data.insert(data.end(), 12, 0xEA);
    data.push_back(0x60);
    return prg(0xC000, data);
}

TEST(dasm_refine, only_branches_beyond_the_short_range_create_labels)
{
    struct {
        std::uint8_t offset;
        const char *instruction;
        const char *label; // on the target's line, or empty for none
    } const cases[] = {
        {0x06, "BNE *+8", ""}, {0xF6, "BNE *-8", ""},        {0x00, "BNE *+2", ""},
        {0xFE, "BNE *+0", ""}, {0x07, "BNE BC015", "BC015"}, {0xF5, "BNE BC003", "BC003"},
    };
    for (const auto &c : cases) {
        const std::string out = listing(branch_among_nops(c.offset));
        EXPECT_NE(out.find(code(c.instruction)), std::string::npos) << c.instruction << out;
        if (*c.label != '\0')
            EXPECT_NE(out.find(code("NOP", c.label)), std::string::npos) << c.instruction << out;
        else
            EXPECT_EQ(out.find("\nB"), std::string::npos) << c.instruction << out;
    }
}

TEST(dasm_refine, branch_targets_with_two_sources_are_cross_referenced)
{
    // BNE and BEQ both back to $C000.
    std::vector<std::uint8_t> two(12, 0xEA);
    two.insert(two.end(), {0xD0, 0xF2, 0xF0, 0xF0, 0x60});
    EXPECT_EQ(listing(prg(0xC000, two)), opening(0, 0xC000, "\n;   C000: C00C C00E ") + code("NOP", "BC000") +
                                             nops(11) + code("BNE BC000") + code("BEQ BC000") + code("RTS") +
                                             "\n" + "\n");

    // A target reached by one long branch is labelled but not cross-referenced.
    std::vector<std::uint8_t> one(12, 0xEA);
    one.insert(one.end(), {0xD0, 0xF2, 0xEA, 0x60});
    EXPECT_EQ(listing(prg(0xC000, one)), opening(0, 0xC000) + code("NOP", "BC000") + nops(11) +
                                             code("BNE BC000") + code("NOP") + code("RTS") + "\n" + "\n");
}

TEST(dasm_refine, branch_sources_are_searched_from_125_bytes_before_the_target)
{
    // Two long branches to offset 129 ($C081): one at offset 100, the other ending its
    // forward hop there from offset 4 (+123) or offset 0 (+127). The search for sources starts
    // at offset 129 - 125 = 4, so the longest forward hops are not counted.
    struct {
        int first_branch; // offset of the first branch
        const char *cross_reference;
    } const cases[] = {
        {4, "\n;   C081: C004 C064 "},
        {0, ""},
    };
    for (const auto &c : cases) {
        std::vector<std::uint8_t> data(140, 0xEA);
        data[static_cast<std::size_t>(c.first_branch)] = 0xD0;
        data[static_cast<std::size_t>(c.first_branch) + 1] =
            static_cast<std::uint8_t>(129 - c.first_branch - 2);
        data[100] = 0xD0;
        data[101] = 129 - 102;
        data.push_back(0x60);
        const std::string out = listing(prg(0xC000, data));
        EXPECT_EQ(out.substr(0, opening(0, 0xC000, c.cross_reference).size()),
                  opening(0, 0xC000, c.cross_reference))
            << c.first_branch;
        EXPECT_NE(out.find(code("NOP", "BC081")), std::string::npos) << c.first_branch;
    }
}

TEST(dasm_refine, a_call_or_jump_in_the_last_three_bytes_is_listed_as_a_source)
{
    // The label exists because of the instruction at the very end, so the cross reference
    // must name it as the caller.
    struct {
        std::uint8_t opcode;
        const char *section;
    } const cases[] = {
        {0x4C, "\n;\n;  Jumps (J):\n;   C000: C003 "},
        {0x20, "\n;\n;  Subroutine calls (S):\n;   C000: C003 "},
    };
    for (const auto &c : cases) {
        const std::string out = listing(prg(0xC000, {0xEA, 0xEA, 0xEA, c.opcode, 0x00, 0xC0}));
        EXPECT_NE(out.find(c.section), std::string::npos) << out;
    }
}

} // namespace
