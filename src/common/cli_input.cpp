// Reading the input file of a command-line companion with plain system calls.
#include "common/cli_input.h"

#include "common/fd_read.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

cli_input::~cli_input()
{
    if (map_ != nullptr)
        ::munmap(map_, map_size_);
    if (fd_ >= 0)
        ::close(fd_);
}

bool cli_input::fail()
{
    reason_ = std::strerror(errno);
    return false;
}

bool cli_input::open(const char *path)
{
    fd_ = ::open(path, O_RDONLY | O_CLOEXEC);
    return fd_ >= 0 || fail();
}

std::ptrdiff_t cli_input::read(std::span<std::uint8_t> buffer)
{
    const ssize_t got = fd_read_full(fd_, buffer.data(), buffer.size());
    if (got < 0) {
        fail();
        return -1;
    }
    return static_cast<std::ptrdiff_t>(got);
}

bool cli_input::read_all(std::span<const std::uint8_t> &bytes)
{
    struct stat status = {};
    if (::fstat(fd_, &status) != 0)
        return fail();
    const bool regular = S_ISREG(status.st_mode);
    if (regular && static_cast<std::size_t>(status.st_size) > map_from_size) {
        map_size_ = static_cast<std::size_t>(status.st_size);
        map_ = ::mmap(nullptr, map_size_, PROT_READ, MAP_PRIVATE, fd_, 0);
        if (map_ != MAP_FAILED) {
            bytes = {static_cast<const std::uint8_t *>(map_), map_size_};
            return true;
        }
        map_ = nullptr;
    }
    // Read it in pieces to its end: a regular file in one piece (and one more read that finds
    // the end), anything else in pieces of 64 KiB.
    const std::size_t piece = regular ? static_cast<std::size_t>(status.st_size) + 1 : 64 * 1024;
    std::size_t filled = 0;
    for (;;) {
        bytes_.resize(filled + piece);
        const std::ptrdiff_t got = read({bytes_.data() + filled, piece});
        if (got < 0)
            return false;
        filled += static_cast<std::size_t>(got);
        if (static_cast<std::size_t>(got) < piece)
            break;
    }
    bytes_.resize(filled);
    bytes = bytes_;
    return true;
}
