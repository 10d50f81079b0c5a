// The files of a folder the tests and the fuzz harnesses write into: listed and removed.
#pragma once

#include <glib.h>
#include <glib/gstdio.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <system_error>
#include <string>
#include <vector>

// The names in a folder, sorted; empty when it cannot be read.
inline std::vector<std::string> folder_names(const std::string &folder)
{
    std::vector<std::string> names;
    if (GDir *dir = g_dir_open(folder.c_str(), 0, nullptr)) {
        while (const gchar *name = g_dir_read_name(dir))
            names.push_back(name);
        g_dir_close(dir);
    }
    std::sort(names.begin(), names.end());
    return names;
}

// Removes every file of a folder (an empty folder in it too).
inline void folder_empty(const std::string &folder)
{
    if (GDir *dir = g_dir_open(folder.c_str(), 0, nullptr)) {
        while (const gchar *name = g_dir_read_name(dir)) {
            gchar *path = g_build_filename(folder.c_str(), name, nullptr);
            g_remove(path);
            g_free(path);
        }
        g_dir_close(dir);
    }
}

// The hidden names in a folder: the temporary files a writer would leave behind if it failed to
// clean up.
inline std::vector<std::string> writer_leftovers(const std::string &folder)
{
    std::vector<std::string> left;
    for (const std::string &name : folder_names(folder))
        if (!name.empty() && name[0] == '.')
            left.push_back(name);
    return left;
}

// Removes a folder with everything in it, also where a test took the write permission away.
inline void folder_remove_tree(const std::string &folder)
{
    namespace fs = std::filesystem;
    std::error_code error;
    if (fs::remove_all(folder, error) != static_cast<std::uintmax_t>(-1) && !error)
        return;
    for (auto it = fs::recursive_directory_iterator(folder, fs::directory_options::skip_permission_denied, error);
         !error && it != fs::recursive_directory_iterator(); it.increment(error))
        if (it->is_directory(error))
            fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, error);
    fs::permissions(folder, fs::perms::owner_all, fs::perm_options::add, error);
    fs::remove_all(folder, error);
}
