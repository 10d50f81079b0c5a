// The options file user.ini: its built-in default text, its keys, reading and writing it.
#pragma once

#include <glib.h>

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "options/console_options.h"

// The text of the options file: what Save writes for the given states (every line ends with a
// newline), and, built from the same lines, the built-in default text.
namespace options_text {

inline constexpr std::string_view comment_line = "# Dorvane Front End config file - do NOT edit\n";
// Groups and keys besides the console flags, whose keys are those of console_options.
inline constexpr const char *group_values = "console_values";
inline constexpr const char *key_tolerance = "tolerance";
inline constexpr const char *group_flags = "console_flags";
inline constexpr const char *group_frontend = "frontend_flags";
inline constexpr const char *key_automove = "automove";
inline constexpr const char *group_preferences = "frontend_preferences";
inline constexpr const char *key_font = "font";
inline constexpr std::string_view default_font = "lucida console 9";

// Appends to a character buffer, or only counts when it has none.
struct sink {
    char *out = nullptr;
    std::size_t size = 0;

    constexpr void put(std::string_view text)
    {
        for (char c : text) {
            if (out)
                out[size] = c;
            ++size;
        }
    }
    constexpr void put_int(int value)
    {
        if (value < 0)
            put("-");
        unsigned long long magnitude = value < 0 ? 0ull - static_cast<unsigned long long>(value)
                                                 : static_cast<unsigned long long>(value);
        char digits[24] = {};
        int n = 0;
        do {
            digits[n++] = static_cast<char>('0' + magnitude % 10);
            magnitude /= 10;
        } while (magnitude);
        while (n > 0)
            put(std::string_view(&digits[--n], 1));
    }
    constexpr void put_group(std::string_view group)
    {
        put("[");
        put(group);
        put("]\n");
    }
    constexpr void put_key(std::string_view key)
    {
        put(key);
        put("=");
    }
    constexpr void put_flag(std::string_view key, bool value)
    {
        put_key(key);
        put(value ? "true\n" : "false\n");
    }
};

// Writes the whole text; flags are the check buttons' states in console_options order.
constexpr void write(sink &out, int tolerance, const bool *flags, bool automove, std::string_view font)
{
    out.put(comment_line);
    out.put_group(group_values);
    out.put_key(key_tolerance);
    out.put_int(tolerance);
    out.put("\n");
    out.put_group(group_flags);
    for (std::size_t i = 0; i < console_options.size(); ++i)
        out.put_flag(console_options[i].key, console_options[i].stored_inverted ? !flags[i] : flags[i]);
    out.put_group(group_frontend);
    out.put_flag(key_automove, automove);
    out.put_group(group_preferences);
    out.put_key(key_font);
    out.put(font);
    out.put("\n");
}

constexpr std::array<bool, console_options.size()> default_flags()
{
    std::array<bool, console_options.size()> flags{};
    for (std::size_t i = 0; i < console_options.size(); ++i)
        flags[i] = console_options[i].ticked;
    return flags;
}

constexpr std::size_t default_size()
{
    sink counter;
    write(counter, static_cast<int>(console_tolerance_default), default_flags().data(), false, default_font);
    return counter.size;
}

inline constexpr auto default_chars = [] {
    std::array<char, default_size()> chars{};
    sink out{chars.data()};
    write(out, static_cast<int>(console_tolerance_default), default_flags().data(), false, default_font);
    return chars;
}();

}  // namespace options_text

// What a first start writes, and what "Defaults" brings back: the text Save writes for the
// page's initial states, without its final newline (21 lines).
inline constexpr std::string_view options_default_text(options_text::default_chars.data(),
                                                       options_text::default_chars.size() - 1);

// The console switches kept in the group "console_flags", in file order; the check button of
// a key is "checkbutton_" followed by the key.
inline constexpr auto console_flag_keys = [] {
    std::array<const char *, console_options.size()> keys{};
    for (std::size_t i = 0; i < console_options.size(); ++i)
        keys[i] = console_options[i].key;
    return keys;
}();

// The option widgets' states, as saved: every flag is its check button's state.
struct options_values {
    double tolerance = console_tolerance_default;
    std::array<bool, console_flag_keys.size()> flags{};
    bool automove = false;
    std::string font;
};

// What a key file asks for; absent values leave their widget as it is. Flags are already
// turned into check-button states, and the tolerance is only present when it is in range.
struct options_read {
    std::optional<double> tolerance;
    std::array<std::optional<bool>, console_flag_keys.size()> flags{};
    std::optional<bool> automove;
    std::optional<std::string> font;
};

// Reads the values present in a parsed options file.
options_read options_read_key_file(GKeyFile *file);
// Parses options text; absent when it is not a valid key file.
std::optional<options_read> options_parse_text(std::string_view text);
// The text Save writes (every line ends with a newline).
std::string options_text_build(const options_values &values);

// The folder for user.ini: folder_name inside config_dir, created with mode 0700 when
// missing; fallback_dir when it is missing and cannot be created.
std::string options_folder_resolve(const std::string &config_dir, const std::string &folder_name,
                                   const std::string &fallback_dir);
// Writes text to path whole, or leaves the file there as it was: false, with reason (when
// given) set to "<path>: <why>".
bool options_text_write(const std::string &path, std::string_view text, std::string *reason = nullptr);

// Full path of user.ini, settled once at start-up.
extern std::string options_path;
