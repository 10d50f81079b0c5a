// The work behind the stand-in console's operations: loading images, cleaning, converting,
// recording audio and writing output files whole or not at all.
#pragma once

#include "tape/cbm_rom_scan.h"
#include "tape/tape_format.h"
#include "tape/turbotape_scan.h"

#include <cstdint>
#include <cstdio>
#include <span>
#include <string>
#include <vector>

struct console_image {
    std::vector<std::uint8_t> bytes; // the whole file, header included
    tape_header header;
};

// Reads a TAP or DMP image; on failure error says why in a sentence for the user.
bool console_image_load(const std::string &path, console_image &image, std::string &error);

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
bool console_record(const console_image &image, std::FILE *out, bool wav, bool sine);

// A file that appears under its name only once it is complete: written to a temporary file
// in the same folder and renamed over the name by commit().
class console_output_file
{
  public:
    explicit console_output_file(std::string path);
    ~console_output_file();
    console_output_file(const console_output_file &) = delete;
    console_output_file &operator=(const console_output_file &) = delete;

    std::FILE *stream() const { return file_; }
    bool ok() const { return file_ != nullptr; }
    bool commit(std::string &error);
    const std::string &error() const { return error_; }

  private:
    std::string path_;
    std::string temp_path_;
    std::FILE *file_ = nullptr;
    std::string error_;
};

bool console_write_file(const std::string &path, std::span<const std::uint8_t> bytes, std::string &error);
bool console_write_text(const std::string &path, const std::string &text, std::string &error);
