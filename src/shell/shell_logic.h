// Display-free rules of the application shell: control masks, the context-menu tape test,
// the About picture's month and the text of the System Log's environment lines.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

// Number of 2-bit fields (control groups) in a control mask: Open, Batch, Test, Clean, Convert, Record.
constexpr std::size_t control_group_count = 6;

enum class control_change { keep, sensitive, insensitive };

// What the 2-bit field of group (0 = Open ... 5 = Record) of mask asks for.
control_change control_mask_field(unsigned mask, std::size_t group);

// True when the report's tape image may be opened in the tape tools from a context menu:
// only names ending in ".TAP" or ".tap" qualify.
bool is_tap_file_name(std::string_view path);

// True for the month (1-12) in which the About box shows its December picture.
bool about_uses_december_picture(int month);

// The System Log lines written at start-up about TAPHOME (value absent when it is unset).
std::string taphome_log_text(const std::optional<std::string> &taphome);

// Where the message catalogues are: the build tree's folder when the program runs from the
// build tree (its executable lies under the folder holding build_locale_dir), else the installed one.
std::string catalogue_dir(std::string_view exe_path, std::string_view build_locale_dir,
                          std::string_view install_locale_dir);
