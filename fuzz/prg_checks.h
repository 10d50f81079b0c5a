// What the three PRG text builders share: a text view can take their text, and their progress
// moves forward within the bar.
#pragma once

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "harness_support.h"
#include "prg/prg_file.h"

// Printable ASCII and line breaks only, so the text is valid UTF-8 whatever the file held.
inline bool fuzz_plain_text(std::string_view text)
{
    return std::all_of(text.begin(), text.end(),
                       [](char c) { return c == '\n' || (c >= 0x20 && c <= 0x7E); });
}

// Collects the fractions a builder reports.
struct fuzz_progress {
    std::vector<double> seen;
    prg_progress_fn callback()
    {
        return [this](double fraction) { seen.push_back(fraction); };
    }
    void check(const char *builder) const
    {
        for (std::size_t i = 0; i < seen.size(); ++i) {
            FUZZ_CHECK(seen[i] >= 0.0 && seen[i] <= 1.0, std::string(builder) + " progress within the bar");
            if (i > 0)
                FUZZ_CHECK(seen[i] >= seen[i - 1], std::string(builder) + " progress moves forward");
        }
    }
};

// A builder appends: what the text held before stays in front.
inline constexpr std::string_view fuzz_text_before = "before\n";
