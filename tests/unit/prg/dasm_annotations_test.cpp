// BASIC start line recognition and the automatic comments on ROM calls and I/O registers.
#include "prg/dasm_annotations.h"

#include <gtest/gtest.h>

#include "dasm_test_support.h"

namespace
{

// A one-line BASIC program at $0801: line number 10, SYS and the argument, then the zero link.
std::vector<std::uint8_t> sys_line(const std::string &argument, std::vector<std::uint8_t> after)
{
    // The 5 counts link, line number and SYS token, the last 1 the closing zero. For "2061" this
    // gives $0801 + 5 + 4 + 1 = $080B, and past the two-byte zero link the machine code starts at
    // $080D, which is 2061.
    const unsigned next_line = 0x0801 + 5 + static_cast<unsigned>(argument.size()) + 1;
    std::vector<std::uint8_t> data{static_cast<std::uint8_t>(next_line & 0xFF),
                                   static_cast<std::uint8_t>(next_line >> 8), 10, 0, 0x9E};
    data.insert(data.end(), argument.begin(), argument.end());
    // The first zero ends the line, the other two are the link that ends the program.
    data.insert(data.end(), {0x00, 0x00, 0x00});
    data.insert(data.end(), after.begin(), after.end());
    return prg(0x0801, data);
}

// LDA #$00, STA $D020, RTS: one register access, so turning comments on or off changes exactly one
// line of the listing.
const std::vector<std::uint8_t> border_black = {0xA9, 0x00, 0x8D, 0x20, 0xD0, 0x60};

// The link is expected as the label EOBAS instead of a number. That label appears only when the
// line was recognised, so later tests search for it alone.
const std::string boot_start = "\n        .word EOBAS"
                               "\n        .word 10"
                               "\n        .byte $9E     ; 'SYS'";
const std::string boot_end = "\n        .byte $00"
                             "\nEOBAS   .word 0"
                             "\n";

TEST(dasm_annotations, sys_line_becomes_data_directives)
{
    // The second value turns the automatic comments on; calls of listing without options run with
    // them off.
    const dasm_options with_comments{true, true};
    EXPECT_EQ(listing(sys_line("2061", border_black), with_comments),
              opening(2, 0x0801) + boot_start + "\n        .text \"2061\"" + boot_end + code("LDA #$00") +
                  code("STA $D020") + "; VIC-II Border Color Register" + code("RTS") + "\n" + "\n");

    // The SYS comment stays without auto comment; the register comment goes.
    EXPECT_EQ(listing(sys_line("2061", border_black)),
              opening(2, 0x0801) + boot_start + "\n        .text \"2061\"" + boot_end + code("LDA #$00") +
                  code("STA $D020") + code("RTS") + "\n" + "\n");
}

TEST(dasm_annotations, leading_blanks_go_on_byte_lines_of_sixteen)
{
    // The first blank is already in the string, so the loop adds 15. The 18 blanks of the argument
    // then split into a full line of 16 and a line of 2.
    std::string sixteen_blanks = "\n        .byte $20";
    for (int i = 1; i < 16; ++i)
        sixteen_blanks += ",$20";
    // The blanks and the argument look like code at first; the refinement takes them for data.
    EXPECT_EQ(listing(sys_line(std::string(18, ' ') + "(2080)", {0x60})),
              opening(4, 0x0801) + boot_start + sixteen_blanks + "\n        .byte $20,$20" +
                  "\n        .text \"(2080)\"" + boot_end + code("RTS") + "\n" + "\n");

    // Blanks alone leave the text empty.
    const std::string out = listing(sys_line("   ", {0x60}));
    // Only the BASIC part is searched for here; what surrounds it is covered by the full
    // comparison above.
    EXPECT_NE(out.find(boot_start + "\n        .byte $20,$20,$20\n        .text \"\"" + boot_end),
              std::string::npos)
        << out;
}

TEST(dasm_annotations, lines_that_are_no_lone_sys_are_disassembled)
{
    std::vector<std::uint8_t> two_lines = sys_line("2061", border_black);
    // Link, number, token, four digits and the closing zero take 10 bytes, so the end link sits at
    // offsets 10 and 11 behind the two bytes of load address. Setting its high byte makes it
    // $0100.
    two_lines[2 + 11] = 0x01; // the second link is not zero
    // A long line whose link $0901 leaves page $08 but is otherwise well formed.
    std::vector<std::uint8_t> link_outside_page_8 = sys_line(std::string(250, '1'), {0x60});
    // Confirms the arithmetic behind the case: $0801 + 5 + 250 + 1 = $0901. If the helper changed,
    // the case could otherwise pass for another reason.
    ASSERT_EQ(link_outside_page_8[2] | (link_outside_page_8[3] << 8), 0x0901);
    std::vector<std::uint8_t> not_sys = sys_line("2061", border_black);
    // Offset 4 of the data is the token, after two bytes of link and two of line number.
    not_sys[2 + 4] = 0x99; // PRINT
    std::vector<std::uint8_t> other_load = sys_line("2061", border_black);
    // Clears the low byte of the load address, which turns $0801 into $0800 and leaves the rest of
    // the line intact.
    other_load[0] = 0x00;

    struct {
        const char *name;
        std::vector<std::uint8_t> file;
    } const cases[] = {
        {"comma", sys_line("2061,1", border_black)},
        {"colon and a second statement", sys_line("2061:\x8F", border_black)},
        {"period", sys_line("20.61", border_black)},
        {"quote", sys_line("\"2061", border_black)},
        {"two lines", two_lines},
        {"link outside page $08", link_outside_page_8},
        {"no SYS", not_sys},
        {"load address other than $0801", other_load},
        {"file of 8 bytes", prg(0x0801, {0x07, 0x08, 0x0A, 0x00, 0x9E, 0x00})},
    };
    for (const auto &c : cases)
        EXPECT_EQ(listing(c.file).find("EOBAS"), std::string::npos) << c.name;
}

TEST(dasm_annotations, allowed_sys_arguments_pass)
{
    // The argument is not evaluated: arithmetic, letters, brackets and even an empty text are
    // accepted. The last entry is the upper limit, $0801 + 5 + 248 + 1 = $08FF, two characters
    // short of the refused line above.
    const std::vector<std::string> arguments = {
        "2061", "(2061)", "49152+2*8-1/1",      "AB[C]@",
        "",     "   ",    std::string(248, '1')}; // the longest line whose link stays in page $08
    for (const std::string &argument : arguments) {
        const std::string out = listing(sys_line(argument, {0x60}));
        EXPECT_NE(out.find("EOBAS"), std::string::npos) << argument;
    }
}

TEST(dasm_annotations, register_comments_mirror_across_each_chip)
{
    // The VIC-II repeats every $40 bytes, the SID every $20 and each CIA every $10, so $D3E0 is
    // $D020 + 15 * $40 and $DCF5 is $DC05 + 15 * $10. A register without a description still gets
    // the chip name with a trailing blank, while an address outside the chips and the vectors from
    // $FFFA up gets an empty text.
    struct {
        unsigned address;
        const char *comment;
    } const cases[] = {
        {0xD020, "; VIC-II Border Color Register"},
        {0xD060, "; VIC-II Border Color Register"},
        {0xD3E0, "; VIC-II Border Color Register"},
        {0xD000, "; VIC-II Sprite 0 Horizontal Position"},
        {0xD00F, "; VIC-II Sprite 7 Vertical Position"},
        {0xD011, "; VIC-II Vertical Fine Scrolling and Control Register"},
        {0xD016, "; VIC-II Horizontal Fine Scrolling and Control Register"},
        {0xD024, "; VIC-II Background Color 3"},
        {0xD02E, "; VIC-II Sprite 7 Color Register"},
        {0xD02F, "; VIC-II "},
        {0xD03F, "; VIC-II "},
        {0xD400, "; SID Voice 1 Frequency Control (LSB)"},
        {0xD40B, "; SID Voice 2 Control Register"},
        {0xD414, "; SID Voice 3 Sustain/Release Control Register"},
        {0xD418, "; SID Volume and Filter Select Register"},
        {0xD438, "; SID Volume and Filter Select Register"},
        {0xD41A, "; SID Read Game Paddle 2 (or 4) Position"},
        {0xD41D, "; SID "},
        {0xD800, ""},
        {0xDC00, "; CIA #1 Data Port A"},
        {0xDC08, "; CIA #1 "},
        {0xDCF5, "; CIA #1 Timer A (MSB)"},
        {0xDD0D, "; CIA #2 Interrupt Control Register"},
        {0xDE00, ""},
        {0xFFF9, ""},
        {0xFFFA, "; Non-Maskable Interrupt Hardware Vector (LSB)"},
        {0xFFFD, "; System Reset (RES) Hardware Vector (MSB)"},
        {0xFFFF, "; Maskable Interrupt Request and Break Hardware Vector (MSB)"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(dasm_register_comment(c.address), c.comment) << std::hex << c.address;
}

TEST(dasm_annotations, only_calls_jumps_and_absolute_accesses_are_commented)
{
    // Both the opcode and the operand decide. $FFD2 is named for JSR and JMP absolute but not for
    // a store, and $FFD3 shows that a routine matches only at its exact entry address.
    struct {
        std::uint8_t op;
        unsigned operand;
        const char *comment;
    } const cases[] = {
        {0x20, 0xFFD2, "; CHROUT: output a character (via $0326)"},
        {0x4C, 0xFFD2, "; CHROUT: output a character (via $0326)"},
        {0x20, 0xED09, "; TALKK : send TALK on serial bus"},
        {0x20, 0xFFF3, "; IOBASE: read base address of I/O devices"},
        {0x20, 0xFFD3, ""},
        {0x6C, 0xFFD2, ""}, // JMP indirect
        {0x8D, 0xD020, "; VIC-II Border Color Register"},
        {0xEE, 0xD020, "; VIC-II Border Color Register"},
        {0xAD, 0xDC08, "; CIA #1 "},
        {0x9D, 0xD020, ""}, // STA abs,X
        {0x6D, 0xD020, ""}, // ADC
        {0x2C, 0xD020, ""}, // BIT
        {0x8D, 0xFFD2, ""}, // routine names are for calls only
        {0x20, 0xD020, ""}, // register names are for accesses only
    };
    for (const auto &c : cases) {
        // The text starts with "x" to show that a comment is appended to what is there, and that
        // without a comment the text stays untouched.
        std::string out = "x";
        dasm_comment(c.op, c.operand, out);
        // The opcode is a byte and would print as a character; the conversion to int makes it a
        // hex number in the failure message.
        EXPECT_EQ(out, std::string("x") + c.comment) << std::hex << int(c.op) << " " << c.operand;
    }
}

} // namespace
