// Failure reporting, the file list's view of parsed rows and the scratch folder of the harnesses.
#include "harness_support.h"

#include <glib.h>
#include <glib/gstdio.h>
#include <sys/stat.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>

#include "folder_files.h"
#include "report/report_parse.h"

namespace
{

// Gives the harnesses one way to report a broken property: the message goes to the installed
// handler, or is printed before the process aborts. The helpers beside it split and validate text,
// bring parsed rows into the form the file list holds, and compare a file on disk with what was
// written to it. The scratch folder is a single function-local object made on first use. Creating
// it sets a flag that the failure path reads before it cleans up.
fuzz_failure_handler failure_handler = nullptr;
// Without this flag, a failure in a harness that wrote no files would create the folder through
// scratch() only to delete it again.
bool scratch_made = false;

} // namespace

void fuzz_set_failure_handler(fuzz_failure_handler handler)
{
    failure_handler = handler;
}

// Returns only when a handler is set; the false then becomes the value of FUZZ_CHECK, so the
// caller can leave early.
bool fuzz_report_failure(const char *condition, const char *file, int line, const std::string &detail)
{
    std::string what = std::string(file) + ":" + std::to_string(line) + ": property broken: " + condition;
    if (!detail.empty())
        what += " (" + detail + ")";
    if (failure_handler) {
        failure_handler(what);
        return false;
    }
    std::fprintf(stderr, "%s\n", what.c_str());
    std::fflush(stderr);
    // An abort runs no destructors: the scratch folder would stay behind.
    if (scratch_made)
        fuzz_scratch::remove();
    std::abort();
}

// Both views point into the caller's text, which must outlive them. With "=" as sep, "a=b=c" gives
// "a" and "b=c", while "a=" gives "a" and an empty but present second part.
std::pair<std::string_view, std::optional<std::string_view>> fuzz_split(std::string_view text,
                                                                        std::string_view sep)
{
    const std::size_t at = text.find(sep);
    if (at == std::string_view::npos)
        return {text, std::nullopt};
    return {text.substr(0, at), text.substr(at + sep.size())};
}

std::string fuzz_c_string(std::string_view text)
{
    return std::string(text.substr(0, text.find('\0')));
}

std::vector<report_entry> fuzz_store_rows(const std::vector<report_entry> &entries)
{
    // Clamps while the value is still a long, so 3000000000 becomes INT_MAX where long has 64 bits
    // instead of wrapping to a negative number.
    auto clamp_int = [](long v) { return std::clamp<long>(v, INT_MIN, INT_MAX); };
    auto c_text = [](std::optional<std::string> &text) {
        if (text)
            *text = fuzz_c_string(*text);
    };
    std::vector<report_entry> rows;
    rows.reserve(entries.size());
    for (report_entry e : entries) {
        report_entry_texts_to_utf8(e);
        for (const entry_text_column &column : entry_text_columns)
            c_text(e.*column.field);
        e.offset = clamp_int(e.offset);
        e.data_start = clamp_int(e.data_start);
        e.data_end = clamp_int(e.data_end);
        e.end_offset = clamp_int(e.end_offset);
        e.pulses = clamp_int(e.pulses);
        rows.push_back(std::move(e));
    }
    return rows;
}

bool fuzz_utf8_valid(std::string_view text)
{
    while (!text.empty()) {
        const std::size_t nul = text.find('\0');
        const std::string_view piece = text.substr(0, nul);
        // With an explicit length g_utf8_validate rejects NUL bytes, so the text is checked in the
        // pieces between them: "a\0b" is validated as "a" and then "b".
        if (!g_utf8_validate(piece.data(), static_cast<gssize>(piece.size()), nullptr))
            return false;
        if (nul == std::string_view::npos)
            break;
        text.remove_prefix(nul + 1);
    }
    return true;
}

void fuzz_check_kept(const fuzz_kept_file &file, const std::string &who, const std::string &what)
{
    // lstat does not follow links, so a symbolic link put in the file's place fails the check. The
    // inode catches a replacement that has the same bytes.
    struct stat now;
    FUZZ_CHECK(lstat(file.path.c_str(), &now) == 0 && S_ISREG(now.st_mode) && now.st_ino == file.inode,
               who + " keeps " + what);
    const auto bytes = fuzz_scratch::read_file(file.path);
    FUZZ_CHECK(bytes && *bytes == file.bytes, who + " leaves " + what + " as it was");
}

namespace
{

struct scratch_folder {
    std::string path;
    scratch_folder()
    {
        gchar *made = g_dir_make_tmp("dorvanefe-fuzz-XXXXXX", nullptr);
        if (!made) {
            std::fprintf(stderr, "cannot make a scratch folder for the fuzz harness\n");
            std::abort();
        }
        path = made;
        g_free(made);
        scratch_made = true;
    }
    ~scratch_folder()
    {
        // g_rmdir removes only an empty directory, so the files have to go first.
        folder_empty(path);
        g_rmdir(path.c_str());
    }
};

scratch_folder &scratch()
{
    static scratch_folder folder;
    return folder;
}

} // namespace

const std::string &fuzz_scratch::folder()
{
    return scratch().path;
}

void fuzz_scratch::empty()
{
    folder_empty(folder());
}

void fuzz_scratch::remove()
{
    folder_empty(folder());
    g_rmdir(folder().c_str());
}

std::string fuzz_scratch::path(const std::string &name)
{
    gchar *joined = g_build_filename(folder().c_str(), name.c_str(), nullptr);
    std::string result = joined;
    g_free(joined);
    return result;
}

bool fuzz_scratch::write(const std::string &name, std::span<const std::uint8_t> bytes)
{
    std::ofstream out(path(name), std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char *>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // Closing flushes the buffer, so the state returned below also covers errors that show up only
    // in the last write.
    out.close();
    return static_cast<bool>(out);
}

std::optional<std::vector<std::uint8_t>> fuzz_scratch::read_file(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return std::nullopt;
    return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::vector<std::string> fuzz_scratch::names()
{
    return folder_names(folder());
}

void fuzz_repair_choose(repair_state_record &state, std::uint32_t choice)
{
    for (std::size_t r = 0; r < state.regions.size(); ++r) {
        repair_region &region = state.regions[r];
        // Each region reads from its own byte of choice, and region 4 starts again at the lowest.
        // With choice 0x07, region 0 is left alone and toggles chain row 1 modulo its row count,
        // while regions 1 to 3 are fixed with their chains untouched.
        const std::uint32_t bits = choice >> (r % 4 * 8);
        region.fix = (bits & 1) == 0;
        // The test for an empty chain also keeps the modulo from dividing by zero.
        if (!region.chain_rows.empty() && (bits & 2))
            repair_chain_toggle(region, (bits >> 2) % region.chain_rows.size(), false);
    }
}
