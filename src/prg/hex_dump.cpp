// The "Hex View" text of a PRG file.
#include "prg/hex_dump.h"

#include <array>
#include <cstdio>
#include <cstring>
#include <vector>

#include "common/i18n.h"
#include "common/text_printf.h"

namespace
{

// Renders the data bytes of a PRG file as text rows of address, hex bytes and quoted characters.
// The path variant loads the file and passes it to the span variants, which look up the row
// pieces, split off the two header bytes and choose a character table. If all six pieces equal the
// built-in ones, a fixed writer fills output sized in advance; otherwise each row is formatted
// from the given pieces. With the built-in pieces both writers would give the same text, so a
// layout change has to be made in both.
constexpr std::size_t bytes_per_row = 16;
// The progress bar moves once per 64 rows; each move also lets the window repaint.
constexpr std::size_t progress_step = 0x400;

// The row pieces go through the message catalogue like every other text of the program.
const char *const row_head_full =
    N_("\n%04X: %02X %02X %02X %02X %02X %02X %02X %02X %02X %02X %02X %02X %02X %02X %02X %02X ");
// N_ only marks a text for the catalogue and leaves it as it is, so these constants stay usable
// both as gettext keys and for comparison in hex_dump.
const char *const row_head_short = N_("\n%04X: ");
const char *const byte_group = N_("%02X ");
const char *const missing_group = N_("   ");
const char *const column_quote = N_("'");
const char *const dump_end = N_("\n");

// Character column: letters, digits and the blank as they are, everything else a dot, so
// bytes of 0x80 and above never reach the text view as invalid UTF-8.
constexpr std::array<char, 256> make_char_table(bool convert)
{
    std::array<char, 256> table{};
    for (unsigned b = 0; b < 256; ++b) {
        // With convert, byte 0x01 becomes 0x41 and shows as 'A', while 0x1B becomes 0x5B, which is
        // no letter and shows as a dot.
        unsigned c = (convert && b < 0x20) ? b + 0x40 : b;
        bool shown = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == ' ';
        table[b] = shown ? static_cast<char>(c) : '.';
    }
    return table;
}
constexpr std::array<char, 256> plain_chars = make_char_table(false);
constexpr std::array<char, 256> screen_code_chars = make_char_table(true);

constexpr char hex_digits[] = "0123456789ABCDEF";

// Untranslated row layout: written straight into the reserved output, no formatting call per row.
void dump_fixed_rows(std::span<const std::uint8_t> data, unsigned load, const std::array<char, 256> &chars,
                     std::string &out, const prg_progress_fn &progress)
{
    const std::size_t n = data.size();
    const std::size_t full = n / bytes_per_row * bytes_per_row;
    const std::size_t rows = (n + bytes_per_row - 1) / bytes_per_row;
    constexpr std::size_t row_length = 1 + 4 + 2 + 3 * bytes_per_row + 1 + bytes_per_row + 1;
    const std::size_t start = out.size();
    const std::size_t short_missing = n == full ? 0 : bytes_per_row - (n - full);
    out.resize(start + rows * row_length - short_missing);
    char *p = out.data() + start;

    auto head = [&](std::size_t k) {
        unsigned address = (load + k) & 0xFFFF;
        *p++ = '\n';
        *p++ = hex_digits[address >> 12];
        *p++ = hex_digits[(address >> 8) & 0xF];
        *p++ = hex_digits[(address >> 4) & 0xF];
        *p++ = hex_digits[address & 0xF];
        *p++ = ':';
        *p++ = ' ';
    };
    auto group = [&](std::uint8_t b) {
        *p++ = hex_digits[b >> 4];
        *p++ = hex_digits[b & 0xF];
        *p++ = ' ';
    };

    for (std::size_t k = 0; k < full; k += bytes_per_row) {
        head(k);
        for (std::size_t j = 0; j < bytes_per_row; ++j)
            group(data[k + j]);
        *p++ = '\'';
        for (std::size_t j = 0; j < bytes_per_row; ++j)
            *p++ = chars[data[k + j]];
        *p++ = '\'';
        if (k % progress_step == 0 && progress)
            progress(static_cast<double>(k) / static_cast<double>(n));
    }
    if (full < n) {
        head(full);
        for (std::size_t k = full; k < n; ++k)
            group(data[k]);
        for (std::size_t j = n - full; j < bytes_per_row; ++j) {
            *p++ = ' ';
            *p++ = ' ';
            *p++ = ' ';
        }
        *p++ = '\'';
        for (std::size_t k = full; k < n; ++k)
            *p++ = chars[data[k]];
        *p++ = '\'';
    }
}

// A catalogue changed the row layout: build each row from the translated pieces.
void dump_translated_rows(std::span<const std::uint8_t> data, unsigned load,
                          const std::array<char, 256> &chars, std::string &out,
                          const prg_progress_fn &progress, const hex_dump_texts &texts)
{
    const std::size_t n = data.size();
    const std::size_t full = n / bytes_per_row * bytes_per_row;

    for (std::size_t k = 0; k < full; k += bytes_per_row) {
        const std::uint8_t *b = data.data() + k;
        append_format(out, texts.row_head_full, static_cast<unsigned>((load + k) & 0xFFFF), b[0], b[1], b[2],
                      b[3], b[4], b[5], b[6], b[7], b[8], b[9], b[10], b[11], b[12], b[13], b[14], b[15]);
        out += texts.column_quote;
        for (std::size_t j = 0; j < bytes_per_row; ++j)
            out += chars[b[j]];
        out += texts.column_quote;
        if (k % progress_step == 0 && progress)
            progress(static_cast<double>(k) / static_cast<double>(n));
    }
    if (full < n) {
        append_format(out, texts.row_head_short, static_cast<unsigned>((load + full) & 0xFFFF));
        for (std::size_t k = full; k < n; ++k)
            append_format(out, texts.byte_group, data[k]);
        for (std::size_t j = n - full; j < bytes_per_row; ++j)
            out += texts.missing_group;
        out += texts.column_quote;
        for (std::size_t k = full; k < n; ++k)
            out += chars[data[k]];
        out += texts.column_quote;
    }
}

// Compares the characters and not the pointers, so a translation identical to the built-in text
// still counts as unchanged.
bool same(const char *text, const char *built_in)
{
    return std::strcmp(text, built_in) == 0;
}

void dump_rows(std::span<const std::uint8_t> data, unsigned address, bool convert_screen_codes,
               std::string &out, const prg_progress_fn &progress, const hex_dump_texts &texts)
{
    const auto &chars = convert_screen_codes ? screen_code_chars : plain_chars;
    if (same(texts.row_head_full, row_head_full) && same(texts.row_head_short, row_head_short) &&
        same(texts.byte_group, byte_group) && same(texts.missing_group, missing_group) &&
        same(texts.column_quote, column_quote))
        dump_fixed_rows(data, address, chars, out, progress);
    else
        dump_translated_rows(data, address, chars, out, progress, texts);
}

} // namespace

hex_dump_texts hex_dump_catalogue_texts()
{
    return {gettext(row_head_full), gettext(row_head_short), gettext(byte_group),
            gettext(missing_group), gettext(column_quote),   gettext(dump_end)};
}

bool hex_dump(std::span<const std::uint8_t> file, bool convert_screen_codes, std::string &out,
              const prg_progress_fn &progress, const hex_dump_texts &texts)
{
    if (file.size() <= prg_header_size)
        return false;
    dump_rows(file.subspan(prg_header_size), prg_load_address(file), convert_screen_codes, out, progress,
              texts);
    out += texts.dump_end;
    return true;
}

void hex_dump_rows(std::span<const std::uint8_t> data, unsigned address, bool convert_screen_codes,
                   std::string &out, const hex_dump_texts &texts)
{
    dump_rows(data, address & 0xFFFF, convert_screen_codes, out, nullptr, texts);
}

bool hex_dump(std::span<const std::uint8_t> file, bool convert_screen_codes, std::string &out,
              const prg_progress_fn &progress)
{
    return hex_dump(file, convert_screen_codes, out, progress, hex_dump_catalogue_texts());
}
