// The "Hex View" text: one row per 16 data bytes with address, hex bytes and a character column.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "prg/prg_file.h"

// Appends the hex dump of a whole PRG file (load address and data) to out. With
// convert_screen_codes, CBM screen codes below 0x20 show as the characters 0x40 higher.
// Returns false, appending nothing, when the file holds no data byte.
bool hex_dump(std::span<const std::uint8_t> file, bool convert_screen_codes, std::string &out,
              const prg_progress_fn &progress);

// Same for the file at path; a file that cannot be read is reported through error and gives false.
bool hex_dump(const std::string &path, bool convert_screen_codes, std::string &out,
              const prg_progress_fn &progress, const prg_error_fn &error);
