// The "BASIC" text of a PRG file holding a tokenised CBM BASIC V2 program.
#include "prg/basic_listing.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstring>
#include <string_view>

#include "common/i18n.h"

namespace
{

// Keywords of tokens 0x80 to 0xCB.
constexpr std::uint8_t first_token = 0x80;
// clang-format off
constexpr std::array<std::string_view, 76> keywords = {
    "END",  "FOR",  "NEXT",   "DATA",    "INPUT#", "INPUT",  "DIM",   "READ",   // $80
    "LET",  "GOTO", "RUN",    "IF",      "RESTORE", "GOSUB", "RETURN", "REM",   // $88
    "STOP", "ON",   "WAIT",   "LOAD",    "SAVE",   "VERIFY", "DEF",   "POKE",   // $90
    "PRINT#", "PRINT", "CONT", "LIST",   "CLR",    "CMD",    "SYS",   "OPEN",   // $98
    "CLOSE", "GET", "NEW",    "TAB(",    "TO",     "FN",     "SPC(",  "THEN",   // $A0
    "NOT",  "STEP", "+",      "-",       "*",      "/",      "^",     "AND",    // $A8
    "OR",   ">",    "=",      "<",       "SGN",    "INT",    "ABS",   "USR",    // $B0
    "FRE",  "POS",  "SQR",    "RND",     "LOG",    "EXP",    "COS",   "SIN",    // $B8
    "TAN",  "ATN",  "PEEK",   "LEN",     "STR$",   "VAL",    "ASC",   "CHR$",   // $C0
    "LEFT$", "RIGHT$", "MID$", "GO",                                            // $C8
};
// clang-format on
static_assert(first_token + std::size(keywords) - 1 == 0xCB);

// Control characters 0x05 to 0x1F, named in and out of quotes; an empty name lists as nothing.
constexpr std::uint8_t first_control = 0x05;
constexpr std::array<std::string_view, 27> control_names = {
    "{WHITE}",      // 05
    "",             // 06
    "",             // 07
    "{LOCK}",       // 08
    "{UNLOCK}",     // 09
    "",             // 0A
    "",             // 0B
    "",             // 0C
    "{RETURN}",     // 0D
    "{LOWER CASE}", // 0E
    "",             // 0F
    "",             // 10
    "{CRSR DOWN}",  // 11
    "{REVS ON}",    // 12
    "{HOME}",       // 13
    "{DEL}",        // 14
    "",             // 15
    "",             // 16
    "",             // 17
    "",             // 18
    "",             // 19
    "",             // 1A
    "",             // 1B
    "{RED}",        // 1C
    "{CRSR RIGHT}", // 1D
    "{GREEN}",      // 1E
    "{BLUE}",       // 1F
};
static_assert(first_control + std::size(control_names) - 1 == 0x1F);

// Characters 0x81 to 0xA0, named inside quotes only (outside they are keywords).
constexpr std::uint8_t first_quoted_control = 0x81;
constexpr std::array<std::string_view, 32> quoted_control_names = {
    "{ORANGE}",       // 81
    "",               // 82
    "",               // 83
    "",               // 84
    "{F1}",           // 85
    "{F3}",           // 86
    "{F5}",           // 87
    "{F7}",           // 88
    "{F2}",           // 89
    "{F4}",           // 8A
    "{F6}",           // 8B
    "{F8}",           // 8C
    "{SHIFT+RETURN}", // 8D
    "{UPPER CASE}",   // 8E
    "",               // 8F
    "{BLACK}",        // 90
    "{CRSR UP}",      // 91
    "{REVS OFF}",     // 92
    "{CLEAR}",        // 93
    "{INSERT}",       // 94
    "{BROWN}",        // 95
    "{LIGHT RED}",    // 96
    "{DARK GREY}",    // 97
    "{MEDIUM GREY}",  // 98
    "{LIGHT GREEN}",  // 99
    "{LIGHT BLUE}",   // 9A
    "{LIGHT GREY}",   // 9B
    "{PURPLE}",       // 9C
    "{CRSR LEFT}",    // 9D
    "{YELLOW}",       // 9E
    "{CYAN}",         // 9F
    "{SHIFT+SPACE}",  // A0
};
static_assert(first_quoted_control + std::size(quoted_control_names) - 1 == 0xA0);

constexpr std::uint8_t quote = 0x22;

// What one byte lists as, padded so that it is copied whole in one move.
struct byte_text {
    char text[15];
    std::uint8_t length;
};
static_assert(sizeof(byte_text) == 16);

// The text of every byte outside quotes (index 0) and inside them (index 1), from the tables above.
constexpr std::array<std::array<byte_text, 256>, 2> make_byte_texts()
{
    std::array<std::array<byte_text, 256>, 2> texts{};
    for (int quoted = 0; quoted < 2; ++quoted) {
        for (unsigned b = 0; b < 256; ++b) {
            std::string_view name = ".";
            if (b == quote)
                name = "\"";
            else if (b >= first_control && b < first_control + control_names.size())
                name = control_names[b - first_control];
            else if (quoted && b >= first_quoted_control &&
                     b < first_quoted_control + quoted_control_names.size())
                name = quoted_control_names[b - first_quoted_control];
            else if (!quoted && b >= first_token && b < first_token + keywords.size())
                name = keywords[b - first_token];
            byte_text &t = texts[quoted][b];
            if (b >= 0x20 && b <= 0x7E && name == ".") {
                t.text[0] = static_cast<char>(b);
                t.length = 1;
                continue;
            }
            for (std::size_t k = 0; k < name.size(); ++k)
                t.text[k] = name[k];
            t.length = static_cast<std::uint8_t>(name.size());
        }
    }
    return texts;
}
constexpr auto byte_texts = make_byte_texts();
constexpr std::size_t longest_byte_text = [] {
    std::size_t longest = 0;
    for (const auto &table : byte_texts)
        for (const byte_text &t : table)
            longest = std::max<std::size_t>(longest, t.length);
    return longest;
}();
static_assert(longest_byte_text < sizeof(byte_text::text));

// Data bytes that listed lines have used. A line starts in the first 64 KiB of the data (its
// link is a 16-bit address), so two lines share a byte exactly when they share one there, and
// one bit per byte of those 64 KiB is enough.
class used_bytes
{
  public:
    // Takes the bytes first to last; false when a line already listed holds one of them.
    bool take(std::size_t first, std::size_t last)
    {
        last = std::min(last, bytes_covered - 1);
        for (std::size_t word = first / 64; word <= last / 64; ++word) {
            const std::size_t low = word == first / 64 ? first % 64 : 0;
            const std::size_t high = word == last / 64 ? last % 64 : 63;
            const std::uint64_t mask = (~std::uint64_t{0} >> (63 - high)) & (~std::uint64_t{0} << low);
            if ((words_[word] & mask) != 0)
                return false;
            words_[word] |= mask;
        }
        return true;
    }

  private:
    static constexpr std::size_t bytes_covered = 0x10000;
    std::array<std::uint64_t, bytes_covered / 64> words_{};
};

// Receives nothing: walks the program only to learn whether it is a listing.
struct no_text {
    void line(unsigned, std::span<const std::uint8_t>) {}
    void end() {}
};

// Appends the listed lines to out, handing it to flush (when there is one) between lines.
struct listing_text {
    std::string &out;
    const prg_flush_fn *flush = nullptr;

    void line(unsigned number, std::span<const std::uint8_t> text)
    {
        char digits[8];
        auto digits_end = std::to_chars(digits, digits + sizeof digits, number).ptr;
        out += '\n';
        out.append(digits, digits_end);
        out += ' ';
        // Room for the longest text of every byte is made a part of the line at a time, so a
        // very long line never asks for much more than it lists.
        constexpr std::size_t part_size = 4096;
        bool quoted = false;
        for (std::size_t k = 0; k < text.size(); k += part_size) {
            const auto part = text.subspan(k, std::min(part_size, text.size() - k));
            const std::size_t start = out.size();
            out.resize(start + longest_byte_text * part.size() + sizeof(byte_text));
            char *p = out.data() + start;
            for (const std::uint8_t b : part) {
                const byte_text &t = byte_texts[quoted][b];
                std::memcpy(p, t.text, 8);
                if (t.length > 8)
                    std::memcpy(p + 8, t.text + 8, 8);
                p += t.length;
                quoted = quoted != (b == quote);
            }
            out.resize(static_cast<std::size_t>(p - out.data()));
            if (flush && *flush && out.size() >= prg_flush_size)
                (*flush)(out);
        }
    }
    void end() { out += _("\n"); }
};

// Follows the line links through the data, giving each line to text; false as soon as a
// structural fault shows the file is no listing.
template <typename Text> bool list_program(std::span<const std::uint8_t> data, unsigned load, Text &text)
{
    const std::size_t n = data.size();
    used_bytes used;
    std::size_t i = 0;
    int lines = 0;
    for (;;) {
        if (i + 1 >= n)
            return false;
        const unsigned link = data[i] | (static_cast<unsigned>(data[i + 1]) << 8);
        if (link == 0) {
            text.end();
            return true;
        }
        ++lines;
        if (link == load)
            return false;
        if (i + 4 >= n)
            return false;
        if (lines > basic_listing_max_lines)
            return false;
        const std::uint8_t *line_text = data.data() + i + 4;
        const auto *zero = static_cast<const std::uint8_t *>(std::memchr(line_text, 0, n - (i + 4)));
        if (zero == nullptr)
            return false;
        // A link back into a line already listed would list the same bytes again, in a loop
        // for ever; the line limit alone would stop that only after thousands of copies.
        if (!used.take(i, static_cast<std::size_t>(zero - data.data())))
            return false;
        text.line(data[i + 2] | (static_cast<unsigned>(data[i + 3]) << 8),
                  {line_text, static_cast<std::size_t>(zero - line_text)});
        // The next line is found through the link only, not by where this one ended.
        if (link < load)
            return false;
        i = link - load;
    }
}

} // namespace

bool basic_listing(std::span<const std::uint8_t> file, std::string &out)
{
    if (file.size() <= prg_header_size)
        return false;
    const std::size_t start = out.size();
    listing_text text{out};
    if (list_program(file.subspan(prg_header_size), prg_load_address(file), text))
        return true;
    out.resize(start);
    return false;
}

bool basic_listing(std::span<const std::uint8_t> file, std::string &out, const prg_flush_fn &flush)
{
    if (file.size() <= prg_header_size)
        return false;
    const auto data = file.subspan(prg_header_size);
    const unsigned load = prg_load_address(file);
    // What was flushed cannot be taken back: list only a file known to be a listing.
    no_text check;
    if (!list_program(data, load, check))
        return false;
    listing_text text{out, &flush};
    return list_program(data, load, text);
}

std::string basic_listing_invalid_text()
{
    return _("\nNot a valid CBM BASIC listing!\n");
}
