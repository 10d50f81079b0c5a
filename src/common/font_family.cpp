// Which font family the text views draw with.
#include "common/font_family.h"

#include <cctype>

namespace
{

// The name folded as the font configuration matches family names: no blanks, lower case.
std::string folded(std::string_view name)
{
    std::string out;
    // tolower is defined only for unsigned char values and EOF, so the cast keeps UTF-8 bytes
    // above 0x7F legal.
    for (char c : name)
        if (c != ' ' && c != '\t')
            out += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// True at the first configured family whose folded form equals a folded installed name: "Foo,
// DejaVu Sans" against "dejavu sans" fails on "foo", then matches on "dejavusans".
bool font_family_installed(std::string_view families, const std::vector<std::string> &installed)
{
    std::vector<std::string> known;
    known.reserve(installed.size());
    for (const std::string &name : installed)
        known.push_back(folded(name));
    while (!families.empty()) {
        const std::size_t comma = families.find(',');
        const std::string wanted = folded(families.substr(0, comma));
        // An empty entry, as between the commas of "A,,B", matches nothing.
        if (!wanted.empty())
            for (const std::string &name : known)
                if (name == wanted)
                    return true;
        // Must come before the step past the comma: npos + 1 wraps to 0 and the loop would never
        // end.
        if (comma == std::string_view::npos)
            break;
        families.remove_prefix(comma + 1);
    }
    return false;
}

} // namespace

std::string font_family_to_draw(std::string_view families, const std::vector<std::string> &installed)
{
    return font_family_installed(families, installed) ? std::string(families) : font_fallback_family;
}
