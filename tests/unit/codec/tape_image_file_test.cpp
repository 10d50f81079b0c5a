// Opening a tape image header first: what is refused and why, a file's bytes held whole, a pipe read
// to its end, and a refusal that does not wait for the rest of the input.
#include "codec/tape_image_file.h"

#include "scratch_dir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace
{

std::vector<std::uint8_t> image_with(const char *signature, std::uint8_t version, std::size_t pulses)
{
    std::vector<std::uint8_t> image(tape_header_size, 0);
    std::memcpy(image.data(), signature, tape_signature_size);
    image[tape_offset_version] = version;
    for (std::size_t i = 0; i < pulses; ++i)
        image.push_back(static_cast<std::uint8_t>(0x30 + i % 40));
    return image;
}

} // namespace

TEST(tape_image_file, refuses_by_the_header_and_says_why)
{
    const scratch_dir dir("tape-image-file");
    struct row {
        std::string path;
        tape_open_status status;
        std::string reason;
    };
    const row rows[] = {
        {dir.file("missing.tap"), tape_open_status::cannot_read, "No such file or directory"},
        {dir.path(), tape_open_status::cannot_read, "Is a directory"},
        {dir.write("short.tap", std::vector<std::uint8_t>(19, 'C')), tape_open_status::too_short,
         "not a TAP or DMP image"},
        {dir.write("notes.tap", image_with("# Notes of a", 1, 100)), tape_open_status::not_a_tape,
         "not a TAP or DMP image"},
        {dir.write("nine.tap", image_with("C64-TAPE-RAW", 9, 100)), tape_open_status::unknown_version,
         "unknown TAP version 9: only versions 0, 1 and 2 are read"},
        {dir.write("two.dmp", image_with("DC2N-TAP-RAW", 2, 100)), tape_open_status::unknown_version,
         "unknown DMP version 2: only version 1 is read"},
    };
    for (const row &r : rows) {
        tape_image_file file;
        EXPECT_EQ(file.open(r.path), r.status) << r.path;
        EXPECT_FALSE(file.ok()) << r.path;
        EXPECT_EQ(file.reason(), r.reason) << r.path;
        EXPECT_EQ(file.message(), r.path + ": " + r.reason);
        EXPECT_TRUE(file.bytes().empty()) << r.path;
    }
}

TEST(tape_image_file, gives_the_whole_image_of_a_file_or_of_memory)
{
    const scratch_dir dir("tape-image-file");
    for (const auto &image : {image_with("C64-TAPE-RAW", 2, 5000), image_with("C16-TAPE-RAW", 0, 0),
                              image_with("DC2N-TAP-RAW", 1, 7)}) {
        const std::string path = dir.write("tape", image);
        tape_image_file file;
        ASSERT_EQ(file.open(path), tape_open_status::ok) << file.message();
        EXPECT_EQ(std::vector<std::uint8_t>(file.bytes().begin(), file.bytes().end()), image);
        EXPECT_EQ(file.header().version, image[12]);
        EXPECT_EQ(file.reason(), "");

        // Moved, the bytes stay where they are and with the new owner.
        const std::uint8_t *data = file.bytes().data();
        tape_image_file moved = std::move(file);
        EXPECT_EQ(moved.bytes().data(), data);
        EXPECT_TRUE(file.bytes().empty());

        tape_image_file held;
        ASSERT_EQ(held.hold(image), tape_open_status::ok);
        EXPECT_TRUE(std::equal(held.bytes().begin(), held.bytes().end(), image.begin(), image.end()));
    }
    tape_image_file held;
    EXPECT_EQ(held.hold(image_with("C64-TAPE-RAW", 3, 10)), tape_open_status::unknown_version);
    EXPECT_TRUE(held.bytes().empty());
}

// Another program may cut the file short or write over it while the image is held (the
// analysis keeps it for as long as it shows the tape): the image stays the one opened.
TEST(tape_image_file, keeps_the_image_when_its_file_is_cut_short_or_rewritten)
{
    const scratch_dir dir("tape-image-file");
    const std::vector<std::uint8_t> image = image_with("C64-TAPE-RAW", 1, 3 << 20);
    for (const bool rewritten : {false, true}) {
        const std::string path = dir.write("tape.tap", image);
        tape_image_file file;
        ASSERT_EQ(file.open(path), tape_open_status::ok) << file.message();
        ASSERT_EQ(::truncate(path.c_str(), rewritten ? 0 : 20), 0);
        if (rewritten)
            dir.write("tape.tap", image_with("C64-TAPE-RAW", 1, 1000));
        EXPECT_TRUE(std::equal(file.bytes().begin(), file.bytes().end(), image.begin(), image.end()))
            << (rewritten ? "rewritten" : "cut short");
    }
}

// A pipe is read to its end when it holds a tape; one that does not is refused after its
// header, while whoever writes into it has not finished.
TEST(tape_image_file, reads_a_pipe_to_its_end_and_refuses_one_after_its_header)
{
    const scratch_dir dir("tape-image-file");
    const std::string fifo = dir.file("pipe");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const std::vector<std::uint8_t> tape = image_with("C64-TAPE-RAW", 1, 300000);
    {
        std::thread writer([&] {
            const int fd = ::open(fifo.c_str(), O_WRONLY);
            std::size_t at = 0;
            while (fd >= 0 && at < tape.size()) {
                const ssize_t n = ::write(fd, tape.data() + at, tape.size() - at);
                if (n <= 0)
                    break;
                at += static_cast<std::size_t>(n);
            }
            ::close(fd);
        });
        tape_image_file file;
        EXPECT_EQ(file.open(fifo), tape_open_status::ok) << file.message();
        writer.join();
        EXPECT_TRUE(std::equal(file.bytes().begin(), file.bytes().end(), tape.begin(), tape.end()));
    }

    std::mutex lock;
    std::condition_variable changed;
    bool refused = false;
    bool refused_before_the_end = false;
    std::thread writer([&] {
        const int fd = ::open(fifo.c_str(), O_WRONLY);
        const std::vector<std::uint8_t> text = image_with("Not a tape, ", 1, 1000);
        if (::write(fd, text.data(), text.size()) < 0)
            ADD_FAILURE() << "cannot write into the pipe";
        // The pipe stays open until the reader has given its answer (or a minute has passed,
        // so that a reader that waits for the end fails instead of hanging).
        std::unique_lock<std::mutex> held(lock);
        refused_before_the_end = changed.wait_for(held, std::chrono::minutes(1), [&] { return refused; });
        held.unlock();
        ::close(fd);
    });
    tape_image_file file;
    const tape_open_status status = file.open(fifo);
    {
        std::lock_guard<std::mutex> held(lock);
        refused = true;
    }
    changed.notify_all();
    writer.join();
    EXPECT_EQ(status, tape_open_status::not_a_tape);
    EXPECT_TRUE(refused_before_the_end);
}
