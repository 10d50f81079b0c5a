// A file system of a test's own that fills up after a few kilobytes: a tmpfs mounted on a fresh
// folder under the build tree, so that a write can run out of room for real. Mounting needs
// root (CI runs the suite as root); elsewhere ok() is false and the test skips.
#pragma once

#include <glib.h>
#include <glib/gstdio.h>
#include <sys/mount.h>
#include <unistd.h>

#include <string>

#include "folder_files.h"

class small_fs
{
  public:
    explicit small_fs(std::size_t bytes, const std::string &prefix = "small-fs")
    {
        std::string templ = std::string(TEST_BINARY_DIR) + "/" + prefix + "-XXXXXX";
        if (!g_mkdtemp(templ.data()))
            return;
        path_ = templ;
        const std::string options = "size=" + std::to_string(bytes) + ",mode=0755";
        mounted_ = ::mount("tmpfs", path_.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, options.c_str()) == 0;
    }
    ~small_fs()
    {
        if (path_.empty())
            return;
        if (mounted_)
            ::umount2(path_.c_str(), MNT_DETACH);
        folder_empty(path_);
        g_rmdir(path_.c_str());
    }
    small_fs(const small_fs &) = delete;
    small_fs &operator=(const small_fs &) = delete;

    // True when the file system is mounted and fills up as asked.
    bool ok() const { return mounted_; }
    const std::string &path() const { return path_; }
    std::string file(const std::string &name) const { return path_ + "/" + name; }

    // Mounts the file system again read-only: every later create, write or rename in it fails
    // with EROFS, whoever asks (permission bits do not stop root, a read-only mount does).
    bool make_read_only() const
    {
        return mounted_ && ::mount(nullptr, path_.c_str(), nullptr, MS_REMOUNT | MS_RDONLY | MS_NOSUID | MS_NODEV,
                                   nullptr) == 0;
    }

    // Writes filler until the file system is full: every later write of a new byte fails.
    void fill(const std::string &name = "filler") const
    {
        FILE *f = std::fopen(file(name).c_str(), "wb");
        if (!f)
            return;
        static const char block[4096] = {};
        while (std::fwrite(block, 1, sizeof block, f) == sizeof block) {
        }
        std::fclose(f);
        // What is left after the last whole block, byte by byte.
        f = std::fopen(file(name + "-rest").c_str(), "wb");
        if (!f)
            return;
        while (std::fputc(0, f) != EOF && std::fflush(f) == 0) {
        }
        std::fclose(f);
    }

  private:
    std::string path_;
    bool mounted_ = false;
};
