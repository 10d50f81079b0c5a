// Display-free rules of the application shell: control masks, the context-menu tape test,
// the About picture's month and the text of the System Log's environment lines.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

// The operation controls, in toolbar order: each has a 2-bit field in a control mask, Open lowest.
enum class control : std::size_t { open, batch, test, clean, convert, record };
// Number of 2-bit fields (control groups) in a control mask.
constexpr std::size_t control_group_count = static_cast<std::size_t>(control::record) + 1;

enum class control_change { keep, sensitive, insensitive };

// What the 2-bit field of group (0 = Open ... 5 = Record) of mask asks for.
control_change control_mask_field(unsigned mask, std::size_t group);

// The field of one control in a mask: 0 keeps it, 1 makes it sensitive, 3 insensitive (2 too).
constexpr unsigned control_bits(control which, control_change change)
{
    const unsigned field = change == control_change::keep ? 0u : change == control_change::sensitive ? 1u : 3u;
    return field << (2 * static_cast<unsigned>(which));
}

// Test, Clean, Convert and Record, which work on the attached file, all changed alike.
constexpr unsigned controls_on_attached_file(control_change change)
{
    return control_bits(control::test, change) | control_bits(control::clean, change) |
           control_bits(control::convert, change) | control_bits(control::record, change);
}

// Nothing attached yet: only Open and Batch can be used (they are left as they are).
constexpr unsigned controls_mask_nothing_attached = controls_on_attached_file(control_change::insensitive);
// A file was attached: the operations on it become usable.
constexpr unsigned controls_mask_file_attached = controls_on_attached_file(control_change::sensitive);
// A batch scan ended: Open and Batch usable again, nothing attached to work on.
constexpr unsigned controls_mask_batch_done = control_bits(control::open, control_change::sensitive) |
                                              control_bits(control::batch, control_change::sensitive) |
                                              controls_on_attached_file(control_change::insensitive);

// True when the report's tape image may be opened in the tape tools from a context menu:
// only names ending in ".TAP" or ".tap" qualify.
bool is_tap_file_name(std::string_view path);

// True for the month (1-12) in which the About box shows its December picture.
bool about_uses_december_picture(int month);

// The System Log lines written at start-up about TAPHOME (value absent when it is unset).
std::string taphome_log_text(const std::optional<std::string> &taphome);

// Where the message catalogues are: the build tree's folder when the program runs from the
// build tree (its executable lies under the folder holding build_locale_dir), else the installed
// one. A relative install_locale_dir is taken from the executable's folder, so that an installed
// tree finds its catalogues wherever it was put.
std::string catalogue_dir(std::string_view exe_path, std::string_view build_locale_dir,
                          std::string_view install_locale_dir);
