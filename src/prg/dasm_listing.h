// 6502 disassembly of a PRG file for the "DASM" page and the command-line companion.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "prg/prg_file.h"

// The two check buttons of the DASM page, with the states they start in.
struct dasm_options {
    bool exclude_header = true; // list the cassette header area $033C-$0350 as data
    bool auto_comment = false;  // comment KERNAL calls and I/O register accesses
};

// The disassembly lists at most 64 KiB of data: the data's length counts modulo this.
constexpr std::size_t dasm_data_limit = 0x10000;

// Appends the disassembly of a whole PRG file (load address and data) to out.
// Returns true when a listing was appended; a file of 2 bytes or fewer appends nothing.
bool dasm_listing(std::span<const std::uint8_t> file, const dasm_options &options, std::string &out,
                  const prg_progress_fn &progress = {});

// Same, for a caller that writes the listing away as it is built: flush takes the text whenever
// out holds prg_flush_size bytes or more.
bool dasm_listing(std::span<const std::uint8_t> file, const dasm_options &options, std::string &out,
                  const prg_progress_fn &progress, const prg_flush_fn &flush);

// Same as the first dasm_listing for the file at path (read whole, see prg_file.h); a file
// that cannot be read is reported through error ("Could not load data from file
// '%s':\n\n%s") and gives false with nothing appended.
bool dasm_listing(const std::string &path, const dasm_options &options, std::string &out,
                  const prg_progress_fn &progress = {}, const prg_error_fn &error = {});
