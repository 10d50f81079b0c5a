// The disassembly of any file, with either header setting and with or without comments.
#include "fuzz_targets.h"
#include "prg_checks.h"

#include "prg/dasm_listing.h"

// Lists the input less one control byte, then checks the result against the file's length, the
// progress reports, and the text added behind what out already held.
int fuzz_dasm(const std::uint8_t *data, std::size_t size)
{
    fuzz_input in(data, size);
    const std::uint8_t choice = in.take_byte();
    const std::span<const std::uint8_t> file = in.rest();
    dasm_options options;
    // The two low bits act independently: a choice of 2 gives exclude_header false and
    // auto_comment true.
    options.exclude_header = (choice & 1) != 0;
    options.auto_comment = (choice & 2) != 0;

    std::string out(fuzz_text_before);
    fuzz_progress progress;
    const bool listed = dasm_listing(file, options, out, progress.callback());
    // A file of exactly prg_header_size bytes counts as having no data, so false is expected for
    // it.
    if (!FUZZ_CHECK(listed == (file.size() > prg_header_size), "a file with data is listed"))
        return 0;
    progress.check("dasm");
    if (!FUZZ_CHECK(out.starts_with(fuzz_text_before), "the listing is appended"))
        return 0;
    if (!listed) {
        FUZZ_CHECK(out == fuzz_text_before, "nothing is appended for a file without data");
        return 0;
    }
    // The prefix check above guarantees out is long enough for this substr, which would throw on a
    // shorter string.
    FUZZ_CHECK(fuzz_plain_text(std::string_view(out).substr(fuzz_text_before.size())), "");
    return 0;
}
