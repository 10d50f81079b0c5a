// BASIC start line and automatic comments of the disassembly; the comments are C64 names as they are.
#include "prg/dasm_annotations.h"

#include <algorithm>
#include <cstdio>

#include "common/i18n.h"
#include "common/text_printf.h"
#include "prg/dasm_opcodes.h"

namespace
{

// Recognises a one-line BASIC program that starts machine code with SYS, writes it out as
// assembler directives, and supplies the comments placed beside disassembled instructions. The
// boot block check runs on the raw data and answers with the number of bytes its directives stand
// for, 0 meaning that nothing was written. For a single instruction, the flags of its opcode row
// decide whether its operand is looked up as a routine entry or as a hardware register. Both
// lookups read constant tables and give an empty text for an address without a name, so the calls
// share no changing state and need no order among themselves.
struct routine_comment {
    // The exact entry address; an address inside a routine but past its entry finds no comment.
    unsigned address;
    // Complete as shown, with its leading semicolon, because it is appended to the output
    // unchanged.
    std::string_view text;
};

// KERNAL entries and the ROM routines behind them that programs call directly.
constexpr routine_comment routine_comments[] = {
    {0xED09, "; TALKK : send TALK on serial bus"},
    {0xED0C, "; LSTNK : send LISTEN on serial bus"},
    {0xEDB9, "; SCNDK : send Secondary Address (after LISTEN) on serial bus"},
    {0xEDC7, "; TKSAK : send Secondary Address (after TALK) on serial bus"},
    {0xEDDD, "; CIOUTK: output byte on serial bus"},
    {0xEDEF, "; UNTLKK: send UNTALK on serial bus"},
    {0xEDFE, "; UNLSNK: send UNLISTEN on serial bus"},
    {0xEE13, "; ACPTRK: input byte on serial bus"},
    {0xF291, "; CLOSE a file"},
    {0xF2C8, "; Close cassette device"},
    {0xF2EE, "; Close serial bus device"},
    {0xF32F, "; Close all files and restore I/O to default devices"},
    {0xF333, "; Restore I/O to default devices"},
    {0xF34A, "; OPEN a file"},
    {0xF38B, "; Open for cassette device"},
    {0xF3B8, "; Open cassette for output"},
    {0xF3D5, "; Open for serial bus devices (device > 3)"},
    {0xF642, "; Close serial bus device"},
    {0xFDA3, "; Initialize I/O devices"},
    {0xFF5B, "; Addition to I/O device initialization"},
    {0xFF81, "; CINT  : initialize screen editor and video chip"},
    {0xFF84, "; IOINIT: initialize I/O devices"},
    {0xFF87, "; RAMTAS: initialize RAM, tape buffer, screen"},
    {0xFF8A, "; RESTOR: restore default I/O vectors"},
    {0xFF8D, "; VECTOR: read/set I/O vector table"},
    {0xFF90, "; SETMSG: set Kernal message control flag"},
    {0xFF93, "; SECOND: send secondary address after LISTEN"},
    {0xFF96, "; TKSA  : send secondary address after TALK"},
    {0xFF99, "; MEMTOP: read/set top of memory pointer"},
    {0xFF9C, "; MEMBOT: read/set bottom of memory pointer"},
    {0xFF9F, "; SCNKEY: scan the keyboard"},
    {0xFFA2, "; SETTMO: set time-out flag for IEEE bus"},
    {0xFFA5, "; ACPTR : input byte from serial bus"},
    {0xFFA8, "; CIOUT : output byte to serial bus"},
    {0xFFAB, "; UNTLK : command serial bus device to UNTALK"},
    {0xFFAE, "; UNLSN : command serial bus device to UNLISTEN"},
    {0xFFB1, "; LISTEN: command serial bus device to LISTEN"},
    {0xFFB4, "; TALK  : command serial bus device to TALK"},
    {0xFFB7, "; READST: read I/O status word"},
    {0xFFBA, "; SETLFS: set logical file parameters"},
    {0xFFBD, "; SETNAM: set filename parameters"},
    {0xFFC0, "; OPEN  : open a logical file (via $031A)"},
    {0xFFC3, "; CLOSE : close a logical file (via $031C)"},
    {0xFFC6, "; CHKIN : define an input channel (via $031E)"},
    {0xFFC9, "; CHKOUT: define an output channel (via $0320)"},
    {0xFFCC, "; CLRCHN: restore default devices (via $0322)"},
    {0xFFCF, "; CHRIN : input a character (via $0324)"},
    {0xFFD2, "; CHROUT: output a character (via $0326)"},
    {0xFFD5, "; LOAD  : load from a device (via $0330)"},
    {0xFFD8, "; SAVE  : save to a device (via $0332)"},
    {0xFFDB, "; SETTIM: set the software clock"},
    {0xFFDE, "; RDTIM : read the software clock"},
    {0xFFE1, "; STOP  : check the STOP key (via $0328)"},
    {0xFFE4, "; GETIN : get a character (via $032A)"},
    {0xFFE7, "; CLALL : close all files (via $032C)"},
    {0xFFEA, "; UDTIM : update the software clock"},
    {0xFFED, "; SCREEN: read number of screen rows and columns"},
    {0xFFF0, "; PLOT  : read number of screen rows and columns"},
    {0xFFF3, "; IOBASE: read base address of I/O devices"},
};
// A new entry must go in at its place by address, or the build stops here. Out of order, the
// binary search could miss entries that are in the table.
static_assert(std::is_sorted(std::begin(routine_comments), std::end(routine_comments),
                             [](const routine_comment &a, const routine_comment &b) {
                                 // Equal addresses pass this check; of two entries for one
                                 // address, the search would find the first.
                                 return a.address < b.address;
                             }),
              "looked up by binary search");

// VIC-II registers by number; the 64-register block repeats over $D000-$D3FF, and
// registers past the end of this table have no name.
constexpr std::string_view vic_registers[] = {
    "Sprite 0 Horizontal Position",                             // $00
    "Sprite 0 Vertical Position",                               // $01
    "Sprite 1 Horizontal Position",                             // $02
    "Sprite 1 Vertical Position",                               // $03
    "Sprite 2 Horizontal Position",                             // $04
    "Sprite 2 Vertical Position",                               // $05
    "Sprite 3 Horizontal Position",                             // $06
    "Sprite 3 Vertical Position",                               // $07
    "Sprite 4 Horizontal Position",                             // $08
    "Sprite 4 Vertical Position",                               // $09
    "Sprite 5 Horizontal Position",                             // $0A
    "Sprite 5 Vertical Position",                               // $0B
    "Sprite 6 Horizontal Position",                             // $0C
    "Sprite 6 Vertical Position",                               // $0D
    "Sprite 7 Horizontal Position",                             // $0E
    "Sprite 7 Vertical Position",                               // $0F
    "Most Significant Bits of Sprites 0-7 Horizontal Position", // $10
    "Vertical Fine Scrolling and Control Register",             // $11
    "Raster Compare Register",                                  // $12
    "Light Pen Horizontal Position",                            // $13
    "Light Pen Vertical Position",                              // $14
    "Sprite Enable Register",                                   // $15
    "Horizontal Fine Scrolling and Control Register",           // $16
    "Sprite Vertical Expansion Register",                       // $17
    "Memory Control Register",                                  // $18
    "Interrupt Flag Register",                                  // $19
    "IRQ Mask Register",                                        // $1A
    "Sprite to Foreground Display Priority Register",           // $1B
    "Sprite Multicolor Registers",                              // $1C
    "Sprite Horizontal Expansion Register",                     // $1D
    "Sprite to Sprite Collision Register",                      // $1E
    "Sprite to Foreground Collision Register",                  // $1F
    "Border Color Register",                                    // $20
    "Background Color 0",                                       // $21
    "Background Color 1",                                       // $22
    "Background Color 2",                                       // $23
    "Background Color 3",                                       // $24
    "Sprite Multicolor Register 0",                             // $25
    "Sprite Multicolor Register 1",                             // $26
    "Sprite 0 Color Register",                                  // $27
    "Sprite 1 Color Register",                                  // $28
    "Sprite 2 Color Register",                                  // $29
    "Sprite 3 Color Register",                                  // $2A
    "Sprite 4 Color Register",                                  // $2B
    "Sprite 5 Color Register",                                  // $2C
    "Sprite 6 Color Register",                                  // $2D
    "Sprite 7 Color Register",                                  // $2E
};

// SID registers by number; the 32-register block repeats over $D400-$D7FF.
constexpr std::string_view sid_registers[] = {
    "Voice 1 Frequency Control (LSB)",           // $00
    "Voice 1 Frequency Control (MSB)",           // $01
    "Voice 1 Pulse Waveform Width (LSB)",        // $02
    "Voice 1 Pulse Waveform Width (MSB)",        // $03
    "Voice 1 Control Register",                  // $04
    "Voice 1 Attack/Decay Register",             // $05
    "Voice 1 Sustain/Release Control Register",  // $06
    "Voice 2 Frequency Control (LSB)",           // $07
    "Voice 2 Frequency Control (MSB)",           // $08
    "Voice 2 Pulse Waveform Width (LSB)",        // $09
    "Voice 2 Pulse Waveform Width (MSB)",        // $0A
    "Voice 2 Control Register",                  // $0B
    "Voice 2 Attack/Decay Register",             // $0C
    "Voice 2 Sustain/Release Control Register",  // $0D
    "Voice 3 Frequency Control (LSB)",           // $0E
    "Voice 3 Frequency Control (MSB)",           // $0F
    "Voice 3 Pulse Waveform Width (LSB)",        // $10
    "Voice 3 Pulse Waveform Width (MSB)",        // $11
    "Voice 3 Control Register",                  // $12
    "Voice 3 Attack/Decay Register",             // $13
    "Voice 3 Sustain/Release Control Register",  // $14
    "Filter Cutoff Frequency (LSB)",             // $15
    "Filter Cutoff Frequency (MSB)",             // $16
    "Filter Resonance Control Register",         // $17
    "Volume and Filter Select Register",         // $18
    "Read Game Paddle 1 (or 3) Position",        // $19
    "Read Game Paddle 2 (or 4) Position",        // $1A
    "Read Oscillator 3/Random Number Generator", // $1B
    "Envelope Generator 3 Output",               // $1C
};

// Registers of both CIAs by number; the 16-register block repeats over the chip's page.
constexpr std::string_view cia_registers[] = {
    "Data Port A",                // $00
    "Data Port B",                // $01
    "Data Direction Register A",  // $02
    "Data Direction Register B",  // $03
    "Timer A (LSB)",              // $04
    "Timer A (MSB)",              // $05
    "Timer B (LSB)",              // $06
    "Timer B (MSB)",              // $07
    "",                           // $08
    "",                           // $09
    "",                           // $0A
    "",                           // $0B
    "Serial Data Port",           // $0C
    "Interrupt Control Register", // $0D
    "Control Register A",         // $0E
    "Control Register B",         // $0F
};
// The mask 0x0F gives register numbers 0 to 15, so with 16 entries each of them has a slot. The
// empty names at $08 to $0B hold their places; without them, "Serial Data Port" would move from
// $0C to $08.
static_assert(std::size(cia_registers) == 16);

// The 6510's hardware vectors at the top of memory, from $FFFA on.
constexpr unsigned vectors_first = 0xFFFA;
// Indexed by address minus vectors_first, so the order is that of memory. Unlike the register
// names, these texts bring their own semicolon, as no prefix is put before them.
constexpr std::string_view vector_comments[] = {
    "; Non-Maskable Interrupt Hardware Vector (LSB)",               // $FFFA
    "; Non-Maskable Interrupt Hardware Vector (MSB)",               // $FFFB
    "; System Reset (RES) Hardware Vector (LSB)",                   // $FFFC
    "; System Reset (RES) Hardware Vector (MSB)",                   // $FFFD
    "; Maskable Interrupt Request and Break Hardware Vector (LSB)", // $FFFE
    "; Maskable Interrupt Request and Break Hardware Vector (MSB)", // $FFFF
};

// One chip's address range and how to name a register in it. The range must start at a multiple of
// the block size, since masking the whole address then gives the register number directly.
struct chip_area {
    // Both ends of the range are inclusive.
    unsigned first;
    unsigned last;
    // Block size minus one: $D120 & 0x3F is $20, the same register as $D020.
    unsigned register_mask; // the chip decodes only these address lines
    // Starts the comment and ends in a blank, ready for the register name to follow.
    std::string_view prefix;
    // Points at one of the constant tables above, which the area does not own; both CIAs use the
    // same one.
    const std::string_view *names;
    // May be smaller than the block: the VIC-II table has 47 names for 64 registers, so numbers
    // from $2F on must be tested against this count before names is indexed.
    std::size_t name_count;
};

// The ranges do not overlap, so their order does not affect the result. Addresses between them,
// such as $D800 to $DBFF, belong to no area and get no comment.
constexpr chip_area chip_areas[] = {
    {0xD000, 0xD3FF, 0x3F, "; VIC-II ", vic_registers, std::size(vic_registers)},
    {0xD400, 0xD7FF, 0x1F, "; SID ", sid_registers, std::size(sid_registers)},
    {0xDC00, 0xDCFF, 0x0F, "; CIA #1 ", cia_registers, std::size(cia_registers)},
    {0xDD00, 0xDDFF, 0x0F, "; CIA #2 ", cia_registers, std::size(cia_registers)},
};

// Start address the loader gives a BASIC program on the C64.
constexpr unsigned basic_start = 0x0801;
// The boot block's .byte line spells this value out again in its text, so the two must stay equal.
constexpr std::uint8_t sys_token = 0x9E;
// Blanks before the address are written as bytes of their own; those after its first other
// character stay in the .text string.
constexpr std::uint8_t blank = 0x20;
// Blanks per .byte line of the SYS argument.
constexpr int blanks_per_line = 16;

// Characters a SYS address expression may hold: no comma, period, quote, colon or token.
bool allowed_in_sys_argument(std::uint8_t c)
{
    // In ASCII these are the blank, ( ) * +, the minus sign, / and the digits, @ to [, and ]. A
    // colon would begin a second statement and a quote would end the .text string early. Operators
    // typed in BASIC are stored as tokens, + as $AA for instance, so an argument containing one is
    // refused.
    return c == 0x20 || (c >= 0x28 && c <= 0x2B) || c == 0x2D || (c >= 0x2F && c <= 0x39) ||
           (c >= 0x40 && c <= 0x5B) || c == 0x5D;
}

// Offset of the zero link after a lone SYS line, or -1 when the data does not start with one.
int sys_line_end(const dasm_build &b)
{
    // The caller has made sure that the load address is basic_start and that more than six bytes
    // exist, so the fixed offsets up to 4 can be read here.
    const unsigned link = b.data[0] | (static_cast<unsigned>(b.data[1]) << 8);
    // Turns the link from an address into an offset in the data. For 10 SYS2061 the link is $080B,
    // so e is 10. A link below $0801 wraps to a large positive offset instead of a negative index.
    const int e = static_cast<int>((link - basic_start) & 0xFFFF);
    // The range is tested first so that both bytes of the next link can be read. They must be
    // zero: any other link would mean a further BASIC line, which the directives have no place
    // for.
    if (e + 1 >= b.n || b.data[e] != 0 || b.data[e + 1] != 0)
        return -1;
    // With a high byte of $08, a link from $0801 up gives an offset of at most 254, which keeps
    // the scan below short. Offset 4 is the first byte after the link and the line number, so SYS
    // must open the line.
    if (b.data[1] != 0x08 || b.data[4] != sys_token)
        return -1;
    // The argument starts right after the token. In the example, offsets 5 to 8 hold the digits
    // 2061 and offset 9 the zero that ends the line.
    for (int i = 5; i < e; ++i) {
        // The line's end must touch the zero link. Bytes between the two would be counted as
        // consumed although no directive shows them. A zero at offset 5 with e at 6 is accepted as
        // a SYS without an argument.
        if (b.data[i] == 0)
            return i == e - 1 ? e : -1;
        // One refused character rejects the whole block, so no part of the line is written as
        // directives.
        if (!allowed_in_sys_argument(b.data[i]))
            return -1;
    }
    // Reached when the link points before offset 6, leaving no room for a line end, or when no
    // zero was met before e.
    return -1;
}

} // namespace

// Appends the directives for a lone SYS line and returns how many data bytes they cover, or 0 with
// out unchanged. The whole line is checked before the first append, so a refused block leaves no
// partial text behind.
int dasm_boot_block(const dasm_build &b, std::string &out)
{
    if (b.load != basic_start || b.n <= 6)
        return 0;
    // From here on, e is at least 6, the line's zero is at e - 1 and the zero link is at e and e +
    // 1.
    const int e = sys_line_end(b);
    if (e < 0)
        return 0;

    // The directives start in the instruction column.
    const char *indent = "  ";
    // The label stands for the address of the zero link, which is where the stored link points, so
    // an assembler working from $0801 gets the same two bytes back.
    append_format(out, _("\n      %s.word EOBAS"), indent);
    // The line number is stored low byte first: $0A $00 gives 10.
    append_format(out, _("\n      %s.word %d"), indent, b.data[2] | (b.data[3] << 8));
    append_format(out, _("\n      %s.byte $9E     ; 'SYS'"), indent);

    // Shared by the two loops below: the first moves it past the leading blanks and the second
    // goes on from there, so each argument byte is written once.
    int i = 5;
    if (b.data[i] == blank) {
        const char *more_blanks = _(",$20");
        int on_line = 0;
        for (; i < e - 1 && b.data[i] == blank; ++i) {
            // Zero means that no line has been started and blanks_per_line that the current one is
            // full. Seventeen blanks give one line of sixteen and a second line of one.
            if (on_line == 0 || on_line == blanks_per_line) {
                append_format(out, _("\n      %s.byte $20"), indent);
                on_line = 0;
            } else {
                out += more_blanks;
            }
            // Counts the blank just written in both branches, so a new directive goes on from 1.
            ++on_line;
        }
    }
    // Written even when the argument is empty or all blanks; the string is then empty and adds no
    // bytes.
    append_format(out, _("\n      %s.text \""), indent);
    // Bytes are copied without escaping, which works because sys_line_end let through no quote and
    // no control character.
    for (; i < e - 1; ++i)
        out += static_cast<char>(b.data[i]);
    out += _("\"");
    append_format(out, _("\n      %s.byte $00"), indent);
    append_format(out, _("\nEOBAS %s.word 0"), indent);
    out += _("\n");
    // Counts the two bytes of the zero link as well. For 10 SYS2061 this is 12, and $0801 + 12 is
    // $080D, or 2061, the address the SYS jumps to.
    return e + 2;
}

// The view returned refers to a constant text and stays valid for the whole run; it is empty when
// no routine starts at address.
std::string_view dasm_routine_comment(unsigned address)
{
    const auto *end = std::end(routine_comments);
    const auto *found = std::lower_bound(
        std::begin(routine_comments), end, address,
        [](const routine_comment &entry, unsigned wanted) { return entry.address < wanted; });
    // The search gives the first entry not below the address, which need not match: $FFD3 lands on
    // the entry for $FFD5. Above $FFF3 it gives end, which must be tested before the entry is
    // read.
    if (found == end || found->address != address)
        return {};
    return found->text;
}

// Returns a string of its own because a chip's comment is joined from prefix and name.
std::string dasm_register_comment(unsigned address)
{
    if (address >= vectors_first && address <= 0xFFFF)
        return std::string(vector_comments[address - vectors_first]);
    for (const chip_area &chip : chip_areas) {
        if (address < chip.first || address > chip.last)
            continue;
        std::string text(chip.prefix);
        const unsigned reg = address & chip.register_mask;
        // A register without a name still tells which chip is addressed: $D02F gives the VIC-II
        // prefix alone.
        if (reg < chip.name_count)
            text += chip.names[reg];
        return text;
    }
    return {};
}

// Appends the comment for one instruction to out, or nothing when its opcode takes none or its
// operand has no name.
void dasm_comment(std::uint8_t op, unsigned operand, std::string &out)
{
    const dasm_opcode &row = dasm_opcode_table[op];
    if (!row.has(dasm_op_flag::has_comment))
        return;
    // Calls and jumps look among routines and other opcodes among registers, with no second try in
    // the other table. An operand of $FFD2 gets the CHROUT text in a call, but nothing in an
    // instruction that is neither a call nor a jump.
    if (row.has(dasm_op_flag::call) || row.has(dasm_op_flag::jump))
        out += dasm_routine_comment(operand);
    else
        out += dasm_register_comment(operand);
}
