// The options file user.ini: its built-in default text, its keys, reading and writing it.
#pragma once

#include <glib.h>

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

// What a first start writes, and what "Defaults" brings back: 21 lines, no final newline.
inline constexpr std::string_view options_default_text =
    "# Dorvane Front End config file - do NOT edit\n"
    "[console_values]\n"
    "tolerance=10\n"
    "[console_flags]\n"
    "debug=false\n"
    "noid=false\n"
    "noc64eof=false\n"
    "docyberfault=true\n"
    "boostclean=false\n"
    "noaddpause=false\n"
    "doprg=true\n"
    "prgunite=true\n"
    "extvisipatch=false\n"
    "incsubdirs=false\n"
    "sortbycrc=false\n"
    "sine=false\n"
    "preserve=false\n"
    "[frontend_flags]\n"
    "automove=false\n"
    "[frontend_preferences]\n"
    "font=lucida console 9";

// The console switches kept in the group "console_flags", in file order; the check button of
// a key is "checkbutton_" followed by the key.
inline constexpr std::array<const char *, 13> console_flag_keys = {
    "debug",      "noid",         "noc64eof",   "docyberfault", "boostclean", "noaddpause", "doprg",
    "prgunite",   "extvisipatch", "incsubdirs", "sortbycrc",    "sine",       "preserve",
};
inline constexpr double options_tolerance_min = 0;
inline constexpr double options_tolerance_max = 15;

// Keys beginning with "no" store the opposite of their check button, which shows the positive form.
bool options_key_inverted(std::string_view key);

// The option widgets' states, as saved: every flag is its check button's state.
struct options_values {
    double tolerance = 10;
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
// Writes text to path (created or truncated); false when it cannot be written whole.
bool options_text_write(const std::string &path, std::string_view text);

// Full path of user.ini, settled once at start-up.
extern std::string options_path;
