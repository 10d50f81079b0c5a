// TAP (versions 0, 1, 2) and DC2N DMP tape images: header, descriptions, pulse decoding.
#pragma once

#include <cstdint>
#include <cstdio>
#include <span>
#include <string>
#include <vector>

constexpr std::size_t tape_header_size = 20;  // bytes before the pulse data in TAP and DMP

// The first 20 bytes of every image; multi-byte fields little-endian.
struct tape_header {
    char signature[12] = {};     // "C64-TAPE-RAW", "C16-TAPE-RAW" (TAP) or "DC2N-TAP-RAW" (DMP)
    std::uint8_t version = 0;    // TAP: 0, 1 or 2; DMP: dump format version
    std::uint8_t platform = 0;   // 0 C64, 1 VIC 20, 2 C16 (DMP: low four bits only)
    std::uint8_t video = 0;      // 0 PAL, 1 NTSC
    std::uint8_t reserved = 0;   // 0 in a standard TAP
    std::uint32_t data_size = 0; // TAP: file length - 20; never trusted by readers
    std::uint8_t raw[tape_header_size] = {};  // the 20 bytes as read
};

// One decoded pulse, in units of 8 CPU cycles.
struct tape_pulse {
    std::uint32_t position = 0;  // file offset where the value's coding starts
    std::uint32_t units = 0;     // 0..0x1FFFFF
    bool is_long = false;        // not a short pulse: the analysis plot draws no dot for it
};

struct tape_header_texts {
    std::string kind;
    std::string platform;
    std::string video;
};

// Reads the first 20 bytes of path; false for a folder, an unreadable or a too short file.
bool tape_header_read(const std::string &path, tape_header &header);
// Parses a header from the first 20 bytes of an image held in memory; false when shorter.
bool tape_header_parse(std::span<const std::uint8_t> bytes, tape_header &header);
// Kind, platform and video texts for display; "---" three times when header is null.
tape_header_texts tape_header_describe(const tape_header *header);
// Decodes the whole image (header included in image) into pulses, in file order.
std::vector<tape_pulse> tape_pulses_decode(std::span<const std::uint8_t> image, const tape_header &header);
// Writes (file length - 20) at offset 16 of a TAP file open for update; leaves the position at the end.
void tap_size_field_fix(std::FILE *file);
