// 6502 disassembly of a PRG file for the "DASM" page and the command-line companion.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>

// The two check buttons of the DASM page, with the states they start in.
struct dasm_options {
    bool exclude_header = true; // list the cassette header area $033C-$0350 as data
    bool auto_comment = false;  // comment KERNAL calls and I/O register accesses
};

// Receives the share of the data already listed, 0 to 1.
using dasm_progress_fn = std::function<void(double fraction)>;
// Receives the text of a load failure, ready to show to the user.
using dasm_error_fn = std::function<void(const std::string &message)>;

// Appends the disassembly of a whole PRG file (load address and data) to out.
// Returns true when a listing was appended; a file of 2 bytes or fewer appends nothing.
bool dasm_listing(std::span<const std::uint8_t> prg, const dasm_options &options, std::string &out,
                  const dasm_progress_fn &progress = {});

// Reads the PRG file at path and appends its disassembly to out. A file that cannot be read
// is reported through on_error with "Could not load data from file '%s':\n\n%s" and appends nothing.
bool dasm_listing_file(const std::string &path, const dasm_options &options, std::string &out,
                       const dasm_progress_fn &progress = {}, const dasm_error_fn &on_error = {});
