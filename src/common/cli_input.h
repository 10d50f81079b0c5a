// A file read by a command-line companion: in pieces, so a large file is never held whole, or
// mapped whole for a builder that jumps around in it. No GLib; a failure keeps the system's reason.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

class cli_input
{
  public:
    cli_input() = default;
    cli_input(const cli_input &) = delete;
    cli_input &operator=(const cli_input &) = delete;
    ~cli_input();

    // Opens the file at path for reading; false when it cannot be opened.
    bool open(const char *path);
    // Fills buffer from where the last read ended and gives the number of bytes read: fewer than
    // buffer.size() only at the end of the file, -1 when reading fails.
    std::ptrdiff_t read(std::span<std::uint8_t> buffer);
    // All the bytes of the file, or false when reading fails; they stay valid while this
    // object lives. A regular file larger than map_from_size is mapped, so only the pages a
    // builder looks at take memory (a file cut short by another program while it is mapped
    // ends the process); anything smaller, or not a regular file (a pipe), is read whole.
    bool read_all(std::span<const std::uint8_t> &bytes);
    static constexpr std::size_t map_from_size = 16 * 1024 * 1024;
    // The system's message for the last failure.
    const std::string &reason() const { return reason_; }

  private:
    bool fail();

    int fd_ = -1;
    void *map_ = nullptr;
    std::size_t map_size_ = 0;
    std::vector<std::uint8_t> bytes_;
    std::string reason_;
};
