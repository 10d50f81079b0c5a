// The BASIC listing of any file.
#include "fuzz_targets.h"
#include "prg_checks.h"

#include "prg/basic_listing.h"

// Seeds the output with known text, so that overwriting it, or leaving a partial listing behind
// after a refusal, shows up.
int fuzz_basic(const std::uint8_t *data, std::size_t size)
{
    const std::span<const std::uint8_t> file(data, size);
    std::string out(fuzz_text_before);
    const bool listed = basic_listing(file, out);
    if (!FUZZ_CHECK(out.starts_with(fuzz_text_before), "the listing is appended"))
        return 0;
    if (!listed) {
        FUZZ_CHECK(out == fuzz_text_before, "a file that is no listing leaves the text as it was");
        return 0;
    }
    // The prefix check above keeps substr in range; it would throw on a text shorter than the
    // prefix.
    FUZZ_CHECK(fuzz_plain_text(std::string_view(out).substr(fuzz_text_before.size())), "");
    return 0;
}
