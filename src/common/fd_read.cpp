// Reading a file whole, and opening only a regular one (see fd_read.h).
#include "common/fd_read.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

ssize_t fd_read_full(int fd, void *buffer, std::size_t size)
{
    char *next = static_cast<char *>(buffer);
    std::size_t filled = 0;
    while (filled < size) {
        const ssize_t got = ::read(fd, next + filled, size - filled);
        if (got < 0) {
            if (errno == EINTR)
                continue;
            return -1;
        }
        if (got == 0)
            break;
        filled += static_cast<std::size_t>(got);
    }
    return static_cast<ssize_t>(filled);
}

fd_regular fd_open_regular(const char *path)
{
    fd_regular file;
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        file.error = errno;
        return file;
    }
    struct stat about = {};
    if (::fstat(fd, &about) != 0)
        file.error = errno;
    else if (S_ISDIR(about.st_mode))
        file.error = EISDIR;
    else if (S_ISREG(about.st_mode))
        file.fd = fd;
    if (file.fd < 0) {
        ::close(fd);
        return file;
    }
    // The flag was only for the open: the file is read as one opened plainly.
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    file.size = static_cast<std::uint64_t>(about.st_size);
    return file;
}
