// printf-style formatting into a std::string.
#include "shell/text_printf.h"

#include <glib.h>

#include <cstdarg>

// GLib allocates a buffer to fit the text; it is copied and freed, null giving an empty string.
std::string text_printf(const char *format, ...)
{
    va_list args;
    va_start(args, format);
    gchar *text = g_strdup_vprintf(format, args);
    va_end(args);
    std::string result = text ? text : "";
    g_free(text);
    return result;
}
