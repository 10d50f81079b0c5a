// scanners.txt as a stranger may write it: the pieces it is read in, the rows it gives, and
// the list saved and read again.
#include "fuzz_targets.h"
#include "harness_support.h"

#include "options/scanner_list.h"

int fuzz_scanners(const std::uint8_t *data, std::size_t size)
{
    fuzz_input in(data, size);
    const std::string_view text = in.rest_text();

    std::string joined;
    for (std::string_view chunk : scanner_text_chunks(text)) {
        FUZZ_CHECK(!chunk.empty() && chunk.size() <= scanner_line_chunk, "");
        joined += chunk;
    }
    FUZZ_CHECK(joined == text, "the pieces are the whole file");

    const std::vector<scanner_row> rows = scanner_text_parse(text);
    for (const scanner_row &row : rows) {
        FUZZ_CHECK(row.include, "a loaded scanner runs");
        FUZZ_CHECK(row.freq >= scanner_freq_min && row.freq <= scanner_freq_max, "rating in range");
        FUZZ_CHECK(!row.loader_id.empty() && row.loader_id.find(':') == std::string::npos,
                   "id [" + row.loader_id + "]");
        FUZZ_CHECK(!scanner_id_protected(row.loader_id), "the built-in row is never read");
        FUZZ_CHECK(!row.loader_name.empty() && row.loader_name.find('\n') == std::string::npos, "");
    }

    // Saved and read again, the list comes back, except rows whose line is longer than a
    // piece (read as several lines) and descriptions ending in a carriage return (which
    // belongs to the line ending).
    std::vector<scanner_row> kept;
    for (const scanner_row &row : rows) {
        const std::string line = scanner_text_format({row});
        if (line.size() <= scanner_line_chunk && !row.loader_name.ends_with('\r'))
            kept.push_back(row);
    }
    const std::vector<scanner_row> again = scanner_text_parse(scanner_text_format(kept));
    if (FUZZ_CHECK(again.size() == kept.size(), "saved rows read back"))
        for (std::size_t i = 0; i < kept.size(); ++i)
            FUZZ_CHECK(again[i].freq == kept[i].freq && again[i].loader_id == kept[i].loader_id &&
                           again[i].loader_name == kept[i].loader_name,
                       "row " + std::to_string(i));
    return 0;
}
