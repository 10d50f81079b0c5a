// printf-style formatting into a std::string.
#include "common/text_printf.h"

#include <cstdio>

// Formats into a stack buffer first and, when the text is too long for it, formats again straight
// into the grown string; the variadic functions both wrap this one.
void append_vformat(std::string &out, const char *format, std::va_list args)
{
    // Listings format millions of short pieces: a stack buffer takes them without a second pass.
    char piece[256];
    std::va_list again;
    // Copied before the first vsnprintf, which uses up args.
    va_copy(again, args);
    const int length = std::vsnprintf(piece, sizeof piece, format, args);
    // 255 characters still fit beside the terminating NUL; 256 take the second pass. A zero or
    // negative length appends nothing.
    if (length > 0 && static_cast<std::size_t>(length) < sizeof piece)
        out.append(piece, static_cast<std::size_t>(length));
    else if (length > 0) {
        const std::size_t start = out.size();
        out.resize(start + static_cast<std::size_t>(length));
        std::vsnprintf(out.data() + start, static_cast<std::size_t>(length) + 1, format, again);
    }
    va_end(again);
}

void append_format(std::string &out, const char *format, ...)
{
    std::va_list args;
    va_start(args, format);
    append_vformat(out, format, args);
    va_end(args);
}

std::string text_printf(const char *format, ...)
{
    std::string text;
    std::va_list args;
    va_start(args, format);
    append_vformat(text, format, args);
    va_end(args);
    return text;
}
