// The options file user.ini through the real start-up: first start, next start, Save,
// Defaults, and files that cannot be read or written.
#include <glib.h>
#include <glib/gstdio.h>
#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <sys/stat.h>

#include <string>

#include "options/options_file.h"
#include "options/options_ui.h"
#include "common/app_state.h"
#include "common/ui_helpers.h"
#include "save_destinations.h"
#include "small_fs.h"
#include "ui_support.h"

namespace {

// A configuration folder of our own, so the test knows where user.ini lives.
struct config_home {
    // The initialisers run in declaration order, and folder and ini are built from the members
    // above them, so dir must stay first. They are computed once: a test that moves dir afterwards
    // must set folder and ini again, as the full-disk test does.
    std::string dir = ui::make_temp_dir("dorvanefe-config");
    std::string folder = dir + "/dorvanefe";
    std::string ini = folder + "/user.ini";
};

// Starts the application with XDG_CONFIG_HOME pointing at config.dir, so user.ini is looked for at
// config.ini. Whatever a test wants to be found there has to be in place before this call.
GtkWidget *start(const config_home &config, const std::string &console_dir = "")
{
    ui::start_options options;
    options.console_dir = console_dir;
    options.env = {{"XDG_CONFIG_HOME", config.dir}};
    return ui::start_app(options);
}

bool active(const char *name) { return gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(ui::w(name))) != FALSE; }
void set_active(const char *name, bool value) { gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(ui::w(name)), value); }
double tolerance() { return gtk_range_get_value(GTK_RANGE(ui::w("hscale_tolerance"))); }

// The check buttons' states right after the window is built.
struct default_state {
    const char *name;
    bool ticked;
};
// These are ticks as shown on the page, not values as stored in user.ini. Some keys are inverted:
// noid=true unticks checkbutton_noid, and an unticked checkbutton_noc64eof is saved as
// noc64eof=true.
constexpr default_state default_states[] = {
    {"checkbutton_debug", false},         {"checkbutton_noid", true},       {"checkbutton_noc64eof", true},
    {"checkbutton_docyberfault", true},   {"checkbutton_boostclean", false}, {"checkbutton_noaddpause", true},
    {"checkbutton_doprg", true},          {"checkbutton_prgunite", true},   {"checkbutton_extvisipatch", false},
    {"checkbutton_incsubdirs", false},    {"checkbutton_sortbycrc", false}, {"checkbutton_sine", false},
    {"checkbutton_preserve", false},      {"checkbutton_move_files_after_clean", false},
};

// Checks the tolerance, the font name and the check buttons against the defaults. changed names a
// button to leave out, and nullptr leaves none out; the null test comes first because a
// std::string must not be built from a null pointer. The names are compared as text, not as
// pointers.
void expect_defaults_except(const char *changed)
{
    EXPECT_EQ(tolerance(), 10);
    for (const default_state &s : default_states)
        if (!changed || std::string(changed) != s.name) {
            EXPECT_EQ(active(s.name), s.ticked) << s.name;
        }
    EXPECT_EQ(app_state.font_name, "lucida console 9");
}

}  // namespace

TEST(options_file, first_start_writes_the_default_text_in_a_private_folder)
{
    config_home config;
    start(config);

    EXPECT_EQ(options_path, config.ini);
    EXPECT_EQ(ui::read_file(config.ini), std::string(options_default_text));
    struct stat st {};
    ASSERT_EQ(g_stat(config.folder.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    EXPECT_NE(ui::text_view_text("textview_log").find("\nDefault options saved to:\n         " + config.ini + "\n\n"),
              std::string::npos);
    expect_defaults_except(nullptr);
}

TEST(options_file, next_start_applies_the_file)
{
    config_home config;
    g_mkdir_with_parents(config.folder.c_str(), 0700);
    // The file names a few keys, so the checks below cover three outcomes: a key that is present
    // is applied, an absent one such as noc64eof leaves the default, and the unknown group [other]
    // does not stop the rest from loading. automove is the key behind
    // checkbutton_move_files_after_clean.
    ui::write_file(config.ini,
                   "# written by hand\n[console_values]\ntolerance=15\n[console_flags]\nnoid=true\ndebug=true\n"
                   "doprg=false\n[frontend_flags]\nautomove=true\n[frontend_preferences]\nfont=Monospace 11\n"
                   "[other]\nunknown=1\n");
    start(config);

    EXPECT_EQ(tolerance(), 15);
    EXPECT_FALSE(active("checkbutton_noid"));
    EXPECT_TRUE(active("checkbutton_debug"));
    EXPECT_FALSE(active("checkbutton_doprg"));
    EXPECT_TRUE(active("checkbutton_prgunite"));  // its tick stays, it only becomes insensitive
    EXPECT_FALSE(GTK_WIDGET_SENSITIVE(ui::w("checkbutton_prgunite")));
    EXPECT_TRUE(active("checkbutton_noc64eof"));
    EXPECT_TRUE(active("checkbutton_move_files_after_clean"));
    EXPECT_EQ(app_state.font_name, "Monospace 11");
    EXPECT_NE(ui::text_view_text("textview_log").find("\nOptions loaded from:\n         " + config.ini + "\n\n"),
              std::string::npos);
    EXPECT_EQ(ui::text_view_text("textview_log").find("Default options"), std::string::npos);
}

TEST(options_file, only_present_keys_change_and_bad_tolerances_are_ignored)
{
    struct file_case {
        const char *text;
        const char *changed;  // the one check button that differs from its default
        double tolerance;
    };
    // A value that is no boolean is read as false. For docyberfault that clears the default tick;
    // for the inverted noaddpause, false means ticked, which is the default already, so nothing
    // changes. Tolerances of 16 and -1 fall outside the accepted range and leave 10, but text that
    // is no number is read as 0, which is in range and is therefore applied.
    const file_case cases[] = {
        {"[console_flags]\nnoid=true\n", "checkbutton_noid", 10},
        {"[console_flags]\ndocyberfault=maybe\n", "checkbutton_docyberfault", 10},
        {"[console_flags]\nnoaddpause=maybe\n", nullptr, 10},
        {"[console_values]\ntolerance=15\n", nullptr, 15},
        {"[console_values]\ntolerance=16\n", nullptr, 10},
        {"[console_values]\ntolerance=-1\n", nullptr, 10},
        {"[console_values]\ntolerance=not a number\n", nullptr, 0},
    };
    config_home config;
    start(config);
    for (const file_case &c : cases) {
        // The cases share one running application, so the widgets go back to the defaults first;
        // otherwise the 15 of one case would still show in the next, where 16 is ignored and 10
        // expected.
        options_restore_defaults();
        GKeyFile *file = g_key_file_new();
        ASSERT_TRUE(g_key_file_load_from_data(file, c.text, -1, G_KEY_FILE_NONE, nullptr)) << c.text;
        options_apply(file);
        g_key_file_free(file);
        EXPECT_EQ(tolerance(), c.tolerance) << c.text;
        for (const default_state &s : default_states)
            EXPECT_EQ(active(s.name), c.changed && std::string(c.changed) == s.name ? !s.ticked : s.ticked)
                << c.text << s.name;
    }
}

TEST(options_file, malformed_file_is_ignored_and_kept)
{
    config_home config;
    g_mkdir_with_parents(config.folder.c_str(), 0700);
    // Already the first line makes GLib refuse the whole text, because a key stands before any
    // group header. The later noid=true must therefore have no effect, and the tolerance stays at
    // 10 rather than 3.
    const std::string malformed = "tolerance=3\nthis is not a key file\n[console_flags\nnoid=true\n";
    ui::write_file(config.ini, malformed);
    start(config);

    expect_defaults_except(nullptr);
    EXPECT_EQ(ui::read_file(config.ini), malformed);
    std::string log = ui::text_view_text("textview_log");
    EXPECT_EQ(log.find("Options loaded from"), std::string::npos);
    EXPECT_EQ(log.find("Default options"), std::string::npos);

    // Only an explicit Save replaces it.
    ui::click("button_options_save_config");
    EXPECT_EQ(ui::status_text(), " Options saved to file");
    // The widgets still hold the defaults, so the save gives the default text plus the newline
    // that a save adds and the first-start file lacks.
    EXPECT_EQ(ui::read_file(config.ini), std::string(options_default_text) + "\n");
}

TEST(options_file, unreadable_file_is_ignored_and_save_failure_is_told)
{
    config_home config;
    // A folder where user.ini should be: it exists but can be neither read nor written, even by root.
    g_mkdir_with_parents(config.ini.c_str(), 0700);
    start(config);

    expect_defaults_except(nullptr);
    EXPECT_TRUE(g_file_test(config.ini.c_str(), G_FILE_TEST_IS_DIR));
    EXPECT_EQ(ui::text_view_text("textview_log").find("Options loaded from"), std::string::npos);

    ui::click("button_options_save_config");
    EXPECT_EQ(ui::status_text(),
              std::string(" Options could not be saved to file (") + config.ini + ": " + g_strerror(EISDIR) + ")");
    EXPECT_TRUE(g_file_test(config.ini.c_str(), G_FILE_TEST_IS_DIR));
}

TEST(options_file, save_replaces_a_link_at_user_ini_and_refuses_what_is_no_file)
{
    config_home config;
    start(config);
    // With debug ticked, the saved text differs from the default file, so finding debug=true below
    // proves that this save wrote it.
    set_active("checkbutton_debug", true);
    for (const save_destination_case &c : save_destination_cases()) {
        // Clears what the start or the previous case left at the path, so that
        // save_destination_make can put its own kind of entry there.
        g_remove(config.ini.c_str());
        ASSERT_TRUE(save_destination_make(config.ini, c.kind)) << c.what;
        ui::click("button_options_save_config");
        // An empty reason marks a kind of destination where the save must succeed. A link is then
        // gone from the path, replaced by a file of its own rather than written through; with a
        // reason, the status line has to quote it.
        if (c.reason.empty()) {
            EXPECT_EQ(ui::status_text(), " Options saved to file") << c.what;
            EXPECT_FALSE(g_file_test(config.ini.c_str(), G_FILE_TEST_IS_SYMLINK)) << c.what;
            EXPECT_NE(ui::read_file(config.ini).find("\ndebug=true\n"), std::string::npos) << c.what;
        } else {
            EXPECT_EQ(ui::status_text(),
                      " Options could not be saved to file (" + config.ini + ": " + c.reason + ")");
        }
        EXPECT_TRUE(save_destination_kept(config.ini, c.kind)) << c.what;
        EXPECT_TRUE(writer_leftovers(config.folder).empty()) << c.what;
        g_remove(save_link_target(config.ini).c_str());
    }
}

TEST(options_file, a_fifo_at_user_ini_neither_holds_the_start_nor_takes_the_save)
{
    config_home config;
    g_mkdir_with_parents(config.folder.c_str(), 0700);
    // Opening a FIFO for reading normally waits until a writer opens it. None does here, so a
    // start that opened user.ini that way would hang instead of failing a check.
    ASSERT_TRUE(save_destination_make(config.ini, save_destination::fifo));
    start(config);

    expect_defaults_except(nullptr);
    const std::string log = ui::text_view_text("textview_log");
    EXPECT_EQ(log.find("Options loaded from"), std::string::npos);
    EXPECT_EQ(log.find("Default options"), std::string::npos);
    ui::click("button_options_save_config");
    EXPECT_EQ(ui::status_text(), " Options could not be saved to file (" + config.ini + ": not a regular file)");
    EXPECT_TRUE(save_destination_kept(config.ini, save_destination::fifo));
}

TEST(options_file, save_on_a_full_disk_keeps_the_old_file_and_tells_why)
{
    small_fs fs(64 * 1024, "options-full");
    if (!fs.ok())
        GTEST_SKIP() << "cannot mount a small file system here";
    config_home config;
    config.dir = fs.path();
    config.folder = fs.file("dorvanefe");
    config.ini = config.folder + "/user.ini";
    start(config);
    ASSERT_EQ(options_path, config.ini);
    // The file an earlier save left: 861 bytes, with a comment of the user's.
    const std::string saved = ui::read_file(config.ini) + "\n";
    // The comment line takes up what is missing to 861 bytes: 2 for the hash and space, 1 for the
    // newline and the rest in equals signs. If saved had 500 bytes, 358 signs would be added, as 2
    // + 358 + 1 + 500 = 861. The subtraction is unsigned, so saved may have at most 858 bytes.
    const std::string old = "# " + std::string(861 - saved.size() - 3, '=') + "\n" + saved;
    ASSERT_EQ(old.size(), 861u);
    ui::write_file(config.ini, old);
    fs.fill();

    app_state.font_name = "DejaVu Sans Mono Oblique 11";
    ui::click("button_options_save_config");
    EXPECT_EQ(ui::status_text(),
              std::string(" Options could not be saved to file (") + config.ini + ": " + g_strerror(ENOSPC) + ")");
    // A save must not truncate the old file before the new text is stored, or the user's comment
    // and settings would be lost. A partly written helper file must not remain either.
    EXPECT_EQ(ui::read_file(config.ini), old);
    EXPECT_TRUE(writer_leftovers(config.folder).empty());
}

TEST(options_file, folder_that_cannot_be_made_falls_back_to_the_working_folder)
{
    config_home config;
    std::string blocker = config.dir + "/not-a-folder";
    ui::write_file(blocker, "x");
    std::string console = ui::make_temp_dir("dorvanefe-console");
    ui::start_options options;
    options.console_dir = console;
    // The path names a plain file, so no folder can be made below it. The test fills the start
    // options itself because start() would set XDG_CONFIG_HOME to config.dir.
    options.env = {{"XDG_CONFIG_HOME", blocker}};
    ui::start_app(options);

    EXPECT_EQ(options_path, console + "/user.ini");
    EXPECT_EQ(ui::read_file(console + "/user.ini"), std::string(options_default_text));
}

TEST(options_file, default_file_that_cannot_be_written_is_logged)
{
    config_home config;
    // A plain file where the dorvanefe folder should be: it exists, so it is used, and no
    // user.ini can be made inside it (whatever the rights of the user running the test).
    g_mkdir_with_parents(config.dir.c_str(), 0700);
    ui::write_file(config.folder, "not a folder");
    start(config);

    // The contrast with the fallback above: here the dorvanefe path exists, so config.ini stays
    // the chosen path and writing it fails with ENOTDIR. The options in the window must still be
    // the defaults.
    EXPECT_NE(ui::text_view_text("textview_log")
                  .find("\nDefault options could not be saved to:\n         " + config.ini + ": " +
                        g_strerror(ENOTDIR) + "\nTry to create the path manually and restart the application\n\n"),
              std::string::npos);
    EXPECT_EQ(ui::read_file(config.folder), "not a folder");
    expect_defaults_except(nullptr);
}

TEST(options_file, save_writes_the_widgets_with_a_final_newline)
{
    config_home config;
    start(config);

    ui::click("button_options_save_config");
    EXPECT_EQ(ui::status_text(), " Options saved to file");
    EXPECT_EQ(ui::read_file(config.ini), std::string(options_default_text) + "\n");

    // Unticking doprg leaves prgunite ticked but insensitive; the file records the tick.
    set_active("checkbutton_doprg", false);
    EXPECT_FALSE(GTK_WIDGET_SENSITIVE(ui::w("checkbutton_prgunite")));
    EXPECT_TRUE(active("checkbutton_prgunite"));
    set_active("checkbutton_noc64eof", false);
    ui::click("button_options_max_tolerance");
    EXPECT_EQ(tolerance(), 15);
    ui::click("button_options_save_config");
    std::string saved = ui::read_file(config.ini);
    EXPECT_NE(saved.find("tolerance=15\n"), std::string::npos);
    EXPECT_NE(saved.find("noc64eof=true\n"), std::string::npos);
    EXPECT_NE(saved.find("doprg=false\nprgunite=true\n"), std::string::npos);
    EXPECT_TRUE(saved.ends_with("font=lucida console 9\n"));

    set_active("checkbutton_doprg", true);
    EXPECT_TRUE(GTK_WIDGET_SENSITIVE(ui::w("checkbutton_prgunite")));
}

TEST(options_file, defaults_restore_widgets_and_font_but_not_the_file)
{
    config_home config;
    start(config);
    const std::string before = ui::read_file(config.ini);

    // Everything changed here is moved away from its default, so a control that the restore
    // forgets shows up below. Clearing doprg also greys prgunite, and its sensitivity has to come
    // back with the tick.
    set_active("checkbutton_debug", true);
    set_active("checkbutton_noid", false);
    set_active("checkbutton_doprg", false);
    set_active("checkbutton_move_files_after_clean", true);
    gtk_range_set_value(GTK_RANGE(ui::w("hscale_tolerance")), 3);
    font_apply("Serif Bold 14");

    ui::click("button_options_restore_defaults");
    expect_defaults_except(nullptr);
    EXPECT_TRUE(GTK_WIDGET_SENSITIVE(ui::w("checkbutton_prgunite")));
    // All five text views show the default font again: "lucida console 9" where that family is
    // installed, else the system's fixed-width face at the same size.
    EXPECT_EQ(app_state.font_name, "lucida console 9");
    const bool installed = ui::family_installed("lucida console");
    for (const char *name : {"textview_report", "textview_log", "textview_prgfiles_hex", "textview_prgfiles_dasm",
                             "textview_prgfiles_basic"}) {
        // The fonts are compared as parsed descriptions, so the spelling of the string does not
        // matter. pango_font_description_from_string returns a new description that the loop
        // frees; font_desc belongs to the widget's style and is left alone.
        PangoFontDescription *font =
            pango_font_description_from_string(installed ? "lucida console 9" : "monospace 9");
        GtkRcStyle *style = gtk_widget_get_modifier_style(ui::w(name));
        ASSERT_NE(style->font_desc, nullptr) << name;
        EXPECT_TRUE(pango_font_description_equal(style->font_desc, font)) << name;
        pango_font_description_free(font);
    }
    EXPECT_EQ(ui::read_file(config.ini), before);
}
