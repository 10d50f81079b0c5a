// Writing to an open file whole: display-free and GLib-free, so that the command-line
// companions and the tape tools share it.
#pragma once

#include <cstddef>

// Writes the size bytes at data to fd, again after interruptions and partial writes. Returns 0,
// or the errno of the failure (EIO for a write that takes nothing).
int fd_write_whole(int fd, const void *data, std::size_t size);
