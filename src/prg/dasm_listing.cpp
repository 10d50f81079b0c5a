// The DASM page's text: a PRG file split into code and data and listed as 6502 assembler.
#include "prg/dasm_listing.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "prg/dasm_annotations.h"
#include "prg/dasm_build.h"
#include "prg/dasm_refine.h"
#include "common/i18n.h"
#include "common/text_printf.h"

namespace
{

// The frames the listing writes most, as the message catalogue knows them.
constexpr const char *byte_line_frame = N_("\n%s%04X %s.byte $%02X");
constexpr const char *byte_more_frame = N_(",$%02X");
constexpr const char *label_field_frame = N_("\n%s%04X ");

// Line frames of the listing, looked up in the message catalogue once per build.
struct listing_frames {
    const char *byte_line = gettext(byte_line_frame);
    const char *byte_more = gettext(byte_more_frame);
    const char *label_field = gettext(label_field_frame);
    const char *no_label = _("\n      ");
    const char *header_comment = _("\n\n; Cassette I/O Buffer - Header");
    const char *line_break = _("\n");
    // Untranslated frames are written digit by digit, without a formatting call per byte.
    const bool built_in = std::strcmp(byte_line, byte_line_frame) == 0 &&
                          std::strcmp(byte_more, byte_more_frame) == 0 &&
                          std::strcmp(label_field, label_field_frame) == 0;
};

// Two blanks put the instruction after the label field; directives use the same column.
constexpr const char *label_gap = "  ";
constexpr int bytes_per_line = 16;
constexpr int progress_step = 1024;

void append_hex(std::string &out, unsigned value, int digits)
{
    for (int shift = (digits - 1) * 4; shift >= 0; shift -= 4)
        out += dasm_hex_digits[(value >> shift) & 0xF];
}

// "\n%s%04X %s.byte $%02X": label letter, address, gap and the line's first byte.
void append_byte_line(std::string &out, const listing_frames &frames, char letter, unsigned address,
                      std::uint8_t value)
{
    if (!frames.built_in) {
        const char label[2] = {letter, '\0'};
        append_format(out, frames.byte_line, label, address, label_gap, value);
        return;
    }
    out += '\n';
    out += letter;
    append_hex(out, address, 4);
    out += ' ';
    out += label_gap;
    out += ".byte $";
    append_hex(out, value, 2);
}

// ",$%02X": one more byte on a .byte line.
void append_byte_more(std::string &out, const listing_frames &frames, std::uint8_t value)
{
    if (!frames.built_in) {
        append_format(out, frames.byte_more, value);
        return;
    }
    out += ",$";
    append_hex(out, value, 2);
}

// "\n%s%04X ": the label field of an instruction.
void append_label_field(std::string &out, const listing_frames &frames, char letter, unsigned address)
{
    if (!frames.built_in) {
        const char label[2] = {letter, '\0'};
        append_format(out, frames.label_field, label, address);
        return;
    }
    out += '\n';
    out += letter;
    append_hex(out, address, 4);
    out += ' ';
}

// First pass: every documented opcode whose operands fit in the data starts an instruction.
void classify(dasm_build &b, bool exclude_header)
{
    int l = 0;
    while (l < b.n) {
        const std::uint8_t op = b.data[l];
        const int len = dasm_operand_length(op);
        // A zero byte stays data although BRK is documented, since zeros are common filler. The
        // last operand byte must exist too: with n = 3, a three-byte instruction fits at offset 0
        // but not at 1.
        if (op != 0 && dasm_documented(op) && !(exclude_header && dasm_in_header(b.address(l))) &&
            l + len < b.n) {
            // Opcode and operands both lose the data flag, as the later passes judge the split
            // byte by byte.
            for (int i = l; i <= l + len; ++i)
                b.flags[i] &= static_cast<std::uint8_t>(~dasm_is_data);
            l += len + 1;
        } else {
            ++l;
        }
    }
}

// Letter of a code label by priority; 0 when the byte is no branch, call or jump target.
char code_letter(std::uint8_t flags)
{
    // A byte can carry several target flags. One reached by both a long branch and a JSR shows B
    // at its own line and in operands, because both take the letter from here.
    if (flags & dasm_branch_target)
        return 'B';
    if (flags & dasm_call_target)
        return 'S';
    if (flags & dasm_jump_target)
        return 'J';
    return 0;
}

// Label letter an operand naming address t shows, or 0 for none.
char target_letter(const dasm_build &b, unsigned t)
{
    const int o = b.offset_of(t);
    if (o < 0 || dasm_in_io(t))
        return 0;
    // Data wins over the target flags, matching the T that append_listing prints in front of a
    // data line.
    if (b.flags[o] & dasm_is_data)
        return 'T';
    return code_letter(b.flags[o]);
}

void append_instruction(const dasm_build &b, int l, std::string &out)
{
    const std::uint8_t op = b.data[l];
    const dasm_opcode &row = dasm_opcode_table[op];
    const unsigned addr = b.address(l);
    // The text is padded where it is written: blanks fill the column behind it.
    char text[dasm_instruction_width];
    std::memset(text, ' ', dasm_instruction_width);
    if (row.operand_length == 0) {
        dasm_instruction_text(op, '$', 0, text);
    } else if (row.has(dasm_op_flag::branch)) {
        const int d = static_cast<std::int8_t>(b.data[l + 1]);
        const unsigned t = (addr + 2 + static_cast<unsigned>(d)) & 0xFFFF;
        const char letter = target_letter(b, t);
        if (d >= dasm_short_branch_min && d <= dasm_short_branch_max && letter == 0) {
            // A short hop within the routine reads better as a distance than as a label.
            const int distance = d + 2;
            std::copy(row.mnemonic.begin(), row.mnemonic.end(), text);
            text[3] = ' ';
            text[4] = '*';
            text[5] = distance < 0 ? '-' : '+';
            text[6] = static_cast<char>('0' + (distance < 0 ? -distance : distance));
        } else {
            dasm_instruction_text(op, letter != 0 ? letter : '$', t, text);
        }
    } else if (row.operand_length == 2) {
        const unsigned t = b.word_at(l);
        const char letter = target_letter(b, t);
        dasm_instruction_text(op, letter != 0 ? letter : '$', t, text);
    } else {
        // Zero-page and immediate operands never show labels.
        dasm_instruction_text(op, '$', b.data[l + 1], text);
    }
    out.append(text, dasm_instruction_width);
}

void append_listing(const dasm_build &b, int l, const dasm_options &options, std::string &out,
                    const prg_progress_fn &progress, const prg_flush_fn &flush)
{
    const listing_frames frames;
    bool in_header = false;
    bool in_bytes = false; // a .byte line of data is open
    int count = 0;         // bytes on the open .byte line
    while (l < b.n) {
        const unsigned addr = b.address(l);
        const std::uint8_t f = b.flags[l];
        const std::uint8_t op = b.data[l];
        const bool header = options.exclude_header && dasm_in_header(addr);
        if (header) {
            if (!in_header)
                out += frames.header_comment;
            if (!in_bytes && count != 0 && count < bytes_per_line) {
                append_byte_more(out, frames, op);
                ++count;
            } else {
                append_byte_line(out, frames, 'T', addr, op);
                count = 1;
            }
            in_header = true;
            in_bytes = false;
            ++l;
        } else {
            if (in_header) {
                out += frames.line_break;
                in_header = false;
            }
            const int len = dasm_operand_length(op);
            const bool instruction = (f & dasm_is_data) == 0 && dasm_documented(op) && l + len < b.n;
            if (!instruction) {
                if (in_bytes && count < bytes_per_line && l % bytes_per_line != 0 &&
                    (f & dasm_data_ref) == 0) {
                    append_byte_more(out, frames, op);
                    ++count;
                } else {
                    if (!in_bytes)
                        out += frames.line_break;
                    char letter = 'T';
                    if ((f & dasm_is_data) == 0 && !dasm_in_io(addr) && code_letter(f) != 0)
                        letter = code_letter(f);
                    append_byte_line(out, frames, letter, addr, op);
                    count = 1;
                    in_bytes = true;
                }
                ++l;
            } else {
                if (in_bytes)
                    out += frames.line_break;
                const char letter = code_letter(f);
                if (letter != 0 && !dasm_in_io(addr)) {
                    append_label_field(out, frames, letter, addr);
                } else {
                    out += frames.no_label;
                }
                out += label_gap;
                append_instruction(b, l, out);
                if (options.auto_comment && len == 2)
                    dasm_comment(op, b.word_at(l), out);
                if (dasm_opcode_table[op].has(dasm_op_flag::ends_routine))
                    out += frames.line_break;
                count = 0;
                in_bytes = false;
                l += 1 + len;
            }
        }
        if (progress && l % progress_step == 0)
            progress(static_cast<double>(l) / b.n);
        if (flush && out.size() >= prg_flush_size)
            flush(out);
    }
}

} // namespace

bool dasm_listing(std::span<const std::uint8_t> file, const dasm_options &options, std::string &out,
                  const prg_progress_fn &progress, const prg_flush_fn &flush)
{
    if (file.size() <= prg_header_size)
        return false;
    dasm_build b;
    b.load = prg_load_address(file);
    b.n = static_cast<int>((file.size() - prg_header_size) % dasm_data_limit);
    b.data = file.subspan(prg_header_size, static_cast<std::size_t>(b.n));
    b.flags.assign(static_cast<std::size_t>(b.n), dasm_is_data);

    classify(b, options.exclude_header);
    int optimizations = 0;
    if (b.n > 0) {
        optimizations = dasm_refine(b);
        dasm_mark_labels(b);
    }
    dasm_cross_reference(b, optimizations, out);

    out += "\n";
    append_format(out, _("\n*=$%04X"), b.load);
    const int start = dasm_boot_block(b, out);
    append_listing(b, start, options, out, progress, flush);
    out += _("\n");
    return true;
}

bool dasm_listing(std::span<const std::uint8_t> file, const dasm_options &options, std::string &out,
                  const prg_progress_fn &progress)
{
    return dasm_listing(file, options, out, progress, nullptr);
}
