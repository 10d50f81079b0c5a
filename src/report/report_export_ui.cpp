// Keeping a run's results: a copy of the plain report as text, and the HTML summary of the
// interactive list, both through the generic save dialog.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "report/report_html.h"
#include "report/report_model.h"
#include "report/report_view.h"
#include "common/app_state.h"
#include "common/file_writer.h"
#include "common/i18n.h"
#include "common/menus.h"
#include "common/text_encoding.h"
#include "common/ui_helpers.h"

namespace {

// The folder the save dialog showed when the user last confirmed an HTML summary in this run.
std::optional<std::string> last_summary_folder;

std::string base_name(const std::string &path)
{
    gchar *base = g_path_get_basename(path.c_str());
    std::string s(base);
    g_free(base);
    return s;
}

// Proposes name in the dialog. A name the console wrote is ISO-8859-1; one that already is
// UTF-8 (the program's own paths) stays as it is, or saving would write a garbled name.
void propose_name(GtkWidget *dialog, const std::string &name)
{
    const std::string utf8 = text_latin1_to_utf8(name);
    gtk_file_chooser_set_current_name(GTK_FILE_CHOOSER(dialog), utf8.c_str());
}

GtkWidget *save_dialog(const char *title)
{
    GtkWidget *dialog = filechooserdialog_save_generic_build();
    gtk_window_set_title(GTK_WINDOW(dialog), title);
    gtk_file_chooser_set_do_overwrite_confirmation(GTK_FILE_CHOOSER(dialog), TRUE);
    gtk_dialog_set_default_response(GTK_DIALOG(dialog), GTK_RESPONSE_OK);
    return dialog;
}

std::string chosen_file(GtkWidget *dialog)
{
    gchar *file = gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(dialog));
    std::string s = file ? file : "";
    g_free(file);
    return s;
}

// The writer's "<path>: <why>" as a line of the System Log under the failure it explains.
std::string reason_line(const std::string &reason) { return reason.empty() ? reason : reason + "\n"; }

void on_save_a_copy_activate(GtkMenuItem *, gpointer) { report_save_text(); }

// The name the summary is known by: the report's tape name, or else the tested file's.
std::string summary_tape_name()
{
    if (report_tape_name())
        return base_name(*report_tape_name());
    if (!app_state.report_tape_file.empty())
        return base_name(app_state.report_tape_file);
    return std::string();
}

}  // namespace

void on_textview_report_populate_popup(GtkTextView *, GtkMenu *menu, gpointer)
{
    if (app_state.report_tape_file.empty() || app_state.report_shows_release_notes)
        return;
    // A run names its tape as it starts, while the view still shows the last report: a copy
    // would carry the next tape's name.
    if (app_state.console_running)
        return;
    text_menu_prepend(menu, gtk_image_menu_item_new_with_mnemonic(_("Save a copy...")), GTK_STOCK_SAVE,
                      G_CALLBACK(on_save_a_copy_activate), nullptr);
}

void report_save_text()
{
    GtkWidget *dialog = save_dialog(_("Save report to text file"));
    gchar *proposal = g_strdup_printf(_("%s_report.txt"), base_name(app_state.report_tape_file).c_str());
    propose_name(dialog, proposal);
    g_free(proposal);
    if (!app_state.report_dir.empty())
        gtk_file_chooser_set_current_folder(GTK_FILE_CHOOSER(dialog), app_state.report_dir.c_str());

    if (gtk_dialog_run(GTK_DIALOG(dialog)) == GTK_RESPONSE_OK) {
        std::string file = chosen_file(dialog);
        GtkWidget *view = find_widget(app_state.main_window, "textview_report");
        gchar *text = nullptr;
        if (view) {
            GtkTextBuffer *buffer = gtk_text_view_get_buffer(GTK_TEXT_VIEW(view));
            GtkTextIter start, end;
            gtk_text_buffer_get_bounds(buffer, &start, &end);
            text = gtk_text_buffer_get_text(buffer, &start, &end, FALSE);
        }
        std::string reason;
        if (file.empty() || !file_write_whole(file, std::string_view(text ? text : ""), &reason))
            log_append(_("Could not save report to file\n") + reason_line(reason));
        g_free(text);
    }
    gtk_widget_destroy(dialog);
}

void report_save_html()
{
    GtkWidget *dialog = save_dialog(_("Save report to HTML file"));
    const std::string tape_name = summary_tape_name();
    gchar *proposal = tape_name.empty() ? g_strdup(_("report.html")) : g_strdup_printf(_("%s_report.html"), tape_name.c_str());
    propose_name(dialog, proposal);
    g_free(proposal);
    if (last_summary_folder)
        gtk_file_chooser_set_current_folder(GTK_FILE_CHOOSER(dialog), last_summary_folder->c_str());
    else if (!app_state.report_dir.empty())
        gtk_file_chooser_set_current_folder(GTK_FILE_CHOOSER(dialog), app_state.report_dir.c_str());

    if (gtk_dialog_run(GTK_DIALOG(dialog)) != GTK_RESPONSE_OK) {
        gtk_widget_destroy(dialog);
        return;
    }
    std::string file = chosen_file(dialog);
    if (gchar *folder = gtk_file_chooser_get_current_folder(GTK_FILE_CHOOSER(dialog))) {
        last_summary_folder = folder;
        g_free(folder);
    }

    // The rows in the list's current order, as the user sees them sorted.
    std::vector<report_entry> rows;
    GtkWidget *view = find_widget(app_state.main_window, "treeview_file_list");
    GtkTreeModel *model = view ? gtk_tree_view_get_model(GTK_TREE_VIEW(view)) : nullptr;
    GtkTreeIter iter;
    if (model)
        for (gboolean ok = gtk_tree_model_get_iter_first(model, &iter); ok; ok = gtk_tree_model_iter_next(model, &iter))
            rows.push_back(report_entry_from_row(model, &iter));
    std::string page = report_html_page(tape_name, rows);

    // Written whole or not at all, so a failure leaves no partial page behind.
    std::string reason;
    if (file.empty() || !file_write_whole(file, page, &reason)) {
        const std::string cause = reason.empty() ? "" : " (" + reason + ")";
        status_set(_(" Could not save report. Check write and sharing permissions!") + cause);
        log_append(_("Could not save report to HTML file\n") + reason_line(reason));
    }
    gtk_widget_destroy(dialog);
}
