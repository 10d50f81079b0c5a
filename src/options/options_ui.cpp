// The Options page: loading, saving and restoring the options file, and the page's buttons.
#include "options/options_ui.h"

#include <gtk/gtk.h>

#include <string>

#include "options/options_file.h"
#include "shell/app_state.h"
#include "shell/i18n.h"
#include "shell/signal_handlers.h"
#include "shell/ui_helpers.h"

namespace {

// Carries the saved settings between the key file and the widgets of the main window. Loading goes
// from parsed keys through options_read into apply_read, which sets only the widgets whose values
// are present; saving gathers the widgets into options_values, turns them into text and writes it
// to options_path. options_init must run before a save, because it settles that path, and it needs
// the main window's widgets to exist already. Restoring the defaults takes the same route as
// loading, with the built-in text as its source.
std::string flag_widget_name(const char *key) { return std::string("checkbutton_") + key; }

GtkToggleButton *toggle(const std::string &name)
{
    GtkWidget *w = find_widget(app_state.main_window, name.c_str());
    return w ? GTK_TOGGLE_BUTTON(w) : nullptr;
}

// An absent value leaves its widget untouched, so a file holding only some of the keys changes
// only those settings. The flags arrive as button states: noid=false in the file becomes true here
// and checks checkbutton_noid.
void apply_read(const options_read &read)
{
    if (read.tolerance) {
        if (GtkWidget *scale = find_widget(app_state.main_window, "hscale_tolerance"))
            gtk_range_set_value(GTK_RANGE(scale), *read.tolerance);
    }
    // In file order, so that the PRG joining option follows "doprg" through its handler.
    for (std::size_t i = 0; i < console_flag_keys.size(); ++i) {
        if (!read.flags[i])
            continue;
        // This works on a greyed-out button too: with doprg=false and prgunite=true, the joining
        // option can end up insensitive but still checked.
        if (GtkToggleButton *button = toggle(flag_widget_name(console_flag_keys[i])))
            gtk_toggle_button_set_active(button, *read.flags[i]);
    }
    if (read.automove) {
        if (GtkToggleButton *button = toggle("checkbutton_move_files_after_clean"))
            gtk_toggle_button_set_active(button, *read.automove);
    }
    if (read.font)
        font_apply(*read.font);
}

// Starts from the struct's own defaults, so a widget that is not found yields 10 for the tolerance
// or false for a flag. The tolerance keeps its fraction here; options_text_build cuts it off, so
// 7.6 is saved as 7.
options_values read_widgets()
{
    options_values values;
    if (GtkWidget *scale = find_widget(app_state.main_window, "hscale_tolerance"))
        values.tolerance = gtk_range_get_value(GTK_RANGE(scale));
    for (std::size_t i = 0; i < console_flag_keys.size(); ++i) {
        if (GtkToggleButton *button = toggle(flag_widget_name(console_flag_keys[i])))
            values.flags[i] = gtk_toggle_button_get_active(button) != FALSE;
    }
    if (GtkToggleButton *button = toggle("checkbutton_move_files_after_clean"))
        values.automove = gtk_toggle_button_get_active(button) != FALSE;
    values.font = app_state.font_name;
    return values;
}

}  // namespace

void options_apply(GKeyFile *file) { apply_read(options_read_key_file(file)); }

bool options_save() { return options_text_write(options_path, options_text_build(read_widgets())); }

void options_restore_defaults()
{
    GKeyFile *file = g_key_file_new();
    if (g_key_file_load_from_data(file, options_default_text.data(), options_default_text.size(),
                                  G_KEY_FILE_KEEP_COMMENTS, nullptr))
        options_apply(file);
    g_key_file_free(file);
}

void options_init()
{
    gchar *cwd = g_get_current_dir();
    // The current directory serves as the fallback when the folder is missing and cannot be
    // created.
    std::string folder = options_folder_resolve(g_get_user_config_dir(), _("dorvanefe"), cwd);
    g_free(cwd);
    gchar *path = g_build_filename(folder.c_str(), _("user.ini"), nullptr);
    options_path = path;
    g_free(path);

    if (g_file_test(options_path.c_str(), G_FILE_TEST_EXISTS)) {
        // A file that cannot be read or parsed is left alone: the built-in defaults stay.
        GKeyFile *file = g_key_file_new();
        if (g_key_file_load_from_file(file, options_path.c_str(), G_KEY_FILE_KEEP_COMMENTS, nullptr)) {
            options_apply(file);
            log_append(std::string(_("\nOptions loaded from:\n         ")) + options_path + "\n\n");
        }
        g_key_file_free(file);
        return;
    }
    // First start: the widgets already show the defaults, so only the file is written.
    if (options_text_write(options_path, options_default_text)) {
        log_append(std::string(_("\nDefault options saved to:\n         ")) + options_path + "\n\n");
    } else {
        log_append(std::string(_("\nDefault options could not be saved to:\n         ")) + options_path + "\n" +
                   _("Try to create the path manually and restart the application\n\n"));
    }
}

void on_button_options_save_config_clicked(GtkButton *, gpointer)
{
    status_set(options_save() ? _(" Options saved to file") : _(" Options could not be saved to file"));
}

void on_button_options_restore_defaults_clicked(GtkButton *, gpointer) { options_restore_defaults(); }

void on_button_options_font_clicked(GtkButton *, gpointer) { font_choose(); }

void on_button_options_max_tolerance_clicked(GtkButton *, gpointer)
{
    if (GtkWidget *scale = find_widget(app_state.main_window, "hscale_tolerance"))
        gtk_range_set_value(GTK_RANGE(scale), options_tolerance_max);
}

// Only the sensitivity of the joining option changes; its checked state is kept and still saved.
void on_checkbutton_doprg_toggled(GtkToggleButton *button, gpointer)
{
    if (GtkWidget *unite = find_widget(app_state.main_window, "checkbutton_prgunite"))
        gtk_widget_set_sensitive(unite, gtk_toggle_button_get_active(button));
}
