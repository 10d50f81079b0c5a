// A folder of a test's own for the files it writes and the programs it runs read; the test
// program defines TEST_BINARY_DIR, the build tree the folder is made in.
#pragma once

#include <glib.h>
#include <glib/gstdio.h>
#include <unistd.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "folder_files.h"

// A fresh folder under the build tree, removed with its files at the end of the test. The
// prefix of its name tells which tests left it behind when a run is cut short.
class scratch_dir {
public:
    explicit scratch_dir(const std::string &prefix = "tape-tools")
    {
        std::string templ = std::string(TEST_BINARY_DIR) + "/" + prefix + "-XXXXXX";
        gchar *made = g_mkdtemp(templ.data());
        path_ = made ? made : "";
    }
    ~scratch_dir()
    {
        folder_empty(path_);
        g_rmdir(path_.c_str());
    }
    scratch_dir(const scratch_dir &) = delete;
    scratch_dir &operator=(const scratch_dir &) = delete;

    const std::string &path() const { return path_; }
    std::string file(const std::string &name) const { return path_ + "/" + name; }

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
