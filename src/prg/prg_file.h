// Reading PRG files whole into memory for the viewers, and the callbacks they report through.
// The text builders' path overloads read through prg_file_load and live in prg_file.cpp, the
// one place that needs GLib, so a builder alone links without it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

// Receives a fraction from 0 to below 1 while a long text is being built.
using prg_progress_fn = std::function<void(double fraction)>;
// Receives the complete, translated message of a failure the user must be told about.
using prg_error_fn = std::function<void(const std::string &message)>;
// Takes the text a long build has made so far (writes it out and empties the string), so a
// listing of any length goes out piece by piece instead of being held whole.
using prg_flush_fn = std::function<void(std::string &text)>;
// A build hands its text on in pieces of at least this size.
constexpr std::size_t prg_flush_size = 64 * 1024;

// A PRG file starts with its load address, low byte first; the data that loads there follows.
constexpr std::size_t prg_header_size = 2;

// Reads the whole file at path into bytes. On failure reports "Could not load data from
// file '%s':\n\n%s" (the path and the system's message) through error_cb and returns false.
bool prg_file_load(const std::string &path, std::vector<std::uint8_t> &bytes, const prg_error_fn &error_cb);

// Load address of a file of at least two bytes.
inline unsigned prg_load_address(std::span<const std::uint8_t> file)
{
    return file[0] | (static_cast<unsigned>(file[1]) << 8);
}
