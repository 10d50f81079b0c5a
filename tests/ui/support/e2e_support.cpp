// Shared set-up of the end-to-end tests that run the real stand-in console.
#include "e2e_support.h"

#include <glib.h>
#include <glib/gstdio.h>
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <filesystem>
#include <vector>

#include "shell/app_state.h"
#include "ui_support.h"

namespace e2e {

const std::string standin = std::string(TEST_BINARY_DIR) + "/tools/dorvane";
const std::string samples = std::string(DORVANEFE_SOURCE_DIR) + "/samples";

std::string join(const std::string &folder, const std::string &name) { return folder + "/" + name; }

bool exists(const std::string &path) { return g_file_test(path.c_str(), G_FILE_TEST_EXISTS); }

// The bytes go through memory and the mode is set last, since g_chmod needs the file to exist. A
// source that cannot be read gives an empty target.
void copy_file(const std::string &from, const std::string &to, int mode)
{
    ui::write_file(to, ui::read_file(from));
    g_chmod(to.c_str(), mode);
}

namespace {

// Folders made for this process; the destructor runs when the program ends.
struct made_folders {
    std::vector<std::string> folders;
    ~made_folders()
    {
        // The error_code overload reports a failed removal instead of throwing out of the
        // destructor, and the loop goes on to the next folder.
        std::error_code ignored;
        for (const std::string &folder : folders)
            std::filesystem::remove_all(folder, ignored);
    }
};

} // namespace

std::string temp_folder(const char *prefix)
{
    // Built on the first call and shared by later ones, so a single destructor at normal exit
    // covers every folder handed out.
    static made_folders made;
    made.folders.push_back(ui::make_temp_dir(prefix));
    return made.folders.back();
}

void console_folder_fill(const std::string &folder)
{
    // The copy needs execute permission to be started as a program; the list below keeps the
    // default 0644.
    copy_file(standin, join(folder, "dorvane"), 0755);
    copy_file(std::string(DORVANEFE_SOURCE_DIR) + "/tools/scanners.txt", join(folder, "scanners.txt"));
}

bool run_finished()
{
    return app_state.console_command.empty() && !app_state.console_running.load() &&
           gtk_widget_get_sensitive(ui::w("toolbutton_open_file"));
}

void run(const char *button)
{
    // ui::click emits the signal even on an insensitive widget, so a button that a user could not
    // press has to be caught here. A failed ASSERT returns from this function only, not from the
    // calling test.
    ASSERT_TRUE(gtk_widget_get_sensitive(ui::w(button))) << button;
    ui::click(button);
    // Without this check, a click that started nothing could satisfy run_finished at once and pass
    // for a completed run.
    ASSERT_FALSE(app_state.console_command.empty()) << button << " started no run";
    ASSERT_TRUE(ui::pump_until(run_finished, 20000)) << button << " did not complete";
    ui::pump_for(50);
}

void drop_and_test(const std::string &path)
{
    GtkSelectionData *data = g_slice_new0(GtkSelectionData); // gtk_selection_data_free takes a slice
    data->target = gdk_atom_intern_static_string("text/uri-list");
    data->display = gdk_display_get_default();
    gchar *uri = g_filename_to_uri(path.c_str(), nullptr, nullptr);
    gchar *uris[] = {uri, nullptr};
    // Fills data only for a target that can carry URIs, which is why target is set first.
    const bool set = gtk_selection_data_set_uris(data, uris);
    // The handlers run inside the emission, so uri and data can be freed straight after it.
    if (set)
        g_signal_emit_by_name(ui::w("mainwindow"), "drag-data-received", nullptr, 10, 10, data, 0u,
                              GDK_CURRENT_TIME);
    g_free(uri);
    gtk_selection_data_free(data);
    // Asserted only after both frees, because ASSERT_TRUE returns early and would leak them.
    ASSERT_TRUE(set);
    ASSERT_EQ(app_state.attached_file, path);
    ASSERT_FALSE(app_state.console_command.empty()) << "the drop started no Test";
    ASSERT_TRUE(ui::pump_until(run_finished, 20000)) << "the Test did not complete";
    ui::pump_for(50);
}

void choose(const char *menu_button, const char *item)
{
    GtkWidget *menu = gtk_menu_tool_button_get_menu(GTK_MENU_TOOL_BUTTON(ui::w(menu_button)));
    ASSERT_NE(menu, nullptr);
    GtkWidget *menu_item = ui::registered(menu, item);
    ASSERT_NE(menu_item, nullptr) << item;
    ui::click(menu_item);
}

} // namespace e2e
