// Names of the files the console writes when it cleans or converts a tape image.
#include "console/console_output_names.h"

#include <glib.h>

namespace {

bool ends_with(const std::string &text, const char *tail)
{
    const std::string t(tail);
    return text.size() >= t.size() && text.compare(text.size() - t.size(), t.size(), t) == 0;
}

}  // namespace

std::string console_output_name(const std::string &prefix, const std::string &base_name)
{
    std::string name = prefix + base_name;
    // The console turns a DC2N dump into a TAP image: the dump extension gives way to ".tap".
    if (ends_with(name, ".DMP") || ends_with(name, ".dmp")) {
        std::string::size_type cut = name.rfind(".DMP");
        if (cut == std::string::npos)
            cut = name.rfind(".dmp");
        name.erase(cut);
        name += ".tap";
    }
    return name;
}

std::string clean_output_name(const std::string &base_name)
{
    return console_output_name("clean.", base_name);
}

std::string converted_output_name(const std::string &base_name)
{
    return console_output_name("converted.", base_name);
}

std::string console_output_path(const std::string &prefix, const std::string &tape_path)
{
    gchar *folder = g_path_get_dirname(tape_path.c_str());
    gchar *base = g_path_get_basename(tape_path.c_str());
    const std::string name = console_output_name(prefix, base);
    gchar *path = g_build_filename(folder, name.c_str(), nullptr);
    std::string result(path);
    g_free(path);
    g_free(base);
    g_free(folder);
    return result;
}
