// File access shared by the tape split, tape editor and CBM file repair tools: a source image
// read only inside its real length, and outputs written through the program's one file writer
// that never replace the source.
#pragma once

#include "common/file_writer.h"
#include "common/text_printf.h"

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

struct file_closer {
    void operator()(std::FILE *file) const { std::fclose(file); }
};
using tape_file_handle = std::unique_ptr<std::FILE, file_closer>;

// A source tape image open for reading of raw bytes.
struct tape_source {
    tape_file_handle file;
    std::string path;
    long length = 0;  // real file length; report offsets beyond it are never read
    std::string reason;  // why tape_source_open failed: the system's reason, or that it is no file
};

// Opens path for reading and takes its length; false (reason telling why) when it cannot be
// opened or is not a regular file: a folder, or a FIFO that would keep the tool waiting.
bool tape_source_open(const std::string &path, tape_source &source);
// Reads length bytes from start; false when any of them lies outside the image or a read falls short.
bool tape_source_read(const tape_source &source, long start, long length, std::vector<std::uint8_t> &bytes);

// What a tool does when a file is already at one of its output names.
enum class existing_output {
    replace,  // the new file takes its place (a link there is replaced, its target left alone)
    refuse,   // nothing is written; the tool says which names are taken
};

// True when something (a file, a link, anything else) is at path.
bool tape_output_exists(const std::string &path);

// A tape a tool writes: the file writer, and the first failure of the output or of the source
// stretches copied into it. Once something failed nothing more is written, and the file never
// takes its name.
class tape_writer
{
  public:
    // Starts the file for path. Refused when path is another name of the source (the tools
    // never change the tape they read) or the writer refuses the name.
    bool open(const std::string &path, const tape_source &source);
    void write(const void *data, std::size_t size);
    // Appends length bytes of source from start. The stretch is read in pieces, so a long one
    // is never held whole; one that does not lie inside the image fails the output.
    void copy(const tape_source &source, long start, long length);
    // Sets the TAP size field to the bytes after the header, then makes the file whole under
    // its name. False when anything failed; the earlier file at the name is then left as it was.
    bool finish_tap();

    bool failed() const { return !failure_.empty(); }
    // "<path>: <reason>" of the first failure, naming the output or the source.
    const std::string &message() const { return failure_; }

  private:
    void fail(const std::string &message);

    file_writer out_;
    std::string failure_;
    std::vector<std::uint8_t> piece_;
};

// True when both paths name the same existing file (links and other names included).
bool tape_same_file(const std::string &a, const std::string &b);
// Last component of path.
std::string tape_base_name(const std::string &path);
// path joined to folder.
std::string tape_output_path(const std::string &folder, const std::string &name);
