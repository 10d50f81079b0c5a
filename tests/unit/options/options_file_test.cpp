// The options file: default text, keys, inversion, saving and the folder it lives in.
#include "options/options_file.h"

#include <glib.h>
#include <glib/gstdio.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <string>

#include "save_destinations.h"
#include "common/file_writer.h"
#include "scratch_dir.h"
#include "small_fs.h"

namespace {

std::size_t key_index(const char *key)
{
    auto it = std::find_if(console_flag_keys.begin(), console_flag_keys.end(),
                           [key](const char *k) { return std::string(k) == key; });
    return static_cast<std::size_t>(it - console_flag_keys.begin());
}

}  // namespace

TEST(options_default_text, twenty_one_lines_without_final_newline)
{
    EXPECT_EQ(std::count(options_default_text.begin(), options_default_text.end(), '\n'), 20);
    EXPECT_NE(options_default_text.back(), '\n');
    EXPECT_TRUE(options_default_text.starts_with("# Dorvane Front End config file - do NOT edit\n[console_values]\n"));
    EXPECT_TRUE(options_default_text.ends_with("[frontend_preferences]\nfont=lucida console 9"));
}

TEST(options_parse_text, default_text_gives_the_widgets_initial_states)
{
    auto read = options_parse_text(options_default_text);
    ASSERT_TRUE(read.has_value());
    EXPECT_EQ(read->tolerance, 10.0);
    // Check-button states: noid, noc64eof and noaddpause are stored false, so ticked.
    const bool ticked[] = {false, true, true, true, false, true, true, true, false, false, false, false, false};
    static_assert(std::size(ticked) == console_flag_keys.size());
    for (std::size_t i = 0; i < console_flag_keys.size(); ++i) {
        ASSERT_TRUE(read->flags[i].has_value()) << console_flag_keys[i];
        EXPECT_EQ(*read->flags[i], ticked[i]) << console_flag_keys[i];
    }
    EXPECT_EQ(read->automove, false);
    EXPECT_EQ(read->font, "lucida console 9");
}

TEST(options_parse_text, present_keys_only)
{
    struct read_case {
        const char *text;
        std::optional<double> tolerance;
        const char *flag;  // the only flag present, or null
        bool flag_state;
    };
    const read_case cases[] = {
        {"[console_flags]\nnoid=true\n", std::nullopt, "noid", false},
        {"[console_flags]\nnoid=banana\n", std::nullopt, "noid", true},
        {"[console_flags]\ndebug=banana\n", std::nullopt, "debug", false},
        {"[console_flags]\ndoprg=false\n", std::nullopt, "doprg", false},
        {"[console_values]\ntolerance=15\n", 15.0, nullptr, false},
        {"[console_values]\ntolerance=0\n", 0.0, nullptr, false},
        {"[console_values]\ntolerance=16\n", std::nullopt, nullptr, false},
        {"[console_values]\ntolerance=-1\n", std::nullopt, nullptr, false},
        {"[console_values]\ntolerance=abc\n", 0.0, nullptr, false},
        {"[console_values]\ntolerance=12.5\n", 12.5, nullptr, false},
        {"# only a comment\n[other]\nkey=1\n", std::nullopt, nullptr, false},
    };
    for (const read_case &c : cases) {
        auto read = options_parse_text(c.text);
        ASSERT_TRUE(read.has_value()) << c.text;
        EXPECT_EQ(read->tolerance, c.tolerance) << c.text;
        for (std::size_t i = 0; i < console_flag_keys.size(); ++i) {
            if (c.flag && i == key_index(c.flag))
                EXPECT_EQ(read->flags[i], c.flag_state) << c.text;
            else
                EXPECT_FALSE(read->flags[i].has_value()) << c.text << console_flag_keys[i];
        }
        EXPECT_FALSE(read->automove.has_value());
        EXPECT_FALSE(read->font.has_value());
    }
}

TEST(options_parse_text, not_a_key_file)
{
    const char *texts[] = {"this is not an ini file\n", "[unterminated group\nkey=1\n", "key=before any group\n"};
    for (const char *text : texts)
        EXPECT_FALSE(options_parse_text(text).has_value()) << text;
}

TEST(options_text_build, defaults_save_as_the_default_text_plus_newline)
{
    options_values values;
    values.tolerance = 10;
    const bool ticked[] = {false, true, true, true, false, true, true, true, false, false, false, false, false};
    std::copy(std::begin(ticked), std::end(ticked), values.flags.begin());
    values.font = "lucida console 9";
    EXPECT_EQ(options_text_build(values), std::string(options_default_text) + "\n");
}

TEST(options_text_build, inversion_and_truncation_round_trip)
{
    options_values values;
    values.tolerance = 14.9;
    values.flags.fill(false);  // every box cleared: the "no" keys are saved true
    values.flags[key_index("prgunite")] = true;
    values.automove = true;
    values.font = "Monospace Bold 12";
    std::string text = options_text_build(values);
    EXPECT_NE(text.find("tolerance=14\n"), std::string::npos);
    EXPECT_NE(text.find("noid=true\nnoc64eof=true\ndocyberfault=false\n"), std::string::npos);
    EXPECT_NE(text.find("noaddpause=true\ndoprg=false\nprgunite=true\n"), std::string::npos);
    EXPECT_NE(text.find("automove=true\n"), std::string::npos);
    EXPECT_TRUE(text.ends_with("font=Monospace Bold 12\n"));

    auto read = options_parse_text(text);
    ASSERT_TRUE(read.has_value());
    for (std::size_t i = 0; i < console_flag_keys.size(); ++i)
        EXPECT_EQ(read->flags[i], values.flags[i]) << console_flag_keys[i];
    EXPECT_EQ(read->tolerance, 14.0);
    EXPECT_EQ(read->automove, true);
    EXPECT_EQ(read->font, "Monospace Bold 12");
}

TEST(options_text_build, any_font_read_from_the_file_saves_and_reads_back)
{
    // user.ini may spell a font with the key file's escapes; saving it raw lost it, and a
    // line break made the whole saved file unreadable.
    for (const char *font : {"Mono\nspace 9", "Sans\t10", "C:\\fonts\\x 9", " leading blank", "trailing blank ",
                             "Monospace Bold 12"}) {
        options_values values;
        values.font = font;
        auto read = options_parse_text(options_text_build(values));
        ASSERT_TRUE(read.has_value()) << font;
        EXPECT_EQ(read->font, font);
    }
}

TEST(options_folder_resolve, created_private_or_falls_back)
{
    scratch_dir base("options-file");
    std::string config = base.file("config");  // missing too: created with it

    std::string folder = options_folder_resolve(config, "dorvanefe", "/fallback");
    EXPECT_EQ(folder, config + "/dorvanefe");
    struct stat st {};
    ASSERT_EQ(g_stat(folder.c_str(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    EXPECT_EQ(st.st_mode & 0777, 0700u);

    // Already there: used as it is.
    EXPECT_EQ(options_folder_resolve(config, "dorvanefe", "/fallback"), folder);

    // A file stands where the parent folder should be: nothing can be created.
    std::string blocker = base.file("plainfile");
    ASSERT_TRUE(g_file_set_contents(blocker.c_str(), "x", 1, nullptr));
    EXPECT_EQ(options_folder_resolve(blocker, "dorvanefe", "/fallback"), "/fallback");

    // The options text written whole, and a failure when the folder is missing.
    std::string path = folder + "/user.ini";
    ASSERT_TRUE(options_text_write(path, options_default_text));
    gchar *contents = nullptr;
    ASSERT_TRUE(g_file_get_contents(path.c_str(), &contents, nullptr, nullptr));
    EXPECT_EQ(std::string(contents), options_default_text);
    g_free(contents);
    EXPECT_FALSE(options_text_write(blocker + "/user.ini", "x"));
}

TEST(options_text_write, replaces_a_link_at_user_ini_and_refuses_what_is_no_file)
{
    for (const save_destination_case &c : save_destination_cases()) {
        scratch_dir dir("options-file");
        const std::string ini = dir.file("user.ini");
        ASSERT_TRUE(save_destination_make(ini, c.kind)) << c.what;
        std::string reason;
        const bool written = options_text_write(ini, options_default_text, &reason);
        if (c.reason.empty()) {
            EXPECT_TRUE(written) << c.what << ": " << reason;
            EXPECT_EQ(file_destination_at(ini), file_destination::regular) << c.what;
            const auto saved = dir.read("user.ini");
            EXPECT_EQ(std::string(saved->begin(), saved->end()), options_default_text) << c.what;
        } else {
            EXPECT_FALSE(written) << c.what;
            EXPECT_EQ(reason, ini + ": " + c.reason);
        }
        EXPECT_TRUE(save_destination_kept(ini, c.kind)) << c.what;
        EXPECT_TRUE(writer_leftovers(dir.path()).empty()) << c.what;
    }
}

TEST(options_text_write, a_full_disk_leaves_the_old_user_ini_byte_for_byte)
{
    small_fs fs(64 * 1024, "options-full");
    if (!fs.ok())
        GTEST_SKIP() << "cannot mount a small file system here";
    // An earlier save with a comment of the user's: 861 bytes, the font line last.
    options_values earlier;
    earlier.tolerance = 12;
    earlier.font = "DejaVu Sans Mono Oblique 11";
    const std::string saved = options_text_build(earlier);
    const std::string old = "# " + std::string(861 - saved.size() - 3, '=') + "\n" + saved;
    ASSERT_EQ(old.size(), 861u);
    ASSERT_TRUE(options_text_write(fs.file("user.ini"), old));
    fs.fill();

    options_values now = earlier;
    now.font = "Monospace 9";
    std::string reason;
    EXPECT_FALSE(options_text_write(fs.file("user.ini"), options_text_build(now), &reason));
    EXPECT_EQ(reason, fs.file("user.ini") + ": " + g_strerror(ENOSPC));
    gchar *contents = nullptr;
    gsize length = 0;
    ASSERT_TRUE(g_file_get_contents(fs.file("user.ini").c_str(), &contents, &length, nullptr));
    EXPECT_EQ(std::string(contents, length), old);
    g_free(contents);
    EXPECT_TRUE(writer_leftovers(fs.path()).empty());
}
