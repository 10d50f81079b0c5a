// The Scanners page: scanner_store, its view, the page's controls and the list's context menu.
#include "options/scanner_list_ui.h"

#include <unistd.h>

#include <cstdlib>

#include "options/scanner_store.h"
#include "common/app_state.h"
#include "common/i18n.h"
#include "common/menus.h"
#include "common/ui_helpers.h"

// Keeps the known scanners in one list store and lets the user choose, edit, load and save them.
// The page's widgets are built and connected first; scanners_startup then creates the store, fills
// it and attaches it to the view, which it finds by name. From there the handlers change the store
// directly, and scanner_list_rows turns it back into plain rows for saving and for a run. The
// include flags follow the frequency threshold but can also be ticked one by one. Rows with a
// protected identifier are skipped by the handlers that edit or select.
GtkListStore *scanner_store = nullptr;

namespace {

constexpr const char *scanner_file_name = "scanners.txt";

double threshold_value()
{
    GtkWidget *scale = find_widget(app_state.main_window, "vscale_frequency_threshold");
    // Without the scale the threshold counts as 0, which lets every listed rating through.
    return scale ? gtk_range_get_value(GTK_RANGE(scale)) : 0;
}

bool row_protected(GtkTreeModel *model, GtkTreeIter *iter)
{
    gchar *loader_id = nullptr;
    // The model hands out a copy of the string, so it has to be freed here; an unset cell gives
    // null, which is treated as an empty, unprotected identifier.
    gtk_tree_model_get(model, iter, scanner_col_loader_id, &loader_id, -1);
    bool result = scanner_id_protected(loader_id ? loader_id : "");
    g_free(loader_id);
    return result;
}

// Leaves iter on the new row, so that a caller such as scanner_list_add can go on to work with it.
void append_row(GtkListStore *store, const scanner_row &row, GtkTreeIter *iter)
{
    gtk_list_store_append(store, iter);
    gtk_list_store_set(store, iter, scanner_col_include, row.include, scanner_col_freq, row.freq,
                       scanner_col_loader_id, row.loader_id.c_str(), scanner_col_loader_name,
                       row.loader_name.c_str(), -1);
}

// Sets include on every row the user may change, to value or, with by_threshold, to freq >= threshold.
void set_unprotected(bool value, bool by_threshold, double threshold)
{
    if (!scanner_store)
        return;
    GtkTreeModel *model = GTK_TREE_MODEL(scanner_store);
    GtkTreeIter iter;
    for (gboolean more = gtk_tree_model_get_iter_first(model, &iter); more;
         more = gtk_tree_model_iter_next(model, &iter)) {
        if (row_protected(model, &iter))
            continue;
        bool include = value;
        if (by_threshold) {
            gint freq = 0;
            gtk_tree_model_get(model, &iter, scanner_col_freq, &freq, -1);
            // The threshold itself is included: at 3, a scanner rated 3 is ticked and one rated 2
            // is not. At 10 no listed scanner passes, since their ratings end at 9.
            include = freq >= threshold;
        }
        gtk_list_store_set(scanner_store, &iter, scanner_col_include, include, -1);
    }
}

void on_include_toggled(GtkCellRendererToggle *, gchar *path, gpointer data)
{
    GtkTreeModel *model = GTK_TREE_MODEL(data);
    GtkTreeIter iter;
    // The path comes as text and is looked up in the store given as data, so the view must show
    // that store directly, without a sorting or filtering model in between.
    if (!gtk_tree_model_get_iter_from_string(model, &iter, path) || row_protected(model, &iter))
        return;
    gboolean include = FALSE;
    gtk_tree_model_get(model, &iter, scanner_col_include, &include, -1);
    // The toggle renderer does not change its own state when clicked; the tick moves only because
    // the opposite value is stored here.
    gtk_list_store_set(GTK_LIST_STORE(model), &iter, scanner_col_include, !include, -1);
}

void on_freq_edited(GtkCellRendererText *renderer, gchar *path, gchar *text, gpointer data)
{
    GtkTreeModel *model = GTK_TREE_MODEL(data);
    GtkTreeIter iter;
    if (!gtk_tree_model_get_iter_from_string(model, &iter, path) || row_protected(model, &iter))
        return;
    // Typed text gets the same treatment as a rating in the file: "12" becomes 9, "-3" and "abc"
    // become 0.
    int freq = scanner_freq_parse(text ? text : "");
    int column = GPOINTER_TO_INT(g_object_get_data(G_OBJECT(renderer), renderer_column_key));
    // A new rating also decides include again, replacing a tick set by hand: with the threshold at
    // 5, changing a rating from 3 to 6 ticks the row, and changing it to 4 unticks it.
    gtk_list_store_set(GTK_LIST_STORE(model), &iter, column, freq, scanner_col_include, freq >= threshold_value(), -1);
}

void on_text_edited(GtkCellRendererText *renderer, gchar *path, gchar *text, gpointer data)
{
    GtkTreeModel *model = GTK_TREE_MODEL(data);
    GtkTreeIter iter;
    if (!gtk_tree_model_get_iter_from_string(model, &iter, path) || row_protected(model, &iter))
        return;
    // One handler serves both the identifier and the description; the column number stored on the
    // renderer tells which of them was edited.
    int column = GPOINTER_TO_INT(g_object_get_data(G_OBJECT(renderer), renderer_column_key));
    gtk_list_store_set(GTK_LIST_STORE(model), &iter, column, text ? text : "", -1);
}

// An editable text cell; its column goes on it with the view column (tree_view_column_add).
GtkCellRenderer *text_renderer(GCallback edited)
{
    GtkCellRenderer *renderer = gtk_cell_renderer_text_new();
    g_object_set(renderer, "editable", TRUE, nullptr);
    // The store is passed as it is at this moment, so it must have been created before the
    // renderer is made.
    g_signal_connect(renderer, "edited", edited, scanner_store);
    return renderer;
}

}  // namespace

// Rows come in the store's current order and include the built-in one with its rating of 10. If
// that row is written to scanners.txt as c64, scanner_line_parse skips it when the file is read
// again, so it does not appear twice.
std::vector<scanner_row> scanner_list_rows(GtkListStore *store)
{
    std::vector<scanner_row> rows;
    if (!store)
        return rows;
    GtkTreeModel *model = GTK_TREE_MODEL(store);
    GtkTreeIter iter;
    for (gboolean more = gtk_tree_model_get_iter_first(model, &iter); more;
         more = gtk_tree_model_iter_next(model, &iter)) {
        gboolean include = FALSE;
        gint freq = 0;
        gchar *loader_id = nullptr;
        gchar *loader_name = nullptr;
        gtk_tree_model_get(model, &iter, scanner_col_include, &include, scanner_col_freq, &freq,
                           scanner_col_loader_id, &loader_id, scanner_col_loader_name, &loader_name, -1);
        rows.push_back({include != FALSE, freq, loader_id ? loader_id : "", loader_name ? loader_name : ""});
        g_free(loader_id);
        g_free(loader_name);
    }
    return rows;
}

// Replaces the whole content of the store. The old rows are cleared before the file is read, so a
// result of false leaves just the built-in row, not the previous list. The status line changes
// only on success.
bool scanner_list_load(GtkListStore *store, const std::string &folder)
{
    // A sorted store would move the CBM ROM loader away from the top.
    gtk_tree_sortable_set_sort_column_id(GTK_TREE_SORTABLE(store), GTK_TREE_SORTABLE_UNSORTED_SORT_COLUMN_ID,
                                         GTK_SORT_ASCENDING);
    gtk_list_store_clear(store);
    GtkTreeIter iter;
    append_row(store, {true, scanner_cbm_rom_freq, _("c64"), _("CBM ROM loader")}, &iter);

    // An empty folder is ignored by g_build_filename and leaves the plain file name, which is then
    // looked up in the working folder.
    gchar *path = g_build_filename(folder.c_str(), scanner_file_name, nullptr);
    auto rows = scanner_file_read(path);
    g_free(path);
    if (!rows)
        return false;
    for (const scanner_row &row : *rows)
        append_row(store, row, &iter);
    status_set(_(" The list of known scanners was repopulated"));
    return true;
}

void scanner_list_save()
{
    // Saved where the program was started, so that each working folder can keep its own list.
    // The full path, so that a failure names the file the user can look for; a working folder
    // that is gone keeps the plain name (which then fails, telling so).
    std::string path = scanner_file_name;
    // With a null buffer getcwd allocates the result itself by malloc, so it is released with free
    // and not with g_free.
    if (char *cwd = ::getcwd(nullptr, 0)) {
        path = std::string(cwd) + G_DIR_SEPARATOR_S + scanner_file_name;
        std::free(cwd);
    }
    std::string reason;
    if (scanner_file_write(path, scanner_list_rows(scanner_store), &reason))
        status_set(_(" The list of known scanners was saved"));
    else
        status_set(_(" Could not save the list of known scanners. Check write and sharing permissions!") +
                   (" (" + reason + ")"));
}

void scanner_list_add()
{
    if (!scanner_store)
        return;
    double threshold = threshold_value();
    GtkTreeIter iter;
    // The new row is rated 0, so it is ticked only at threshold 0, the same outcome as freq >=
    // threshold in set_unprotected.
    append_row(scanner_store, {threshold == 0, 0, _("loaderid"), _("Description")}, &iter);

    GtkWidget *view = find_widget(app_state.main_window, "treeview_scanners");
    if (!view)
        return;
    GtkTreePath *path = gtk_tree_model_get_path(GTK_TREE_MODEL(scanner_store), &iter);
    // The model's column number is used as a position in the view, so scanners_startup has to add
    // the view columns in the order of the model columns.
    GtkTreeViewColumn *column = gtk_tree_view_get_column(GTK_TREE_VIEW(view), scanner_col_loader_id);
    // The view takes the focus before the cursor is set, because starting to edit moves the focus
    // on to the cell's entry; grabbing it afterwards would take it away again.
    gtk_widget_grab_focus(view);
    gtk_tree_view_set_cursor(GTK_TREE_VIEW(view), path, column, TRUE);
    gtk_tree_path_free(path);
}

// Must run after the page is built, since it finds the view by name. The store is created before
// the renderers, whose handlers receive it as data, and is filled before the view gets it, so the
// rows are added with no view listening. If the view is missing, the store still exists and can
// supply rows.
void scanners_startup()
{
    // The lambda reads scanner_store when it is called, not now, so it can be lent before the
    // store exists; until then it gives an empty list.
    scanner_rows_provide([] { return scanner_list_rows(scanner_store); });
    scanner_store = gtk_list_store_new(scanner_column_count, G_TYPE_BOOLEAN, G_TYPE_INT, G_TYPE_STRING, G_TYPE_STRING);
    // The empty folder means the working folder, which is also where scanner_list_save writes, so
    // a saved list is found again when the program is started from the same place.
    scanner_list_load(scanner_store, "");

    GtkWidget *widget = find_widget(app_state.main_window, "treeview_scanners");
    if (!widget)
        return;
    GtkTreeView *view = GTK_TREE_VIEW(widget);

    GtkCellRenderer *toggle = gtk_cell_renderer_toggle_new();
    g_signal_connect(toggle, "toggled", G_CALLBACK(on_include_toggled), scanner_store);
    tree_view_column_add(view, _(" Include "), toggle, "active", scanner_col_include);

    GtkCellRenderer *freq = text_renderer(G_CALLBACK(on_freq_edited));
    g_object_set(freq, "xalign", 1.0, nullptr);
    tree_view_column_add(view, _(" Freq "), freq, "text", scanner_col_freq, scanner_col_freq);
    tree_view_column_add(view, _(" Loader ID "), text_renderer(G_CALLBACK(on_text_edited)),
                         "text", scanner_col_loader_id);
    tree_view_column_add(view, _(" Loader Name "), text_renderer(G_CALLBACK(on_text_edited)), "text",
                         scanner_col_loader_name, scanner_col_loader_name);

    gtk_tree_view_set_model(view, GTK_TREE_MODEL(scanner_store));
    g_object_unref(scanner_store);  // the view keeps it for the whole run
}

// Reloads the list from the folder just chosen. Include flags and edits that were not saved are
// lost with the old rows. Before scanners_startup has created the store, the call does nothing and
// console_dir keeps its value.
void on_filechooserbutton_dorvane_location_current_folder_changed(GtkFileChooser *chooser, gpointer)
{
    // The selected folder comes first, and the folder being shown is used only when there is no
    // selection. Both calls return a new string, and g_free accepts null, so the early return can
    // free it in either case.
    gchar *folder = gtk_file_chooser_get_filename(chooser);
    if (!folder)
        folder = gtk_file_chooser_get_current_folder(chooser);
    if (!folder || !scanner_store) {
        g_free(folder);
        return;
    }
    GtkWidget *view = find_widget(app_state.main_window, "treeview_scanners");
    // Taking the model off the view drops the view's reference, which may be the last one after
    // scanners_startup gave up its own. This temporary reference keeps the store alive until the
    // view holds it again.
    g_object_ref(scanner_store);
    // While detached, the view does not have to follow the clearing and each added row.
    if (view)
        gtk_tree_view_set_model(GTK_TREE_VIEW(view), nullptr);
    app_state.console_dir = folder;
    g_free(folder);
    // The result is not needed: a folder without a readable scanners.txt simply shows the built-in
    // row alone.
    scanner_list_load(scanner_store, app_state.console_dir);
    if (view)
        gtk_tree_view_set_model(GTK_TREE_VIEW(view), GTK_TREE_MODEL(scanner_store));
    g_object_unref(scanner_store);
}

namespace {

// Each move of the scale decides all unprotected rows afresh, so ticks set by hand since the last
// move are overwritten.
void on_vscale_frequency_threshold_value_changed(GtkRange *range, gpointer)
{
    set_unprotected(false, true, gtk_range_get_value(range));
}

void on_button_scanners_select_all_clicked(GtkButton *, gpointer)
{
    // Setting a range to the value it already has emits no "value_changed". With the scale already
    // at 0, rows unticked by hand would therefore stay unticked, so the else branch ticks them
    // directly.
    GtkWidget *scale = find_widget(app_state.main_window, "vscale_frequency_threshold");
    if (scale && static_cast<int>(gtk_range_get_value(GTK_RANGE(scale))) != 0)
        gtk_range_set_value(GTK_RANGE(scale), 0);  // "value_changed" includes every row
    else
        set_unprotected(true, false, 0);
}

void on_button_scanners_select_none_clicked(GtkButton *, gpointer)
{
    // Works like the select-all handler, at the other end of the scale. The threshold stays at 10
    // afterwards, so a scanner added then starts unticked.
    GtkWidget *scale = find_widget(app_state.main_window, "vscale_frequency_threshold");
    if (scale && static_cast<int>(gtk_range_get_value(GTK_RANGE(scale))) != 10)
        gtk_range_set_value(GTK_RANGE(scale), 10);  // no listed rating reaches 10
    else
        set_unprotected(false, false, 0);
}

void on_checkbutton_excludeall_toggled(GtkToggleButton *button, gpointer)
{
    // Only the view is greyed out. The include flags in the store stay as they are, so unticking
    // the box brings back the same selection.
    if (GtkWidget *view = find_widget(app_state.main_window, "treeview_scanners"))
        gtk_widget_set_sensitive(view, !gtk_toggle_button_get_active(button));
}

void on_popupmenuitem_manually_add_a_scanner_activate(GtkMenuItem *, gpointer) { scanner_list_add(); }

void on_popupmenuitem_save_current_list_activate(GtkMenuItem *, gpointer) { scanner_list_save(); }

}  // namespace

// Lays out the page and connects its signals, but leaves the list without columns or model until
// scanners_startup. The widget names given here are the ones the handlers look up later, so a
// renamed widget must be renamed there too.
GtkWidget *scanners_page_build(widget_builder &b)
{
    GtkWidget *page = b.vbox("vbox_scanners");
    GtkWidget *upper = b.hbox("hbox_scanners_upper");
    b.pack(page, upper, true, true, 0);
    GtkWidget *lower = b.hbox("hbox_scanners_lower");
    b.pack(page, lower, false, false, 0);

    b.scrolled("scrolledwindow_treeview_scanners", upper, b.tree_view("treeview_scanners"));
    GtkWidget *labels = b.vbox("vbox_scanners_frequency_labels");
    b.pack(upper, labels, false, true, 0);
    GtkWidget *max = b.label("label_frequency_max", _("(most frequent only)"));
    GtkWidget *threshold = b.label("label_frequency_threshold", _("Frequency threshold"));
    GtkWidget *min = b.label("label_frequency_min", _("(all scanners)"));
    for (GtkWidget *l : {max, threshold, min})
        gtk_label_set_angle(GTK_LABEL(l), 90);
    // Packed from top to bottom as maximum, title, minimum, to match the inverted scale beside
    // them.
    b.pack(labels, max, false, false, 0);
    b.pack(labels, threshold, true, false, 0);
    b.pack(labels, min, false, false, 0);
    // The range runs from 0 to 10, one more than the highest listed rating, so that the top
    // position can exclude every listed scanner. The page size is 0 because a range stops at its
    // upper limit minus the page size; with 1 it would end at 9.
    GtkObject *adj = gtk_adjustment_new(0, 0, 10, 1, 2, 0);
    GtkWidget *scale = b.reg("vscale_frequency_threshold", gtk_vscale_new(GTK_ADJUSTMENT(adj)));
    gtk_scale_set_value_pos(GTK_SCALE(scale), GTK_POS_BOTTOM);
    gtk_scale_set_digits(GTK_SCALE(scale), 0);
    // A vertical scale normally has its lowest value at the top; inverted, 10 is at the top,
    // beside "(most frequent only)".
    gtk_range_set_inverted(GTK_RANGE(scale), TRUE);
    b.pack(upper, scale, false, true, 0);

    GtkWidget *exclude = b.reg("checkbutton_excludeall", gtk_check_button_new());
    b.image_and_label(exclude, "scanners_exclude_all", GTK_STOCK_DELETE,
                      _("_Exclude all scanners but CBM ROM (doc64)"));
    b.tip(exclude,
          _("If this option is enabled the above settings are ignored and only the CBM ROM scanner is used"));
    b.pack(lower, exclude, true, true, 0);
    b.pack(lower,
           b.button_with_image("button_scanners_select_all", "scanners_select_all", GTK_STOCK_APPLY, _("Select _All"),
                               _("Enable all scanners"), 10),
           false, false, 0);
    b.pack(lower,
           b.button_with_image("button_scanners_select_none", "scanners_select_none", GTK_STOCK_CANCEL,
                               _("Select _None"),
                               _("If just a tiny subset of scanners needs to be enabled, start with disabling them "
                                 "all and then just select the ones required"),
                               10),
           false, false, 0);

    b.connect("treeview_scanners", "button_press_event", G_CALLBACK(on_treeview_scanners_button_press_event));
    // GTK emits this signal when the menu is asked for from the keyboard, which the button press
    // handler does not see.
    b.connect("treeview_scanners", "popup_menu", G_CALLBACK(on_treeview_scanners_popup_menu));
    b.connect("vscale_frequency_threshold", "value_changed", G_CALLBACK(on_vscale_frequency_threshold_value_changed));
    b.connect("checkbutton_excludeall", "toggled", G_CALLBACK(on_checkbutton_excludeall_toggled));
    b.connect("button_scanners_select_all", "clicked", G_CALLBACK(on_button_scanners_select_all_clicked));
    b.connect("button_scanners_select_none", "clicked", G_CALLBACK(on_button_scanners_select_none_clicked));
    return page;
}

// Builds a new menu at each call, and both ways of opening it call this, so mouse and keyboard
// offer the same items.
GtkWidget *popupmenu_scanners_build()
{
    menu_builder m("popupmenu_scanners");
    m.item("popupmenuitem_manually_add_a_scanner", _("Manually add a scanner"), GTK_STOCK_ADD, "image30",
           _("Add a scanner definition"), G_CALLBACK(on_popupmenuitem_manually_add_a_scanner_activate));
    m.item("popupmenuitem_save_current_list", _("Save current list"), GTK_STOCK_SAVE, "image31",
           _("Save the list of known scanners in the folder from where this program was actually executed (i.e. "
             "multiple lists can be defined and used based on the execution folder)"),
           G_CALLBACK(on_popupmenuitem_save_current_list_activate));
    return m.menu();
}

gboolean on_treeview_scanners_button_press_event(GtkWidget *, GdkEventButton *e, gpointer)
{
    // FALSE lets the tree view handle the press itself, so selecting rows and clicking cells go on
    // working; TRUE below ends the handling once the menu is up.
    if (!context_menu_is_right_single_press(e))
        return FALSE;
    context_menu_popup(popupmenu_scanners_build(), e);
    return TRUE;
}

gboolean on_treeview_scanners_popup_menu(GtkWidget *, gpointer)
{
    // A request from the keyboard brings no button event to pass on, hence the null.
    context_menu_popup(popupmenu_scanners_build(), nullptr);
    return TRUE;
}
