// File access shared by the tape tools.
#include "tape/tape_tools_io.h"

#include <glib.h>
#include <glib/gstdio.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <new>

#include "common/fd_read.h"
#include "common/i18n.h"
#include "codec/tape_format.h"

namespace {

// Stretches are copied through a buffer of this size: a stretch of a 200 MB tape is never held whole.
constexpr long copy_piece = 1 << 20;

// Offsets come from the console's report, which may not describe this very file: a stretch is
// read only when all of it lies inside the image.
bool stretch_inside(const tape_source &source, long start, long length)
{
    return source.file && start >= 0 && length >= 0 && start <= source.length && length <= source.length - start;
}

}  // namespace

bool tape_source_open(const std::string &path, tape_source &source)
{
    // Opened without waiting: a FIFO at the tape's name (a tape that never ends) is refused at
    // once instead of holding the tool until someone writes into it. The tools seek to the
    // report's offsets: only a regular file has them.
    const fd_regular opened = fd_open_regular(path.c_str());
    if (opened.fd < 0) {
        source.reason = opened.error != 0 ? g_strerror(opened.error) : _("not a regular file");
        return false;
    }
    tape_file_handle file(::fdopen(opened.fd, "rb"));
    if (!file) {
        source.reason = g_strerror(errno);
        ::close(opened.fd);
        return false;
    }
    source.file = std::move(file);
    source.path = path;
    source.length = static_cast<long>(opened.size);
    source.reason.clear();
    return true;
}

bool tape_source_read(const tape_source &source, long start, long length, std::vector<std::uint8_t> &bytes)
{
    if (!stretch_inside(source, start, length))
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

bool tape_output_exists(const std::string &path) { return file_destination_at(path) != file_destination::absent; }

bool tape_writer::open(const std::string &path, const tape_source &source)
{
    failure_.clear();
    // Replacing the source's name while it is being read would take the user's tape away.
    if (tape_same_file(path, source.path)) {
        fail(text_printf(_("%s is the tape being read: a tool never writes over it."), path.c_str()));
        return false;
    }
    if (!out_.open(path)) {
        fail(out_.message());
        return false;
    }
    return true;
}

void tape_writer::fail(const std::string &message)
{
    if (failure_.empty())
        failure_ = message;
    out_.discard();
}

void tape_writer::write(const void *data, std::size_t size)
{
    if (!failed() && !out_.write(data, size))
        fail(out_.message());
}

void tape_writer::copy(const tape_source &source, long start, long length)
{
    if (failed())
        return;
    if (!stretch_inside(source, start, length)) {
        fail(text_printf(_("%s: offsets %ld to %ld lie outside the tape (%ld bytes)."), source.path.c_str(), start,
                         start + length - 1, source.length));
        return;
    }
    if (length == 0)
        return;
    if (std::fseek(source.file.get(), start, SEEK_SET) != 0) {
        fail(source.path + ": " + g_strerror(errno));
        return;
    }
    piece_.resize(static_cast<std::size_t>(std::min(length, copy_piece)));
    while (length > 0 && !failed()) {
        const std::size_t want = static_cast<std::size_t>(std::min(length, copy_piece));
        if (std::fread(piece_.data(), 1, want, source.file.get()) != want) {
            fail(source.path + ": " +
                 (std::ferror(source.file.get()) ? g_strerror(errno) : _("the tape became shorter while it was read")));
            return;
        }
        write(piece_.data(), want);
        length -= static_cast<long>(want);
    }
}

bool tape_writer::finish_tap()
{
    if (failed())
        return false;
    if (out_.size() < tape_header_size) {
        // Without the source's header in front the output is no tape.
        fail(out_.path() + ": " + _("the tape would have no header"));
        return false;
    }
    if (!tap_size_field_write(out_) || !out_.commit()) {
        fail(out_.message());
        return false;
    }
    return true;
}

bool tape_same_file(const std::string &a, const std::string &b)
{
    GStatBuf sa, sb;
    if (g_stat(a.c_str(), &sa) != 0 || g_stat(b.c_str(), &sb) != 0)
        return false;
    return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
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
