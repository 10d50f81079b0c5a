// Shared set-up of the end-to-end tests that run the real stand-in console.
#include "e2e_support.h"

#include <glib.h>
#include <glib/gstdio.h>
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include "common/app_state.h"
#include "ui_support.h"

namespace e2e {

const std::string standin = std::string(TEST_BINARY_DIR) + "/tools/dorvane";
const std::string samples = std::string(DORVANEFE_SOURCE_DIR) + "/samples";

std::string temp_folder(const char *prefix) { return ui::make_temp_dir(prefix); }

void console_folder_fill(const std::string &folder)
{
    copy_file(standin, join(folder, "dorvane"), 0755);
    copy_file(std::string(DORVANEFE_SOURCE_DIR) + "/tools/scanners.txt", join(folder, "scanners.txt"));
}

void start_in(const folders &made, const std::vector<std::pair<std::string, std::optional<std::string>>> &env)
{
    console_folder_fill(made.console);
    ui::start_options options;
    options.console_dir = made.console;
    options.env = {{"TAPHOME", made.tapes}};
    // The caller's entries go after TAPHOME and start_app applies them in order, so an entry of
    // env can override it.
    options.env.insert(options.env.end(), env.begin(), env.end());
    ui::start_app(options);
}

bool standin_built() { return g_file_test(standin.c_str(), G_FILE_TEST_IS_EXECUTABLE); }

void fixture::SetUp()
{
    if (!standin_built())
        GTEST_SKIP() << "the stand-in console is not built: " << standin;
    start_();
    gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(ui::w("checkbutton_doprg")), TRUE);
    gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(ui::w("checkbutton_redirect_console_output")), TRUE);
}

// An idle program satisfies this too, so a caller first checks that a run has begun.
bool run_finished()
{
    return app_state.console_command.empty() && !app_state.console_running &&
           gtk_widget_get_sensitive(ui::w("toolbutton_open_file"));
}

void run(const char *button)
{
    ASSERT_TRUE(gtk_widget_get_sensitive(ui::w(button))) << button;
    ui::click(button);
    // Without this check a button that starts nothing would pass the wait below at once.
    ASSERT_FALSE(app_state.console_command.empty()) << button << " started no run";
    // The completion runs in one go: once the controls are back, the report and lists are shown.
    ASSERT_TRUE(ui::pump_until(run_finished, 20000)) << button << " did not complete";
}

void drop_and_test(const std::string &path)
{
    ASSERT_TRUE(ui::drop_files(ui::w("mainwindow"), {path}));
    ASSERT_EQ(app_state.attached_file, path);
    ASSERT_FALSE(app_state.console_command.empty()) << "the drop started no Test";
    ASSERT_TRUE(ui::pump_until(run_finished, 20000)) << "the Test did not complete";
}

void choose(const char *menu_button, const char *item)
{
    GtkWidget *menu = gtk_menu_tool_button_get_menu(GTK_MENU_TOOL_BUTTON(ui::w(menu_button)));
    ASSERT_NE(menu, nullptr);
    // The item is found by the name it is registered under on the menu, not by its label.
    GtkWidget *menu_item = ui::registered(menu, item);
    ASSERT_NE(menu_item, nullptr) << item;
    ui::click(menu_item);
}

} // namespace e2e
