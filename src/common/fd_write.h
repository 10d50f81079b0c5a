// Writing to an open file whole: display-free and GLib-free, so that the command-line
// companions and the tape tools share it.
#pragma once

#include <cstddef>
#include <cstdint>

// Writes the size bytes at data to fd, again after interruptions and partial writes. Returns 0,
// or the errno of the failure (EIO for a write that takes nothing).
int fd_write_whole(int fd, const void *data, std::size_t size);
// The same at offset, without moving the file's position (pwrite).
int fd_write_whole_at(int fd, std::uint64_t offset, const void *data, std::size_t size);
