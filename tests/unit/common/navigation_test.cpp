// The calls between pages: a filled slot gets the call as it was made; an empty one is a
// programming error that GLib warns of, and nothing else happens.
#include "common/navigation.h"

#include <glib.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Calls the five navigate functions twice, first with every slot of the global navigation empty
// and then with recording lambdas in them. Warnings reach this list through a GLib log handler,
// and forwarded calls land in seen, so both outcomes can be checked afterwards. The slots and the
// handler are shared by the whole program and are therefore put back at the end.
std::vector<std::string> warnings;

void keep_warning(const gchar *, GLogLevelFlags, const gchar *message, gpointer)
{
    warnings.emplace_back(message);
}

struct calls {
    long offset = 0, end_offset = 0;
    std::string attach;
    int attached = 0;
    int run_starts = 0;
    run_end_info run_end;
    int run_ends = 0;
};
// Global because the lambdas in the slots capture nothing and need a place to record into.
calls seen;

TEST(navigation, empty_slots_warn_and_filled_ones_pass_the_call_on)
{
    const navigation_slots before = navigation;
    // A null domain means messages logged without a domain; warnings logged under a named one
    // would not reach keep_warning.
    const guint handler = g_log_set_handler(nullptr, G_LOG_LEVEL_WARNING, keep_warning, nullptr);
    navigation = {};
    warnings.clear();
    navigate_show_in_analysis(10, 20);
    navigate_attach("/tapes/a.tap");
    navigate_attached();
    navigate_run_start();
    navigate_run_end({});
    // An assertion that ends the test, since the lines below index all five entries.
    ASSERT_EQ(warnings.size(), 5u);
    EXPECT_NE(warnings[0].find("show_in_analysis"), std::string::npos) << warnings[0];
    EXPECT_NE(warnings[1].find("attach"), std::string::npos) << warnings[1];
    EXPECT_NE(warnings[2].find("attached"), std::string::npos) << warnings[2];
    EXPECT_NE(warnings[3].find("run_start"), std::string::npos) << warnings[3];
    EXPECT_NE(warnings[4].find("run_end"), std::string::npos) << warnings[4];

    seen = {};
    navigation.show_in_analysis = [](long offset, long end_offset) { seen.offset = offset, seen.end_offset = end_offset; };
    navigation.attach = [](const std::string &path) { seen.attach = path; };
    navigation.attached = [] { ++seen.attached; };
    navigation.run_start = [] { ++seen.run_starts; };
    navigation.run_end = [](const run_end_info &run) { seen.run_end = run, ++seen.run_ends; };
    // Emptied again so that the check after the second round sees only warnings from filled slots.
    warnings.clear();
    navigate_show_in_analysis(10, 20);
    navigate_attach("/tapes/a.tap");
    navigate_attached();
    navigate_run_start();
    navigate_run_end({.batch = true, .report_written = true, .console_dir = "/console"});
    EXPECT_TRUE(warnings.empty());
    EXPECT_EQ(seen.offset, 10);
    EXPECT_EQ(seen.end_offset, 20);
    EXPECT_EQ(seen.attach, "/tapes/a.tap");
    EXPECT_EQ(seen.attached, 1);
    EXPECT_EQ(seen.run_starts, 1);
    EXPECT_EQ(seen.run_ends, 1);
    EXPECT_TRUE(seen.run_end.batch);
    EXPECT_TRUE(seen.run_end.report_written);
    EXPECT_EQ(seen.run_end.console_dir, "/console");

    g_log_remove_handler(nullptr, handler);
    navigation = before;
}

}  // namespace
