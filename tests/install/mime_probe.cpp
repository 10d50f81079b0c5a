// Prints, for each file given, the MIME type the shared MIME database gives it (from its name
// and its first bytes, as a file manager guesses) and the desktop entry that opens that type:
//   <file> <type> <desktop id or "-">
// The databases come from XDG_DATA_DIRS and XDG_DATA_HOME, which the install test points at
// the installed tree.
#include <gio/gio.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

int main(int argc, char **argv)
{
    for (int i = 1; i < argc; ++i) {
        std::ifstream in(argv[i], std::ios::binary);
        if (!in) {
            std::fprintf(stderr, "cannot read %s\n", argv[i]);
            return 1;
        }
        std::string head(4096, '\0');
        in.read(head.data(), static_cast<std::streamsize>(head.size()));
        head.resize(static_cast<std::size_t>(in.gcount()));
        gboolean uncertain = FALSE;
        gchar *type = g_content_type_guess(argv[i], reinterpret_cast<const guchar *>(head.data()),
                                           head.size(), &uncertain);
        gchar *mime = g_content_type_get_mime_type(type);
        GAppInfo *handler = g_app_info_get_default_for_type(type, FALSE);
        std::printf("%s %s %s\n", argv[i], mime ? mime : type, handler ? g_app_info_get_id(handler) : "-");
        if (handler)
            g_object_unref(handler);
        g_free(mime);
        g_free(type);
    }
    return 0;
}
