// A tape image opened for a reader: its 20-byte header is read and checked before anything
// else, so that a file that is no tape (or of a version no reader knows) is refused unread
// however large it is; the image the readers take is then read whole into memory of its own
// (a pipe or a device to its end), so that what another program does to the file afterwards
// cannot change it or end the program.
#pragma once

#include "codec/tape_format.h"

#include <cstdint>
#include <span>
#include <string>
#include <vector>

enum class tape_open_status {
    ok,
    cannot_read,     // the file cannot be opened or read (a folder included)
    too_short,       // fewer bytes than a header
    not_a_tape,      // none of the three signatures
    unknown_version, // a version no reader knows
    too_large,       // longer than the 32-bit offsets of the scanners and reports reach
};

// The longest image a reader takes: every offset into it, and its end, fit in 32 bits.
constexpr std::uint64_t tape_image_size_max = 0xFFFFFFFFu;

// What a reader takes: a command-line program reads a pipe or a device to its end; the window
// takes regular files only, since a FIFO would hold it until someone wrote into it.
enum class tape_open_from { any_file, regular_file };

class tape_image_file
{
  public:
    tape_image_file() = default;
    ~tape_image_file();
    tape_image_file(const tape_image_file &) = delete;
    tape_image_file &operator=(const tape_image_file &) = delete;
    tape_image_file(tape_image_file &&other) noexcept;
    tape_image_file &operator=(tape_image_file &&other) noexcept;

    // Opens path, reads and checks its header, then reads the whole image; anything held
    // before is let go first. With regular_file, anything else is refused unread
    // (cannot_read, "not a regular file").
    tape_open_status open(const std::string &path, tape_open_from from = tape_open_from::any_file);
    // The same checks on an image already in memory, which this object then holds.
    tape_open_status hold(std::vector<std::uint8_t> bytes);

    tape_open_status status() const { return status_; }
    bool ok() const { return status_ == tape_open_status::ok; }
    // The whole image, header included; empty unless ok().
    std::span<const std::uint8_t> bytes() const { return {data_, size_}; }
    // The header as read: valid when ok(), not_a_tape, unknown_version or too_large.
    const tape_header &header() const { return header_; }
    // Why the image cannot be used: the system's reason, "not a TAP or DMP image" (also for a
    // file too short for a header), the unknown version or its being too large; empty when ok().
    const std::string &reason() const { return reason_; }
    // "<path>: <reason>".
    std::string message() const { return path_ + ": " + reason_; }
    const std::string &path() const { return path_; }

  private:
    void release();
    tape_open_status fail_system(int error);
    tape_open_status fail(std::string reason);
    // Lets the bytes go and keeps the header, which the reason may speak of.
    tape_open_status refuse(tape_open_status status, std::string reason);
    tape_open_status refuse(tape_open_status status, tape_image_fault fault);
    tape_open_status refuse_too_large();
    tape_open_status check_header(std::span<const std::uint8_t> head);

    std::string path_;
    tape_open_status status_ = tape_open_status::cannot_read;
    std::string reason_;
    tape_header header_;
    const std::uint8_t *data_ = nullptr;
    std::size_t size_ = 0;
    std::vector<std::uint8_t> held_; // the bytes data_ points into
};
