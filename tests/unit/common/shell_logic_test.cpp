// Display-free rules of the shell: control masks, the tape test of the context menus, the About
// picture's month, the TAPHOME log lines and where the catalogues are looked up.
#include "common/shell_logic.h"

#include <gtest/gtest.h>

namespace {

// Runs tables of inputs and expected results through the shell's rules, which need no window:
// control_mask_field, is_tap_file_name, about_uses_december_picture, taphome_log_text and
// catalogue_dir. The tests share no state, so a new case is one more row in a table. Failure
// messages name the input, because the checks sit in loops.
TEST(ControlMask, DecodesEachTwoBitFieldFromOpenToRecord)
{
    using enum control_change;
    struct mask_case {
        unsigned mask;
        control_change fields[control_group_count];
    };
    // Group 0 sits in the lowest two bits, so a binary mask reads from right to left:
    // 0b10'00'01'00'10'01 gives 01 sensitive, 10 insensitive, 00 keep, 01 sensitive, 00 keep, 10
    // insensitive.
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
    // The last four characters must be exactly .tap or .TAP. Mixed case fails, a bare .tap passes,
    // and tap without the dot does not.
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
    // A variable that is set but empty prints nothing after the colon, which keeps it apart from
    // an unset one, shown as [none].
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
    // The build tree is the folder that holds build, here /src/build, with everything below it.
    // The match must end at a slash, or /src/build-other would count as inside.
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
    // A relative folder is joined to the program's own folder and the dots are not resolved:
    // /usr/bin/dorvanefe gives /usr/bin/../share/locale.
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

} // namespace
