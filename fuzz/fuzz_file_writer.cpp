// The one writer on real files: data appended in pieces of any size (some past the writer's
// buffer), bytes already written patched over, under a name from the input, over whatever
// lies at that name.
//
// Input: the data, then control bytes at its end, taken from the last one back:
// - what lies at the name first (bits 0-2: nothing, an earlier file, a link to one, a link
//   that leads nowhere, a FIFO, a folder) and how the writer ends (bits 3-4: committed,
//   discarded, or dropped unfinished; bit 5: handed to another writer on the way, bit 6 by
//   assignment rather than construction);
// - the length of the name, whose bytes are the data's first ("/" and NUL made "_"; 0: a
//   plain name), and the length of the earlier file, whose bytes follow;
// - the number of steps (up to 31), then per step a kind byte and its values: a piece of the
//   data appended, a piece appended up to 255 times over, a patch at an offset, the writer
//   opened anew.
//
// Whatever the input: every step succeeds until one is refused (a patch past what was
// written), and none after it; a committed file reads back as the bytes meant and is a plain
// file under the name, with nothing else in the folder; a writer that was discarded, dropped
// or refused leaves the folder as it was, an earlier file byte for byte on its inode, a link
// a link to a target that kept its bytes; a name with something else than a file or a link
// at it is refused with "<path>: <why>".
#include "fuzz_targets.h"
#include "harness_support.h"

#include <glib.h>
#include <fcntl.h>
#include <glib/gstdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <optional>
#include <string>
#include <vector>

#include "folder_files.h"
#include "common/fd_write.h"
#include "common/file_writer.h"

namespace
{

using bytes = std::vector<std::uint8_t>;

enum class at_name { nothing, earlier_file, link, dangling_link, fifo, folder };
constexpr int at_name_kinds = 6;

enum class ending { commit, discard, drop };

// All pieces together stay below this, so that an input runs in a few milliseconds.
constexpr std::size_t written_max = 1024 * 1024;

// Takes bytes of the data one after the other, from the start again at its end.
struct data_cursor {
    std::span<const std::uint8_t> data;
    std::size_t next = 0;

    bytes take(std::size_t size)
    {
        bytes piece;
        piece.reserve(size);
        for (std::size_t i = 0; i < size && !data.empty(); ++i) {
            piece.push_back(data[next]);
            next = (next + 1) % data.size();
        }
        piece.resize(size, 0);
        return piece;
    }
};

std::string name_from(std::span<const std::uint8_t> data, std::size_t length)
{
    std::string name(reinterpret_cast<const char *>(data.data()), std::min(length, data.size()));
    for (char &c : name)
        if (c == '/' || c == '\0')
            c = '_';
    if (name.empty() || name == "." || name == "..")
        return "out.tap";
    return name;
}

struct entry_state {
    bool present = false;
    mode_t type = 0;
    ino_t inode = 0;
    std::optional<bytes> content; // a plain file's bytes
    std::string link;             // where a link leads
};

entry_state state_of(const std::string &path)
{
    entry_state s;
    struct stat st;
    if (lstat(path.c_str(), &st) != 0)
        return s;
    s.present = true;
    s.type = st.st_mode & S_IFMT;
    s.inode = st.st_ino;
    if (S_ISREG(st.st_mode))
        s.content = fuzz_scratch::read_file(path);
    if (S_ISLNK(st.st_mode)) {
        std::vector<char> target(PATH_MAX);
        const ssize_t n = readlink(path.c_str(), target.data(), target.size());
        if (n > 0)
            s.link.assign(target.data(), static_cast<std::size_t>(n));
    }
    return s;
}

bool same_state(const entry_state &a, const entry_state &b)
{
    return a.present == b.present && a.type == b.type && a.inode == b.inode && a.content == b.content &&
           a.link == b.link;
}

// A file written in place: a name at the file system's limit leaves no room for the
// temporary name a safer way would take.
bool write_plain(const std::string &path, const bytes &content)
{
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    const bool whole = fd_write_whole(fd, content.data(), content.size()) == 0;
    return ::close(fd) == 0 && whole;
}

// Makes what the input asks for at path; what it made (nothing when the name is too long).
at_name make_at(at_name kind, const std::string &path, const std::string &target, const bytes &earlier)
{
    bool made = true;
    switch (kind) {
    case at_name::nothing:
        break;
    case at_name::earlier_file:
        made = write_plain(path, earlier);
        break;
    case at_name::link:
        made = write_plain(target, earlier) && symlink(target.c_str(), path.c_str()) == 0;
        break;
    case at_name::dangling_link:
        made = symlink((target + ".gone").c_str(), path.c_str()) == 0;
        break;
    case at_name::fifo:
        made = mkfifo(path.c_str(), 0600) == 0;
        break;
    case at_name::folder:
        made = g_mkdir(path.c_str(), 0700) == 0;
        break;
    }
    return made ? kind : at_name::nothing;
}

} // namespace

int fuzz_file_writer(const std::uint8_t *data, std::size_t size)
{
    fuzz_input in(data, size);
    const std::uint8_t mode = in.take_byte();
    const std::size_t name_length = in.take_byte() + (in.take_byte() & 0x3F); // up to 318: past NAME_MAX
    const std::size_t earlier_length = in.take_byte() | (in.take_byte() & 0x0F) << 8;
    const int steps = in.take_byte() & 0x1F;
    struct step {
        std::uint8_t kind;
        std::uint32_t a, b;
    };
    std::vector<step> plan;
    for (int i = 0; i < steps; ++i) {
        const std::uint8_t kind = in.take_byte();
        const std::uint32_t a = in.take_byte() | static_cast<std::uint32_t>(in.take_byte()) << 8;
        plan.push_back({kind, a, in.take_byte()});
    }
    const std::span<const std::uint8_t> rest = in.rest();

    // The name's folder holds nothing else, so that whatever a writer leaves shows; a link's
    // target lies beside it.
    const std::string folder = fuzz_scratch::path("to");
    const std::string target = fuzz_scratch::path("target");
    folder_empty(folder);
    fuzz_scratch::empty();
    if (!FUZZ_CHECK(g_mkdir(folder.c_str(), 0700) == 0, "the scratch folder takes a folder"))
        return 0;
    const std::string name = name_from(rest, name_length);
    const std::string path = folder + "/" + name;
    const std::span<const std::uint8_t> after_name = rest.subspan(std::min(name_length, rest.size()));
    const bytes earlier(after_name.begin(), after_name.begin() + std::min(earlier_length, after_name.size()));
    const at_name there =
        make_at(static_cast<at_name>(std::min<int>(mode & 7, at_name_kinds - 1)), path, target, earlier);
    const ending end = static_cast<ending>(std::min((mode >> 3) & 3, 2));
    const bool hand_over = (mode >> 5) & 1;
    const bool by_assignment = (mode >> 6) & 1;

    const entry_state before = state_of(path);
    const entry_state target_before = state_of(target);
    const std::vector<std::string> names_before = folder_names(folder);
    const bool refused = there == at_name::fifo || there == at_name::folder;
    const bool name_fits = name.size() <= NAME_MAX;

    std::optional<file_writer> first(std::in_place);
    std::optional<file_writer> second;
    const bool opened = first->open(path);
    if (refused) {
        FUZZ_CHECK(!opened && !first->reason().empty() && first->message() == path + ": " + first->reason(),
                   "a name with no file at it is refused with its path and why: " + first->message());
    } else {
        FUZZ_CHECK(opened, "a name free for a file is taken: " + first->message());
    }

    data_cursor cursor{rest};
    bytes meant;
    bool failed = !opened;
    file_writer *out = &*first;
    std::size_t written = 0;
    for (std::size_t i = 0; i < plan.size(); ++i) {
        if (hand_over && i == plan.size() / 2) {
            // The writer goes on in another; the one it came from owns nothing now.
            if (by_assignment) {
                second.emplace();
                *second = std::move(*first);
            } else {
                second.emplace(std::move(*first));
            }
            out = &*second;
            FUZZ_CHECK(!first->is_open(), "a writer handed over owns no file");
        }
        const step &s = plan[i];
        bool ok = true;
        bool expect_ok = !failed;
        switch (s.kind & 3) {
        case 0: { // a piece
            const bytes piece = cursor.take(s.a % 4097);
            written += piece.size();
            ok = out->write(piece);
            if (expect_ok)
                meant.insert(meant.end(), piece.begin(), piece.end());
            break;
        }
        case 1: { // a piece many times over
            const bytes piece = cursor.take(s.a % 16385);
            const std::size_t times = std::max<std::size_t>(1, s.b);
            std::size_t done = 0;
            for (; done < times && written + piece.size() <= written_max; ++done) {
                written += piece.size();
                ok = out->write(piece.data(), piece.size()) && ok;
                if (expect_ok)
                    meant.insert(meant.end(), piece.begin(), piece.end());
            }
            if (done == 0)
                ok = out->write(piece.data(), 0); // past the bound: an empty write, true unless failed
            break;
        }
        case 2: { // a patch, mostly over what was written, now and then past it
            const std::uint64_t offset = meant.empty() ? s.a % 3 : (s.a * 977u) % (meant.size() + 2);
            const bytes patch = cursor.take(s.b % 64);
            ok = out->write_at(offset, patch.data(), patch.size());
            const bool inside = offset <= meant.size() && patch.size() <= meant.size() - offset;
            if (!inside)
                expect_ok = false;
            else if (expect_ok)
                std::copy(patch.begin(), patch.end(), meant.begin() + static_cast<std::ptrdiff_t>(offset));
            break;
        }
        case 3: // opened anew: what was written goes, the name is looked at again
            if ((s.b & 0xF0) != 0)
                continue; // most inputs keep to one file
            ok = out->open(path);
            expect_ok = !refused;
            meant.clear();
            break;
        }
        FUZZ_CHECK(ok == expect_ok, "step " + std::to_string(i) + " (kind " + std::to_string(s.kind & 3) +
                                        ") gives " + (ok ? "true" : "false") + ": " + out->message());
        failed = !expect_ok;
        if (!failed)
            FUZZ_CHECK(out->size() == meant.size(), "the writer counts what it was given");
        else
            FUZZ_CHECK(out->failed(), "a refused step leaves the writer failed");
    }

    bool committed = false;
    if (end == ending::commit) {
        committed = out->commit();
        if (!failed && name_fits)
            FUZZ_CHECK(committed, "a writer with every step done commits: " + out->message());
        if (!committed)
            FUZZ_CHECK(!out->reason().empty() && out->message() == path + ": " + out->reason(),
                       "a failed commit tells the path and why");
        FUZZ_CHECK(!out->commit(), "a committed writer commits nothing more");
    } else if (end == ending::discard) {
        out->discard();
    } else {
        // Dropped unfinished, as when a tool stops half way: the destructors remove the file.
        first.reset();
        second.reset();
    }

    if (committed) {
        const entry_state now = state_of(path);
        FUZZ_CHECK(now.present && now.type == S_IFREG, "the committed file is a plain file under its name");
        FUZZ_CHECK(now.content == meant, "the committed file reads back as the bytes meant (" +
                                             std::to_string(meant.size()) + " bytes)");
        FUZZ_CHECK(folder_names(folder) == std::vector<std::string>{name}, "nothing but the file is left");
    } else {
        FUZZ_CHECK(same_state(state_of(path), before), "what was at the name stays as it was");
        FUZZ_CHECK(folder_names(folder) == names_before, "a writer that did not commit leaves nothing");
    }
    FUZZ_CHECK(same_state(state_of(target), target_before), "a link's target keeps its bytes");

    folder_empty(folder);
    fuzz_scratch::empty();
    return 0;
}
