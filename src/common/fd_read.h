// Reading a file whole or in pieces of a given size, and opening one only when it is a regular
// file: display-free and GLib-free, so that the command-line companions share it.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdint>

// Fills the size bytes at buffer from fd, again after interruptions and short reads: the bytes
// read (fewer than size only at the end of the file), or -1 with errno set.
ssize_t fd_read_full(int fd, void *buffer, std::size_t size);

// A file opened for reading by fd_open_regular.
struct fd_regular {
    int fd = -1;            // open for reading (the caller closes it), or -1
    int error = 0;          // with fd -1: the errno (EISDIR for a folder), or 0 for a FIFO, device or socket
    std::uint64_t size = 0; // the file's length when it was opened
};
// Opens path for reading when it is a regular file. It is opened without waiting, so that a
// FIFO at the name is refused at once instead of holding the caller until someone writes into it.
fd_regular fd_open_regular(const char *path);
