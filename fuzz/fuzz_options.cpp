// user.ini as a stranger may write it: what the Options page takes from it and saves again
// reads back the same, and so do the values the page can hold.
#include "fuzz_targets.h"
#include "harness_support.h"

#include <glib.h>

#include <cmath>

#include "options/options_file.h"

namespace
{

// The Options page's widgets as a read file sets them: present values only.
void apply(const options_read &read, options_values &values)
{
    if (read.tolerance)
        values.tolerance = *read.tolerance;
    for (std::size_t i = 0; i < console_flag_keys.size(); ++i)
        if (read.flags[i])
            values.flags[i] = *read.flags[i];
    if (read.automove)
        values.automove = *read.automove;
    if (read.font)
        values.font = *read.font;
}

// Saves values and reads the saved text back: every value returns (the tolerance as the
// integer it is saved as).
void check_saved_reads_back(const options_values &values)
{
    const std::string text = options_text_build(values);
    const std::optional<options_read> read = options_parse_text(text);
    if (!FUZZ_CHECK(read, "saved options are a key file"))
        return;
    FUZZ_CHECK(read->tolerance && *read->tolerance == std::trunc(values.tolerance), "tolerance reads back");
    for (std::size_t i = 0; i < console_flag_keys.size(); ++i)
        FUZZ_CHECK(read->flags[i] && *read->flags[i] == values.flags[i],
                   std::string(console_flag_keys[i]) + " reads back");
    FUZZ_CHECK(read->automove && *read->automove == values.automove, "automove reads back");
    FUZZ_CHECK(read->font && *read->font == values.font, "font reads back: [" + values.font + "]");
}

} // namespace

int fuzz_options(const std::uint8_t *data, std::size_t size)
{
    fuzz_input in(data, size);
    const std::string_view text = in.rest_text();
    fuzz_input controls = in;
    const std::uint32_t states = controls.take_u32();

    const std::optional<options_read> defaults = options_parse_text(options_default_text);
    if (!FUZZ_CHECK(defaults, "the built-in defaults are a key file"))
        return 0;
    options_values values;
    apply(*defaults, values);

    // A file read at start-up, then saved.
    if (const std::optional<options_read> read = options_parse_text(text)) {
        if (read->tolerance)
            FUZZ_CHECK(*read->tolerance >= console_tolerance_min && *read->tolerance <= console_tolerance_max,
                       "");
        options_values from_file = values;
        apply(*read, from_file);
        check_saved_reads_back(from_file);
    }

    // Any state of the page: the text is the font, UTF-8 without NUL as the font chooser and
    // the file give it. A leading form feed comes from neither, and even GLib's own key files
    // drop it.
    options_values chosen;
    chosen.tolerance = states % 16;
    for (std::size_t i = 0; i < console_flag_keys.size(); ++i)
        chosen.flags[i] = ((states >> (4 + i)) & 1) != 0;
    chosen.automove = ((states >> 17) & 1) != 0;
    chosen.font = fuzz_c_string(text);
    if (g_utf8_validate(chosen.font.data(), static_cast<gssize>(chosen.font.size()), nullptr) &&
        !chosen.font.starts_with('\f'))
        check_saved_reads_back(chosen);
    return 0;
}
