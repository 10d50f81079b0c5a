// What one disassembly build knows about its file: the data, where it loads and a flag set per byte.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "prg/dasm_opcodes.h"

// Flags of one data byte.
enum dasm_flag : std::uint8_t {
    dasm_is_data = 1,       // shown as data (label letter T)
    dasm_branch_target = 2, // reached by a conditional branch (label letter B)
    dasm_call_target = 4,   // reached by JSR (label letter S)
    dasm_jump_target = 8,   // reached by JMP absolute (label letter J)
    dasm_data_ref = 16,     // data byte read or written by an absolute instruction
};

// A CBM file header sits here in the cassette buffer.
constexpr unsigned dasm_header_first = 0x033C;
constexpr unsigned dasm_header_last = 0x0350;
// VIC-II, SID, colour RAM and CIAs: never labelled.
constexpr unsigned dasm_io_first = 0xD000;
constexpr unsigned dasm_io_last = 0xDDFF;

// Branch offsets in this range are shown as a distance and create no label.
constexpr int dasm_short_branch_min = -10;
constexpr int dasm_short_branch_max = 6;

struct dasm_build {
    std::span<const std::uint8_t> data; // the bytes after the load address, n of them
    int n = 0;                          // data length, a 16-bit count
    unsigned load = 0;                  // address of data offset 0
    std::vector<std::uint8_t> flags;    // dasm_flag bits per data offset

    // Address of data offset l; addresses wrap at 64 KiB.
    unsigned address(int l) const { return (load + static_cast<unsigned>(l)) & 0xFFFF; }
    // Data offset of address t, or -1 when t does not lie inside the file.
    int offset_of(unsigned t) const
    {
        const int l = static_cast<int>((t - load) & 0xFFFF);
        return l < n ? l : -1;
    }
    bool is_data(int l) const { return (flags[l] & dasm_is_data) != 0; }
    bool is_code(int l) const { return (flags[l] & dasm_is_data) == 0; }
    // Two-byte operand of the instruction at l, low byte first.
    unsigned word_at(int l) const { return data[l + 1] | (static_cast<unsigned>(data[l + 2]) << 8); }
};

inline bool dasm_in_io(unsigned address)
{
    return address >= dasm_io_first && address <= dasm_io_last;
}
inline bool dasm_in_header(unsigned address)
{
    return address >= dasm_header_first && address <= dasm_header_last;
}
