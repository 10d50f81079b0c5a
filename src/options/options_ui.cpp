// The Options page: its widgets (the console options from their table), loading, saving and
// restoring the options file, and the page's buttons.
#include "options/options_ui.h"

#include <gtk/gtk.h>

#include <string>

#include "options/options_file.h"
#include "options/scanner_list_ui.h"
#include "common/app_state.h"
#include "common/i18n.h"
#include "common/ui_helpers.h"

namespace {

GtkToggleButton *toggle(const std::string &name)
{
    GtkWidget *w = find_widget(app_state.main_window, name.c_str());
    return w ? GTK_TOGGLE_BUTTON(w) : nullptr;
}

void apply_read(const options_read &read)
{
    if (read.tolerance) {
        if (GtkWidget *scale = find_widget(app_state.main_window, "hscale_tolerance"))
            gtk_range_set_value(GTK_RANGE(scale), *read.tolerance);
    }
    // In table order, so that an option that depends on another follows it through its handler.
    for (std::size_t i = 0; i < console_options.size(); ++i) {
        if (!read.flags[i])
            continue;
        if (GtkToggleButton *button = toggle(console_option_widget_name(console_options[i])))
            gtk_toggle_button_set_active(button, *read.flags[i]);
    }
    if (read.automove) {
        if (GtkToggleButton *button = toggle("checkbutton_move_files_after_clean"))
            gtk_toggle_button_set_active(button, *read.automove);
    }
    if (read.font)
        font_apply(*read.font);
}

options_values read_widgets()
{
    options_values values;
    if (GtkWidget *scale = find_widget(app_state.main_window, "hscale_tolerance"))
        values.tolerance = gtk_range_get_value(GTK_RANGE(scale));
    for (std::size_t i = 0; i < console_options.size(); ++i) {
        if (GtkToggleButton *button = toggle(console_option_widget_name(console_options[i])))
            values.flags[i] = gtk_toggle_button_get_active(button) != FALSE;
    }
    if (GtkToggleButton *button = toggle("checkbutton_move_files_after_clean"))
        values.automove = gtk_toggle_button_get_active(button) != FALSE;
    values.font = app_state.font_name;
    return values;
}

}  // namespace

void options_apply(GKeyFile *file) { apply_read(options_read_key_file(file)); }

bool options_save(std::string *reason)
{
    return options_text_write(options_path, options_text_build(read_widgets()), reason);
}

void options_restore_defaults()
{
    GKeyFile *file = g_key_file_new();
    if (g_key_file_load_from_data(file, options_default_text.data(), options_default_text.size(),
                                  G_KEY_FILE_KEEP_COMMENTS, nullptr))
        options_apply(file);
    g_key_file_free(file);
}

namespace {

// Settles the path of user.ini, then loads it or writes the defaults there.
void options_load()
{
    gchar *cwd = g_get_current_dir();
    std::string folder = options_folder_resolve(g_get_user_config_dir(), _("dorvanefe"), cwd);
    g_free(cwd);
    gchar *path = g_build_filename(folder.c_str(), _("user.ini"), nullptr);
    options_path = path;
    g_free(path);

    if (g_file_test(options_path.c_str(), G_FILE_TEST_EXISTS)) {
        // A file that cannot be read or parsed is left alone: the built-in defaults stay. Only a
        // regular file is read: a FIFO there would hold the start-up until someone writes to it.
        GKeyFile *file = g_key_file_new();
        if (g_file_test(options_path.c_str(), G_FILE_TEST_IS_REGULAR) &&
            g_key_file_load_from_file(file, options_path.c_str(), G_KEY_FILE_KEEP_COMMENTS, nullptr)) {
            options_apply(file);
            log_append(std::string(_("\nOptions loaded from:\n         ")) + options_path + "\n\n");
        }
        g_key_file_free(file);
        return;
    }
    // First start: the widgets already show the defaults, so only the file is written.
    std::string reason;
    if (options_text_write(options_path, options_default_text, &reason)) {
        log_append(std::string(_("\nDefault options saved to:\n         ")) + options_path + "\n\n");
    } else {
        // The path, with the system's reason after it.
        log_append(std::string(_("\nDefault options could not be saved to:\n         ")) + reason + "\n" +
                   _("Try to create the path manually and restart the application\n\n"));
    }
}

void on_button_options_save_config_clicked(GtkButton *, gpointer)
{
    std::string reason;
    if (options_save(&reason))
        status_set(_(" Options saved to file"));
    else
        status_set(std::string(_(" Options could not be saved to file")) + " (" + reason + ")");
}

void on_button_options_restore_defaults_clicked(GtkButton *, gpointer) { options_restore_defaults(); }

void on_button_options_font_clicked(GtkButton *, gpointer) { font_choose(); }

void on_button_options_max_tolerance_clicked(GtkButton *, gpointer)
{
    if (GtkWidget *scale = find_widget(app_state.main_window, "hscale_tolerance"))
        gtk_range_set_value(GTK_RANGE(scale), console_tolerance_max);
}

// An option that others depend on: they can be changed only while it is ticked.
void on_required_option_toggled(GtkToggleButton *, gpointer)
{
    options_dependents_update();
}

} // namespace

void options_startup()
{
    options_load();
    options_dependents_update();
}

void options_dependents_update()
{
    for (const console_option &option : console_options)
        if (const console_option *required = console_option_required(option)) {
            GtkWidget *dependent = find_widget(app_state.main_window, console_option_widget_name(option).c_str());
            GtkWidget *source = find_widget(app_state.main_window, console_option_widget_name(*required).c_str());
            if (dependent && source)
                gtk_widget_set_sensitive(dependent, gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(source)));
        }
}

namespace {

bool has_dependents(const console_option &required)
{
    for (const console_option &option : console_options)
        if (console_option_required(option) == &required)
            return true;
    return false;
}

// The console options in table order: a row that depends on another is indented beneath it;
// rows naming the same box share it.
void console_option_rows(widget_builder &b, GtkWidget *opts)
{
    GtkWidget *box = nullptr;
    const char *box_name = nullptr;
    for (const console_option &option : console_options) {
        const std::string name = console_option_widget_name(option);
        GtkWidget *parent = opts;
        guint padding = option.page_padding;
        if (option.page_box) {
            if (!box_name || g_strcmp0(box_name, option.page_box) != 0) {
                box = b.vbox(option.page_box);
                box_name = option.page_box;
                b.pack(opts, box, false, false, option.page_padding);
            }
            parent = box;
            padding = 0;
        } else {
            box_name = nullptr;
        }
        GtkWidget *check = b.check(name.c_str(), _(option.label), _(option.tooltip), option.ticked);
        if (option.requires_key) {
            const std::string align_name = std::string("alignment_") + option.key;
            GtkWidget *indent = b.alignment_padded(align_name.c_str(), 20);
            b.pack(parent, indent, false, false, padding);
            gtk_container_add(GTK_CONTAINER(indent), check);
        } else {
            b.pack(parent, check, false, false, padding);
        }
    }
}

void console_option_rows_connect(widget_builder &b)
{
    for (const console_option &option : console_options)
        if (has_dependents(option))
            b.connect(console_option_widget_name(option).c_str(), "toggled", G_CALLBACK(on_required_option_toggled),
                      const_cast<console_option *>(&option));
}

// The console location chooser builds a whole file dialog, with the folders, volumes and
// recent files it offers: it is built once the window is on screen (widget_builder::pack_later).
GtkWidget *console_location_build(widget_builder &b)
{
    GtkWidget *chooser = b.reg("filechooserbutton_dorvane_location",
                               gtk_file_chooser_button_new(_("Select Dorvane console location"),
                                                           GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER));
    b.connect("filechooserbutton_dorvane_location", "current_folder_changed",
              G_CALLBACK(on_filechooserbutton_dorvane_location_current_folder_changed));
    return chooser;
}

// Holds the chooser's place until then: a folder chooser shows as a combo box of a folder icon
// and a name, and this one is made of the same cells, so that the row keeps its height.
GtkWidget *console_location_placeholder()
{
    GtkListStore *store = gtk_list_store_new(1, G_TYPE_STRING);
    GtkTreeIter row;
    gtk_list_store_insert_with_values(store, &row, 0, 0, "", -1);
    GtkWidget *combo = gtk_combo_box_new_with_model(GTK_TREE_MODEL(store));
    g_object_unref(store);
    GtkCellRenderer *icon = gtk_cell_renderer_pixbuf_new();
    g_object_set(icon, "stock-id", GTK_STOCK_DIRECTORY, "stock-size", GTK_ICON_SIZE_MENU, nullptr);
    gtk_cell_layout_pack_start(GTK_CELL_LAYOUT(combo), icon, FALSE);
    GtkCellRenderer *name = gtk_cell_renderer_text_new();
    gtk_cell_layout_pack_start(GTK_CELL_LAYOUT(combo), name, TRUE);
    gtk_cell_layout_add_attribute(GTK_CELL_LAYOUT(combo), name, "text", 0);
    gtk_combo_box_set_active(GTK_COMBO_BOX(combo), 0);
    gtk_widget_set_sensitive(combo, FALSE);
    return combo;
}

}  // namespace

GtkWidget *options_page_build(widget_builder &b)
{
    GtkWidget *page = b.vbox("vbox_options_contents");
    GtkWidget *all = b.hbox("hbox_all_options");
    b.pack(page, all, true, true, 0);
    b.pack(page, b.reg("hseparator_options", gtk_hseparator_new()), false, false, 4);
    GtkWidget *picker = b.hbox("hboxexepathpicker");
    b.pack(page, picker, false, true, 4);

    GtkWidget *checks = b.vbox("vbox_options_checkboxes", 2);
    gtk_container_set_border_width(GTK_CONTAINER(checks), 2);
    b.pack(all, checks, true, true, 0);
    GtkWidget *buttons = b.vbox("vbox_options_buttons", 3);
    gtk_container_set_border_width(GTK_CONTAINER(buttons), 4);
    b.pack(all, buttons, false, true, 0);

    GtkWidget *frame =
        b.labelled_frame("frame_dorvane_options", "label_options_dorvane_specific", _(" Dorvane specific "));
    b.pack(checks, frame, true, true, 0);
    GtkWidget *align = b.alignment_padded("alignment_options", 12);
    gtk_container_add(GTK_CONTAINER(frame), align);
    GtkWidget *opts = b.vbox("vbox_dorvane_options");
    gtk_container_add(GTK_CONTAINER(align), opts);
    b.pack(checks,
           b.check("checkbutton_move_files_after_clean",
                   _("_Move files to their original folder after cleaning them (use with Dorvane 0.24 or older)"),
                   _("If this option is enabled then each cleaned file is moved to the folder where the source file "
                     "is (only required for Dorvane 0.24 or older)"),
                   false),
           false, false, 0);

    GtkWidget *scale_row = b.hbox("hbox_hscaleholder");
    b.pack(opts, scale_row, false, true, 10);
    GtkWidget *tolerance_label = b.label_left("label_options_read_tolerance", _("Read tolerance:"));
    b.pack(scale_row, tolerance_label, false, false, 5);
    GtkObject *adj =
        gtk_adjustment_new(console_tolerance_default, console_tolerance_min, console_tolerance_max, 1, 1, 0);
    GtkWidget *scale = b.reg("hscale_tolerance", gtk_hscale_new(GTK_ADJUSTMENT(adj)));
    gtk_widget_set_size_request(scale, 200, -1);
    gtk_scale_set_value_pos(GTK_SCALE(scale), GTK_POS_RIGHT);
    gtk_scale_set_digits(GTK_SCALE(scale), 0);
    gtk_range_set_update_policy(GTK_RANGE(scale), GTK_UPDATE_DISCONTINUOUS);
    b.pack(scale_row, scale, false, false, 0);
    GtkWidget *max_button = b.reg("button_options_max_tolerance", gtk_button_new());
    GtkWidget *max_align = b.reg("alignment_options_max_tolerance", gtk_alignment_new(0.5f, 0.5f, 0.0f, 0.0f));
    gtk_container_add(GTK_CONTAINER(max_button), max_align);
    gtk_container_add(GTK_CONTAINER(max_align), b.image("image_options_max_tolerance", GTK_STOCK_GOTO_LAST));
    b.tip(max_button, _("Set tolerance to its maximum value"));
    b.pack(scale_row, max_button, false, false, 8);

    console_option_rows(b, opts);

    b.pack(buttons,
           b.button_with_image("button_options_restore_defaults", "options_restore_defaults", GTK_STOCK_UNDO,
                               _("_Defaults"), _("Restore defaults")),
           false, false, 0);
    // "Font..." and "Save" are shown as they are under every message catalogue.
    b.pack(buttons,
           b.button_with_image("button_options_font", "options_font", GTK_STOCK_SELECT_FONT, "Font...",
                               _("Change font used in text areas")),
           false, false, 0);
    b.pack(buttons,
           b.button_with_image("button_options_save_config", "options_save_config", GTK_STOCK_SAVE, "Save",
                               _("Save options")),
           false, false, 0);

    b.pack(picker, b.label("label_dorvane_console_location", _("Dorvane console location: ")), false, false, 3);
    b.pack_later(picker, console_location_placeholder(), "filechooserbutton_dorvane_location",
                 console_location_build, true, true, 3);
    // GIO chooses its file system layer when it is first used, and logs the choice: it is chosen
    // at start, as before, and not in the middle of whatever asks for the chooser first.
    g_vfs_get_default();
    b.pack(picker, b.label("label_additional_parameters", _("Additional parameters:")), false, false, 3);
    GtkWidget *params = b.reg("comboboxentry_additional_params", gtk_combo_box_entry_new_text());
    gtk_combo_box_append_text(GTK_COMBO_BOX(params), "-20");
    gtk_combo_box_append_text(GTK_COMBO_BOX(params), "-16");
    b.pack(picker, params, true, true, 3);

    b.connect("button_options_max_tolerance", "clicked", G_CALLBACK(on_button_options_max_tolerance_clicked));
    console_option_rows_connect(b);
    b.connect("button_options_restore_defaults", "clicked", G_CALLBACK(on_button_options_restore_defaults_clicked));
    b.connect("button_options_font", "clicked", G_CALLBACK(on_button_options_font_clicked));
    b.connect("button_options_save_config", "clicked", G_CALLBACK(on_button_options_save_config_clicked));
    return page;
}
