// The options file user.ini, read through GLib's key files.
#include "options/options_file.h"

#include <glib/gstdio.h>

#include "common/file_writer.h"

std::string options_path;

using namespace options_text;

namespace {

// A font name as the key file holds it: a line break, a tab, a backslash or a leading blank
// written raw would not read back (a line break even spoils the whole file).
std::string font_value(const std::string &font)
{
    GKeyFile *file = g_key_file_new();
    g_key_file_set_string(file, group_preferences, key_font, font.c_str());
    gchar *value = g_key_file_get_value(file, group_preferences, key_font, nullptr);
    std::string escaped = value ? value : font;
    g_free(value);
    g_key_file_free(file);
    return escaped;
}

} // namespace

options_read options_read_key_file(GKeyFile *file)
{
    options_read read;

    if (g_key_file_has_key(file, group_values, key_tolerance, nullptr)) {
        // A value that is not a number reads as 0, which is in range.
        double tolerance = g_key_file_get_double(file, group_values, key_tolerance, nullptr);
        if (tolerance >= console_tolerance_min && tolerance <= console_tolerance_max)
            read.tolerance = tolerance;
    }
    for (std::size_t i = 0; i < console_options.size(); ++i) {
        const console_option &option = console_options[i];
        if (!g_key_file_has_key(file, group_flags, option.key, nullptr))
            continue;
        // Anything unreadable counts as false.
        bool value = g_key_file_get_boolean(file, group_flags, option.key, nullptr) != FALSE;
        read.flags[i] = option.stored_inverted ? !value : value;
    }
    if (g_key_file_has_key(file, group_frontend, key_automove, nullptr))
        read.automove = g_key_file_get_boolean(file, group_frontend, key_automove, nullptr) != FALSE;
    if (g_key_file_has_key(file, group_preferences, key_font, nullptr)) {
        if (gchar *font = g_key_file_get_string(file, group_preferences, key_font, nullptr)) {
            read.font = font;
            g_free(font);
        }
    }
    return read;
}

std::optional<options_read> options_parse_text(std::string_view text)
{
    GKeyFile *file = g_key_file_new();
    std::optional<options_read> read;
    if (g_key_file_load_from_data(file, text.data(), text.size(), G_KEY_FILE_KEEP_COMMENTS, nullptr))
        read = options_read_key_file(file);
    g_key_file_free(file);
    return read;
}

std::string options_text_build(const options_values &values)
{
    const int tolerance = static_cast<int>(values.tolerance);
    const std::string font = font_value(values.font);
    options_text::sink counter;
    options_text::write(counter, tolerance, values.flags.data(), values.automove, font);
    std::string text(counter.size, '\0');
    options_text::sink out{text.data()};
    options_text::write(out, tolerance, values.flags.data(), values.automove, font);
    return text;
}

std::string options_folder_resolve(const std::string &config_dir, const std::string &folder_name,
                                   const std::string &fallback_dir)
{
    gchar *folder = g_build_filename(config_dir.c_str(), folder_name.c_str(), nullptr);
    std::string result = folder;
    // The folder holds nobody else's business: private to the user.
    if (!g_file_test(folder, G_FILE_TEST_EXISTS) && g_mkdir_with_parents(folder, 0700) != 0)
        result = fallback_dir;
    g_free(folder);
    return result;
}

bool options_text_write(const std::string &path, std::string_view text, std::string *reason)
{
    return file_write_whole(path, text, reason);
}
