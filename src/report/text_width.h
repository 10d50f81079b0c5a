// The widest of many short texts, found with few calls of an exact but slow measure: the list
// views size their columns to the widest text of a report's entries without laying out every
// one of them.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

// Finds widest texts for one font. The width of a text of plain Latin letters, digits and
// signs is taken as the widths of its characters plus what the font adds or takes between
// each two neighbours (kerning), both measured once and kept; the few texts that come out
// widest are then measured exactly. One that is not as estimated shows that the font does more
// with its characters than that (a ligature of three letters): from then on every text with
// one of those characters is measured, and the widest of the others are checked again. Texts
// with other characters are always measured.
class text_width_finder {
public:
    // measure: the exact width of a text, in any unit (the same font for every call).
    explicit text_width_finder(std::function<int(std::string_view)> measure);

    // The position in texts of a widest one (the first of equals) and its exact width;
    // position 0 and width 0 for no texts.
    struct widest_text {
        std::size_t position = 0;
        int width = 0;
    };
    widest_text widest(const std::vector<std::string> &texts);

private:
    // The estimated width, or -1 for a text with characters the estimate does not cover.
    long long estimate(std::string_view text);
    // The font was found to draw text's characters otherwise than estimated.
    void distrust(std::string_view text);
    int measured(std::string_view text);
    int character_width(unsigned c);
    int pair_adjustment(unsigned a, unsigned b);

    std::function<int(std::string_view)> measure_;
    // By Latin-1 code (the only characters estimated), unknown until first needed.
    static constexpr int unknown = -(1 << 30);
    std::vector<int> character_widths_;
    std::vector<int> pair_adjustments_;
    // Exact widths of the texts measured so far.
    std::unordered_map<std::string, int> measured_;
    // By Latin-1 code: a text the estimate was wrong for held the character, so texts with it
    // are measured. Only those: one word with a ligature must not make every number of a report
    // of a million entries wait for its exact measure.
    std::vector<bool> distrusted_;
};
