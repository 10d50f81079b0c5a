// Writing to an open file whole (see fd_write.h).
#include "shell/fd_write.h"

#include <cerrno>
#include <unistd.h>

// Both functions loop until every byte is taken, carrying on after a short write: if 4096 of 10000
// bytes go out, next moves on by 4096 and 5904 remain.
int fd_write_whole(int fd, const void *data, std::size_t size)
{
    const char *next = static_cast<const char *>(data);
    while (size > 0) {
        const ssize_t written = ::write(fd, next, size);
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        // size is above 0 here, so going on could loop for ever.
        if (written == 0)
            return EIO;
        next += written;
        size -= static_cast<std::size_t>(written);
    }
    return 0;
}

int fd_write_whole_at(int fd, std::uint64_t offset, const void *data, std::size_t size)
{
    const char *next = static_cast<const char *>(data);
    while (size > 0) {
        const ssize_t written = ::pwrite(fd, next, size, static_cast<off_t>(offset));
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        if (written == 0)
            return EIO;
        next += written;
        // pwrite does not move the descriptor's own position, so offset must advance with next.
        offset += static_cast<std::uint64_t>(written);
        size -= static_cast<std::size_t>(written);
    }
    return 0;
}
