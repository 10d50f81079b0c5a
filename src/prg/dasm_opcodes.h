// The 6502 opcode table of the disassembler: instruction text format and operand length per opcode.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

enum class dasm_mode : std::uint8_t {
    imp,       // implied or accumulator: no operand
    imm,       // #$nn
    zp,        // $nn
    zpx,       // $nn,X
    zpy,       // $nn,Y
    izx,       // ($nn,X)
    izx_lower, // ($nn,x): the one entry written with a lower-case x
    izy,       // ($nn),Y
    abs,       // $hhll
    abx,       // $hhll,X
    aby,       // $hhll,Y
    ind,       // ($hhll)
    rel,       // $tttt, the computed branch target
};

// How each addressing mode writes its operand. "%s" receives the one-character operand
// prefix ("$" or a label letter); two-byte operands take the high byte first.
struct dasm_mode_format {
    const char *operand;      // operand template, empty for no operand
    std::uint8_t length;      // operand bytes after the opcode
    std::uint8_t shown_width; // characters of the operand once filled in
};

inline constexpr std::array<dasm_mode_format, 13> dasm_mode_formats = {{
    {"", 0, 0},             // imp
    {"#%s%02X", 1, 4},      // imm
    {"%s%02X", 1, 3},       // zp
    {"%s%02X,X", 1, 5},     // zpx
    {"%s%02X,Y", 1, 5},     // zpy
    {"(%s%02X,X)", 1, 7},   // izx
    {"(%s%02X,x)", 1, 7},   // izx_lower
    {"(%s%02X),Y", 1, 7},   // izy
    {"%s%02X%02X", 2, 5},   // abs
    {"%s%02X%02X,X", 2, 7}, // abx
    {"%s%02X%02X,Y", 2, 7}, // aby
    {"(%s%02X%02X)", 2, 7}, // ind
    {"%s%04X", 1, 5},       // rel
}};

// Every instruction text is this wide once filled in; the format carries the padding blanks.
constexpr std::size_t dasm_instruction_width = 14;

struct dasm_opcode {
    std::array<char, 24> format; // mnemonic, blank, operand template, trailing blanks; NUL-terminated
    std::uint8_t operand_length; // 0, 1 or 2
};

// Builds one table row from its mnemonic (undocumented ones carry a trailing "*") and mode.
consteval dasm_opcode dasm_op(const char *mnemonic, dasm_mode mode)
{
    const dasm_mode_format &m = dasm_mode_formats[static_cast<std::size_t>(mode)];
    dasm_opcode row{};
    std::size_t at = 0;
    std::size_t shown = 0;
    for (const char *c = mnemonic; *c != '\0'; ++c, ++shown)
        row.format[at++] = *c;
    if (m.operand[0] != '\0') {
        row.format[at++] = ' ';
        ++shown;
        for (const char *c = m.operand; *c != '\0'; ++c)
            row.format[at++] = *c;
        shown += m.shown_width;
    }
    while (shown < dasm_instruction_width) {
        row.format[at++] = ' ';
        ++shown;
    }
    row.format[at] = '\0';
    row.operand_length = m.length;
    return row;
}

inline constexpr std::array<dasm_opcode, 256> dasm_opcode_table = [] {
    using enum dasm_mode;
    return std::array<dasm_opcode, 256>{{
        dasm_op("BRK", imp),        // $00
        dasm_op("ORA", izx),        // $01
        dasm_op("JAM*", imp),       // $02
        dasm_op("SLO*", izx),       // $03
        dasm_op("NOP*", zp),        // $04
        dasm_op("ORA", zp),         // $05
        dasm_op("ASL", zp),         // $06
        dasm_op("SLO*", zp),        // $07
        dasm_op("PHP", imp),        // $08
        dasm_op("ORA", imm),        // $09
        dasm_op("ASL", imp),        // $0A
        dasm_op("ANC*", imm),       // $0B
        dasm_op("NOP*", abs),       // $0C
        dasm_op("ORA", abs),        // $0D
        dasm_op("ASL", abs),        // $0E
        dasm_op("SLO*", abs),       // $0F
        dasm_op("BPL", rel),        // $10
        dasm_op("ORA", izy),        // $11
        dasm_op("JAM*", imp),       // $12
        dasm_op("SLO*", izy),       // $13
        dasm_op("NOP*", zpx),       // $14
        dasm_op("ORA", zpx),        // $15
        dasm_op("ASL", zpx),        // $16
        dasm_op("SLO*", zpx),       // $17
        dasm_op("CLC", imp),        // $18
        dasm_op("ORA", aby),        // $19
        dasm_op("NOP*", imp),       // $1A
        dasm_op("SLO*", aby),       // $1B
        dasm_op("NOP*", abx),       // $1C
        dasm_op("ORA", abx),        // $1D
        dasm_op("ASL", abx),        // $1E
        dasm_op("SLO*", abx),       // $1F
        dasm_op("JSR", abs),        // $20
        dasm_op("AND", izx),        // $21
        dasm_op("JAM*", imp),       // $22
        dasm_op("RLA*", izx),       // $23
        dasm_op("BIT", zp),         // $24
        dasm_op("AND", zp),         // $25
        dasm_op("ROL", zp),         // $26
        dasm_op("RLA*", zp),        // $27
        dasm_op("PLP", imp),        // $28
        dasm_op("AND", imm),        // $29
        dasm_op("ROL", imp),        // $2A
        dasm_op("ANC*", imm),       // $2B
        dasm_op("BIT", abs),        // $2C
        dasm_op("AND", abs),        // $2D
        dasm_op("ROL", abs),        // $2E
        dasm_op("RLA*", abs),       // $2F
        dasm_op("BMI", rel),        // $30
        dasm_op("AND", izy),        // $31
        dasm_op("JAM*", imp),       // $32
        dasm_op("RLA*", izy),       // $33
        dasm_op("NOP*", zpx),       // $34
        dasm_op("AND", zpx),        // $35
        dasm_op("ROL", zpx),        // $36
        dasm_op("RLA*", zpx),       // $37
        dasm_op("SEC", imp),        // $38
        dasm_op("AND", aby),        // $39
        dasm_op("NOP*", imp),       // $3A
        dasm_op("RLA*", aby),       // $3B
        dasm_op("NOP*", abx),       // $3C
        dasm_op("AND", abx),        // $3D
        dasm_op("ROL", abx),        // $3E
        dasm_op("RLA*", abx),       // $3F
        dasm_op("RTI", imp),        // $40
        dasm_op("EOR", izx),        // $41
        dasm_op("JAM*", imp),       // $42
        dasm_op("SRE*", izx),       // $43
        dasm_op("NOP*", zp),        // $44
        dasm_op("EOR", zp),         // $45
        dasm_op("LSR", zp),         // $46
        dasm_op("SRE*", zp),        // $47
        dasm_op("PHA", imp),        // $48
        dasm_op("EOR", imm),        // $49
        dasm_op("LSR", imp),        // $4A
        dasm_op("ASR*", imm),       // $4B
        dasm_op("JMP", abs),        // $4C
        dasm_op("EOR", abs),        // $4D
        dasm_op("LSR", abs),        // $4E
        dasm_op("SRE*", abs),       // $4F
        dasm_op("BVC", rel),        // $50
        dasm_op("EOR", izy),        // $51
        dasm_op("JAM*", imp),       // $52
        dasm_op("SRE*", izy),       // $53
        dasm_op("NOP*", zpx),       // $54
        dasm_op("EOR", zpx),        // $55
        dasm_op("LSR", zpx),        // $56
        dasm_op("SRE*", zpx),       // $57
        dasm_op("CLI", imp),        // $58
        dasm_op("EOR", aby),        // $59
        dasm_op("NOP*", imp),       // $5A
        dasm_op("SRE*", aby),       // $5B
        dasm_op("NOP*", abx),       // $5C
        dasm_op("EOR", abx),        // $5D
        dasm_op("LSR", abx),        // $5E
        dasm_op("SRE*", abx),       // $5F
        dasm_op("RTS", imp),        // $60
        dasm_op("ADC", izx),        // $61
        dasm_op("JAM*", imp),       // $62
        dasm_op("RRA*", izx),       // $63
        dasm_op("NOP*", zp),        // $64
        dasm_op("ADC", zp),         // $65
        dasm_op("ROR", zp),         // $66
        dasm_op("RRA*", zp),        // $67
        dasm_op("PLA", imp),        // $68
        dasm_op("ADC", imm),        // $69
        dasm_op("ROR", imp),        // $6A
        dasm_op("ARR*", imm),       // $6B
        dasm_op("JMP", ind),        // $6C
        dasm_op("ADC", abs),        // $6D
        dasm_op("ROR", abs),        // $6E
        dasm_op("RRA*", abs),       // $6F
        dasm_op("BVS", rel),        // $70
        dasm_op("ADC", izy),        // $71
        dasm_op("JAM*", imp),       // $72
        dasm_op("RRA*", izy),       // $73
        dasm_op("NOP*", zpx),       // $74
        dasm_op("ADC", zpx),        // $75
        dasm_op("ROR", zpx),        // $76
        dasm_op("RRA*", zpx),       // $77
        dasm_op("SEI", imp),        // $78
        dasm_op("ADC", aby),        // $79
        dasm_op("NOP*", imp),       // $7A
        dasm_op("RRA*", aby),       // $7B
        dasm_op("NOP*", abx),       // $7C
        dasm_op("ADC", abx),        // $7D
        dasm_op("ROR", abx),        // $7E
        dasm_op("RRA*", abx),       // $7F
        dasm_op("NOP*", imm),       // $80
        dasm_op("STA", izx),        // $81
        dasm_op("NOP*", imm),       // $82
        dasm_op("SAX*", izx_lower), // $83
        dasm_op("STY", zp),         // $84
        dasm_op("STA", zp),         // $85
        dasm_op("STX", zp),         // $86
        dasm_op("SAX*", zp),        // $87
        dasm_op("DEY", imp),        // $88
        dasm_op("NOP*", imm),       // $89
        dasm_op("TXA", imp),        // $8A
        dasm_op("ANE*", imm),       // $8B
        dasm_op("STY", abs),        // $8C
        dasm_op("STA", abs),        // $8D
        dasm_op("STX", abs),        // $8E
        dasm_op("SAX*", abs),       // $8F
        dasm_op("BCC", rel),        // $90
        dasm_op("STA", izy),        // $91
        dasm_op("JAM*", imp),       // $92
        dasm_op("SHA*", izy),       // $93
        dasm_op("STY", zpx),        // $94
        dasm_op("STA", zpx),        // $95
        dasm_op("STX", zpy),        // $96
        dasm_op("SAX*", zpy),       // $97
        dasm_op("TYA", imp),        // $98
        dasm_op("STA", aby),        // $99
        dasm_op("TXS", imp),        // $9A
        dasm_op("SHS*", aby),       // $9B
        dasm_op("SHY*", abx),       // $9C
        dasm_op("STA", abx),        // $9D
        dasm_op("SHX*", abx),       // $9E
        dasm_op("SHA*", abx),       // $9F
        dasm_op("LDY", imm),        // $A0
        dasm_op("LDA", izx),        // $A1
        dasm_op("LDX", imm),        // $A2
        dasm_op("LAX*", izx),       // $A3
        dasm_op("LDY", zp),         // $A4
        dasm_op("LDA", zp),         // $A5
        dasm_op("LDX", zp),         // $A6
        dasm_op("LAX*", zp),        // $A7
        dasm_op("TAY", imp),        // $A8
        dasm_op("LDA", imm),        // $A9
        dasm_op("TAX", imp),        // $AA
        dasm_op("LXA*", imm),       // $AB
        dasm_op("LDY", abs),        // $AC
        dasm_op("LDA", abs),        // $AD
        dasm_op("LDX", abs),        // $AE
        dasm_op("LAX*", abs),       // $AF
        dasm_op("BCS", rel),        // $B0
        dasm_op("LDA", izy),        // $B1
        dasm_op("JAM*", imp),       // $B2
        dasm_op("LAX*", izy),       // $B3
        dasm_op("LDY", zpx),        // $B4
        dasm_op("LDA", zpx),        // $B5
        dasm_op("LDX", zpy),        // $B6
        dasm_op("LAX*", zpy),       // $B7
        dasm_op("CLV", imp),        // $B8
        dasm_op("LDA", aby),        // $B9
        dasm_op("TSX", imp),        // $BA
        dasm_op("LAS*", aby),       // $BB
        dasm_op("LDY", abx),        // $BC
        dasm_op("LDA", abx),        // $BD
        dasm_op("LDX", aby),        // $BE
        dasm_op("LAX*", aby),       // $BF
        dasm_op("CPY", imm),        // $C0
        dasm_op("CMP", izx),        // $C1
        dasm_op("NOP*", imm),       // $C2
        dasm_op("DCP*", izx),       // $C3
        dasm_op("CPY", zp),         // $C4
        dasm_op("CMP", zp),         // $C5
        dasm_op("DEC", zp),         // $C6
        dasm_op("DCP*", zp),        // $C7
        dasm_op("INY", imp),        // $C8
        dasm_op("CMP", imm),        // $C9
        dasm_op("DEX", imp),        // $CA
        dasm_op("SBX*", imm),       // $CB
        dasm_op("CPY", abs),        // $CC
        dasm_op("CMP", abs),        // $CD
        dasm_op("DEC", abs),        // $CE
        dasm_op("DCP*", abs),       // $CF
        dasm_op("BNE", rel),        // $D0
        dasm_op("CMP", izy),        // $D1
        dasm_op("JAM*", imp),       // $D2
        dasm_op("DCP*", izy),       // $D3
        dasm_op("NOP*", zpx),       // $D4
        dasm_op("CMP", zpx),        // $D5
        dasm_op("DEC", zpx),        // $D6
        dasm_op("DCP*", zpx),       // $D7
        dasm_op("CLD", imp),        // $D8
        dasm_op("CMP", aby),        // $D9
        dasm_op("NOP*", imp),       // $DA
        dasm_op("DCP*", aby),       // $DB
        dasm_op("NOP*", abx),       // $DC
        dasm_op("CMP", abx),        // $DD
        dasm_op("DEC", abx),        // $DE
        dasm_op("DCP*", abx),       // $DF
        dasm_op("CPX", imm),        // $E0
        dasm_op("SBC", izx),        // $E1
        dasm_op("NOP*", imm),       // $E2
        dasm_op("ISB*", izx),       // $E3
        dasm_op("CPX", zp),         // $E4
        dasm_op("SBC", zp),         // $E5
        dasm_op("INC", zp),         // $E6
        dasm_op("ISB*", zp),        // $E7
        dasm_op("INX", imp),        // $E8
        dasm_op("SBC", imm),        // $E9
        dasm_op("NOP", imp),        // $EA
        dasm_op("SBC*", imm),       // $EB
        dasm_op("CPX", abs),        // $EC
        dasm_op("SBC", abs),        // $ED
        dasm_op("INC", abs),        // $EE
        dasm_op("ISB*", abs),       // $EF
        dasm_op("BEQ", rel),        // $F0
        dasm_op("SBC", izy),        // $F1
        dasm_op("JAM*", imp),       // $F2
        dasm_op("ISB*", izy),       // $F3
        dasm_op("NOP*", zpx),       // $F4
        dasm_op("SBC", zpx),        // $F5
        dasm_op("INC", zpx),        // $F6
        dasm_op("ISB*", zpx),       // $F7
        dasm_op("SED", imp),        // $F8
        dasm_op("SBC", aby),        // $F9
        dasm_op("NOP*", imp),       // $FA
        dasm_op("ISB*", aby),       // $FB
        dasm_op("NOP*", abx),       // $FC
        dasm_op("SBC", abx),        // $FD
        dasm_op("INC", abx),        // $FE
        dasm_op("ISB*", abx),       // $FF
    }};
}();
static_assert(dasm_opcode_table.size() == 256, "one row per opcode byte");
static_assert(dasm_opcode_table[0x83].format[13] == 'x', "SAX* (zp,x) keeps its lower-case x");

// An opcode is documented when its mnemonic carries no "*"; only those are listed as instructions.
constexpr bool dasm_documented(std::uint8_t op)
{
    return dasm_opcode_table[op].format[3] != '*';
}

constexpr int dasm_operand_length(std::uint8_t op)
{
    return dasm_opcode_table[op].operand_length;
}

// Conditional branches are the opcodes xxx10000.
constexpr bool dasm_is_branch(std::uint8_t op)
{
    return (op & 0x1F) == 0x10;
}
