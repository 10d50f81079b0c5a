// The work behind the stand-in console's operations: loading images, cleaning, converting,
// recording audio and writing output files whole or not at all.
#pragma once

#include "common/file_writer.h"
#include "codec/cbm_rom_scan.h"
#include "codec/tape_format.h"
#include "codec/tape_image_file.h"
#include "codec/turbotape_scan.h"

#include <cstdint>
#include <span>
#include <string>
#include <vector>

// A tape image as the operations read it: read from its file, or made in memory.
struct console_image {
    tape_image_file file; // what holds the bytes and their header

    // The whole image, header included.
    std::span<const std::uint8_t> bytes() const { return file.bytes(); }
    const tape_header &header() const { return file.header(); }
};

// Reads a TAP or DMP image, its header first: a file that is no tape, or of a version this
// console does not read, is refused before the rest is read. On failure error says why in a
// sentence for the user.
bool console_image_load(const std::string &path, console_image &image, std::string &error);
// An image held in memory (one the console has just made); false when its header is refused.
bool console_image_hold(std::vector<std::uint8_t> bytes, console_image &image);

// "clean.%s" / "converted.%s" with the base name; a DMP name gets ".tap" in place of its
// last ".DMP" (or ".dmp"): a dump is cleaned or converted into a TAP image.
std::string console_output_name(const std::string &prefix, const std::string &base_name);
// The base name with its extension replaced by ".au" or ".wav".
std::string console_audio_name(const std::string &base_name, bool wav);

// Recognised copies (ROM copies and Turbo Tape blocks) rewritten with the ideal pulse values of
// their format (pulses within clean_tolerance of one), everything else kept; a DMP image becomes
// a TAP version 1 image. add_pause appends 5 s of silence.
std::vector<std::uint8_t> console_clean_image(const console_image &image,
                                              const std::vector<tape_scan_entry> &entries,
                                              unsigned clean_tolerance, bool add_pause);
// The same pulses as a TAP image of version 0 or 1.
std::vector<std::uint8_t> console_convert_image(const console_image &image, std::uint8_t version);

constexpr unsigned console_audio_rate = 44100;
// Writes the tape as 16-bit mono audio at 44 100 Hz, one wave per pulse, silence for pauses.
// False when out failed (its message() tells why).
bool console_record(const console_image &image, file_writer &out, bool wav, bool sine);

// Writes path whole or not at all (see file_writer.h); error then holds "<path>: <reason>".
bool console_write_file(const std::string &path, std::span<const std::uint8_t> bytes, std::string &error);
bool console_write_text(const std::string &path, const std::string &text, std::string &error);
