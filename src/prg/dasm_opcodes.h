// The 6502 opcode table of the disassembler: per opcode its mnemonic, addressing mode and what
// the listing needs to know about it, and the one place that writes an instruction's text.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

enum class dasm_mode : std::uint8_t {
    imp,       // implied: no operand
    acc,       // accumulator (ASL, LSR, ROL, ROR on A): written without an operand
    imm,       // #$nn
    zp,        // $nn
    zpx,       // $nn,X
    zpy,       // $nn,Y
    izx,       // ($nn,X)
    izx_lower, // ($nn,x): the one row written with a lower-case x
    izy,       // ($nn),Y
    abs,       // $hhll
    abx,       // $hhll,X
    aby,       // $hhll,Y
    ind,       // ($hhll)
    rel,       // $tttt, the computed branch target
};

// Operand bytes after the opcode.
constexpr std::uint8_t dasm_mode_length(dasm_mode mode)
{
    switch (mode) {
    case dasm_mode::imp:
    case dasm_mode::acc:
        return 0;
    case dasm_mode::imm:
    case dasm_mode::zp:
    case dasm_mode::zpx:
    case dasm_mode::zpy:
    case dasm_mode::izx:
    case dasm_mode::izx_lower:
    case dasm_mode::izy:
    case dasm_mode::rel:
        return 1;
    case dasm_mode::abs:
    case dasm_mode::abx:
    case dasm_mode::aby:
    case dasm_mode::ind:
        return 2;
    }
    return 0;
}

// What the disassembler does with an instruction besides writing it.
enum class dasm_op_flag : std::uint8_t {
    none = 0,
    undocumented = 1 << 0, // outside the documented instruction set: always listed as data
    branch = 1 << 1,       // conditional branch: B label on its target, short hops as a distance
    call = 1 << 2,         // JSR: S label on its target, listed under subroutine calls
    jump = 1 << 3,         // JMP to its operand address: J label on its target, listed under jumps
    ends_routine = 1 << 4, // execution never falls through: an empty line follows it
    data_ref = 1 << 5,     // absolute load, store, INC or DEC: a data byte it names gets its own label
    has_comment = 1 << 6,  // auto comment names its operand: the ROM routine of a call or jump,
                           // otherwise the I/O register or vector
};

constexpr dasm_op_flag operator|(dasm_op_flag a, dasm_op_flag b)
{
    return static_cast<dasm_op_flag>(static_cast<std::uint8_t>(a) | static_cast<std::uint8_t>(b));
}

struct dasm_opcode {
    std::array<char, 3> mnemonic;
    dasm_mode mode;
    dasm_op_flag flags;
    std::uint8_t operand_length; // of the mode: 0, 1 or 2

    constexpr bool has(dasm_op_flag flag) const
    {
        return (static_cast<std::uint8_t>(flags) & static_cast<std::uint8_t>(flag)) != 0;
    }
};

consteval dasm_opcode dasm_op(const char (&mnemonic)[4], dasm_mode mode,
                              dasm_op_flag flags = dasm_op_flag::none)
{
    return {{mnemonic[0], mnemonic[1], mnemonic[2]}, mode, flags, dasm_mode_length(mode)};
}

inline constexpr std::array<dasm_opcode, 256> dasm_opcode_table = [] {
    using enum dasm_mode;
    using enum dasm_op_flag;
    return std::array<dasm_opcode, 256>{{
        dasm_op("BRK", imp),                                    // $00
        dasm_op("ORA", izx),                                    // $01
        dasm_op("JAM", imp, undocumented),                      // $02
        dasm_op("SLO", izx, undocumented),                      // $03
        dasm_op("NOP", zp, undocumented),                       // $04
        dasm_op("ORA", zp),                                     // $05
        dasm_op("ASL", zp),                                     // $06
        dasm_op("SLO", zp, undocumented),                       // $07
        dasm_op("PHP", imp),                                    // $08
        dasm_op("ORA", imm),                                    // $09
        dasm_op("ASL", acc),                                    // $0A
        dasm_op("ANC", imm, undocumented),                      // $0B
        dasm_op("NOP", abs, undocumented),                      // $0C
        dasm_op("ORA", abs),                                    // $0D
        dasm_op("ASL", abs),                                    // $0E
        dasm_op("SLO", abs, undocumented),                      // $0F
        dasm_op("BPL", rel, branch),                            // $10
        dasm_op("ORA", izy),                                    // $11
        dasm_op("JAM", imp, undocumented),                      // $12
        dasm_op("SLO", izy, undocumented),                      // $13
        dasm_op("NOP", zpx, undocumented),                      // $14
        dasm_op("ORA", zpx),                                    // $15
        dasm_op("ASL", zpx),                                    // $16
        dasm_op("SLO", zpx, undocumented),                      // $17
        dasm_op("CLC", imp),                                    // $18
        dasm_op("ORA", aby),                                    // $19
        dasm_op("NOP", imp, undocumented),                      // $1A
        dasm_op("SLO", aby, undocumented),                      // $1B
        dasm_op("NOP", abx, undocumented),                      // $1C
        dasm_op("ORA", abx),                                    // $1D
        dasm_op("ASL", abx),                                    // $1E
        dasm_op("SLO", abx, undocumented),                      // $1F
        dasm_op("JSR", abs, call | has_comment),                // $20
        dasm_op("AND", izx),                                    // $21
        dasm_op("JAM", imp, undocumented),                      // $22
        dasm_op("RLA", izx, undocumented),                      // $23
        dasm_op("BIT", zp),                                     // $24
        dasm_op("AND", zp),                                     // $25
        dasm_op("ROL", zp),                                     // $26
        dasm_op("RLA", zp, undocumented),                       // $27
        dasm_op("PLP", imp),                                    // $28
        dasm_op("AND", imm),                                    // $29
        dasm_op("ROL", acc),                                    // $2A
        dasm_op("ANC", imm, undocumented),                      // $2B
        dasm_op("BIT", abs),                                    // $2C
        dasm_op("AND", abs),                                    // $2D
        dasm_op("ROL", abs),                                    // $2E
        dasm_op("RLA", abs, undocumented),                      // $2F
        dasm_op("BMI", rel, branch),                            // $30
        dasm_op("AND", izy),                                    // $31
        dasm_op("JAM", imp, undocumented),                      // $32
        dasm_op("RLA", izy, undocumented),                      // $33
        dasm_op("NOP", zpx, undocumented),                      // $34
        dasm_op("AND", zpx),                                    // $35
        dasm_op("ROL", zpx),                                    // $36
        dasm_op("RLA", zpx, undocumented),                      // $37
        dasm_op("SEC", imp),                                    // $38
        dasm_op("AND", aby),                                    // $39
        dasm_op("NOP", imp, undocumented),                      // $3A
        dasm_op("RLA", aby, undocumented),                      // $3B
        dasm_op("NOP", abx, undocumented),                      // $3C
        dasm_op("AND", abx),                                    // $3D
        dasm_op("ROL", abx),                                    // $3E
        dasm_op("RLA", abx, undocumented),                      // $3F
        dasm_op("RTI", imp, ends_routine),                      // $40
        dasm_op("EOR", izx),                                    // $41
        dasm_op("JAM", imp, undocumented),                      // $42
        dasm_op("SRE", izx, undocumented),                      // $43
        dasm_op("NOP", zp, undocumented),                       // $44
        dasm_op("EOR", zp),                                     // $45
        dasm_op("LSR", zp),                                     // $46
        dasm_op("SRE", zp, undocumented),                       // $47
        dasm_op("PHA", imp),                                    // $48
        dasm_op("EOR", imm),                                    // $49
        dasm_op("LSR", acc),                                    // $4A
        dasm_op("ASR", imm, undocumented),                      // $4B
        dasm_op("JMP", abs, jump | ends_routine | has_comment), // $4C
        dasm_op("EOR", abs),                                    // $4D
        dasm_op("LSR", abs),                                    // $4E
        dasm_op("SRE", abs, undocumented),                      // $4F
        dasm_op("BVC", rel, branch),                            // $50
        dasm_op("EOR", izy),                                    // $51
        dasm_op("JAM", imp, undocumented),                      // $52
        dasm_op("SRE", izy, undocumented),                      // $53
        dasm_op("NOP", zpx, undocumented),                      // $54
        dasm_op("EOR", zpx),                                    // $55
        dasm_op("LSR", zpx),                                    // $56
        dasm_op("SRE", zpx, undocumented),                      // $57
        dasm_op("CLI", imp),                                    // $58
        dasm_op("EOR", aby),                                    // $59
        dasm_op("NOP", imp, undocumented),                      // $5A
        dasm_op("SRE", aby, undocumented),                      // $5B
        dasm_op("NOP", abx, undocumented),                      // $5C
        dasm_op("EOR", abx),                                    // $5D
        dasm_op("LSR", abx),                                    // $5E
        dasm_op("SRE", abx, undocumented),                      // $5F
        dasm_op("RTS", imp, ends_routine),                      // $60
        dasm_op("ADC", izx),                                    // $61
        dasm_op("JAM", imp, undocumented),                      // $62
        dasm_op("RRA", izx, undocumented),                      // $63
        dasm_op("NOP", zp, undocumented),                       // $64
        dasm_op("ADC", zp),                                     // $65
        dasm_op("ROR", zp),                                     // $66
        dasm_op("RRA", zp, undocumented),                       // $67
        dasm_op("PLA", imp),                                    // $68
        dasm_op("ADC", imm),                                    // $69
        dasm_op("ROR", acc),                                    // $6A
        dasm_op("ARR", imm, undocumented),                      // $6B
        dasm_op("JMP", ind, ends_routine),                      // $6C
        dasm_op("ADC", abs),                                    // $6D
        dasm_op("ROR", abs),                                    // $6E
        dasm_op("RRA", abs, undocumented),                      // $6F
        dasm_op("BVS", rel, branch),                            // $70
        dasm_op("ADC", izy),                                    // $71
        dasm_op("JAM", imp, undocumented),                      // $72
        dasm_op("RRA", izy, undocumented),                      // $73
        dasm_op("NOP", zpx, undocumented),                      // $74
        dasm_op("ADC", zpx),                                    // $75
        dasm_op("ROR", zpx),                                    // $76
        dasm_op("RRA", zpx, undocumented),                      // $77
        dasm_op("SEI", imp),                                    // $78
        dasm_op("ADC", aby),                                    // $79
        dasm_op("NOP", imp, undocumented),                      // $7A
        dasm_op("RRA", aby, undocumented),                      // $7B
        dasm_op("NOP", abx, undocumented),                      // $7C
        dasm_op("ADC", abx),                                    // $7D
        dasm_op("ROR", abx),                                    // $7E
        dasm_op("RRA", abx, undocumented),                      // $7F
        dasm_op("NOP", imm, undocumented),                      // $80
        dasm_op("STA", izx),                                    // $81
        dasm_op("NOP", imm, undocumented),                      // $82
        dasm_op("SAX", izx_lower, undocumented),                // $83
        dasm_op("STY", zp),                                     // $84
        dasm_op("STA", zp),                                     // $85
        dasm_op("STX", zp),                                     // $86
        dasm_op("SAX", zp, undocumented),                       // $87
        dasm_op("DEY", imp),                                    // $88
        dasm_op("NOP", imm, undocumented),                      // $89
        dasm_op("TXA", imp),                                    // $8A
        dasm_op("ANE", imm, undocumented),                      // $8B
        dasm_op("STY", abs, data_ref | has_comment),            // $8C
        dasm_op("STA", abs, data_ref | has_comment),            // $8D
        dasm_op("STX", abs, data_ref | has_comment),            // $8E
        dasm_op("SAX", abs, undocumented),                      // $8F
        dasm_op("BCC", rel, branch),                            // $90
        dasm_op("STA", izy),                                    // $91
        dasm_op("JAM", imp, undocumented),                      // $92
        dasm_op("SHA", izy, undocumented),                      // $93
        dasm_op("STY", zpx),                                    // $94
        dasm_op("STA", zpx),                                    // $95
        dasm_op("STX", zpy),                                    // $96
        dasm_op("SAX", zpy, undocumented),                      // $97
        dasm_op("TYA", imp),                                    // $98
        dasm_op("STA", aby, data_ref),                          // $99
        dasm_op("TXS", imp),                                    // $9A
        dasm_op("SHS", aby, undocumented),                      // $9B
        dasm_op("SHY", abx, undocumented),                      // $9C
        dasm_op("STA", abx, data_ref),                          // $9D
        dasm_op("SHX", abx, undocumented),                      // $9E
        dasm_op("SHA", abx, undocumented),                      // $9F
        dasm_op("LDY", imm),                                    // $A0
        dasm_op("LDA", izx),                                    // $A1
        dasm_op("LDX", imm),                                    // $A2
        dasm_op("LAX", izx, undocumented),                      // $A3
        dasm_op("LDY", zp),                                     // $A4
        dasm_op("LDA", zp),                                     // $A5
        dasm_op("LDX", zp),                                     // $A6
        dasm_op("LAX", zp, undocumented),                       // $A7
        dasm_op("TAY", imp),                                    // $A8
        dasm_op("LDA", imm),                                    // $A9
        dasm_op("TAX", imp),                                    // $AA
        dasm_op("LXA", imm, undocumented),                      // $AB
        dasm_op("LDY", abs, data_ref | has_comment),            // $AC
        dasm_op("LDA", abs, data_ref | has_comment),            // $AD
        dasm_op("LDX", abs, data_ref | has_comment),            // $AE
        dasm_op("LAX", abs, undocumented),                      // $AF
        dasm_op("BCS", rel, branch),                            // $B0
        dasm_op("LDA", izy),                                    // $B1
        dasm_op("JAM", imp, undocumented),                      // $B2
        dasm_op("LAX", izy, undocumented),                      // $B3
        dasm_op("LDY", zpx),                                    // $B4
        dasm_op("LDA", zpx),                                    // $B5
        dasm_op("LDX", zpy),                                    // $B6
        dasm_op("LAX", zpy, undocumented),                      // $B7
        dasm_op("CLV", imp),                                    // $B8
        dasm_op("LDA", aby, data_ref),                          // $B9
        dasm_op("TSX", imp),                                    // $BA
        dasm_op("LAS", aby, undocumented),                      // $BB
        dasm_op("LDY", abx, data_ref),                          // $BC
        dasm_op("LDA", abx, data_ref),                          // $BD
        dasm_op("LDX", aby, data_ref),                          // $BE
        dasm_op("LAX", aby, undocumented),                      // $BF
        dasm_op("CPY", imm),                                    // $C0
        dasm_op("CMP", izx),                                    // $C1
        dasm_op("NOP", imm, undocumented),                      // $C2
        dasm_op("DCP", izx, undocumented),                      // $C3
        dasm_op("CPY", zp),                                     // $C4
        dasm_op("CMP", zp),                                     // $C5
        dasm_op("DEC", zp),                                     // $C6
        dasm_op("DCP", zp, undocumented),                       // $C7
        dasm_op("INY", imp),                                    // $C8
        dasm_op("CMP", imm),                                    // $C9
        dasm_op("DEX", imp),                                    // $CA
        dasm_op("SBX", imm, undocumented),                      // $CB
        dasm_op("CPY", abs, has_comment),                       // $CC
        dasm_op("CMP", abs, has_comment),                       // $CD
        dasm_op("DEC", abs, data_ref | has_comment),            // $CE
        dasm_op("DCP", abs, undocumented),                      // $CF
        dasm_op("BNE", rel, branch),                            // $D0
        dasm_op("CMP", izy),                                    // $D1
        dasm_op("JAM", imp, undocumented),                      // $D2
        dasm_op("DCP", izy, undocumented),                      // $D3
        dasm_op("NOP", zpx, undocumented),                      // $D4
        dasm_op("CMP", zpx),                                    // $D5
        dasm_op("DEC", zpx),                                    // $D6
        dasm_op("DCP", zpx, undocumented),                      // $D7
        dasm_op("CLD", imp),                                    // $D8
        dasm_op("CMP", aby),                                    // $D9
        dasm_op("NOP", imp, undocumented),                      // $DA
        dasm_op("DCP", aby, undocumented),                      // $DB
        dasm_op("NOP", abx, undocumented),                      // $DC
        dasm_op("CMP", abx),                                    // $DD
        dasm_op("DEC", abx),                                    // $DE
        dasm_op("DCP", abx, undocumented),                      // $DF
        dasm_op("CPX", imm),                                    // $E0
        dasm_op("SBC", izx),                                    // $E1
        dasm_op("NOP", imm, undocumented),                      // $E2
        dasm_op("ISB", izx, undocumented),                      // $E3
        dasm_op("CPX", zp),                                     // $E4
        dasm_op("SBC", zp),                                     // $E5
        dasm_op("INC", zp),                                     // $E6
        dasm_op("ISB", zp, undocumented),                       // $E7
        dasm_op("INX", imp),                                    // $E8
        dasm_op("SBC", imm),                                    // $E9
        dasm_op("NOP", imp),                                    // $EA
        dasm_op("SBC", imm, undocumented),                      // $EB
        dasm_op("CPX", abs, has_comment),                       // $EC
        dasm_op("SBC", abs),                                    // $ED
        dasm_op("INC", abs, data_ref | has_comment),            // $EE
        dasm_op("ISB", abs, undocumented),                      // $EF
        dasm_op("BEQ", rel, branch),                            // $F0
        dasm_op("SBC", izy),                                    // $F1
        dasm_op("JAM", imp, undocumented),                      // $F2
        dasm_op("ISB", izy, undocumented),                      // $F3
        dasm_op("NOP", zpx, undocumented),                      // $F4
        dasm_op("SBC", zpx),                                    // $F5
        dasm_op("INC", zpx),                                    // $F6
        dasm_op("ISB", zpx, undocumented),                      // $F7
        dasm_op("SED", imp),                                    // $F8
        dasm_op("SBC", aby),                                    // $F9
        dasm_op("NOP", imp, undocumented),                      // $FA
        dasm_op("ISB", aby, undocumented),                      // $FB
        dasm_op("NOP", abx, undocumented),                      // $FC
        dasm_op("SBC", abx),                                    // $FD
        dasm_op("INC", abx),                                    // $FE
        dasm_op("ISB", abx, undocumented),                      // $FF
    }};
}();
static_assert(dasm_opcode_table.size() == 256, "one row per opcode byte");

// An opcode is documented unless its row says otherwise; only those are listed as instructions.
constexpr bool dasm_documented(std::uint8_t op)
{
    return !dasm_opcode_table[op].has(dasm_op_flag::undocumented);
}

constexpr int dasm_operand_length(std::uint8_t op)
{
    return dasm_opcode_table[op].operand_length;
}

constexpr bool dasm_is_branch(std::uint8_t op)
{
    return dasm_opcode_table[op].has(dasm_op_flag::branch);
}

// The one opcode whose row carries flag, such as JSR for call; a flag on no row or on several
// does not compile.
consteval std::uint8_t dasm_sole_opcode(dasm_op_flag flag)
{
    int found = -1;
    for (unsigned op = 0; op < 256; ++op) {
        if (!dasm_opcode_table[op].has(flag))
            continue;
        if (found >= 0)
            throw "more than one opcode carries the flag";
        found = static_cast<int>(op);
    }
    if (found < 0)
        throw "no opcode carries the flag";
    return static_cast<std::uint8_t>(found);
}

// The listing pads every instruction text to this width, so that comments line up.
constexpr std::size_t dasm_instruction_width = 14;

inline constexpr char dasm_hex_digits[] = "0123456789ABCDEF";

// Writes the text of instruction op into text, unpadded, and returns its length: the mnemonic
// ("*" after an undocumented one), then the operand as its mode writes it. prefix is "$" or a
// label letter; value is the operand byte, the two-byte operand (shown high byte first) or the
// computed target of a branch.
constexpr std::size_t dasm_instruction_text(std::uint8_t op, char prefix, unsigned value, char *text)
{
    const dasm_opcode &row = dasm_opcode_table[op];
    char *p = text;
    const auto put = [&p](const char *s) {
        while (*s != '\0')
            *p++ = *s++;
    };
    // A byte operand shows two digits; a word or a branch target four.
    const auto number = [&p, prefix, value](int digits) {
        *p++ = prefix;
        for (int shift = (digits - 1) * 4; shift >= 0; shift -= 4)
            *p++ = dasm_hex_digits[(value >> shift) & 0xF];
    };
    for (const char c : row.mnemonic)
        *p++ = c;
    if (row.has(dasm_op_flag::undocumented))
        *p++ = '*';
    switch (row.mode) {
    case dasm_mode::imp:
    case dasm_mode::acc:
        break;
    case dasm_mode::imm:
        put(" #");
        number(2);
        break;
    case dasm_mode::zp:
        put(" ");
        number(2);
        break;
    case dasm_mode::zpx:
        put(" ");
        number(2);
        put(",X");
        break;
    case dasm_mode::zpy:
        put(" ");
        number(2);
        put(",Y");
        break;
    case dasm_mode::izx:
        put(" (");
        number(2);
        put(",X)");
        break;
    case dasm_mode::izx_lower:
        put(" (");
        number(2);
        put(",x)");
        break;
    case dasm_mode::izy:
        put(" (");
        number(2);
        put("),Y");
        break;
    case dasm_mode::abs:
        put(" ");
        number(4);
        break;
    case dasm_mode::abx:
        put(" ");
        number(4);
        put(",X");
        break;
    case dasm_mode::aby:
        put(" ");
        number(4);
        put(",Y");
        break;
    case dasm_mode::ind:
        put(" (");
        number(4);
        put(")");
        break;
    case dasm_mode::rel:
        put(" ");
        number(4);
        break;
    }
    return static_cast<std::size_t>(p - text);
}

// Every row's text, with the widest operand, fits the instruction column.
constexpr bool dasm_every_text_fits()
{
    for (unsigned op = 0; op < 256; ++op) {
        char text[32]{};
        if (dasm_instruction_text(static_cast<std::uint8_t>(op), 'B', 0xFFFF, text) > dasm_instruction_width)
            return false;
    }
    return true;
}
static_assert(dasm_every_text_fits(), "instruction texts fit the column the listing pads them to");
static_assert(
    [] {
        char text[32]{};
        const std::size_t length = dasm_instruction_text(0x83, '$', 0xFB, text);
        return std::string_view(text, length) == "SAX* ($FB,x)";
    }(),
    "SAX* (zp,x) keeps its lower-case x");
