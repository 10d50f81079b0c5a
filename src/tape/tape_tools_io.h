// File access shared by the tape split, tape editor and CBM file repair tools: a source
// image read only inside its real length, and outputs that never replace the source.
#pragma once

#include "shell/text_printf.h"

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

// A tape image being written. A write that falls short marks it failed, so that a tape with a
// hole in it (full disk, I/O error) is never mistaken for a finished one.
struct tape_output {
    file_handle file;
    std::string path;
    bool write_failed = false;
};

// Opens path for reading and takes its length; false when it cannot be opened, errno telling
// why (EISDIR for a folder).
bool tape_source_open(const std::string &path, tape_source &source);
// Reads length bytes from start; false when any of them lies outside the image or a read falls short.
bool tape_source_read(const tape_source &source, long start, long length, std::vector<std::uint8_t> &bytes);
// Appends length bytes from start to out only when all of them could be read; false when they
// could not be read (a failed write is kept in out instead).
bool tape_source_copy(const tape_source &source, long start, long length, tape_output &out);
// Copies the first length bytes of source to out as the front of a tape made from it. Without
// the source's header in front the output is no tape (the report does not describe this file):
// out is marked failed when the stretch could not be read or does not hold the whole header.
void tape_source_copy_front(const tape_source &source, long length, tape_output &out);

// Creates (or truncates) path for reading and writing of raw bytes; refuses the source image itself,
// which the tools never change. out.file is null on failure.
tape_output tape_output_create(const std::string &path, const std::string &source_path);
// True when both paths name the same existing file (links and other names included).
bool tape_same_file(const std::string &a, const std::string &b);
// Appends size bytes to out; a short write marks out as failed.
void tape_output_write(tape_output &out, const void *data, std::size_t size);
// Flushes and closes out. When any write, the flush or the close failed, the incomplete file is
// removed and the result is false.
bool tape_output_finish(tape_output &out);
// Last component of path.
std::string tape_base_name(const std::string &path);
// path joined to folder.
std::string tape_output_path(const std::string &folder, const std::string &name);
