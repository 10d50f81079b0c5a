// The widest of a column's texts, as the list views size their columns: the same text an exact
// measure of every text would pick, in fonts with and without neighbour adjustments, and
// for texts the estimate does not cover.
#include "report/text_width.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A made-up font: each character its own width, some neighbours closer or further apart,
// and optionally a ligature that makes "ffi" narrower (or wider) than its letters. Counts its
// calls.
struct fake_font {
    bool ligature = false;
    int ligature_change = -60;
    int calls = 0;

    static int width_of(unsigned char c)
    {
        if (c >= '0' && c <= '9')
            return c == '1' ? 50 : 70;  // not all digits alike
        if (c == 'W' || c == 'M')
            return 130;
        if (c == 'i' || c == 'l' || c == '.')
            return 30;
        if (c == '\t')
            return 400;
        if (c >= 0x80)
            return 95;  // every byte of a character outside ASCII
        return 80;
    }
    int operator()(std::string_view text)
    {
        ++calls;
        int w = 0;
        for (std::size_t i = 0; i < text.size(); ++i) {
            w += width_of(static_cast<unsigned char>(text[i]));
            if (i > 0) {
                const std::string_view pair = text.substr(i - 1, 2);
                if (pair == "AV" || pair == "VA")
                    w -= 25;
                if (pair == "17")
                    w += 9;
            }
        }
        if (ligature)
            for (std::size_t at = text.find("ffi"); at != std::string_view::npos; at = text.find("ffi", at + 1))
                w += ligature_change;
        return w;
    }
};

std::size_t widest_by_measuring_all(const std::vector<std::string> &texts, fake_font font)
{
    std::size_t best = 0;
    for (std::size_t i = 1; i < texts.size(); ++i)
        if (font(texts[i]) > font(texts[best]))
            best = i;
    return best;
}

TEST(text_width, finds_the_text_an_exact_measure_of_every_text_finds)
{
    struct {
        const char *what;
        bool ligature;
        std::vector<std::string> texts;
    } cases[] = {
        {"more letters, not wider", false, {"iiiiiiiii", "WW", "MMM", "lll.lll"}},
        {"kerning narrows the longer text", false, {"AVAVAVAV", "BBBBBBBB", "AVAVAVA"}},
        {"digits of different widths", false, {"11111", "1777", "9999", "17171", "1000"}},
        {"an empty text among them", false, {"", "A", ""}},
        {"Latin-1 letters", false, {"\xC3\x84\xC3\x96\xC3\x9C", "ABCD", "ab"}},
        {"a tab is measured, not estimated", false, {"WWWW", "i\ti", "MMM"}},
        {"a character outside Latin-1", false, {"WWWW", "\xE2\x96\x88\xE2\x96\x88\xE2\x96\x88", "MMM"}},
        {"a ligature in the text estimated widest", true, {"offiffiffi", "WWWWWWW", "MMMMMMMi", "abc"}},
        {"a ligature elsewhere", true, {"ffi", "WWWWWWWWW", "ffiffi"}},
        {"equals: the first one", false, {"ab", "AB", "ba"}},
    };
    for (const auto &c : cases) {
        fake_font font;
        font.ligature = c.ligature;
        text_width_finder finder([&font](std::string_view t) { return font(t); });
        const text_width_finder::widest_text found = finder.widest(c.texts);
        const std::size_t expected = widest_by_measuring_all(c.texts, font);
        EXPECT_EQ(found.position, expected) << c.what;
        EXPECT_EQ(found.width, font(c.texts[expected])) << c.what;
    }
}

TEST(text_width, no_texts_give_width_zero)
{
    fake_font font;
    text_width_finder finder([&font](std::string_view t) { return font(t); });
    const text_width_finder::widest_text found = finder.widest({});
    EXPECT_EQ(found.position, 0u);
    EXPECT_EQ(found.width, 0);
}

TEST(text_width, a_long_list_of_numbers_needs_few_measures_and_later_lists_fewer)
{
    fake_font font;
    text_width_finder finder([&font](std::string_view t) { return font(t); });
    std::vector<std::string> offsets;
    for (int i = 0; i < 10000; ++i)
        offsets.push_back(std::to_string(20 + i * 200L));
    EXPECT_EQ(finder.widest(offsets).position, widest_by_measuring_all(offsets, font));
    EXPECT_LT(font.calls, 200);
    const int first_calls = font.calls;
    offsets.push_back("99999999");
    EXPECT_EQ(finder.widest(offsets).position, offsets.size() - 1);
    EXPECT_LT(font.calls - first_calls, 10);  // characters and pairs are known by now
}

TEST(text_width, texts_with_the_letters_of_a_ligature_are_measured_from_then_on)
{
    // A ligature wider than its letters: a text with it can be the widest while its estimate is
    // not among the widest estimates.
    fake_font font;
    font.ligature = true;
    font.ligature_change = 300;
    text_width_finder finder([&font](std::string_view t) { return font(t); });
    // The four estimated widest have ligatures: the estimate is found wrong at once.
    const std::vector<std::string> first = {"ffiffiffiff", "ffiffiffifg", "ffiffiffifh", "ffiffiffifj", "WWWWWWWW"};
    EXPECT_EQ(finder.widest(first).position, widest_by_measuring_all(first, font));
    // Later lists: the one text with the ligature is estimated narrower than the rest.
    const std::vector<std::vector<std::string>> later = {
        {"MMMM", "WWWW", "MMMW", "WWWM", "WWMM", "ffiffi"},
        {"ffiffi", "MMMM", "WWWW", "MMMW", "WWWM", "WWMM"},
    };
    for (const std::vector<std::string> &texts : later)
        EXPECT_EQ(finder.widest(texts).position, widest_by_measuring_all(texts, font)) << texts[0];
}

TEST(text_width, a_ligature_in_one_list_leaves_the_estimate_to_texts_without_its_letters)
{
    // One file name with a ligature must not have every number of a large report measured.
    fake_font font;
    font.ligature = true;
    text_width_finder finder([&font](std::string_view t) { return font(t); });
    const std::vector<std::string> names = {"office", "ABC", "OFFICE"};
    EXPECT_EQ(finder.widest(names).position, widest_by_measuring_all(names, font));
    std::vector<std::string> offsets;
    for (int i = 0; i < 10000; ++i)
        offsets.push_back(std::to_string(20 + i * 200L));
    offsets.push_back("999999999");
    font.calls = 0;
    EXPECT_EQ(finder.widest(offsets).position, offsets.size() - 1);
    EXPECT_LT(font.calls, 200);
}

}  // namespace
