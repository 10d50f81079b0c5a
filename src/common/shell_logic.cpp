// Display-free rules of the application shell.
#include "common/shell_logic.h"

// Turns plain values into decisions and text without touching a widget or shared state. Each
// function works from its arguments alone, so they can be called in any order. The folder choice
// is the one with several steps: build tree first, then an absolute install folder, then one
// relative to the executable.
control_change control_mask_field(unsigned mask, std::size_t group)
{
    // Mask 0x0D is binary 1101: group 0 reads 1 (sensitive), group 1 reads 3 (insensitive), and
    // higher groups read 0 (keep).
    switch ((mask >> (2 * group)) & 3u) {
    case 0:
        return control_change::keep;
    case 1:
        return control_change::sensitive;
    default:
        return control_change::insensitive;
    }
}

bool is_tap_file_name(std::string_view path)
{
    return path.ends_with(".TAP") || path.ends_with(".tap");
}

bool about_uses_december_picture(int month)
{
    return month == 12;
}

std::string taphome_log_text(const std::optional<std::string> &taphome)
{
    // Written as they are: these lines are not looked up in the message catalogue.
    std::string text = "Dorvane Front End environment options:\n";
    text += "         TAPHOME: ";
    text += taphome ? *taphome + "\n" : std::string("[none]\n");
    return text;
}

std::string catalogue_dir(std::string_view exe_path, std::string_view build_locale_dir,
                          std::string_view install_locale_dir)
{
    std::string_view build_root = build_locale_dir;
    std::size_t slash = build_root.find_last_of('/');
    if (slash != std::string_view::npos && slash > 0) {
        build_root = build_root.substr(0, slash);
        // The slash test stops a sibling folder from matching: with root /src/build,
        // /src/build2/app shares the prefix but is not inside it.
        if (exe_path.size() > build_root.size() && exe_path.starts_with(build_root) &&
            exe_path[build_root.size()] == '/')
            return std::string(build_locale_dir);
    }
    if (install_locale_dir.starts_with('/'))
        return std::string(install_locale_dir);
    std::size_t exe_slash = exe_path.find_last_of('/');
    if (exe_slash == std::string_view::npos)
        return std::string(install_locale_dir);
    return std::string(exe_path.substr(0, exe_slash + 1)) + std::string(install_locale_dir);
}
