// The files a test sets up and reads back: paths, whole-file reads and writes, copies, and the
// scripts that stand in for programs. Writes go straight to the name (no writer of the
// program's own), so a test's fixture never depends on the code it tests.
#pragma once

#include <glib.h>
#include <glib/gstdio.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

// folder/name, with one separator between them.
inline std::string join(const std::string &folder, const std::string &name)
{
    gchar *path = g_build_filename(folder.c_str(), name.c_str(), nullptr);
    std::string result(path);
    g_free(path);
    return result;
}

inline bool exists(const std::string &path) { return g_file_test(path.c_str(), G_FILE_TEST_EXISTS); }

// The bytes of the file at path; nullopt when it cannot be read.
inline std::optional<std::string> file_text(const std::string &path)
{
    gchar *contents = nullptr;
    gsize length = 0;
    if (!g_file_get_contents(path.c_str(), &contents, &length, nullptr))
        return std::nullopt;
    std::string result(contents, length);
    g_free(contents);
    return result;
}

// What read_file gives for a file that is not there or cannot be read: no file's content
// in a test is this, so a comparison with the expected content fails and says why.
inline const std::string file_missing = "<missing>";

// The bytes of the file at path, or file_missing.
inline std::string read_file(const std::string &path) { return file_text(path).value_or(file_missing); }

// The bytes of the file at path; nullopt when it cannot be read.
inline std::optional<std::vector<std::uint8_t>> file_bytes(const std::string &path)
{
    const std::optional<std::string> text = file_text(path);
    if (!text)
        return std::nullopt;
    return std::vector<std::uint8_t>(text->begin(), text->end());
}

// The bytes of the file at path; empty when it cannot be read.
inline std::vector<std::uint8_t> read_bytes(const std::string &path) { return file_bytes(path).value_or(std::vector<std::uint8_t>{}); }

// Writes bytes to path in place: an existing file keeps its mode, and a link at the name is
// followed. A write that fails is a test failure naming the path.
inline void write_file(const std::string &path, const std::string &bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    out.close();
    ASSERT_TRUE(out) << "cannot write " << path;
}

inline void write_bytes(const std::string &path, const std::vector<std::uint8_t> &bytes)
{
    write_file(path, std::string(bytes.begin(), bytes.end()));
}

// Copies the file from to the name to, with mode.
inline void copy_file(const std::string &from, const std::string &to, int mode = 0644)
{
    const std::optional<std::string> bytes = file_text(from);
    ASSERT_TRUE(bytes) << "cannot read " << from;
    write_file(to, *bytes);
    g_chmod(to.c_str(), mode);
}

// Writes an executable script at path: a fake program for the code under test to run.
inline void write_program(const std::string &path, const std::string &script)
{
    write_file(path, script);
    ASSERT_EQ(g_chmod(path.c_str(), 0755), 0) << path;
}
