// Annotations of a Commodore 64 disassembly: the BASIC start line and comments on ROM calls and I/O.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "prg/dasm_build.h"

// Lists a one-line BASIC start program (such as 10 SYS 2061) as data directives ending in the
// EOBAS label. Returns the data offset where the listing goes on, or 0 (nothing appended) when
// the file does not start with such a line.
int dasm_boot_block(const dasm_build &build, std::string &out);

// Appends the comment for an instruction: ROM routine of a JSR or JMP, or the register an
// absolute load, store, compare or increment touches; nothing for other instructions.
void dasm_comment(std::uint8_t op, unsigned operand, std::string &out);

// Name of the ROM routine at address, or empty when it has none.
std::string_view dasm_routine_comment(unsigned address);

// Comment on the I/O register or hardware vector at address, or empty outside those areas.
std::string dasm_register_comment(unsigned address);
