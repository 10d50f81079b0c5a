// Widest texts from per-character widths and neighbour adjustments, checked by measuring.
#include "report/text_width.h"

#include <algorithm>
#include <utility>

#include "common/text_encoding.h"

namespace {

// How many of the texts estimated widest are measured; more than one, so that a font the
// estimate does not describe shows itself.
constexpr std::size_t checked_texts = 4;
// A font still unlike the estimate after this many rounds of checking is unlike it for every
// character: each round looks at every text again.
constexpr int checking_rounds = 8;

// The Latin-1 code of the character of UTF-8 text at pos, moving pos past it; -1 for any other
// character or a malformed byte.
int next_latin1(std::string_view text, std::size_t &pos)
{
    const unsigned char lead = static_cast<unsigned char>(text[pos]);
    if (lead < 0x80) {
        ++pos;
        return lead;
    }
    if ((lead & 0xFE) != 0xC2 || pos + 1 >= text.size())
        return -1;
    const unsigned char next = static_cast<unsigned char>(text[pos + 1]);
    if ((next & 0xC0) != 0x80)
        return -1;
    pos += 2;
    return ((lead & 0x1F) << 6) | (next & 0x3F);
}

// Characters drawn one after the other in a single line by any font: printable Latin-1 but
// the soft hyphen (which shows only at a line break). Controls, tabs and any character that
// may join its neighbours are left to the exact measure.
bool plain_character(int c) { return (c >= 0x20 && c < 0x7F) || (c >= 0xA1 && c <= 0xFF && c != 0xAD); }

// The one-character text of Latin-1 code c, as the views are given it.
std::string latin1_to_utf8(unsigned c)
{
    const char byte = static_cast<char>(c);
    return text_latin1_to_utf8(std::string_view(&byte, 1), latin1_input::always);
}

}  // namespace

text_width_finder::text_width_finder(std::function<int(std::string_view)> measure)
    : measure_(std::move(measure)), character_widths_(256, unknown), pair_adjustments_(256 * 256, unknown),
      distrusted_(256, false)
{
}

int text_width_finder::measured(std::string_view text)
{
    auto [it, added] = measured_.try_emplace(std::string(text), 0);
    if (added)
        it->second = measure_(text);
    return it->second;
}

int text_width_finder::character_width(unsigned c)
{
    int &w = character_widths_[c];
    if (w == unknown)
        w = measured(latin1_to_utf8(c));
    return w;
}

int text_width_finder::pair_adjustment(unsigned a, unsigned b)
{
    int &adjustment = pair_adjustments_[a * 256 + b];
    if (adjustment == unknown)
        adjustment = measured(latin1_to_utf8(a) + latin1_to_utf8(b)) - character_width(a) - character_width(b);
    return adjustment;
}

long long text_width_finder::estimate(std::string_view text)
{
    long long width = 0;
    int previous = -1;
    for (std::size_t pos = 0; pos < text.size();) {
        const int c = next_latin1(text, pos);
        if (!plain_character(c) || distrusted_[static_cast<unsigned>(c)])
            return -1;
        width += character_width(static_cast<unsigned>(c));
        if (previous >= 0)
            width += pair_adjustment(static_cast<unsigned>(previous), static_cast<unsigned>(c));
        previous = c;
    }
    return width;
}

void text_width_finder::distrust(std::string_view text)
{
    for (std::size_t pos = 0; pos < text.size();) {
        const int c = next_latin1(text, pos);
        if (c >= 0)
            distrusted_[static_cast<unsigned>(c)] = true;
    }
}

text_width_finder::widest_text text_width_finder::widest(const std::vector<std::string> &texts)
{
    // Only the characters' and pairs' widths are worth keeping from one list to the next.
    measured_.clear();
    widest_text best{0, -1};
    auto consider = [&best](std::size_t position, int width) {
        if (width > best.width || (width == best.width && position < best.position))
            best = {position, width};
    };
    // Until the widest estimates come out as measured: a text that does not distrusts its
    // characters, and the texts left are estimated again without them.
    std::vector<bool> considered(texts.size(), false);
    std::vector<std::pair<long long, std::size_t>> estimates;  // estimate, position
    estimates.reserve(texts.size());
    bool as_estimated = false;
    for (int round = 0; !as_estimated; ++round) {
        if (round == checking_rounds)
            distrusted_.assign(distrusted_.size(), true);
        estimates.clear();
        for (std::size_t i = 0; i < texts.size(); ++i) {
            if (considered[i])
                continue;
            const long long e = estimate(texts[i]);
            if (e < 0) {
                consider(i, measured(texts[i]));
                considered[i] = true;
            } else {
                estimates.emplace_back(e, i);
            }
        }
        const std::size_t checked = std::min(checked_texts, estimates.size());
        auto wider_first = [](const auto &a, const auto &b) {
            return a.first > b.first || (a.first == b.first && a.second < b.second);
        };
        std::partial_sort(estimates.begin(), estimates.begin() + static_cast<std::ptrdiff_t>(checked),
                          estimates.end(), wider_first);
        as_estimated = true;
        for (std::size_t k = 0; k < checked; ++k) {
            const std::size_t i = estimates[k].second;
            const int width = measured(texts[i]);
            considered[i] = true;
            consider(i, width);
            if (width != estimates[k].first) {
                as_estimated = false;
                distrust(texts[i]);
            }
        }
    }
    if (best.width < 0)
        best.width = 0;
    return best;
}
