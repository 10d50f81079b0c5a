// ISO-8859-1 to UTF-8.
#include "common/text_encoding.h"

#include <glib.h>
#include <gtest/gtest.h>

#include <string>

namespace {

using namespace std::string_literals;

TEST(text_latin1_to_utf8, keeps_utf8_or_reads_latin1_as_asked)
{
    constexpr latin1_input kept = latin1_input::utf8_kept;
    constexpr latin1_input always = latin1_input::always;
    struct encoding_case {
        std::string in;
        latin1_input input;
        latin1_nul nul;
        std::string out;
    } cases[] = {
        {"", kept, latin1_nul::kept, ""},
        {"", always, latin1_nul::kept, ""},
        {"TAP Name\n", always, latin1_nul::kept, "TAP Name\n"},
        {"caf\xc3\xa9", kept, latin1_nul::kept, "caf\xc3\xa9"},
        {"caf\xc3\xa9", always, latin1_nul::kept, "caf\xc3\x83\xc2\xa9"},
        {"caf\xe9", kept, latin1_nul::kept, "caf\xc3\xa9"},
        {"\x80\x9f\xa0\xff", kept, latin1_nul::kept, "\xc2\x80\xc2\x9f\xc2\xa0\xc3\xbf"},
        // Not UTF-8 although close to it: an overlong form, a surrogate, a cut sequence.
        {"\xc0\xaf", kept, latin1_nul::kept, "\xc3\x80\xc2\xaf"},
        {"\xed\xa0\x80", kept, latin1_nul::kept, "\xc3\xad\xc2\xa0\xc2\x80"},
        {"ab\xc3", kept, latin1_nul::kept, "ab\xc3\x83"},
        // A NUL makes even valid UTF-8 read as ISO-8859-1.
        {"\xc3\xa9\0z"s, kept, latin1_nul::kept, "\xc3\x83\xc2\xa9\0z"s},
        {"\xc3\xa9\0z"s, kept, latin1_nul::dropped, "\xc3\x83\xc2\xa9z"},
        {"a\0b\xff"s, kept, latin1_nul::dropped, "ab\xc3\xbf"},
        {"\0\0"s, always, latin1_nul::dropped, ""},
    };
    for (const encoding_case &c : cases)
        EXPECT_EQ(text_latin1_to_utf8(c.in, c.input, c.nul), c.out) << c.in;
}

// The same bytes as the GLib conversion the program used before, for every byte value.
TEST(text_latin1_to_utf8, agrees_with_glib_for_every_byte)
{
    std::string all;
    for (int c = 0; c < 256; ++c)
        all += static_cast<char>(c);
    gsize written = 0;
    gchar *glib =
        g_convert(all.data(), static_cast<gssize>(all.size()), "UTF-8", "ISO-8859-1", nullptr, &written, nullptr);
    ASSERT_NE(glib, nullptr);
    EXPECT_EQ(text_latin1_to_utf8(all, latin1_input::always), std::string(glib, written));
    EXPECT_EQ(text_latin1_to_utf8(all), std::string(glib, written));  // a NUL: not UTF-8
    g_free(glib);
}

}  // namespace
