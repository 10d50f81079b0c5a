// The release notes' text: its heading, the dated entries and the acknowledgements.
#include "shell/release_notes.h"

#include <gtest/gtest.h>

#include <array>
#include <cctype>
#include <sstream>
#include <string>

namespace {

// "08 Jan 2019": two-digit day, English month abbreviation, four-digit year.
bool is_date_line(const std::string &line)
{
    static constexpr std::array<const char *, 12> months = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                            "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    auto digits = [&](std::size_t from, std::size_t count) {
        for (std::size_t i = from; i < from + count; ++i)
            if (!std::isdigit(static_cast<unsigned char>(line[i])))
                return false;
        return true;
    };
    if (line.size() != 11 || line[2] != ' ' || line[6] != ' ' || !digits(0, 2) || !digits(7, 4))
        return false;
    for (const char *month : months)
        if (line.compare(3, 3, month) == 0)
            return true;
    return false;
}

// An item line begins " - "; the lines that continue it are indented by exactly one space.
bool is_item_line(const std::string &line)
{
    return line.starts_with(" - ") || (line.size() > 1 && line[0] == ' ' && line[1] != ' ');
}

TEST(ReleaseNotes, HeadingChangelogAndDatedEntries)
{
    std::istringstream text(release_notes_text());
    std::string line;
    std::getline(text, line);
    EXPECT_EQ(line, "Dorvane Front End 0.40");
    std::getline(text, line);
    EXPECT_EQ(line, "");
    std::getline(text, line);
    EXPECT_EQ(line, "Changelog:");
    std::getline(text, line);
    EXPECT_EQ(line, "");
    // Dated entries, then two acknowledgement sections ("Thanks:"), each a heading followed by
    // item lines and closed by an empty line (the last one by the end of the text).
    int dates = 0, sections = 0;
    bool in_block = false;
    while (std::getline(text, line)) {
        bool heading = !line.empty() && line[0] != ' ' && line.back() == ':';
        if (is_date_line(line)) {
            EXPECT_EQ(sections, 0) << "a dated entry after the acknowledgements: " << line;
            EXPECT_FALSE(in_block) << line;
            ++dates;
            in_block = true;
        } else if (heading) {
            EXPECT_FALSE(in_block) << line;
            ++sections;
            in_block = true;
        } else if (line.empty()) {
            EXPECT_TRUE(in_block) << "two empty lines in a row";
            in_block = false;
        } else {
            EXPECT_TRUE(in_block) << line;
            EXPECT_TRUE(is_item_line(line)) << line;
        }
    }
    EXPECT_GE(dates, 1);
    EXPECT_EQ(sections, 2);
}

} // namespace
