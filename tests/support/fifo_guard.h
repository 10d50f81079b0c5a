// A FIFO for a test of a reader that must not wait on one. Should the reader wait all the same
// (for a writer that never comes), the guard opens the FIFO's other end after a minute and
// closes it again, which lets the reader go on: the test then fails instead of hanging.
#pragma once

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <utility>

class fifo_guard {
public:
    explicit fifo_guard(std::string path) : path_(std::move(path))
    {
        made_ = ::mkfifo(path_.c_str(), 0600) == 0;
        if (made_)
            watcher_ = std::thread([this] { watch(); });
    }
    ~fifo_guard()
    {
        released();
        ::unlink(path_.c_str());
    }
    fifo_guard(const fifo_guard &) = delete;
    fifo_guard &operator=(const fifo_guard &) = delete;

    bool made() const { return made_; }
    const std::string &path() const { return path_; }
    // Ends the watch; true when the guard had to let a waiting reader go.
    bool released()
    {
        {
            std::lock_guard<std::mutex> held(lock_);
            done_ = true;
        }
        changed_.notify_all();
        if (watcher_.joinable())
            watcher_.join();
        return had_to_release_;
    }

private:
    void watch()
    {
        std::unique_lock<std::mutex> held(lock_);
        if (changed_.wait_for(held, std::chrono::minutes(1), [this] { return done_; }))
            return;
        had_to_release_ = true;
        held.unlock();
        // Without waiting itself: a reader blocked in open() or read() counts as the reader.
        const int fd = ::open(path_.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd >= 0)
            ::close(fd);
    }

    std::string path_;
    bool made_ = false;
    std::mutex lock_;
    std::condition_variable changed_;
    bool done_ = false;
    bool had_to_release_ = false;
    std::thread watcher_;
};
