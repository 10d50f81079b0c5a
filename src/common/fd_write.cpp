// Writing to an open file whole (see fd_write.h).
#include "common/fd_write.h"

#include <cerrno>
#include <unistd.h>

namespace
{

// Calls write_some(next, left, done) until all size bytes are taken, again after interruptions
// and partial writes; write_some returns what write(2) or pwrite(2) would.
template <class Write>
int write_whole(const void *data, std::size_t size, Write write_some)
{
    const char *next = static_cast<const char *>(data);
    std::uint64_t done = 0;
    while (size > 0) {
        const ssize_t written = write_some(next, size, done);
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        if (written == 0)
            return EIO;
        next += written;
        done += static_cast<std::uint64_t>(written);
        size -= static_cast<std::size_t>(written);
    }
    return 0;
}

} // namespace

int fd_write_whole(int fd, const void *data, std::size_t size)
{
    return write_whole(data, size, [fd](const char *next, std::size_t left, std::uint64_t) {
        return ::write(fd, next, left);
    });
}

int fd_write_whole_at(int fd, std::uint64_t offset, const void *data, std::size_t size)
{
    return write_whole(data, size, [fd, offset](const char *next, std::size_t left, std::uint64_t done) {
        return ::pwrite(fd, next, left, static_cast<off_t>(offset + done));
    });
}
