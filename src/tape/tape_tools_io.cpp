// File access shared by the tape tools.
#include "tape/tape_tools_io.h"

#include <glib.h>
#include <glib/gstdio.h>

#include <cerrno>
#include <cstdarg>
#include <new>

#include "tape/tape_format.h"

bool tape_source_open(const std::string &path, tape_source &source)
{
    if (g_file_test(path.c_str(), G_FILE_TEST_IS_DIR)) {
        errno = EISDIR;
        return false;
    }
    file_handle file(std::fopen(path.c_str(), "rb"));
    if (!file || std::fseek(file.get(), 0, SEEK_END) != 0)
        return false;
    long length = std::ftell(file.get());
    if (length < 0 || std::fseek(file.get(), 0, SEEK_SET) != 0)
        return false;
    source.file = std::move(file);
    source.length = length;
    return true;
}

bool tape_source_read(const tape_source &source, long start, long length, std::vector<std::uint8_t> &bytes)
{
    // Offsets come from the console's report, which may not describe this very file.
    if (!source.file || start < 0 || length < 0 || start > source.length || length > source.length - start)
        return false;
    try {
        bytes.resize(static_cast<std::size_t>(length));
    } catch (const std::bad_alloc &) {
        return false;
    }
    if (length == 0)
        return true;
    if (std::fseek(source.file.get(), start, SEEK_SET) != 0)
        return false;
    return std::fread(bytes.data(), 1, bytes.size(), source.file.get()) == bytes.size();
}

bool tape_source_copy(const tape_source &source, long start, long length, tape_output &out)
{
    std::vector<std::uint8_t> bytes;
    if (!tape_source_read(source, start, length, bytes))
        return false;
    tape_output_write(out, bytes.data(), bytes.size());
    return true;
}

void tape_source_copy_front(const tape_source &source, long length, tape_output &out)
{
    if (!tape_source_copy(source, 0, length, out) || length < static_cast<long>(tape_header_size))
        out.write_failed = true;
}

bool tape_same_file(const std::string &a, const std::string &b)
{
    GStatBuf sa, sb;
    if (g_stat(a.c_str(), &sa) != 0 || g_stat(b.c_str(), &sb) != 0)
        return false;
    return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

tape_output tape_output_create(const std::string &path, const std::string &source_path)
{
    tape_output out;
    out.path = path;
    // Truncating the source while it is being read would destroy the user's tape.
    if (!tape_same_file(path, source_path))
        out.file.reset(std::fopen(path.c_str(), "w+b"));
    return out;
}

void tape_output_write(tape_output &out, const void *data, std::size_t size)
{
    if (size == 0)
        return;
    if (!out.file || std::fwrite(data, 1, size, out.file.get()) != size)
        out.write_failed = true;
}

bool tape_output_finish(tape_output &out)
{
    if (!out.file)
        return false;
    // ferror also catches a failed write of the size field after the copies
    bool ok = !out.write_failed && std::fflush(out.file.get()) == 0 && !std::ferror(out.file.get());
    if (std::fclose(out.file.release()) != 0)
        ok = false;
    if (!ok)
        g_remove(out.path.c_str());
    return ok;
}

std::string tape_base_name(const std::string &path)
{
    gchar *base = g_path_get_basename(path.c_str());
    std::string result = base;
    g_free(base);
    return result;
}

std::string tape_output_path(const std::string &folder, const std::string &name)
{
    gchar *joined = g_build_filename(folder.c_str(), name.c_str(), nullptr);
    std::string result = joined;
    g_free(joined);
    return result;
}

