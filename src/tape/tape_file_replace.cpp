// Writing a whole file through a new file beside it and a rename.
#include "tape/tape_file_replace.h"

#include "shell/fd_write.h"

#include <glib.h>
#include <glib/gstdio.h>

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

int tape_file_replace(const std::string &path, std::span<const std::uint8_t> bytes)
{
    gchar *folder = g_path_get_dirname(path.c_str());
    gchar *name = g_path_get_basename(path.c_str());
    gchar *hidden = g_strconcat(".", name, ".XXXXXX", nullptr);
    gchar *partial = g_build_filename(folder, hidden, nullptr);
    g_free(hidden);
    g_free(name);
    g_free(folder);
    // The mode a plain create would use, less the user's umask.
    const int fd = g_mkstemp_full(partial, O_WRONLY, 0666);
    int error = fd < 0 ? errno : fd_write_whole(fd, bytes.data(), bytes.size());
    if (fd >= 0) {
        if (error == 0 && ::fsync(fd) != 0)
            error = errno;
        if (::close(fd) != 0 && error == 0)
            error = errno;
        if (error == 0 && g_rename(partial, path.c_str()) != 0)
            error = errno;
        if (error != 0)
            g_remove(partial);
    }
    g_free(partial);
    return error;
}
