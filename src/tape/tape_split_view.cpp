// The Tape Split page: the split marks on the report's entries and the buttons that set and use them.
#include "tape/tape_split_view.h"

#include <algorithm>
#include <unordered_set>

#include "report/report_rows.h"
#include "common/app_state.h"
#include "common/i18n.h"
#include "common/menus.h"
#include "common/ui_helpers.h"
#include "tape/tape_split.h"
#include "tape/tape_tools_view.h"

namespace {

// Builds the page that lists the report's entries with a cut mark on each, and handles its buttons
// and context menu. Marks are set by hand in the list, by the analysis, or cleared all at once,
// and they live in the shared store rather than in this code. Splitting takes the rows afresh from
// report_rows, checks them against the tape, asks about files in the way and only then has
// split_write cut the tape. The outcome goes to the log and a dialog.
void on_cut_before_toggled(GtkCellRendererToggle *, gchar *path, gpointer view)
{
    tools_store_flip(GTK_TREE_VIEW(view), path, col_cut_before);
}

// Carries the marks from a separate vector of rows to the store, matching them by entry index and
// not by position. An entry outside the set gets false, so marks from an earlier analysis or set
// by hand do not survive.
void store_cut_marks(const std::vector<report_entry> &rows)
{
    std::unordered_set<int> cut;
    for (const report_entry &row : rows)
        if (row.cut_before)
            cut.insert(row.index);
    tools_store_set_flags(col_cut_before, [&cut](int index, bool) {
        return cut.count(index) > 0;
    });
}

void on_button_split_analyze_clicked(GtkButton *, gpointer)
{
    if (!report_rows_loaded() || !tools_tape_is_tap(_("Analyze tape"), _("You can only analyze and split TAP files.")))
        return;
    // split_points_analyze changes only this local vector; the list shows the new marks once
    // store_cut_marks has run.
    std::vector<report_entry> rows = report_rows();
    std::string log = split_points_analyze(rows);
    store_cut_marks(rows);
    log_append(log);
    info_dialog(_("Analysis completed"),
                _("The automatic analysis has completed\nand split points have been marked, if\nappropriate.\n"
                  "You might now want to review them\nbefore proceeding with a split.\nNote that the details of "
                  "the split\nin IDX format are shown within the\nSystem Log tab."));
}

void on_button_split_split_clicked(GtkButton *, gpointer)
{
    const char *title = _("Split tape");
    if (!report_rows_loaded() || !tools_tape_is_tap(title, _("You can only split TAP files.")))
        return;
    const std::vector<report_entry> rows = report_rows();
    // Asked before the tape is checked or any question about replacing files is put, since without
    // a mark there is nothing to write.
    if (std::none_of(rows.begin(), rows.end(), [](const report_entry &row) { return row.cut_before; })) {
        info_dialog(title, _("No split point set."));
        return;
    }
    // Must come before split_pieces, which takes the entries' offsets as they are and does not
    // check them.
    if (!tools_report_fits(title, _("Could not read from TAP."), rows))
        return;
    const std::string &folder = app_state.report_dir;
    std::vector<std::string> paths;
    // These names must be the ones split_write will use, or the user would agree to replace the
    // wrong files. Both therefore take the same rows, data size and folder name limit. With marks
    // on entries 4 and 9 there are three pieces, numbered 0 to 2.
    for (const split_piece &piece : split_pieces(rows, report_rows_data_size(), split_name_limit(folder)))
        paths.push_back(tape_output_path(folder, piece.name));
    if (!tools_may_replace(title, paths))
        return;

    // Leaves the last argument at its default, existing_output::replace, as the question about
    // existing files has been settled above. split_write opens the tape and checks the report
    // against it once more before writing.
    const split_result result = split_write(rows, app_state.report_tape_file, folder, report_rows_data_size());
    switch (result.status) {
    case split_status::no_split_point:
        info_dialog(title, _("No split point set."));
        return;
    case split_status::cannot_read:
        tools_failed(title, _("Could not read from TAP."), result.message);
        return;
    case split_status::report_refused:
        tools_report_refused(title, result.message);
        return;
    case split_status::output_exists:  // the window replaces what the user agreed to replace
    case split_status::done:
        break;
    }
    // Logged before the failures are looked at, so that after a partial split the log still names
    // the pieces that were written.
    log_append(tools_shown(result.log));
    if (!result.failed.empty()) {
        // Never the completion text: the user must not take a split in part for a whole one.
        const std::string text = tools_shown(split_failure_text(result, folder));
        // The failure text has no line break at its end; without this one the next log entry would
        // run on from it.
        log_append(text + "\n");
        error_dialog(app_state.main_window, text);
        return;
    }
    info_dialog(title, _("The split process has completed.\nNote that the details of the split\n"
                         "are shown within the System Log\ntab."));
}

void on_button_split_clear_all_split_points_clicked(GtkButton *, gpointer)
{
    // Ignores both the index and the present mark, so marks set by hand go as well as those from
    // the analysis.
    tools_store_set_flags(col_cut_before, [](int, bool) { return false; });
}

// "treeview_file_split" is also the name tape_split_page_build gives the list, so a rename has to
// cover both.
constexpr analysis_menu split_menu = {"popupmenu_file_split",
                                      "popupmenu_file_split_show_in_graphical_tape_analysis_tool", "image74",
                                      "treeview_file_split", col_offset, col_end_offset};

// The list's columns; the Report page gives it the report's entries and fits the columns to them.
void columns_add(GtkTreeView *view)
{
    tools_text_column(view, _(" Index "), col_index);
    tools_text_column(view, _(" Offset "), col_offset, 1.0f);
    tools_text_column(view, _(" Type descriptor "), col_type_descriptor);
    // The handler casts its user data to a tree view, so it has to be connected with the list
    // itself.
    tools_toggle_column(view, _(" Cut before "), col_cut_before, G_CALLBACK(on_cut_before_toggled));
    tools_text_column(view, _(" File name "), col_file_name);
}

}  // namespace


GtkWidget *tape_split_page_build(widget_builder &b)
{
    GtkWidget *page = b.hbox("hbox_tools_file_split");
    GtkWidget *list = b.tree_view("treeview_file_split");
    columns_add(GTK_TREE_VIEW(list));
    b.scrolled("scrolledwindow_file_split", page, list);
    GtkWidget *buttons = tools_buttons_box(b, "vbox_split_buttons");
    b.pack(page, buttons, false, true, 0);
    b.pack(buttons, b.mnemonic_button("button_split_analyze", _("_Analyze"), _("Analyze the list of files")), false,
           false, 0);
    b.pack(buttons,
           b.button_with_image("button_split_split", "split_split", GTK_STOCK_CUT, _("_Split"),
                               _("Split tape based on the split marks")),
           false, false, 0);
    b.pack_end(buttons,
               b.button_with_image("button_split_clear_all_split_points", "split_clear_all_split_points",
                                   GTK_STOCK_CANCEL, _("_Clear All"), _("Clear all split points")),
               false, false, 0);

    // Signals are connected by widget name, so each name here must match one given to a widget
    // above.
    b.connect("treeview_file_split", "button_press_event", G_CALLBACK(on_treeview_file_split_button_press_event));
    b.connect("treeview_file_split", "popup_menu", G_CALLBACK(on_treeview_file_split_popup_menu));
    b.connect("button_split_analyze", "clicked", G_CALLBACK(on_button_split_analyze_clicked));
    b.connect("button_split_split", "clicked", G_CALLBACK(on_button_split_split_clicked));
    b.connect("button_split_clear_all_split_points", "clicked",
              G_CALLBACK(on_button_split_clear_all_split_points_clicked));
    return page;
}

GtkWidget *popupmenu_file_split_build()
{
    return analysis_menu_build(split_menu);
}

// The result goes back to GTK, where TRUE ends the handling of the click and FALSE lets the list
// handle it too.
gboolean on_treeview_file_split_button_press_event(GtkWidget *w, GdkEventButton *e, gpointer)
{
    return context_menu_right_click(w, e, popupmenu_file_split_build);
}

// GTK emits popup-menu for a keyboard request, which comes without a button event to pass on.
gboolean on_treeview_file_split_popup_menu(GtkWidget *w, gpointer)
{
    return context_menu_keyboard(w, popupmenu_file_split_build);
}
