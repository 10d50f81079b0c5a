// Small builders shared by the disassembler tests: PRG bytes and the fixed text around a listing.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "prg/dasm_listing.h"

// A PRG file: load address, low byte first, then the data.
inline std::vector<std::uint8_t> prg(unsigned load, std::vector<std::uint8_t> data)
{
    std::vector<std::uint8_t> file(data.size() + 2);
    file[0] = static_cast<std::uint8_t>(load & 0xFF);
    file[1] = static_cast<std::uint8_t>(load >> 8);
    std::copy(data.begin(), data.end(), file.begin() + 2);
    return file;
}

inline std::string listing(const std::vector<std::uint8_t> &file, dasm_options options = {})
{
    std::string out;
    dasm_listing(std::span<const std::uint8_t>(file), options, out);
    return out;
}

// The summary and cross reference that open every listing, with the entries of each section,
// followed by the origin line.
inline std::string opening(int optimizations, unsigned load, const std::string &branches = "",
                           const std::string &calls = "", const std::string &jumps = "")
{
    char origin[16];
    std::snprintf(origin, sizeof origin, "\n*=$%04X", load);
    return "\n;\n; DASM performed " + std::to_string(optimizations) +
           (optimizations == 1 ? " optimization\n;" : " optimizations\n;") +
           "\n; Cross reference:" + "\n;\n;  Conditional branches (B) with more than one ref:" + branches +
           "\n;\n;  Subroutine calls (S):" + calls + "\n;\n;  Jumps (J):" + jumps + "\n" + origin;
}

// One instruction line without a label: eight columns, then the 14-character instruction.
inline std::string code(const std::string &instruction, const std::string &label = "")
{
    std::string text = "\n";
    text += label.empty() ? std::string(6, ' ') : label + " ";
    text += "  ";
    text += instruction;
    if (instruction.size() < 14)
        text.append(14 - instruction.size(), ' ');
    return text;
}

inline std::string nops(int count)
{
    std::string text;
    for (int i = 0; i < count; ++i)
        text += code("NOP");
    return text;
}
