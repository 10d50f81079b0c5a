// What the fuzz harnesses share: telling a broken property, taking control values from an
// input, the rows as the file list keeps them, and a private folder for the tools' files.
//
// Every harness is a plain function (fuzz_targets.h) that the libFuzzer entry point and the
// replay unit test both call, so the same properties are checked in both.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "report/report_entry.h"
#include "tape/cbm_repair.h"

// Receives a property that did not hold. Without a handler the harness prints it and aborts,
// which libFuzzer reports as a crash and keeps the input.
using fuzz_failure_handler = void (*)(const std::string &what);
void fuzz_set_failure_handler(fuzz_failure_handler handler);

// Tells a property that did not hold and returns false, so that a harness can stop where going
// on makes no sense. The detail is only worked out when the property is broken.
bool fuzz_report_failure(const char *condition, const char *file, int line, const std::string &detail);
#define FUZZ_CHECK(condition, detail)                                                                        \
    (static_cast<bool>(condition) ? true : fuzz_report_failure(#condition, __FILE__, __LINE__, (detail)))

// An input split into control values, taken from its end, and the payload before them. A raw
// file (a tape, a report, a PRG) is thus a usable input as it is: its last bytes choose the
// options (some harnesses also keep them as the file's last bytes).
class fuzz_input
{
  public:
    fuzz_input(const std::uint8_t *data, std::size_t size) : data_(data), size_(size) {}

    // The last byte not yet taken; 0 once the input is used up.
    std::uint8_t take_byte()
    {
        if (size_ == 0)
            return 0;
        return data_[--size_];
    }
    std::uint32_t take_u32()
    {
        std::uint32_t v = 0;
        for (int i = 0; i < 4; ++i)
            v = v << 8 | take_byte();
        return v;
    }
    // Everything not taken as a control value.
    std::span<const std::uint8_t> rest() const { return {data_, size_}; }
    std::string_view rest_text() const { return {reinterpret_cast<const char *>(data_), size_}; }

  private:
    const std::uint8_t *data_;
    std::size_t size_;
};

inline std::string_view as_text(std::span<const std::uint8_t> bytes)
{
    return {reinterpret_cast<const char *>(bytes.data()), bytes.size()};
}
inline std::span<const std::uint8_t> as_bytes(std::string_view text)
{
    return {reinterpret_cast<const std::uint8_t *>(text.data()), text.size()};
}

// Splits text at the first sep: the part before and, when sep occurs, the part after it.
std::pair<std::string_view, std::optional<std::string_view>> fuzz_split(std::string_view text,
                                                                        std::string_view sep);

// A text as a C string holds it (a GTK model or a path): cut at the first NUL.
std::string fuzz_c_string(std::string_view text);

// The rows the tools and exports get from the file list, for entries just parsed: texts made
// UTF-8 and cut at a NUL, numbers clamped to the model's int columns.
std::vector<report_entry> fuzz_store_rows(const std::vector<report_entry> &entries);

// True when text is valid UTF-8; NUL bytes count as valid characters.
bool fuzz_utf8_valid(std::string_view text);

// A file a harness wrote for the code under test to read but never change: its path, its
// bytes and the inode it was written to.
struct fuzz_kept_file {
    std::string path;
    std::vector<std::uint8_t> bytes;
    ino_t inode = 0;
};
// Checks that the file is still there, a plain file on the same inode with the same bytes.
// A failure reads "<who> keeps <what>" or "<who> leaves <what> as it was".
void fuzz_check_kept(const fuzz_kept_file &file, const std::string &who, const std::string &what);

// A folder of this process for the files a harness writes; emptied on request and removed
// when the process ends. It lies in the folder for temporary files (TMPDIR).
class fuzz_scratch
{
  public:
    static const std::string &folder();
    // Removes every file of the folder.
    static void empty();
    // Removes the folder with its files (at the end of the process).
    static void remove();
    static std::string path(const std::string &name);
    static bool write(const std::string &name, std::span<const std::uint8_t> bytes);
    // The file's bytes; absent when it cannot be read.
    static std::optional<std::vector<std::uint8_t>> read_file(const std::string &path);
    static std::vector<std::string> names();
};

// The choices a user makes on the repair's regions, taken from choice: a region is fixed or left
// alone, and its chain kept whole or shortened.
void fuzz_repair_choose(repair_state_record &state, std::uint32_t choice);
