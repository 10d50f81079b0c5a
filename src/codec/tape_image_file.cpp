// Opening a tape image header first (see tape_image_file.h).
#include "codec/tape_image_file.h"

#include "common/fd_read.h"
#include "common/i18n.h"

#include <glib.h>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <new>
#include <utility>

namespace
{

// Pieces in which a pipe or a device is read to its end (and a file that grew after its length
// was taken).
constexpr std::size_t read_piece = 64 * 1024;

struct fd_closer {
    int fd;
    ~fd_closer()
    {
        if (fd >= 0)
            ::close(fd);
    }
};

} // namespace

tape_image_file::~tape_image_file()
{
    release();
}

tape_image_file::tape_image_file(tape_image_file &&other) noexcept
{
    *this = std::move(other);
}

tape_image_file &tape_image_file::operator=(tape_image_file &&other) noexcept
{
    if (this == &other)
        return *this;
    release();
    path_ = std::move(other.path_);
    status_ = other.status_;
    reason_ = std::move(other.reason_);
    header_ = other.header_;
    // A vector's buffer moves with it: data_ stays valid.
    held_ = std::move(other.held_);
    data_ = std::exchange(other.data_, nullptr);
    size_ = std::exchange(other.size_, 0);
    other.status_ = tape_open_status::cannot_read;
    return *this;
}

void tape_image_file::release()
{
    held_.clear();
    held_.shrink_to_fit();
    data_ = nullptr;
    size_ = 0;
    reason_.clear();
    status_ = tape_open_status::cannot_read;
}

tape_open_status tape_image_file::fail_system(int error)
{
    return fail(g_strerror(error));
}

tape_open_status tape_image_file::fail(std::string reason)
{
    release();
    status_ = tape_open_status::cannot_read;
    reason_ = std::move(reason);
    return status_;
}

tape_open_status tape_image_file::refuse(tape_open_status status, std::string reason)
{
    const tape_header header = header_;
    release();
    header_ = header;
    status_ = status;
    reason_ = std::move(reason);
    return status_;
}

tape_open_status tape_image_file::refuse(tape_open_status status, tape_image_fault fault)
{
    return refuse(status, tape_image_fault_text(header_, fault));
}

tape_open_status tape_image_file::refuse_too_large()
{
    return refuse(tape_open_status::too_large, _("too large for a tape image (4 GiB at most)"));
}

tape_open_status tape_image_file::check_header(std::span<const std::uint8_t> head)
{
    header_ = tape_header{};
    if (!tape_header_parse(head, header_))
        return refuse(tape_open_status::too_short, tape_image_fault::not_a_tape);
    switch (const tape_image_fault fault = tape_image_check(header_)) {
    case tape_image_fault::none:
        status_ = tape_open_status::ok;
        return status_;
    case tape_image_fault::not_a_tape:
        return refuse(tape_open_status::not_a_tape, fault);
    case tape_image_fault::unknown_version:
        return refuse(tape_open_status::unknown_version, fault);
    }
    return status_;
}

tape_open_status tape_image_file::open(const std::string &path, tape_open_from from)
{
    release();
    path_ = path;
    // Not waiting for a writer to open a FIFO where only regular files are taken; on a regular
    // file the flag changes nothing.
    const int flags = from == tape_open_from::regular_file ? O_NONBLOCK : 0;
    fd_closer file{::open(path.c_str(), O_RDONLY | O_CLOEXEC | flags)};
    if (file.fd < 0)
        return fail_system(errno);
    struct stat info = {};
    if (::fstat(file.fd, &info) != 0)
        return fail_system(errno);
    if (S_ISDIR(info.st_mode))
        return fail_system(EISDIR);
    if (from == tape_open_from::regular_file && !S_ISREG(info.st_mode))
        return fail(_("not a regular file"));

    // The header alone first: nothing more is read of a file that is refused.
    std::vector<std::uint8_t> head(tape_header_size);
    const ssize_t got = fd_read_full(file.fd, head.data(), head.size());
    if (got < 0)
        return fail_system(errno);
    head.resize(static_cast<std::size_t>(got));
    if (check_header(head) != tape_open_status::ok)
        return status_;

    // The rest is read into memory of this object's own, not mapped: another program may cut
    // the file short while its image is held, and a mapped page past the new end would end this
    // program on the next look at it. A regular file is read into room for its whole length (and
    // one byte more, where a file that grew meanwhile shows); the rest in pieces.
    // Offsets into the image are 32-bit: a longer one is refused by its length, unread, or
    // (a pipe) as soon as it has grown past them.
    if (S_ISREG(info.st_mode) && static_cast<std::uint64_t>(info.st_size) > tape_image_size_max)
        return refuse_too_large();
    held_ = std::move(head);
    try {
        if (S_ISREG(info.st_mode) && static_cast<std::uint64_t>(info.st_size) > held_.size())
            held_.reserve(static_cast<std::size_t>(info.st_size) + 1);
        for (;;) {
            const std::size_t at = held_.size();
            const std::size_t room = held_.capacity() > at ? held_.capacity() - at : read_piece;
            held_.resize(at + room);
            const ssize_t piece = fd_read_full(file.fd, held_.data() + at, room);
            if (piece < 0)
                return fail_system(errno);
            held_.resize(at + static_cast<std::size_t>(piece));
            if (held_.size() > tape_image_size_max)
                return refuse_too_large();
            if (static_cast<std::size_t>(piece) < room)
                break;
        }
    } catch (const std::bad_alloc &) {
        return fail_system(ENOMEM);
    }
    // A pipe's pieces may have left much unused room; a file's room is its length.
    if (held_.capacity() - held_.size() > read_piece)
        held_.shrink_to_fit();
    data_ = held_.data();
    size_ = held_.size();
    return status_;
}

tape_open_status tape_image_file::hold(std::vector<std::uint8_t> bytes)
{
    release();
    path_.clear();
    held_ = std::move(bytes);
    if (check_header(held_) == tape_open_status::ok && held_.size() > tape_image_size_max)
        return refuse_too_large();
    if (status_ == tape_open_status::ok) {
        data_ = held_.data();
        size_ = held_.size();
    }
    return status_;
}
