// The options file user.ini, read through GLib's key files.
#include "options/options_file.h"

#include "shell/text_printf.h"

#include <glib/gstdio.h>

#include <cstdarg>
#include <cstdio>

#include "shell/i18n.h"

std::string options_path;

namespace {

constexpr const char *group_values = "console_values";
constexpr const char *group_flags = "console_flags";
constexpr const char *group_frontend = "frontend_flags";
constexpr const char *group_preferences = "frontend_preferences";


const char *bool_text(bool value) { return value ? "true" : "false"; }

}  // namespace

bool options_key_inverted(std::string_view key) { return key.substr(0, 2) == "no"; }

options_read options_read_key_file(GKeyFile *file)
{
    options_read read;

    if (g_key_file_has_key(file, group_values, "tolerance", nullptr)) {
        // A value that is not a number reads as 0, which is in range.
        double tolerance = g_key_file_get_double(file, group_values, "tolerance", nullptr);
        if (tolerance >= options_tolerance_min && tolerance <= options_tolerance_max)
            read.tolerance = tolerance;
    }
    for (std::size_t i = 0; i < console_flag_keys.size(); ++i) {
        const char *key = console_flag_keys[i];
        if (!g_key_file_has_key(file, group_flags, key, nullptr))
            continue;
        // Anything unreadable counts as false.
        bool value = g_key_file_get_boolean(file, group_flags, key, nullptr) != FALSE;
        read.flags[i] = options_key_inverted(key) ? !value : value;
    }
    if (g_key_file_has_key(file, group_frontend, "automove", nullptr))
        read.automove = g_key_file_get_boolean(file, group_frontend, "automove", nullptr) != FALSE;
    if (g_key_file_has_key(file, group_preferences, "font", nullptr)) {
        if (gchar *font = g_key_file_get_string(file, group_preferences, "font", nullptr)) {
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
    std::string text = "# Dorvane Front End config file - do NOT edit\n";
    text += "[console_values]\n";
    text += text_printf(_("tolerance=%d\n"), static_cast<int>(values.tolerance));
    text += "[console_flags]\n";
    for (std::size_t i = 0; i < console_flag_keys.size(); ++i) {
        const char *key = console_flag_keys[i];
        bool stored = options_key_inverted(key) ? !values.flags[i] : values.flags[i];
        text += text_printf(_("%s=%s\n"), key, bool_text(stored));
    }
    text += "[frontend_flags]\n";
    text += text_printf(_("automove=%s\n"), bool_text(values.automove));
    text += "[frontend_preferences]\n";
    text += text_printf(_("font=%s\n"), values.font.c_str());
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

bool options_text_write(const std::string &path, std::string_view text)
{
    std::FILE *file = std::fopen(path.c_str(), "w");
    if (!file)
        return false;
    bool written = std::fwrite(text.data(), 1, text.size(), file) == text.size();
    if (std::fclose(file) != 0)
        written = false;
    return written;
}
