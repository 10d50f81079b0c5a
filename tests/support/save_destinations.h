// What may already lie at the name a file is saved under: a link to a file of the user's, a
// FIFO, a folder. A save replaces the link itself (its target keeps its bytes) and refuses the
// others with "<path>: <why>", leaving them where they are.
#pragma once

#include <glib.h>
#include <glib/gstdio.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <vector>

#include "folder_files.h"

enum class save_destination { link, fifo, folder };

struct save_destination_case {
    const char *what;
    save_destination kind;
    std::string reason; // why a save refuses it; empty: the new file takes the name
};

inline std::vector<save_destination_case> save_destination_cases()
{
    return {
        {"a link to a file of the user's", save_destination::link, ""},
        {"a FIFO", save_destination::fifo, "not a regular file"},
        {"a folder", save_destination::folder, g_strerror(EISDIR)},
    };
}

// The file a link made at path leads to, and what it holds.
inline std::string save_link_target(const std::string &path) { return path + ".precious"; }
inline constexpr const char *save_link_target_text = "a file of the user's, not to be touched\n";

// Makes kind at path.
inline bool save_destination_make(const std::string &path, save_destination kind)
{
    switch (kind) {
    case save_destination::link: {
        const std::string target = save_link_target(path);
        return g_file_set_contents(target.c_str(), save_link_target_text, -1, nullptr) &&
               symlink(target.c_str(), path.c_str()) == 0;
    }
    case save_destination::fifo:
        return mkfifo(path.c_str(), 0600) == 0;
    case save_destination::folder:
        return g_mkdir(path.c_str(), 0700) == 0;
    }
    return false;
}

// What was made at path is as it was: the FIFO, the empty folder, or the link's target with
// its bytes (the link itself may have given way to a saved file).
inline ::testing::AssertionResult save_destination_kept(const std::string &path, save_destination kind)
{
    struct stat st;
    switch (kind) {
    case save_destination::link: {
        gchar *text = nullptr;
        const std::string target = save_link_target(path);
        if (lstat(target.c_str(), &st) != 0 || !S_ISREG(st.st_mode) ||
            !g_file_get_contents(target.c_str(), &text, nullptr, nullptr))
            return ::testing::AssertionFailure() << "the link's target " << target << " is gone";
        const std::string now = text;
        g_free(text);
        if (now != save_link_target_text)
            return ::testing::AssertionFailure() << "the link's target now holds: " << now;
        return ::testing::AssertionSuccess();
    }
    case save_destination::fifo:
        if (lstat(path.c_str(), &st) != 0 || !S_ISFIFO(st.st_mode))
            return ::testing::AssertionFailure() << path << " is no longer a FIFO";
        return ::testing::AssertionSuccess();
    case save_destination::folder:
        if (lstat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || !folder_names(path).empty())
            return ::testing::AssertionFailure() << path << " is no longer an empty folder";
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << "unknown destination";
}

