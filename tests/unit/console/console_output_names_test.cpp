// Names of the console's cleaned and converted copies.
#include "console/console_output_names.h"

#include <gtest/gtest.h>

TEST(console_output_names, clean_and_converted_names_follow_the_dump_rule)
{
    struct name_case {
        const char *base;
        const char *clean;
        const char *converted;
    };
    const name_case cases[] = {
        {"GAME.TAP", "clean.GAME.TAP", "converted.GAME.TAP"},
        {"x.TAP", "clean.x.TAP", "converted.x.TAP"},
        {"game.dmp", "clean.game.tap", "converted.game.tap"},
        {"GAME.DMP", "clean.GAME.tap", "converted.GAME.tap"},
        // Only the two spellings count; anything else keeps its name.
        {"game.Dmp", "clean.game.Dmp", "converted.game.Dmp"},
        {"game.dmp.bak", "clean.game.dmp.bak", "converted.game.dmp.bak"},
        // The last ".DMP" is cut even when the name ends in ".dmp".
        {"a.DMP.b.dmp", "clean.a.tap", "converted.a.tap"},
        {"a.dmp.b.dmp", "clean.a.dmp.b.tap", "converted.a.dmp.b.tap"},
        {".dmp", "clean..tap", "converted..tap"},
        {"noext", "clean.noext", "converted.noext"},
        {"", "clean.", "converted."},
    };
    for (const name_case &c : cases) {
        EXPECT_EQ(clean_output_name(c.base), c.clean) << c.base;
        EXPECT_EQ(converted_output_name(c.base), c.converted) << c.base;
    }
}

TEST(console_output_names, output_path_lies_beside_the_tape)
{
    EXPECT_EQ(console_output_path("clean.", "/t/game.dmp"), "/t/clean.game.tap");
    EXPECT_EQ(console_output_path("converted.", "/t/x.TAP"), "/t/converted.x.TAP");
    EXPECT_EQ(console_output_path("clean.", "/t/sub dir/o'k \"1\".tap"), "/t/sub dir/clean.o'k \"1\".tap");
}
