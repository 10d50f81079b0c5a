// Reading PRG files whole into memory for the viewers.
#include "prg/prg_file.h"

#include <glib.h>

#include "shell/i18n.h"

// Reads a whole file through GLib and copies it into bytes, replacing what was there; a failed
// read leaves bytes untouched and passes a translated message to error_cb if one is set. GLib's
// buffer and error are freed here on either path.
bool prg_file_load(const std::string &path, std::vector<std::uint8_t> &bytes, const prg_error_fn &error_cb)
{
    gchar *contents = nullptr;
    gsize length = 0;
    GError *error = nullptr;
    if (!g_file_get_contents(path.c_str(), &contents, &length, &error)) {
        if (error_cb) {
            gchar *text =
                g_strdup_printf(_("Could not load data from file '%s':\n\n%s"), path.c_str(), error->message);
            error_cb(text);
            g_free(text);
        }
        g_error_free(error);
        return false;
    }
    bytes.assign(reinterpret_cast<const std::uint8_t *>(contents),
                 reinterpret_cast<const std::uint8_t *>(contents) + length);
    g_free(contents);
    return true;
}
