// Reading and writing scanners.txt, one "freq:loader_id:loader_name" line per scanner.
#include "options/scanner_list.h"

#include <glib.h>

#include "common/file_writer.h"

// Turns the text of scanners.txt into scanner_row values and back. Reading cuts the loaded text
// into pieces of at most 255 characters, and each piece becomes one row or is dropped. The views
// passed along the way point into the loaded buffer; only the finished rows own their strings.
// Writing formats all the rows first and hands the text over in one call. One pointer is shared
// state: the reader through which a run gets the rows on show, which must be provided before they
// are asked for.
bool scanner_id_protected(std::string_view loader_id)
{
    return loader_id.substr(0, 3) == scanner_cbm_rom_id;
}

int scanner_freq_parse(std::string_view text)
{
    std::size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t' || text[i] == '\n' || text[i] == '\r' ||
                               text[i] == '\v' || text[i] == '\f'))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    long long value = 0;
    bool any_digit = false;
    for (; i < text.size() && g_ascii_isdigit(text[i]); ++i) {
        any_digit = true;
        // The limit keeps a long run of digits from overflowing: 12345 grows to 1234 and stops
        // there, which the clamp below still turns into 9.
        if (value < 1000)  // beyond the range anyway; stop growing
            value = value * 10 + (text[i] - '0');
    }
    if (!any_digit)
        return scanner_freq_min;
    if (negative)
        value = -value;
    if (value < scanner_freq_min)
        return scanner_freq_min;
    if (value > scanner_freq_max)
        return scanner_freq_max;
    return static_cast<int>(value);
}

std::vector<std::string_view> scanner_text_chunks(std::string_view text)
{
    std::vector<std::string_view> chunks;
    while (!text.empty()) {
        std::size_t end = text.find('\n');
        std::size_t length = end == std::string_view::npos ? text.size() : end + 1;
        // A line of 300 characters plus its newline gives a piece of 255 and one of 46, and the
        // second is then parsed as a line of its own.
        if (length > scanner_line_chunk)
            length = scanner_line_chunk;
        chunks.push_back(text.substr(0, length));
        text.remove_prefix(length);
    }
    return chunks;
}

std::optional<scanner_row> scanner_line_parse(std::string_view line)
{
    // The line ending (a newline, perhaps after a carriage return) is not part of the description.
    if (!line.empty() && line.back() == '\n') {
        line.remove_suffix(1);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
    }

    // A run of colons is one separator, so empty fields never appear.
    auto skip_colons = [&line] {
        while (!line.empty() && line.front() == ':')
            line.remove_prefix(1);
    };
    auto next_field = [&line, &skip_colons]() -> std::string_view {
        skip_colons();
        std::size_t end = line.find(':');
        // Without a colon, find gives npos and the field is the whole rest. The colon itself stays
        // in line for the next skip_colons: "5::abc:My: tape" gives 5, abc and "My: tape".
        std::string_view field = line.substr(0, end);
        line.remove_prefix(field.size());
        return field;
    };

    std::string_view freq = next_field();
    std::string_view loader_id = next_field();
    skip_colons();
    std::string_view loader_name = line;  // the rest, colons included
    if (freq.empty() || loader_id.empty() || loader_name.empty())
        return std::nullopt;
    if (scanner_id_protected(loader_id))
        return std::nullopt;

    scanner_row row;
    row.include = true;
    // A rating that is not a number does not reject the line: "x:abc:Tape" is kept with rating 0.
    row.freq = scanner_freq_parse(freq);
    row.loader_id = std::string(loader_id);
    row.loader_name = std::string(loader_name);
    return row;
}

std::vector<scanner_row> scanner_text_parse(std::string_view text)
{
    std::vector<scanner_row> rows;
    for (std::string_view chunk : scanner_text_chunks(text)) {
        if (auto row = scanner_line_parse(chunk))
            rows.push_back(std::move(*row));
    }
    return rows;
}

std::optional<std::vector<scanner_row>> scanner_file_read(const std::string &path)
{
    gchar *contents = nullptr;
    gsize length = 0;
    // Only a regular file: reading a FIFO would wait for a writer that may never come.
    if (!g_file_test(path.c_str(), G_FILE_TEST_IS_REGULAR) ||
        !g_file_get_contents(path.c_str(), &contents, &length, nullptr))
        return std::nullopt;
    // The length is passed along because a view made from the pointer alone would end at the first
    // zero byte.
    std::vector<scanner_row> rows = scanner_text_parse(std::string_view(contents, length));
    g_free(contents);
    return rows;
}

std::string scanner_text_format(const std::vector<scanner_row> &rows)
{
    std::string text;
    for (const scanner_row &row : rows) {
        text += std::to_string(row.freq);
        text += ':';
        text += row.loader_id;
        text += ':';
        // An empty description would make scanner_line_parse drop the line at the next reading, so
        // the row is kept by writing a placeholder.
        text += row.loader_name.empty() ? scanner_missing_description : row.loader_name;
        text += '\n';
    }
    return text;
}

bool scanner_file_write(const std::string &path, const std::vector<scanner_row> &rows, std::string *reason)
{
    return file_write_whole(path, scanner_text_format(rows), reason);
}

namespace {

std::vector<scanner_row> (*rows_reader)() = nullptr;

}  // namespace

void scanner_rows_provide(std::vector<scanner_row> (*read)()) { rows_reader = read; }

std::vector<scanner_row> scanner_rows_current()
{
    if (!rows_reader) {
        g_warning("scanner rows read before the Scanners page provided them");
        return {};
    }
    return rows_reader();
}
