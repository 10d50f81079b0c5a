// GTK pieces shared by the tape tools' pages.
#include "tape/tape_tools_view.h"

#include "report/report_entry.h"
#include "report/report_model.h"
#include "shell/app_state.h"
#include "shell/i18n.h"
#include "shell/ui_helpers.h"
#include "tape/tape_tools_io.h"

// Builds the columns of the tool pages and changes boolean flags in the shared file_list_store. A
// click on a toggle reaches the page's handler with a row path, which tools_store_flip turns into
// the row's index. tools_store_set_flags then walks the store and asks its callback for the new
// flag of each row. Rows are matched by the value in col_index, not by their position.
void tools_text_column(GtkTreeView *view, const char *title, int column, float xalign)
{
    GtkCellRenderer *renderer = gtk_cell_renderer_text_new();
    g_object_set(renderer, "xalign", xalign, nullptr);
    g_object_set_data(G_OBJECT(renderer), "column_index", GINT_TO_POINTER(column));
    gtk_tree_view_insert_column_with_attributes(view, -1, title, renderer, "text", column, nullptr);
}

void tools_toggle_column(GtkTreeView *view, const char *title, int column, GCallback on_toggled)
{
    GtkCellRenderer *renderer = gtk_cell_renderer_toggle_new();
    g_object_set(renderer, "activatable", TRUE, nullptr);
    g_object_set_data(G_OBJECT(renderer), "column_index", GINT_TO_POINTER(column));
    // The renderer does not change the model on a click, so the handler must do it. It gets the
    // view as user data because the path means nothing without the view's model.
    g_signal_connect(renderer, "toggled", on_toggled, view);
    gtk_tree_view_insert_column_with_attributes(view, -1, title, renderer, "active", column, nullptr);
}

void tools_store_set_flags(int column, const std::function<bool(int index, bool current)> &value)
{
    if (!file_list_store)
        return;
    GtkTreeModel *model = GTK_TREE_MODEL(file_list_store);
    GtkTreeIter iter;
    for (gboolean ok = gtk_tree_model_get_iter_first(model, &iter); ok; ok = gtk_tree_model_iter_next(model, &iter)) {
        gint index = 0;
        gboolean current = FALSE;
        gtk_tree_model_get(model, &iter, col_index, &index, column, &current, -1);
        gboolean wanted = value(index, current) ? TRUE : FALSE;
        // Writing only real changes spares the views a row-changed signal for rows that stay as
        // they are.
        if (wanted != current)
            gtk_list_store_set(file_list_store, &iter, column, wanted, -1);
    }
}

void tools_store_flip(GtkTreeView *view, const char *path_text, int column)
{
    GtkTreeModel *model = gtk_tree_view_get_model(view);
    GtkTreeIter iter;
    // path_text is a position in the view's model, so it is resolved there and not in
    // file_list_store.
    if (!model || !file_list_store || !gtk_tree_model_get_iter_from_string(model, &iter, path_text))
        return;
    gint index = 0;
    gtk_tree_model_get(model, &iter, col_index, &index, -1);
    // Other rows get their own flag back, which leaves them untouched.
    tools_store_set_flags(column, [index](int row, bool current) { return row == index ? !current : current; });
}

bool tools_tape_is_tap(const char *title, const char *refusal)
{
    // A run names its tape as it starts, while the list still holds the last report's entries:
    // cutting the new tape at the old offsets would write a wrong tape.
    if (app_state.console_running.load(std::memory_order_acquire)) {
        info_dialog(title, _("The console is still working on a tape. Try again when it has finished."));
        return false;
    }
    // Only the file name is tested here; the image's signature is not read.
    if (tape_is_tap_name(app_state.report_tape_file))
        return true;
    info_dialog(title, refusal);
    return false;
}
