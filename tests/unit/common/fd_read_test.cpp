// Reading an open file whole across short reads, and opening only a regular file.
#include "common/fd_read.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "scratch_dir.h"

namespace {

// Checks that a read goes on until the buffer is full or the input ends, and that opening accepts
// a regular file but turns away a FIFO, a folder and a missing name. The pipe is fed by a thread
// in pieces of 7 bytes, so single reads can come back short.
TEST(fd_read_full, fills_the_buffer_from_a_pipe_written_in_small_pieces)
{
    int ends[2];
    ASSERT_EQ(pipe(ends), 0);
    const std::string text(10000, 'p');
    std::thread writer([&] {
        for (std::size_t at = 0; at < text.size(); at += 7)
            write(ends[1], text.data() + at, std::min<std::size_t>(7, text.size() - at));
        // Closing the write end is what lets the second read finish: 10000 bytes less 6000 leaves
        // 4000, and the reader would otherwise wait for more.
        close(ends[1]);
    });
    std::string first(6000, '\0');
    EXPECT_EQ(fd_read_full(ends[0], first.data(), first.size()), 6000);
    // Fewer than asked for only at the end.
    std::string rest(6000, '\0');
    EXPECT_EQ(fd_read_full(ends[0], rest.data(), rest.size()), 4000);
    writer.join();
    close(ends[0]);
    EXPECT_EQ(first + rest.substr(0, 4000), text);
    char byte;
    EXPECT_EQ(fd_read_full(-1, &byte, 1), -1);
    EXPECT_EQ(errno, EBADF);
}

TEST(fd_open_regular, opens_a_regular_file_only_and_never_waits_on_a_fifo)
{
    scratch_dir dir("fd-read");
    dir.write("report.txt", std::vector<std::uint8_t>(12, 'r'));
    ASSERT_EQ(mkfifo(dir.file("fifo").c_str(), 0600), 0);
    ASSERT_EQ(mkdir(dir.file("folder").c_str(), 0700), 0);
    const struct {
        const char *name;
        bool opened;
        int error;
    } cases[] = {
        {"report.txt", true, 0},
        {"fifo", false, 0},  // no writer: a plain open would wait for one
        {"folder", false, EISDIR},
        {"absent", false, ENOENT},
    };
    for (const auto &c : cases) {
        const fd_regular file = fd_open_regular(dir.file(c.name).c_str());
        EXPECT_EQ(file.fd >= 0, c.opened) << c.name;
        // The FIFO is refused with error 0, so a caller must test fd, not error, to know whether
        // the file opened.
        EXPECT_EQ(file.error, c.error) << c.name;
        if (file.fd >= 0) {
            EXPECT_EQ(file.size, 12u);
            // Larger than the file, so the count of 12 comes from reaching its end.
            char bytes[16];
            EXPECT_EQ(fd_read_full(file.fd, bytes, sizeof bytes), 12);
            close(file.fd);
        }
    }
}

}  // namespace
