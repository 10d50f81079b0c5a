// Which font family the text views draw with. Their columns (hex dump, disassembly, BASIC
// listing, the plain report, the System Log) only line up in a fixed-width face, and the
// default family is not installed everywhere.
#pragma once

#include <string>
#include <string_view>
#include <vector>

// The system's fixed-width family, drawn when none of the configured families is installed.
constexpr const char *font_fallback_family = "monospace";

// The family field to draw with: families (comma-separated) itself when one of them is
// installed, else the fixed-width fallback (also for an empty field). Names compare as the
// font configuration compares them, without regard to case or blanks.
std::string font_family_to_draw(std::string_view families, const std::vector<std::string> &installed);
