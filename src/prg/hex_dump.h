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

// The pieces a row is made of, as the message catalogue gives them.
struct hex_dump_texts {
    const char *row_head_full;  // "\n%04X: " and 16 times "%02X ": the address and the bytes of a full row
    const char *row_head_short; // "\n%04X: ": the address of a short last row
    const char *byte_group;     // "%02X ": one byte of a short row
    const char *missing_group;  // "   ": a byte missing from a short row
    const char *column_quote;   // "'": around the character column
    const char *dump_end;       // "\n": after the last row
};
// The built-in pieces looked up in the message catalogue.
hex_dump_texts hex_dump_catalogue_texts();
// hex_dump with the given row pieces.
bool hex_dump(std::span<const std::uint8_t> file, bool convert_screen_codes, std::string &out,
              const prg_progress_fn &progress, const hex_dump_texts &texts);

// For a caller that reads a file in pieces: appends the rows of data, whose first byte loads at
// address. Every piece but the last holds a multiple of 16 bytes; after the last piece,
// texts.dump_end ends the dump (a file with no data byte has no dump, not even that).
void hex_dump_rows(std::span<const std::uint8_t> data, unsigned address, bool convert_screen_codes,
                   std::string &out, const hex_dump_texts &texts);

// Same as the first hex_dump for the file at path (read whole, see prg_file.h); a file that
// cannot be read is reported through error and gives false.
bool hex_dump(const std::string &path, bool convert_screen_codes, std::string &out,
              const prg_progress_fn &progress, const prg_error_fn &error);
