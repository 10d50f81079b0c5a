// Recording PRG files on a tape image the way the Commodore ROM routines save them, with
// optional faults for the test fixtures.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

// Which of the four copies of a saved file.
enum class cbm_copy { header_first, header_repeat, data_first, data_repeat };

// A bit flipped in one copy after its checkbyte was computed, so that copy fails its check.
struct cbm_bit_flip {
    cbm_copy copy = cbm_copy::data_first;
    std::size_t byte = 0;    // index in the block (the block's size: the checkbyte itself)
    unsigned bit = 0;        // 0..7
    bool keep_parity = true; // parity follows the flipped byte: only the checkbyte shows the fault
};

// Faults recorded with one file.
struct cbm_file_faults {
    std::vector<cbm_bit_flip> flips;
    bool no_repeat = false;           // the REPEAT copies of header and data are left out
    std::uint32_t noise_after = 0;    // pulses of unreadable noise after the file
    std::uint32_t pause_after_ms = 0; // extra silence after the file (before any noise)
};

struct cbm_file {
    std::string name;              // up to 16 characters, stored as they are (PETSCII)
    std::uint8_t file_type = 1;    // header file type: 1 relocatable, 3 absolute
    std::vector<std::uint8_t> prg; // load address (low byte first) and the bytes that load there
    cbm_file_faults faults;
};

struct cbm_encode_options {
    std::uint32_t header_data_pause_ms = 330; // silence between a header and its data
    std::uint32_t file_gap_ms = 1000;         // silence after each file
    std::uint32_t jitter = 0;                 // every pulse off its ideal value by up to this many units
    std::uint32_t seed = 1;                   // for jitter and noise
    std::uint32_t cpu_clock = 985248;         // Hz, for the lengths of silences
};

// The tape as pulse lengths in CPU cycles, before it is written in an image format.
struct cbm_pulse_track {
    std::vector<std::uint32_t> cycles;
};

// Records the files in order onto a pulse track.
cbm_pulse_track cbm_encode_files(std::span<const cbm_file> files, const cbm_encode_options &options);
// Appends one block (countdown, bytes, checkbyte, end-of-data marker) in TAP units.
void cbm_encode_block(std::vector<std::uint32_t> &units, std::span<const std::uint8_t> block,
                      bool first_copy);
// Appends one block as the ROM routines save it, pilot aside: FIRST copy, the gap between the
// copies, REPEAT copy and the trailer, in TAP units.
void cbm_encode_saved_block(std::vector<std::uint32_t> &units, std::span<const std::uint8_t> block);
// The 192-byte header block announcing a file.
std::vector<std::uint8_t> cbm_header_block(const cbm_file &file);

// Shortens every pulse and silence of the track by percent (lengthens them when negative), as a
// deck that runs that much fast (or slow) records them.
void cbm_track_speed_change(cbm_pulse_track &track, double percent);

// A TAP image of the given version (0 or 1) holding the track.
std::vector<std::uint8_t> cbm_track_to_tap(const cbm_pulse_track &track, std::uint8_t version);
// A DC2N DMP image (C64 PAL) holding the track.
std::vector<std::uint8_t> cbm_track_to_dmp(const cbm_pulse_track &track);
