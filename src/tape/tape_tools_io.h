// File access shared by the tape split, tape editor and CBM file repair tools: a source
// image read only inside its real length, and outputs that never replace the source.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

struct file_closer {
    void operator()(std::FILE *file) const { std::fclose(file); }
};
using file_handle = std::unique_ptr<std::FILE, file_closer>;

// A source tape image open for reading of raw bytes.
struct tape_source {
    file_handle file;
    long length = 0;  // real file length; report offsets beyond it are never read
};

// Opens path for reading and takes its length; false when it cannot be opened.
bool tape_source_open(const std::string &path, tape_source &source);
// Reads length bytes from start; false when any of them lies outside the image or a read falls short.
bool tape_source_read(const tape_source &source, long start, long length, std::vector<std::uint8_t> &bytes);
// Appends length bytes from start to out only when all of them could be read; false otherwise.
bool tape_source_copy(const tape_source &source, long start, long length, std::FILE *out);

// Creates (or truncates) path for reading and writing of raw bytes; refuses the source image itself,
// which the tools never change. Null on failure.
file_handle tape_output_create(const std::string &path, const std::string &source_path);
// True when the name ends ".TAP" or ".tap", the only images the tools write.
bool tape_is_tap_name(const std::string &path);
// Last component of path.
std::string tape_base_name(const std::string &path);
// printf into a std::string.
std::string tool_printf(const char *format, ...) __attribute__((format(printf, 1, 2)));
// path joined to folder.
std::string tape_output_path(const std::string &folder, const std::string &name);
