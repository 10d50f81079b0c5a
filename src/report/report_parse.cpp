// Reading the console's structured report into entries and the report summary.
#include "report/report_parse.h"

#include <glib.h>

#include <algorithm>
#include <charconv>
#include <climits>
#include <cstdint>
#include <cerrno>
#include <cstring>
#include <unordered_map>

#include <unistd.h>

#include "common/fd_read.h"
#include "common/i18n.h"
#include "common/text_encoding.h"
#include "codec/tape_format.h"

namespace {

// Header keys (up to and including the Read test line).
constexpr std::string_view key_tape_name = "TAP Name    : ";
constexpr std::string_view key_tape_size = "TAP Size    : ";
constexpr std::string_view key_checksum_test = "Checksum test     : ";
constexpr std::string_view key_read_test = "Read test         : ";

// Entry keys; every one but the first applies to the entry most recently started.
constexpr std::string_view key_file_type = "File Type: ";
constexpr std::string_view key_location = "Location: ";
constexpr std::string_view key_la = "LA: ";
constexpr std::string_view key_file_name = "File Name: ";
constexpr std::string_view key_checkbyte = "Checkbyte Actual/Expected: ";
constexpr std::string_view key_read_errors = "Read Errors: ";
constexpr std::string_view key_crc32 = "CRC32: ";
constexpr std::string_view key_file_id = " - File ID : ";

// The size of a TAP header, which the TAP Size counts but the entries' positions do not.
constexpr long tap_header_size = static_cast<long>(tape_header_size);

bool begins_with(std::string_view line, std::string_view key) { return line.substr(0, key.size()) == key; }

bool contains(std::string_view line, std::string_view word) { return line.find(word) != std::string_view::npos; }

// The text after the key without the line ending.
std::string_view rest_view(std::string_view line, std::string_view key)
{
    std::string_view rest = line.substr(key.size());
    if (!rest.empty() && rest.back() == '\n')
        rest.remove_suffix(1);
    if (!rest.empty() && rest.back() == '\r')
        rest.remove_suffix(1);
    return rest;
}

// Sets field to the rest of the line; absent when nothing follows the key.
void set_rest_of_line(std::optional<std::string> &field, std::string_view line, std::string_view key)
{
    std::string_view rest = rest_view(line, key);
    if (rest.empty())
        field.reset();
    else if (field)
        field->assign(rest);
    else
        field.emplace(rest);
}

bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

// Matches the console's fixed line formats the way a scanf format would: a blank in the
// format skips any run of blanks, other characters must match exactly.
class line_scanner {
public:
    explicit line_scanner(std::string_view text) : text_(text) { }

    void skip_blanks()
    {
        while (pos_ < text_.size() && is_blank(text_[pos_]))
            ++pos_;
    }

    bool literal(std::string_view format)
    {
        for (char c : format) {
            if (is_blank(c)) {
                skip_blanks();
                continue;
            }
            if (pos_ >= text_.size() || text_[pos_] != c)
                return false;
            ++pos_;
        }
        return true;
    }

    // A hexadecimal position; positions beyond the range of the file list model are refused.
    std::optional<long> hex()
    {
        skip_blanks();
        if (text_.substr(pos_, 2) == "0x" || text_.substr(pos_, 2) == "0X")
            pos_ += 2;
        const char *first = text_.data() + pos_;
        const char *last = text_.data() + text_.size();
        std::uint64_t value = 0;
        auto [end, ec] = std::from_chars(first, last, value, 16);
        if (end == first)
            return std::nullopt;
        pos_ += static_cast<std::size_t>(end - first);
        if (ec != std::errc() || value > static_cast<std::uint64_t>(INT_MAX))
            return std::nullopt;
        return static_cast<long>(value);
    }

    // A run of non-blank characters; empty when there is none.
    std::string_view word()
    {
        skip_blanks();
        std::size_t start = pos_;
        while (pos_ < text_.size() && !is_blank(text_[pos_]))
            ++pos_;
        return text_.substr(start, pos_ - start);
    }

private:
    std::string_view text_;
    std::size_t pos_ = 0;
};

// The TAP Size value: a decimal integer, as scanf's %d would read it.
std::optional<long long> decimal(std::string_view text)
{
    std::size_t i = 0;
    while (i < text.size() && is_blank(text[i]))
        ++i;
    if (i < text.size() && text[i] == '+')
        ++i;
    long long value = 0;
    auto [end, ec] = std::from_chars(text.data() + i, text.data() + text.size(), value);
    if (ec != std::errc() || end == text.data() + i)
        return std::nullopt;
    return value;
}

void apply_header_line(std::string_view line, report_summary &summary, bool &header_done)
{
    if (begins_with(line, key_tape_name)) {
        set_rest_of_line(summary.tape_name, line, key_tape_name);
    } else if (begins_with(line, key_tape_size)) {
        auto value = decimal(line.substr(key_tape_size.size()));
        summary.data_size = value && *value > tap_header_size ? static_cast<long>(*value - tap_header_size) : 0;
    } else if (begins_with(line, key_checksum_test)) {
        summary.checkbyte_test_passed = !contains(line, "FAIL");
    } else if (begins_with(line, key_read_test)) {
        summary.read_test_passed = !contains(line, "FAIL");
        header_done = true;
    }
}

void apply_location(std::string_view value, report_entry &entry, report_summary &summary)
{
    line_scanner scan(value);
    long p[4];
    for (int i = 0; i < 4; ++i) {
        if (i > 0 && !scan.literal(" -> "))
            return;
        if (!scan.literal("$"))
            return;
        auto position = scan.hex();
        if (!position)
            return;  // fewer than four positions: the entry keeps what it had
        p[i] = *position;
    }
    const long long pulses = static_cast<long long>(p[3]) - p[0] + 1;
    const long long d = summary.data_size;
    if (d != 0) {
        // Positions past the tape's end can give shares beyond any percentage; keep them representable.
        entry.coverage = static_cast<int>(std::clamp<long long>((pulses * 100 + d / 2) / d, INT_MIN, INT_MAX));
        entry.offset = p[0];
        entry.data_start = p[1];
        entry.data_end = p[2];
        entry.end_offset = p[3];
        entry.pulses = static_cast<long>(pulses);
        if (d >= 2) {
            entry.start_fraction = static_cast<double>(p[0]) / static_cast<double>(d);
            entry.end_fraction = static_cast<double>(p[3]) / static_cast<double>(d);
        } else {
            entry.start_fraction = 1.0;
            entry.end_fraction = 1.0;
        }
    }
    if (!entry_is_unrecognised(entry))
        summary.recognised_total += pulses;
}

void apply_la(std::string_view value, report_entry &entry)
{
    line_scanner scan(value);
    if (!scan.literal("$"))
        return;
    std::string_view load = scan.word();
    if (load.empty() || !scan.literal("  EA: $"))
        return;
    std::string_view end = scan.word();
    if (end.empty())
        return;  // fewer than two words: both addresses stay as they were
    entry.load_address.emplace(load);
    entry.end_address.emplace(end);
}

enum class entry_key { none, file_type, location, la, file_name, checkbyte, read_errors, crc32, file_id };

// Which entry key a line can begin with, told apart by its first two characters so that each
// line is compared with one key at most (a long report has tens of thousands of lines).
entry_key entry_key_candidate(std::string_view line, std::string_view &key)
{
    if (line.size() < 2)
        return entry_key::none;
    entry_key kind = entry_key::none;
    switch (line[0]) {
    case 'F':
        kind = line.size() > 5 && line[5] == 'T' ? entry_key::file_type : entry_key::file_name;
        key = kind == entry_key::file_type ? key_file_type : key_file_name;
        break;
    case 'L':
        kind = line[1] == 'o' ? entry_key::location : entry_key::la;
        key = kind == entry_key::location ? key_location : key_la;
        break;
    case 'C':
        kind = line[1] == 'h' ? entry_key::checkbyte : entry_key::crc32;
        key = kind == entry_key::checkbyte ? key_checkbyte : key_crc32;
        break;
    case 'R':
        kind = entry_key::read_errors;
        key = key_read_errors;
        break;
    case ' ':
        kind = entry_key::file_id;
        key = key_file_id;
        break;
    default:
        return entry_key::none;
    }
    return begins_with(line, key) ? kind : entry_key::none;
}

}  // namespace

// The entry lines of the report, each applied to the entry being read.
void report_reader::entry_line(std::string_view line)
{
    std::string_view key;
    const entry_key kind = entry_key_candidate(line, key);
    if (kind == entry_key::none)
        return;
    if (kind == entry_key::file_type) {
        entry_done();
        entry_ = report_entry();
        entry_.index = ++count_;
        set_rest_of_line(entry_.type_descriptor, line, key);
        entry_.kind = entry_kind_of(entry_.type_descriptor);
        reading_entry_ = true;
        return;
    }
    if (!reading_entry_)
        return;  // nothing to apply to before the first entry
    report_entry &entry = entry_;
    const std::string_view value = line.substr(key.size());
    switch (kind) {
    case entry_key::location: apply_location(value, entry, summary_); break;
    case entry_key::la: apply_la(value, entry); break;
    case entry_key::file_name: set_rest_of_line(entry.file_name, line, key); break;
    case entry_key::checkbyte: entry.checkbyte = contains(line, "FAIL") ? "FAIL" : "OK"; break;
    case entry_key::read_errors:
        // No errors: the console writes 0, the list shows nothing.
        if (rest_view(line, key) == "0")
            entry.read_errors.reset();
        else
            set_rest_of_line(entry.read_errors, line, key);
        break;
    case entry_key::crc32: set_rest_of_line(entry.crc32, line, key); break;
    case entry_key::file_id: entry.first_copy = contains(line, "FIRST"); break;
    default: break;
    }
}

namespace {

// How many entries a text can start at most, so the list grows only once.
std::size_t entry_lines(std::string_view text)
{
    std::size_t n = 0;
    const char *at = text.data();
    const char *end = text.data() + text.size();
    while (const void *hit = memmem(at, static_cast<std::size_t>(end - at), key_file_type.data(), key_file_type.size())) {
        ++n;
        at = static_cast<const char *>(hit) + key_file_type.size();
    }
    return n;
}

}  // namespace

report_reader::report_reader(report_summary &summary, std::function<void(report_entry &&)> entry_done)
    : summary_(summary), entry_done_(std::move(entry_done))
{
    summary_.data_size = 0;
    summary_.recognised_total = 0;
}

void report_reader::line(std::string_view line)
{
    if (!header_done_)
        apply_header_line(line, summary_, header_done_);
    else
        entry_line(line);
}

void report_reader::entry_done()
{
    if (reading_entry_)
        entry_done_(std::move(entry_));
    reading_entry_ = false;
}

namespace {

// How much of text ends a piece that may take room characters more: up to and including the
// newline, or room characters; npos when text ends before either, and the next bytes may go on
// with the piece.
std::size_t piece_end(std::string_view text, std::size_t room)
{
    const std::size_t limit = std::min(text.size(), room);
    const std::size_t newline = text.substr(0, limit).find('\n');
    if (newline != std::string_view::npos)
        return newline + 1;
    return limit < room ? std::string_view::npos : limit;
}

}  // namespace

void report_reader::feed(std::string_view text)
{
    if (!carry_.empty()) {
        // The carried start of a piece, completed up to its newline or its full length.
        const std::size_t length = piece_end(text, report_line_piece - carry_.size());
        if (length == std::string_view::npos) {
            carry_.append(text);
            return;
        }
        carry_.append(text.substr(0, length));
        text.remove_prefix(length);
        line(carry_);
        carry_.clear();
    }
    while (!text.empty()) {
        // One piece: up to and including the newline, at most report_line_piece characters.
        const std::size_t length = piece_end(text, report_line_piece);
        if (length == std::string_view::npos) {
            carry_.assign(text);
            return;
        }
        line(text.substr(0, length));
        text.remove_prefix(length);
    }
}

void report_reader::finish()
{
    if (!carry_.empty())
        line(carry_);
    carry_.clear();
    entry_done();
}

void report_parse_text(std::string_view text, std::vector<report_entry> &entries, report_summary &summary)
{
    entries.reserve(entries.size() + entry_lines(text));
    report_reader reader(summary, [&entries](report_entry &&e) { entries.push_back(std::move(e)); });
    reader.feed(text);
    reader.finish();
}

bool report_read_file(const std::string &path, report_reader &reader,
                      const std::function<bool(std::uint64_t, std::uint64_t)> &progress, std::string &reason)
{
    // A FIFO, device or socket in the report's place is no report.
    const fd_regular file = fd_open_regular(path.c_str());
    const int fd = file.fd;
    if (fd < 0) {
        reason = g_strerror(file.error ? file.error : EINVAL);
        return false;
    }
    const std::uint64_t total = file.size;
    std::vector<char> chunk(report_read_chunk);
    std::uint64_t done = 0;
    for (;;) {
        const ssize_t n = fd_read_full(fd, chunk.data(), chunk.size());
        if (n < 0) {
            reason = g_strerror(errno);
            close(fd);
            return false;
        }
        if (n == 0)
            break;
        reader.feed(std::string_view(chunk.data(), static_cast<std::size_t>(n)));
        done += static_cast<std::uint64_t>(n);
        if (progress && !progress(done, std::max(done, total))) {
            reason.clear();
            close(fd);
            return false;
        }
    }
    close(fd);
    reader.finish();
    return true;
}

bool report_parse_path(const std::string &path, std::vector<report_entry> &entries, report_summary &summary,
                       std::string &reason)
{
    gchar *contents = nullptr;
    gsize length = 0;
    GError *error = nullptr;
    if (!g_file_get_contents(path.c_str(), &contents, &length, &error)) {
        reason = error->message;
        g_error_free(error);
        return false;
    }
    report_parse_text(std::string_view(contents, length), entries, summary);
    g_free(contents);
    return true;
}

bool report_parse_file(const std::string &folder, const std::string &file_name,
                       std::vector<report_entry> &entries, report_summary &summary)
{
    gchar *path = g_build_filename(folder.c_str(), file_name.c_str(), nullptr);
    const std::string joined = path;
    g_free(path);
    std::string reason;
    return report_parse_path(joined, entries, summary, reason);
}

std::string report_path(const std::string &folder)
{
    gchar *path = g_build_filename(folder.c_str(), _("dvreport.txt"), nullptr);
    std::string joined = path;
    g_free(path);
    return joined;
}

bool report_parse(const std::string &folder, std::vector<report_entry> &entries, report_summary &summary)
{
    std::string reason;
    return report_parse_path(report_path(folder), entries, summary, reason);
}

std::vector<std::pair<std::string, int>> report_count_types(const std::vector<report_entry> &entries)
{
    std::vector<std::pair<std::string, int>> counts;
    std::unordered_map<std::string, std::size_t> slot;
    for (const report_entry &e : entries) {
        const std::string type = e.type_descriptor.value_or(std::string());
        auto [it, added] = slot.try_emplace(type, counts.size());
        if (added)
            counts.emplace_back(type, 0);
        ++counts[it->second].second;
    }
    return counts;
}

std::string report_text_to_utf8(std::string_view text) { return text_latin1_to_utf8(text); }

void report_entry_texts_to_utf8(report_entry &e)
{
    // The types the kind is told by are ASCII, which the conversion leaves as it is.
    for (std::optional<std::string> *text :
         {&e.type_descriptor, &e.file_name, &e.load_address, &e.end_address, &e.crc32, &e.read_errors, &e.checkbyte})
        if (*text)
            **text = text_latin1_to_utf8(**text);
}
