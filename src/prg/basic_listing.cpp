// The "BASIC" text of a PRG file holding a tokenised CBM BASIC V2 program.
#include "prg/basic_listing.h"

#include <array>
#include <charconv>
#include <string_view>
#include <vector>

#include "shell/i18n.h"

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

void append_line_head(std::string &out, unsigned number)
{
    char digits[8];
    auto end = std::to_chars(digits, digits + sizeof digits, number).ptr;
    out += '\n';
    out.append(digits, end);
    out += ' ';
}

// Lists the data into out; false as soon as a structural fault shows the file is no listing.
bool list_program(std::span<const std::uint8_t> data, unsigned load, std::string &out)
{
    const std::size_t n = data.size();
    std::size_t i = 0;
    int lines = 0;
    for (;;) {
        if (i + 1 >= n)
            return false;
        const unsigned link = data[i] | (static_cast<unsigned>(data[i + 1]) << 8);
        if (link == 0) {
            out += _("\n");
            return true;
        }
        ++lines;
        if (link == load)
            return false;
        if (i + 4 >= n)
            return false;
        // Also ends link chains that loop.
        if (lines > basic_listing_max_lines)
            return false;
        append_line_head(out, data[i + 2] | (static_cast<unsigned>(data[i + 3]) << 8));
        i += 4;
        bool quoted = false;
        for (;;) {
            if (i >= n)
                return false;
            const std::uint8_t b = data[i++];
            if (b == 0)
                break;
            if (b == quote) {
                out += '"';
                quoted = !quoted;
            } else if (b >= first_control && b < first_control + control_names.size()) {
                out += control_names[b - first_control];
            } else if (quoted && b >= first_quoted_control &&
                       b < first_quoted_control + quoted_control_names.size()) {
                out += quoted_control_names[b - first_quoted_control];
            } else if (!quoted && b >= first_token && b < first_token + keywords.size()) {
                out += keywords[b - first_token];
            } else if (b >= 0x20 && b <= 0x7E) {
                out += static_cast<char>(b);
            } else {
                out += '.';
            }
        }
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
    if (list_program(file.subspan(prg_header_size), prg_load_address(file), out))
        return true;
    out.resize(start);
    return false;
}

bool basic_listing(const std::string &path, std::string &out, const prg_error_fn &error)
{
    std::vector<std::uint8_t> file;
    if (!prg_file_load(path, file, error))
        return false;
    return basic_listing(file, out);
}

std::string basic_listing_invalid_text()
{
    return _("\nNot a valid CBM BASIC listing!\n");
}
