// Display-free rules of the shell: control masks, the tape test of the context menus, the About
// picture's month, the TAPHOME log lines and where the catalogues are looked up.
#include "shell/release_notes.h"
#include "common/shell_logic.h"

#include <gtest/gtest.h>

#include <array>
#include <cctype>
#include <sstream>

namespace {

TEST(ControlMask, DecodesEachTwoBitFieldFromOpenToRecord)
{
    using enum control_change;
    struct mask_case {
        unsigned mask;
        control_change fields[control_group_count];
    };
    const mask_case cases[] = {
        {0, {keep, keep, keep, keep, keep, keep}},
        {controls_mask_nothing_attached, {keep, keep, insensitive, insensitive, insensitive, insensitive}},
        {controls_mask_file_attached, {keep, keep, sensitive, sensitive, sensitive, sensitive}},
        {controls_mask_batch_done, {sensitive, sensitive, insensitive, insensitive, insensitive, insensitive}},
        {0b10'00'01'00'10'01, {sensitive, insensitive, keep, sensitive, keep, insensitive}},
        {0xF000 | 1, {sensitive, keep, keep, keep, keep, keep}}, // bits past the twelve are ignored
    };
    for (const mask_case &c : cases)
        for (std::size_t group = 0; group < control_group_count; ++group)
            EXPECT_EQ(control_mask_field(c.mask, group), c.fields[group]) << "mask " << c.mask << " group " << group;
}

TEST(TapFileName, OnlyUpperOrLowerCaseTapQualifies)
{
    struct name_case {
        const char *path;
        bool tap;
    };
    const name_case cases[] = {
        {"/tapes/game.tap", true},   {"/tapes/GAME.TAP", true},  {"GAME.Tap", false},
        {"game.tAP", false},         {"/tapes/game.dmp", false}, {"", false},
        {".tap", true},              {"game.tap.dmp", false},    {"/tapes/converted.game.tap", true},
        {"tap", false},
    };
    for (const name_case &c : cases)
        EXPECT_EQ(is_tap_file_name(c.path), c.tap) << c.path;
}

TEST(AboutPicture, DecemberOnly)
{
    for (int month = 1; month <= 12; ++month)
        EXPECT_EQ(about_uses_december_picture(month), month == 12) << month;
}

TEST(TaphomeLog, NamesTheSettingOrNone)
{
    EXPECT_EQ(taphome_log_text(std::nullopt), "Dorvane Front End environment options:\n         TAPHOME: [none]\n");
    EXPECT_EQ(taphome_log_text(std::string("/home/me/tapes")),
              "Dorvane Front End environment options:\n         TAPHOME: /home/me/tapes\n");
    EXPECT_EQ(taphome_log_text(std::string("")), "Dorvane Front End environment options:\n         TAPHOME: \n");
}

TEST(CatalogueDir, BuildTreeWhenTheProgramRunsFromIt)
{
    struct dir_case {
        const char *exe;
        const char *expected;
    };
    const char *build = "/src/build/locale";
    const char *installed = "/usr/share/locale";
    const dir_case cases[] = {
        {"/src/build/dorvanefe", build},
        {"/src/build/tests/ui_shell_start_test", build},
        {"/usr/bin/dorvanefe", installed},
        {"/src/build-other/dorvanefe", installed}, // a sibling folder is not the build tree
        {"/src/buil", installed},
        {"", installed},
    };
    for (const dir_case &c : cases)
        EXPECT_EQ(catalogue_dir(c.exe, build, installed), c.expected) << c.exe;
}

TEST(CatalogueDir, RelativeInstalledFolderFollowsTheProgram)
{
    struct dir_case {
        const char *exe;
        const char *expected;
    };
    const char *build = "/src/build/locale";
    const char *relative = "../share/locale";
    const dir_case cases[] = {
        {"/usr/bin/dorvanefe", "/usr/bin/../share/locale"},
        {"/tmp/prefix/bin/dorvanefe", "/tmp/prefix/bin/../share/locale"},
        {"/src/build/dorvanefe", build}, // the build tree still wins
        {"dorvanefe", relative},         // no folder known: left as it is
        {"", relative},
    };
    for (const dir_case &c : cases)
        EXPECT_EQ(catalogue_dir(c.exe, build, relative), c.expected) << c.exe;
}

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
