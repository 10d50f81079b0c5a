// The "BASIC" text: a tokenised CBM BASIC V2 program listed with its keywords and control names.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "prg/prg_file.h"

// The most lines with a non-zero link a listing may have; one more makes the file no listing at all.
constexpr int basic_listing_max_lines = 6484;

// Appends the listing of a whole PRG file (load address and data) to out and returns true
// when the file is a valid listing; otherwise returns false and leaves out as it was. A line
// that starts in or runs into a line already listed (a link chain that loops or leads back)
// makes the file no listing, so the text stays within a few times the file's size.
bool basic_listing(std::span<const std::uint8_t> file, std::string &out);

// Same, for a caller that writes the listing away as it is built: the file is checked whole
// first, so nothing is appended when it is no listing; then flush takes the text whenever out
// holds prg_flush_size bytes or more.
bool basic_listing(std::span<const std::uint8_t> file, std::string &out, const prg_flush_fn &flush);

// Same for the file at path (read whole, see prg_file.h); a file that cannot be read is
// reported through error and gives false.
bool basic_listing(const std::string &path, std::string &out, const prg_error_fn &error);

// What the BASIC view shows for a file that is not a valid listing.
std::string basic_listing_invalid_text();
