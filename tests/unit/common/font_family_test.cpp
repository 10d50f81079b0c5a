// Which font family the text views draw with: the configured one when installed, else the
// fixed-width fallback.
#include "common/font_family.h"

#include <gtest/gtest.h>

namespace
{

TEST(FontFamily, ConfiguredFamilyWhenInstalledElseTheFixedWidthFallback)
{
    const std::vector<std::string> installed = {
        "DejaVu Sans", "DejaVu Sans Mono", "Noto Sans Mono", "Monospace", "Sans", "Lucida Console"};
    struct family_case {
        const char *families;
        const char *drawn;
    };
    const family_case cases[] = {
        {"Lucida Console", "Lucida Console"},
        {"lucida console", "lucida console"}, // the name stays as the user wrote it
        {"LucidaConsole", "LucidaConsole"},   // blanks do not count, as in the font configuration
        {"DejaVu Sans", "DejaVu Sans"},       // installed wins even when it is not fixed-width
        {"Courier New", "monospace"},
        {"Courier New,DejaVu Sans Mono", "Courier New,DejaVu Sans Mono"}, // any listed one will do
        {"Courier New, ,Andale", "monospace"},
        {"DejaVu", "monospace"}, // a name's beginning is not the name
        {"", "monospace"},
        {",", "monospace"},
    };
    for (const family_case &c : cases)
        EXPECT_EQ(font_family_to_draw(c.families, installed), c.drawn) << c.families;
    EXPECT_EQ(font_family_to_draw("Lucida Console", {}), "monospace");
}

} // namespace
