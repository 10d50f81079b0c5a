// The hex dump of any file, with the built-in row layout and with a translated one.
#include "fuzz_targets.h"
#include "prg_checks.h"

#include "prg/hex_dump.h"

int fuzz_hex(const std::uint8_t *data, std::size_t size)
{
    fuzz_input in(data, size);
    const bool convert = (in.take_byte() & 1) != 0;
    const std::span<const std::uint8_t> file = in.rest();

    std::string out(fuzz_text_before);
    fuzz_progress progress;
    const bool listed = hex_dump(file, convert, out, progress.callback());
    if (!FUZZ_CHECK(listed == (file.size() > prg_header_size), "a file with data is dumped"))
        return 0;
    progress.check("hex");
    if (!FUZZ_CHECK(out.starts_with(fuzz_text_before), "the dump is appended"))
        return 0;
    if (!listed) {
        FUZZ_CHECK(out == fuzz_text_before, "nothing is appended for a file without data");
        return 0;
    }
    const std::string_view dump = std::string_view(out).substr(fuzz_text_before.size());
    FUZZ_CHECK(fuzz_plain_text(dump), "");
    const std::size_t rows = (file.size() - prg_header_size + 15) / 16;
    FUZZ_CHECK(static_cast<std::size_t>(std::count(dump.begin(), dump.end(), '\n')) == rows + 1,
               "one line per 16 bytes");

    // A catalogue that only changes the quotes of the character column gives the same dump
    // with other quotes (the column itself holds letters, digits, blanks and dots).
    hex_dump_texts texts = hex_dump_catalogue_texts();
    texts.column_quote = "|";
    std::string translated;
    hex_dump(file, convert, translated, {}, texts);
    std::string expected(dump);
    std::replace(expected.begin(), expected.end(), '\'', '|');
    FUZZ_CHECK(translated == expected, "translated row layout");
    return 0;
}
