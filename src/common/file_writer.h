// The one way the program writes a file: the bytes go to a temporary file in the destination's
// folder, which is flushed, synced and then renamed over the destination's name. A reader
// never sees half a file under that name, a failure leaves the old file as it was, and a link
// at the name is replaced by the new file instead of being followed to another one.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// What lies at a destination's name now.
enum class file_destination {
    absent,       // nothing: the file will be created
    regular,      // a regular file: it will be replaced
    link,         // a symbolic link: the link itself will be replaced, never its target
    not_regular,  // a folder, device, FIFO or socket: writers refuse it
};

// Looks at path without following a link there.
file_destination file_destination_at(const std::string &path);

class file_writer
{
  public:
    file_writer() = default;
    // Opens path for writing, as open() does.
    explicit file_writer(const std::string &path) { open(path); }
    // A file that was not committed is removed; the destination keeps what it held.
    ~file_writer();
    file_writer(const file_writer &) = delete;
    file_writer &operator=(const file_writer &) = delete;
    file_writer(file_writer &&other) noexcept;
    file_writer &operator=(file_writer &&other) noexcept;

    // Starts a new file for path: false (reason() telling why) when something other than a
    // regular file or a link is at the name, or the folder takes no new file.
    bool open(const std::string &path);
    // True between a successful open() and commit() or discard().
    bool is_open() const { return fd_ >= 0; }

    // Appends bytes. After the first failure nothing more is written and every call gives false.
    bool write(const void *data, std::size_t size);
    bool write(std::span<const std::uint8_t> bytes) { return write(bytes.data(), bytes.size()); }
    bool write(std::string_view text) { return write(text.data(), text.size()); }
    // Writes over bytes already appended (a size field in a header), at offset from the start.
    bool write_at(std::uint64_t offset, const void *data, std::size_t size);
    // Bytes appended so far.
    std::uint64_t size() const { return size_; }

    // Makes the file whole under its name: flush, sync, rename. False when any step or an
    // earlier write failed; the temporary file is then removed and the old file stays.
    bool commit();
    // Gives the file up: the temporary file is removed, the destination is left as it was.
    void discard();

    // True once a step has failed.
    bool failed() const { return !reason_.empty(); }
    // The destination's path.
    const std::string &path() const { return path_; }
    // Why the first failing step failed: the system's reason, or why the name was refused.
    const std::string &reason() const { return reason_; }
    // "<path>: <reason>", for a message to the user.
    std::string message() const;
    // The errno of the first failure, 0 when there was none or it was a refusal of our own.
    int error() const { return error_; }

  private:
    bool fail(int error);
    bool flush();
    void release();

    std::string path_;
    std::string temp_path_;
    int fd_ = -1;
    int slot_ = -1;          // the pending-file slot that signals clean up
    unsigned mode_ = 0;      // permissions to give the file; 0: those of a new file
    bool keep_mode_ = false; // mode_ holds the replaced file's permissions
    std::uint64_t size_ = 0;
    std::vector<std::uint8_t> buffer_;
    std::string reason_;
    int error_ = 0;
};

// Writes bytes to path whole, or leaves path as it was. False with reason set (when given) to
// "<path>: <why>".
bool file_write_whole(const std::string &path, std::span<const std::uint8_t> bytes, std::string *reason = nullptr);
bool file_write_whole(const std::string &path, std::string_view text, std::string *reason = nullptr);
// Copies the file source to destination through the writer. False with reason set to
// "<path>: <why>" naming the file that failed.
bool file_copy_whole(const std::string &source, const std::string &destination, std::string *reason = nullptr);

// Removes every temporary file that a writer of this process holds open. Safe to call from a
// signal handler.
void file_writer_remove_pending() noexcept;
// For the command-line programs: SIGINT, SIGTERM and SIGHUP remove the pending temporary files,
// then end the program as the signal would have.
void file_writer_cleanup_on_signals();
