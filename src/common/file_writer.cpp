// Writing a file whole or not at all (see file_writer.h).
#include "common/file_writer.h"

#include <glib.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

#include "common/fd_read.h"
#include "common/fd_write.h"
#include "common/i18n.h"

namespace
{

// Appends smaller than this collect in memory first: the tape tools write many short stretches.
constexpr std::size_t buffer_size = 256 * 1024;
// The temporary name holds this much of the destination's name at most, and less where the
// folder's names are shorter, so that it stays within the limit with its dot and random tail.
constexpr std::size_t temp_name_keep = 200;
constexpr std::size_t temp_name_extra = 8; // "." before, ".XXXXXX" after

// Temporary files still open, for the signal handlers: a slot is claimed, filled, then marked
// pending; a handler only reads pending slots and calls unlink, which is safe there.
enum slot_state : int { slot_free = 0, slot_filling = 1, slot_pending = 2 };
struct pending_file {
    std::atomic<int> state{slot_free};
    char path[PATH_MAX];
};
constexpr int pending_slots = 64;
pending_file pending[pending_slots];

int pending_add(const std::string &path)
{
    if (path.size() >= PATH_MAX)
        return -1;
    for (int i = 0; i < pending_slots; ++i) {
        int expected = slot_free;
        if (pending[i].state.compare_exchange_strong(expected, slot_filling, std::memory_order_acquire)) {
            std::memcpy(pending[i].path, path.c_str(), path.size() + 1);
            pending[i].state.store(slot_pending, std::memory_order_release);
            return i;
        }
    }
    return -1;  // more writers at once than slots: the file is still written, only not cleaned up
}

void pending_remove(int slot)
{
    if (slot >= 0)
        pending[slot].state.store(slot_free, std::memory_order_release);
}

// The destination's folder and a hidden name in it for the temporary file.
std::string temp_template(const std::string &path)
{
    gchar *folder = g_path_get_dirname(path.c_str());
    gchar *name = g_path_get_basename(path.c_str());
    std::string kept = name;
    std::size_t keep = temp_name_keep;
    // Some file systems (an encrypted home folder) take far shorter names than 255 bytes.
    if (const long limit = ::pathconf(folder, _PC_NAME_MAX); limit > 0)
        keep = std::min(keep, static_cast<std::size_t>(limit) > temp_name_extra
                                  ? static_cast<std::size_t>(limit) - temp_name_extra
                                  : std::size_t{1});
    if (kept.size() > keep) {
        std::size_t cut = keep;
        // Not inside a UTF-8 sequence, so that the name stays readable if it is ever left behind.
        while (cut > 0 && (static_cast<unsigned char>(kept[cut]) & 0xC0) == 0x80)
            --cut;
        kept.resize(cut);
    }
    const std::string hidden = "." + kept + ".XXXXXX";
    gchar *joined = g_build_filename(folder, hidden.c_str(), nullptr);
    std::string result = joined;
    g_free(joined);
    g_free(name);
    g_free(folder);
    return result;
}

// The rename is on disk only once the folder is synced too; a folder that cannot be synced
// (some network file systems) leaves the file written all the same.
void folder_sync(const std::string &path)
{
    gchar *folder = g_path_get_dirname(path.c_str());
    const int fd = ::open(folder, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    g_free(folder);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

std::string path_message(const std::string &path, const std::string &reason)
{
    return path + ": " + reason;
}

void on_cleanup_signal(int signal_number)
{
    file_writer_remove_pending();
    std::signal(signal_number, SIG_DFL);
    std::raise(signal_number);
}

}  // namespace

file_destination file_destination_at(const std::string &path)
{
    struct stat st;
    if (::lstat(path.c_str(), &st) != 0)
        return file_destination::absent;
    if (S_ISLNK(st.st_mode))
        return file_destination::link;
    return S_ISREG(st.st_mode) ? file_destination::regular : file_destination::not_regular;
}

file_writer::~file_writer() { discard(); }

file_writer::file_writer(file_writer &&other) noexcept { *this = std::move(other); }

file_writer &file_writer::operator=(file_writer &&other) noexcept
{
    if (this != &other) {
        discard();
        path_ = std::move(other.path_);
        temp_path_ = std::move(other.temp_path_);
        fd_ = other.fd_;
        slot_ = other.slot_;
        mode_ = other.mode_;
        keep_mode_ = other.keep_mode_;
        size_ = other.size_;
        buffer_ = std::move(other.buffer_);
        reason_ = std::move(other.reason_);
        error_ = other.error_;
        other.fd_ = -1;
        other.slot_ = -1;
    }
    return *this;
}

bool file_writer::open(const std::string &path)
{
    discard();
    path_ = path;
    reason_.clear();
    error_ = 0;
    size_ = 0;
    keep_mode_ = false;

    struct stat st;
    if (::lstat(path.c_str(), &st) == 0) {
        if (S_ISDIR(st.st_mode))
            return fail(EISDIR);
        if (!S_ISREG(st.st_mode) && !S_ISLNK(st.st_mode)) {
            // Renaming over a device or FIFO would take it away from whoever uses it.
            reason_ = _("not a regular file");
            return false;
        }
        if (S_ISREG(st.st_mode)) {
            // The new file takes the place of the old one with the old one's permissions.
            mode_ = st.st_mode & 0777;
            keep_mode_ = true;
        }
    }

    std::string temp = temp_template(path);
    // A termination signal between the file's creation and its note in the pending slots would
    // leave it behind: the signals that clean up wait until it is noted.
    sigset_t cleanup_signals, before;
    sigemptyset(&cleanup_signals);
    for (int signal_number : {SIGINT, SIGTERM, SIGHUP})
        sigaddset(&cleanup_signals, signal_number);
    pthread_sigmask(SIG_BLOCK, &cleanup_signals, &before);
    // 0666 less the umask, as a plain create would give.
    fd_ = g_mkstemp_full(temp.data(), O_WRONLY | O_CLOEXEC, 0666);
    const int create_error = errno;
    if (fd_ >= 0) {
        temp_path_ = std::move(temp);
        slot_ = pending_add(temp_path_);
    }
    pthread_sigmask(SIG_SETMASK, &before, nullptr);
    if (fd_ < 0)
        return fail(create_error);
    if (keep_mode_ && ::fchmod(fd_, mode_) != 0) {
        // A file of another owner keeps what permissions it can; the content is what counts.
        keep_mode_ = false;
    }
    buffer_.reserve(buffer_size);
    return true;
}

bool file_writer::fail(int error)
{
    if (reason_.empty()) {
        error_ = error;
        reason_ = g_strerror(error);
    }
    return false;
}

bool file_writer::flush()
{
    if (buffer_.empty())
        return true;
    const int error = fd_write_whole(fd_, buffer_.data(), buffer_.size());
    buffer_.clear();
    return error == 0 || fail(error);
}

bool file_writer::write(const void *data, std::size_t size)
{
    if (fd_ < 0)
        return reason_.empty() ? fail(EBADF) : false;
    if (failed())
        return false;
    if (size == 0)
        return true;
    size_ += size;
    if (buffer_.size() + size <= buffer_size) {
        const auto *bytes = static_cast<const std::uint8_t *>(data);
        buffer_.insert(buffer_.end(), bytes, bytes + size);
        return true;
    }
    if (!flush())
        return false;
    if (size < buffer_size) {
        const auto *bytes = static_cast<const std::uint8_t *>(data);
        buffer_.insert(buffer_.end(), bytes, bytes + size);
        return true;
    }
    const int error = fd_write_whole(fd_, data, size);
    return error == 0 || fail(error);
}

bool file_writer::write_at(std::uint64_t offset, const void *data, std::size_t size)
{
    if (fd_ < 0 || failed())
        return false;
    if (offset > size_ || size > size_ - offset)
        return fail(EINVAL);  // only bytes already written are written over
    if (!flush())
        return false;
    const int error = fd_write_whole_at(fd_, offset, data, size);
    return error == 0 || fail(error);
}

bool file_writer::commit()
{
    if (fd_ < 0) {
        if (reason_.empty())
            fail(EBADF);
        return false;
    }
    bool ok = !failed() && flush();
    if (ok && ::fsync(fd_) != 0)
        ok = fail(errno);
    const int fd = fd_;
    fd_ = -1;
    if (::close(fd) != 0 && ok)
        ok = fail(errno);
    if (ok && ::rename(temp_path_.c_str(), path_.c_str()) != 0)
        ok = fail(errno);
    if (!ok)
        ::unlink(temp_path_.c_str());
    else
        folder_sync(path_);
    release();
    return ok;
}

void file_writer::discard()
{
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
        ::unlink(temp_path_.c_str());
    }
    release();
}

void file_writer::release()
{
    pending_remove(slot_);
    slot_ = -1;
    temp_path_.clear();
    buffer_.clear();
    buffer_.shrink_to_fit();
}

std::string file_writer::message() const { return path_message(path_, reason_); }

bool file_write_whole(const std::string &path, std::span<const std::uint8_t> bytes, std::string *reason)
{
    file_writer out(path);
    if (out.write(bytes) && out.commit())
        return true;
    if (reason)
        *reason = out.message();
    return false;
}

bool file_write_whole(const std::string &path, std::string_view text, std::string *reason)
{
    return file_write_whole(path, std::span(reinterpret_cast<const std::uint8_t *>(text.data()), text.size()),
                            reason);
}

bool file_copy_whole(const std::string &source, const std::string &destination, std::string *reason)
{
    const fd_regular opened = fd_open_regular(source.c_str());
    const int in = opened.fd;
    if (in < 0) {
        if (reason)
            *reason = path_message(source, opened.error ? g_strerror(opened.error) : _("not a regular file"));
        return false;
    }
    file_writer out(destination);
    std::vector<std::uint8_t> piece(buffer_size);
    bool ok = out.is_open();
    while (ok) {
        const ssize_t got = fd_read_full(in, piece.data(), piece.size());
        if (got < 0) {
            if (reason)
                *reason = path_message(source, g_strerror(errno));
            ::close(in);
            return false;
        }
        if (got == 0)
            break;
        ok = out.write(piece.data(), static_cast<std::size_t>(got));
    }
    ::close(in);
    if (ok && out.commit())
        return true;
    if (reason)
        *reason = out.message();
    return false;
}

void file_writer_remove_pending() noexcept
{
    for (pending_file &slot : pending)
        if (slot.state.load(std::memory_order_acquire) == slot_pending)
            ::unlink(slot.path);
}

void file_writer_cleanup_on_signals()
{
    struct sigaction action = {};
    action.sa_handler = on_cleanup_signal;
    sigemptyset(&action.sa_mask);
    for (int signal_number : {SIGINT, SIGTERM, SIGHUP}) {
        struct sigaction old = {};
        // A signal the caller chose to ignore (nohup) stays ignored.
        if (::sigaction(signal_number, nullptr, &old) == 0 && old.sa_handler == SIG_IGN)
            continue;
        ::sigaction(signal_number, &action, nullptr);
    }
}
