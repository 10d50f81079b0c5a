// A folder of a test's own for the files it writes and the programs it runs read; the test
// program defines TEST_BINARY_DIR, the build tree the folder is made in.
#pragma once

#include <glib.h>
#include <glib/gstdio.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "folder_files.h"

// A fresh folder under the build tree, removed with everything in it at the end of the test. The
// prefix of its name tells which tests left it behind when a run is cut short.
class scratch_dir {
public:
    explicit scratch_dir(const std::string &prefix = "tape-tools")
    {
        std::string templ = std::string(TEST_BINARY_DIR) + "/" + prefix + "-XXXXXX";
        gchar *made = g_mkdtemp(templ.data());
        path_ = made ? made : "";
        if (path_.empty())
            ADD_FAILURE() << "cannot make a folder " << templ << ": " << g_strerror(errno);
    }
    // Everything in it goes too: the folders a test made inside, and those it made read-only.
    ~scratch_dir()
    {
        if (!path_.empty())
            folder_remove_tree(path_);
    }
    scratch_dir(const scratch_dir &) = delete;
    scratch_dir &operator=(const scratch_dir &) = delete;

    const std::string &path() const { return path_; }
    std::string file(const std::string &name) const { return path_ + "/" + name; }
    // A new folder of that name in it (a test failure when it cannot be made); its path.
    std::string folder(const std::string &name) const
    {
        const std::string made = file(name);
        if (g_mkdir_with_parents(made.c_str(), 0755) != 0)
            ADD_FAILURE() << "cannot make a folder " << made << ": " << g_strerror(errno);
        return made;
    }

    std::string write(const std::string &name, const std::vector<std::uint8_t> &content) const
    {
        std::ofstream out(file(name), std::ios::binary);
        out.write(reinterpret_cast<const char *>(content.data()), static_cast<std::streamsize>(content.size()));
        return file(name);
    }
    std::optional<std::vector<std::uint8_t>> read(const std::string &name) const
    {
        std::ifstream in(file(name), std::ios::binary);
        if (!in)
            return std::nullopt;
        return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    std::vector<std::string> names() const { return folder_names(path_); }

private:
    std::string path_;
};
