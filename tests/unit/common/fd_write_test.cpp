// Writing to an open file whole, and the reason of a write that fails.
#include "common/fd_write.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <fcntl.h>
#include <string>
#include <thread>
#include <unistd.h>

namespace {

// Sends a mebibyte through a pipe and compares what arrives, then checks that a failed write
// returns its errno value and a complete one returns 0.
TEST(fd_write_whole, writes_more_than_a_pipe_holds_whole)
{
    int ends[2];
    ASSERT_EQ(pipe(ends), 0);
    std::string text(1 << 20, '\0');
    for (std::size_t i = 0; i < text.size(); ++i)
        text[i] = static_cast<char>(i * 7 % 251);
    std::string received;
    // The reader has to run alongside the write: once the pipe is full, the writer blocks until
    // something is taken out.
    std::thread reader([&] {
        char piece[4096];
        for (ssize_t n; (n = read(ends[0], piece, sizeof piece)) > 0;)
            received.append(piece, static_cast<std::size_t>(n));
    });
    EXPECT_EQ(fd_write_whole(ends[1], text.data(), text.size()), 0);
    // Without this close the reader's last read would never return 0, and join would hang.
    close(ends[1]);
    reader.join();
    close(ends[0]);
    EXPECT_EQ(received, text);
}

TEST(fd_write_whole, gives_the_reason_of_a_failed_write)
{
    EXPECT_EQ(fd_write_whole(-1, "x", 1), EBADF);
    const int full = open("/dev/full", O_WRONLY);
    if (full < 0)
        GTEST_SKIP() << "no /dev/full";
    EXPECT_EQ(fd_write_whole(full, "x", 1), ENOSPC);
    EXPECT_EQ(fd_write_whole(full, "", 0), 0) << "nothing to write is no failure";
    close(full);
}

} // namespace
