// The "Prg Files" page: the list of the console's PRG files, the routing of a file to one of
// the three views, the progress bar while a view is built, and the views' context-menu items.
#include "prg/prg_list_ui.h"

#include <gtk/gtk.h>

#include "prg/basic_listing.h"
#include "prg/dasm_listing.h"
#include "prg/hex_dump.h"
#include "common/app_state.h"
#include "common/file_writer.h"
#include "common/i18n.h"
#include "common/menus.h"
#include "common/text_encoding.h"
#include "common/ui_helpers.h"

namespace
{

// The hex buffer holds the whole dump of a file with 65,536 data bytes without growing.
constexpr std::size_t hex_capacity = 0x4A000;
// Room for 1,048,576 characters, reserved for the disassembly and the BASIC text alike. It is no
// limit: a longer text makes the string grow.
constexpr std::size_t listing_capacity = 0x100000;
// The decode after a selection waits so that the selecting click completes first.
constexpr guint decode_delay_ms = 250;

struct prg_view_widgets {
    const char *text_view;
    const char *file_name_entry;
};
// Indexed by prg_view.
constexpr prg_view_widgets prg_views[] = {
    {"textview_prgfiles_hex", "textentry_prg_hexview_filename"},
    {"textview_prgfiles_dasm", "textentry_prg_dasm_filename"},
    {"textview_prgfiles_basic", "textentry_prg_basic_filename"},
};
constexpr int prg_view_count = static_cast<int>(std::size(prg_views));
static_assert(prg_view_count == static_cast<int>(prg_view::basic) + 1, "one row per view");

const prg_view_widgets &widgets_of(prg_view view)
{
    return prg_views[static_cast<int>(view)];
}

// Set when a cursor change schedules a decode and cleared only after that decode has ended, so
// changes arriving in between are dropped.
bool prg_decode_pending = false;
// Folder of the last accepted foreign-file dialog, kept while the program runs; while it is empty
// the chooser picks its own start folder.
std::string foreign_prg_folder;
bool foreign_prg_all_files = false;

GtkWidget *widget(const char *name)
{
    return find_widget(app_state.main_window, name);
}

bool toggle_active(const char *name)
{
    return gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(widget(name)));
}

std::string prg_folder()
{
    gchar *folder = g_build_filename(app_state.console_dir.c_str(), "prg", nullptr);
    std::string result = folder;
    g_free(folder);
    return result;
}

// Fits the dialog to prg_error_fn, which passes only a message, by adding the main window.
void show_error(const std::string &message)
{
    error_dialog(app_state.main_window, message);
}

void show_progress(double fraction)
{
    progress_set(fraction);
}

// Name of the one selected row of the PRG list; false when no row is selected.
bool selected_name(std::string &name)
{
    GtkTreeModel *model = nullptr;
    GtkTreeIter iter;
    if (!tree_view_first_selected(GTK_TREE_VIEW(widget("treeview_prgfiles")), &model, &iter))
        return false;
    gchar *text = nullptr;
    gtk_tree_model_get(model, &iter, prg_col_name, &text, -1);
    const bool found = text != nullptr;
    if (found)
        name = text;
    g_free(text);
    return found;
}

// The console names its files in ISO-8859-1; the list and the name entries need UTF-8.
std::string shown_name(const std::string &name) { return text_latin1_to_utf8(name); }

// Shows a row's file name as text; the model keeps the name as the folder gave it, for the path.
void file_name_cell(GtkTreeViewColumn *, GtkCellRenderer *renderer, GtkTreeModel *model, GtkTreeIter *iter, gpointer)
{
    gchar *name = nullptr;
    gtk_tree_model_get(model, iter, prg_col_name, &name, -1);
    g_object_set(renderer, "text", name ? shown_name(name).c_str() : "", nullptr);
    g_free(name);
}

// Expects the raw name from the model. A name converted by shown_name can differ in its bytes and
// would then point to another file.
std::string path_in_prg_folder(const std::string &name)
{
    gchar *path = g_build_filename(prg_folder().c_str(), name.c_str(), nullptr);
    std::string result = path;
    g_free(path);
    return result;
}

// Builds one view's text from the file at path while the progress bar shows and the list
// cannot start another decode.
void decode_into_view(prg_view view, const std::string &path, const std::string &display_name)
{
    GtkWidget *bar = widget("progressbar_prg_files_processing");
    GtkWidget *list = widget("treeview_prgfiles");
    gtk_progress_bar_set_fraction(GTK_PROGRESS_BAR(bar), 0.0);
    gtk_progress_bar_set_text(GTK_PROGRESS_BAR(bar), _("Please wait, updating controls..."));
    gtk_widget_show(bar);
    while (gtk_events_pending())
        gtk_main_iteration();
    gtk_progress_bar_set_text(GTK_PROGRESS_BAR(bar), _("Processing..."));
    gtk_widget_set_sensitive(list, FALSE);
    switch (view) {
    case prg_view::hex:
        prg_render_hex(path, display_name);
        break;
    case prg_view::dasm:
        prg_render_dasm(path, display_name);
        break;
    case prg_view::basic:
        prg_render_basic(path, display_name);
        break;
    }
    gtk_widget_hide(bar);
    gtk_widget_set_sensitive(list, TRUE);
}

gboolean deferred_decode(gpointer)
{
    int page = gtk_notebook_get_current_page(GTK_NOTEBOOK(widget("notebook_prg_views")));
    if (page >= 0 && page < prg_view_count)
        prg_view_selected(static_cast<prg_view>(page));
    prg_decode_pending = false;
    gtk_widget_grab_focus(widget("treeview_prgfiles"));
    return FALSE;
}

void on_load_foreign_activate(GtkMenuItem *, gpointer view)
{
    prg_view_foreign(static_cast<prg_view>(GPOINTER_TO_INT(view)));
}

} // namespace

void prg_view_show(prg_view view, const std::string &text, const std::string &display_name)
{
    GtkTextBuffer *buffer = gtk_text_view_get_buffer(GTK_TEXT_VIEW(widget(widgets_of(view).text_view)));
    gtk_text_buffer_set_text(buffer, text.data(), static_cast<gint>(text.size()));
    gtk_entry_set_text(GTK_ENTRY(widget(widgets_of(view).file_name_entry)), display_name.c_str());
}

void prg_render_hex(const std::string &path, const std::string &display_name)
{
    std::string text;
    text.reserve(hex_capacity);
    hex_dump(path, toggle_active("checkbutton_prg_hex_convert"), text, show_progress, show_error);
    prg_view_show(prg_view::hex, text, display_name);
}

void prg_render_dasm(const std::string &path, const std::string &display_name)
{
    std::string text;
    text.reserve(listing_capacity);
    dasm_options options;
    options.exclude_header = toggle_active("checkbutton_prg_dasm_exclude");
    options.auto_comment = toggle_active("checkbutton_prg_dasm_comment");
    dasm_listing(path, options, text, show_progress, show_error);
    prg_view_show(prg_view::dasm, text, display_name);
}

void prg_render_basic(const std::string &path, const std::string &display_name)
{
    std::string text;
    text.reserve(listing_capacity);
    if (!basic_listing(path, text, show_error))
        text = basic_listing_invalid_text();
    prg_view_show(prg_view::basic, text, display_name);
}

void prg_startup()
{
    GtkTreeView *view = GTK_TREE_VIEW(widget("treeview_prgfiles"));
    GtkListStore *store = gtk_list_store_new(prg_column_count, G_TYPE_STRING);
    gtk_tree_sortable_set_sort_column_id(GTK_TREE_SORTABLE(store), prg_col_name, GTK_SORT_ASCENDING);
    GtkCellRenderer *renderer = gtk_cell_renderer_text_new();
    g_object_set_data(G_OBJECT(renderer), renderer_column_key, GINT_TO_POINTER(prg_col_name));
    GtkTreeViewColumn *column = gtk_tree_view_column_new_with_attributes(_(" File name "), renderer, nullptr);
    gtk_tree_view_column_set_cell_data_func(column, renderer, file_name_cell, nullptr, nullptr);
    gtk_tree_view_column_set_sort_column_id(column, prg_col_name);
    gtk_tree_view_append_column(view, column);
    gtk_tree_view_set_model(view, GTK_TREE_MODEL(store));
    g_object_unref(store);
}

void prg_run_start()
{
    GtkTreeView *view = GTK_TREE_VIEW(widget("treeview_prgfiles"));
    GtkTreeModel *model = gtk_tree_view_get_model(view);
    if (model) {
        g_object_ref(model);
        gtk_tree_view_set_model(view, nullptr);
        gtk_list_store_clear(GTK_LIST_STORE(model));
        gtk_tree_view_set_model(view, model);
        g_object_unref(model);
    }
    for (const auto &v : prg_views) {
        gtk_text_buffer_set_text(gtk_text_view_get_buffer(GTK_TEXT_VIEW(widget(v.text_view))), "", 0);
        gtk_entry_set_text(GTK_ENTRY(widget(v.file_name_entry)), "");
    }
}

void prg_run_end(const run_end_info &run)
{
    // A batch scan makes no PRG files of one tape, and Record makes none at all.
    if (run.report_written && !run.batch)
        prg_list_refresh(run.console_dir);
}

void prg_list_refresh(const std::string &console_dir)
{
    if (!toggle_active("checkbutton_doprg"))
        return;
    GtkTreeView *view = GTK_TREE_VIEW(widget("treeview_prgfiles"));
    GtkTreeModel *model = gtk_tree_view_get_model(view);
    if (!model)
        return;
    g_object_ref(model);
    gtk_tree_view_set_model(view, nullptr);
    GtkListStore *store = GTK_LIST_STORE(model);
    gtk_list_store_clear(store);
    gchar *folder = g_build_filename(console_dir.c_str(), "prg", nullptr);
    // A missing or unreadable folder leaves the list empty without a word.
    if (GDir *dir = g_dir_open(folder, 0, nullptr)) {
        // Every entry is listed, sub-folders and other files too.
        while (const gchar *name = g_dir_read_name(dir)) {
            GtkTreeIter iter;
            gtk_list_store_insert_with_values(store, &iter, -1, prg_col_name, name, -1);
        }
        g_dir_close(dir);
    }
    g_free(folder);
    gtk_tree_view_set_model(view, model);
    g_object_unref(model);
}

void prg_view_selected(prg_view view)
{
    std::string name;
    if (!selected_name(name))
        return;
    decode_into_view(view, path_in_prg_folder(name), shown_name(name));
    gtk_notebook_set_current_page(GTK_NOTEBOOK(widget("notebook_prg_views")), static_cast<gint>(view));
}

void prg_view_foreign(prg_view view)
{
    GtkWidget *dialog = filechooserdialog_open_file_build();
    GtkFileChooser *chooser = GTK_FILE_CHOOSER(dialog);
    gtk_window_set_title(GTK_WINDOW(dialog), _("Select a PRG file"));
    GtkFileFilter *prg_filter = gtk_file_filter_new();
    gtk_file_filter_set_name(prg_filter, _("  PRG files (*.PRG) "));
    gtk_file_filter_add_pattern(prg_filter, "*.PRG");
    gtk_file_filter_add_pattern(prg_filter, "*.Prg");
    gtk_file_filter_add_pattern(prg_filter, "*.prg");
    GtkFileFilter *all_filter = gtk_file_filter_new();
    gtk_file_filter_set_name(all_filter, _("  All files (*.*) "));
    gtk_file_filter_add_pattern(all_filter, "*");
    gtk_file_chooser_add_filter(chooser, prg_filter);
    gtk_file_chooser_add_filter(chooser, all_filter);
    gtk_file_chooser_set_filter(chooser, foreign_prg_all_files ? all_filter : prg_filter);
    if (!foreign_prg_folder.empty())
        gtk_file_chooser_set_current_folder(chooser, foreign_prg_folder.c_str());

    if (gtk_dialog_run(GTK_DIALOG(dialog)) != GTK_RESPONSE_OK) {
        gtk_widget_destroy(dialog);
        return;
    }
    gchar *path = gtk_file_chooser_get_filename(chooser);
    gchar *folder = gtk_file_chooser_get_current_folder(chooser);
    if (folder)
        foreign_prg_folder = folder;
    g_free(folder);
    foreign_prg_all_files = gtk_file_chooser_get_filter(chooser) != prg_filter;
    gtk_widget_destroy(dialog);
    if (!path)
        return;
    gchar *display_name = g_filename_display_basename(path);
    // The menu item sits in the view that is in front, so the page stays.
    decode_into_view(view, path, display_name);
    g_free(display_name);
    g_free(path);
}

void prg_save_copy()
{
    std::string name;
    if (!selected_name(name))
        return;
    const std::string source = path_in_prg_folder(name);
    GtkWidget *dialog = filechooserdialog_save_generic_build();
    GtkFileChooser *chooser = GTK_FILE_CHOOSER(dialog);
    gtk_window_set_title(GTK_WINDOW(dialog), _("Save a copy of a PRG file"));
    // The console names its files in ISO-8859-1; a name that already is UTF-8 stays as it is.
    gtk_file_chooser_set_current_name(chooser, text_latin1_to_utf8(name).c_str());
    if (!app_state.report_dir.empty())
        gtk_file_chooser_set_current_folder(chooser, app_state.report_dir.c_str());
    gtk_file_chooser_set_do_overwrite_confirmation(chooser, TRUE);
    gtk_dialog_set_default_response(GTK_DIALOG(dialog), GTK_RESPONSE_OK);

    if (gtk_dialog_run(GTK_DIALOG(dialog)) == GTK_RESPONSE_OK) {
        if (gchar *target = gtk_file_chooser_get_filename(chooser)) {
            // The message names the file that failed, the copy or the console's file.
            std::string reason;
            if (!file_copy_whole(source, target, &reason))
                log_append(reason + "\n");
            g_free(target);
        }
    }
    gtk_widget_destroy(dialog);
}

namespace
{

void on_treeview_prgfiles_cursor_changed(GtkTreeView *, gpointer)
{
    // One decode however many cursor changes arrive while it is pending or running.
    if (prg_decode_pending)
        return;
    prg_decode_pending = true;
    // The main loop calls deferred_decode after the delay, and that call resets the flag for the
    // next cursor change.
    g_timeout_add(decode_delay_ms, deferred_decode, nullptr);
}

void on_textview_prgfiles_populate_popup(GtkTextView *view, GtkMenu *menu, gpointer)
{
    int kind = static_cast<int>(prg_view::hex);
    for (int k = 0; k < prg_view_count; ++k)
        if (GTK_WIDGET(view) == widget(prg_views[k].text_view))
            kind = k;
    text_menu_prepend(menu, gtk_image_menu_item_new_with_label(_("Load foreign PRG file...")), GTK_STOCK_OPEN,
                      G_CALLBACK(on_load_foreign_activate), GINT_TO_POINTER(kind));
}

void on_popupmenuitem_view_as_hex_activate(GtkMenuItem *, gpointer)
{
    prg_view_selected(prg_view::hex);
}

void on_popupmenuitem_view_in_dasm_activate(GtkMenuItem *, gpointer)
{
    prg_view_selected(prg_view::dasm);
}

void on_popupmenuitem_view_as_basic_listing_activate(GtkMenuItem *, gpointer)
{
    prg_view_selected(prg_view::basic);
}

void on_popupmenuitem_save_a_copy_activate(GtkMenuItem *, gpointer)
{
    prg_save_copy();
}

// One PRG view page: the text view in its scrolled window, ready for the page's other rows.
GtkWidget *prg_text_view(widget_builder &b, const char *name, GtkWidget *page, const char *scrolled_name)
{
    GtkWidget *view = b.text_view(name, false, _("Right click to interact with this control"));
    gtk_text_buffer_set_text(gtk_text_view_get_buffer(GTK_TEXT_VIEW(view)), _("Nothing yet to show here..."), -1);
    b.scrolled(scrolled_name, page, view);
    return view;
}

GtkWidget *prg_file_name_row(widget_builder &b, const char *box_name, const char *label_name, const char *entry_name,
                             const char *tooltip, guint label_padding)
{
    GtkWidget *row = b.hbox(box_name);
    b.pack(row, b.label(label_name, _("Filename:")), false, false, label_padding);
    GtkWidget *entry = b.reg(entry_name, gtk_entry_new());
    gtk_editable_set_editable(GTK_EDITABLE(entry), FALSE);
    gtk_entry_set_text(GTK_ENTRY(entry), _("none yet"));
    b.tip(entry, tooltip);
    b.pack(row, entry, true, true, 0);
    return row;
}

} // namespace

GtkWidget *prg_page_build(widget_builder &b)
{
    GtkWidget *paned = b.reg("hpaned_prg_files", gtk_hpaned_new());
    gtk_paned_set_position(GTK_PANED(paned), 0);

    GtkWidget *list = b.vbox("vbox_prgfiles_contents");
    gtk_paned_pack1(GTK_PANED(paned), list, TRUE, FALSE);
    GtkWidget *files = b.tree_view("treeview_prgfiles");
    gtk_tree_view_set_reorderable(GTK_TREE_VIEW(files), TRUE);
    b.scrolled("scrolledwindow_prgfiles", list, files);
    GtkWidget *progress = b.reg("progressbar_prg_files_processing", gtk_progress_bar_new());
    b.tip(progress, _("Indicates a progress of the file processing"));
    gtk_widget_hide(progress); // shown by the PRG list only while it works
    b.pack(list, progress, false, false, 0);
    GtkWidget *note = b.label_left("label_prg_list_bottom_note", _("The above list is populated after a Test/Clean "));
    gtk_label_set_single_line_mode(GTK_LABEL(note), TRUE);
    b.pack(list, note, false, false, 3);

    GtkWidget *views = b.reg("notebook_prg_views", gtk_notebook_new());
    gtk_paned_pack2(GTK_PANED(paned), views, TRUE, FALSE);

    GtkWidget *hex = b.vbox("vbox_hex_view_contents");
    prg_text_view(b, "textview_prgfiles_hex", hex, "scrolledwindow_prgfiles_hex");
    b.pack(hex,
           b.check("checkbutton_prg_hex_convert", _("_Convert screen codes (changes apply on reload)"),
                   _("If this option is enabled the CBM screen codes become printable ASCII (changes apply on "
                     "reload)"),
                   false),
           false, false, 1);
    b.pack(hex,
           prg_file_name_row(b, "hbox_prg_hexview_filename", "label_prg_hexview_filename",
                             "textentry_prg_hexview_filename", _("Name of the file currently displayed as hex"), 2),
           false, false, 1);
    gtk_notebook_append_page(GTK_NOTEBOOK(views), hex,
                             b.tab("hbox_notebook_prg_label_hexview", "image_prg_hexview", GTK_STOCK_JUSTIFY_FILL,
                                   "label_prg_hexview", _("Hex View"), 2));

    GtkWidget *dasm = b.vbox("vbox_dasm_contents");
    prg_text_view(b, "textview_prgfiles_dasm", dasm, "scrolledwindow_prgfiles_dasm");
    b.pack(dasm,
           b.check("checkbutton_prg_dasm_exclude", _("E_xclude CBM file header (changes apply on reload)"),
                   _("If this option is enabled the CBM file header within the Cassette I/O Buffer area is not "
                     "disassembled (changes apply on reload)"),
                   true),
           false, false, 0);
    b.pack(dasm,
           b.check("checkbutton_prg_dasm_comment", _("_Auto comment asm code (changes apply on reload)"),
                   _("If this option is enabled the asm source code is commented automatically (changes apply on "
                     "reload)"),
                   false),
           false, false, 0);
    b.pack(dasm,
           prg_file_name_row(b, "hbox_prg_dasm_filename", "label_prg_dasm_filename", "textentry_prg_dasm_filename",
                             _("Name of the file currently disassembled"), 0),
           false, false, 0);
    gtk_notebook_append_page(GTK_NOTEBOOK(views), dasm,
                             b.tab("hbox_notebook_prg_label_dasm", "image_prg_dasm", GTK_STOCK_JUSTIFY_LEFT,
                                   "label_prg_dasm", _("DASM"), 0));

    GtkWidget *basic = b.vbox("vbox_basic_contents");
    prg_text_view(b, "textview_prgfiles_basic", basic, "scrolledwindow_prgfiles_basic");
    b.pack(basic,
           prg_file_name_row(b, "hbox_prg_BASIC_filename", "label_prg_BASIC_filename", "textentry_prg_basic_filename",
                             _("Name of the file currently listed"), 0),
           false, false, 0);
    gtk_notebook_append_page(GTK_NOTEBOOK(views), basic,
                             b.tab("hbox_notebook_prg_label_basic", "image_prg_basic", GTK_STOCK_SORT_ASCENDING,
                                   "label_prg_basic", _("BASIC"), 0));

    b.connect("treeview_prgfiles", "button_press_event", G_CALLBACK(on_treeview_prgfiles_button_press_event));
    b.connect("treeview_prgfiles", "popup_menu", G_CALLBACK(on_treeview_prgfiles_popup_menu));
    b.connect("treeview_prgfiles", "cursor_changed", G_CALLBACK(on_treeview_prgfiles_cursor_changed));
    b.connect("textview_prgfiles_hex", "populate_popup", G_CALLBACK(on_textview_prgfiles_populate_popup));
    b.connect("textview_prgfiles_dasm", "populate_popup", G_CALLBACK(on_textview_prgfiles_populate_popup));
    b.connect("textview_prgfiles_basic", "populate_popup", G_CALLBACK(on_textview_prgfiles_populate_popup));
    return paned;
}

GtkWidget *popupmenu_prg_handlers_build()
{
    menu_builder m("popupmenu_prg_handlers");
    m.item("popupmenuitem_view_as_hex", _("View as Hex"), GTK_STOCK_JUSTIFY_FILL, "image84",
           _("Display the selected file as hex values"), G_CALLBACK(on_popupmenuitem_view_as_hex_activate));
    m.item("popupmenuitem_view_in_dasm", _("View in DASM"), GTK_STOCK_JUSTIFY_LEFT, "image85",
           _("Disassemble the selected file"), G_CALLBACK(on_popupmenuitem_view_in_dasm_activate));
    m.item("popupmenuitem_view_as_basic_listing", _("View as BASIC listing"), GTK_STOCK_SORT_ASCENDING, "image86",
           _("Display the selected file as CBM BASIC listing"),
           G_CALLBACK(on_popupmenuitem_view_as_basic_listing_activate));
    m.separator("separator1");
    m.item("popupmenuitem_save_a_copy", _("Save a copy as..."), GTK_STOCK_SAVE_AS, "image87",
           _("Save a copy of the selected file"), G_CALLBACK(on_popupmenuitem_save_a_copy_activate));
    return m.menu();
}

gboolean on_treeview_prgfiles_button_press_event(GtkWidget *w, GdkEventButton *e, gpointer)
{
    if (!context_menu_is_right_single_press(e))
        return FALSE;
    // Taken even without a menu, so a right-click never changes which file is shown.
    if (context_menu_selected_rows(w) == 1)
        context_menu_popup(popupmenu_prg_handlers_build(), e);
    return TRUE;
}

gboolean on_treeview_prgfiles_popup_menu(GtkWidget *w, gpointer)
{
    if (context_menu_selected_rows(w) == 1)
        context_menu_popup(popupmenu_prg_handlers_build(), nullptr);
    return TRUE;
}
