// ISO-8859-1 to UTF-8.
#include "common/text_encoding.h"

#include <glib.h>

// Converts in two passes, one to size the result and one to write it, unless the input may be kept
// as it is.
std::string text_latin1_to_utf8(std::string_view text, latin1_input input, latin1_nul nul)
{
    // An empty view may hold a null pointer, which g_utf8_validate does not accept.
    if (text.empty())
        return {};
    if (input == latin1_input::utf8_kept &&
        g_utf8_validate(text.data(), static_cast<gssize>(text.size()), nullptr))
        return std::string(text);
    std::size_t length = 0;
    for (unsigned char c : text)
        length += c >= 0x80 ? 2 : c == 0 && nul == latin1_nul::dropped ? 0 : 1;
    std::string out;
    out.reserve(length);
    for (unsigned char c : text) {
        if (c < 0x80) {
            if (c != 0 || nul == latin1_nul::kept)
                out += static_cast<char>(c);
        } else {
            // ISO-8859-1 holds exactly the first 256 code points: two bytes from 0x80 on.
            out += static_cast<char>(0xC0 | (c >> 6));
            // For 0xE9 the lead byte is 0xC3 and this one 0xA9.
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}
