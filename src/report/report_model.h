// The report's shared models and values on the GTK side: file_list_store (one row per entry of
// the newest report, shared by the interactive report, the split tool and the tape editor), the
// report summary, the layout bar hooks and the exports.
#pragma once

#include <gtk/gtk.h>

#include <optional>
#include <string>
#include <vector>

#include "common/navigation.h"
#include "report/layout_bar.h"
#include "report/report_entry.h"
#include "report/report_parse.h"

// The 19-column model of the tape's entries (columns: file_list_column in report_entry.h).
// Column types: col_index, col_coverage and col_offset..col_pulses are G_TYPE_INT;
// col_start_fraction and col_end_fraction G_TYPE_DOUBLE; col_type_descriptor, col_file_name and
// col_load_address..col_checkbyte G_TYPE_STRING (NULL when unset); col_cut_before,
// col_first_copy and col_exclude G_TYPE_BOOLEAN. Default sort: col_index ascending.
// Created by report_startup; lives until the program ends.
extern GtkListStore *file_list_store;

// Columns of the file types list (treeview_file_types).
enum file_types_column : int {
    types_col_text = 0,   // string: a type descriptor
    types_col_count = 1,  // integer: how many entries of the report have it
    types_column_count = 2
};

// Report-wide values of the newest report.
const report_summary &report_current_summary();
// TAP Size minus the header, 0 without a usable report.
long report_data_size();
// Text of the report's TAP Name line, if it had one.
const std::optional<std::string> &report_tape_name();
// A report is loaded: report_data_size() above 0.
bool report_loaded();

// Start-up hook: creates file_list_store and the file types store and sets up their views (the
// tools' lists of the entries too), and lends the entries to the tools (report_rows.h).
void report_startup();
// Run-end hook: a run that wrote a report has the list rebuilt from it; after a batch scan the
// plain report comes to the front.
void report_run_end(const run_end_info &run);

// Rebuilds the store, summary, icons, recognition bar and file types list from dvreport.txt in
// app_state.console_dir; after a batch scan (batch true) empties them and logs the batch note.
// A small report is in when this returns; a large one is read on a worker and put into the
// store in steps, the views detached and the recognition bar showing the progress meanwhile,
// and counts as loaded (report_loaded) only once it is all in. A rebuild, or the start of a
// console run, ends a load that is not finished.
void report_rebuild(bool batch);
// A report is on its way into the store: read or put in, not loaded yet.
bool report_load_pending();

// The pages of notebook_report, in order.
enum class report_page : int { plain, interactive, file_types };
// Makes page of notebook_report current.
void report_show_page(report_page page);

// One row of model (a view of file_list_store) as plain data.
report_entry report_entry_from_row(GtkTreeModel *model, GtkTreeIter *iter);
// All rows of file_list_store in report order (by index), whatever order the views sort it in.
std::vector<report_entry> report_entries_collect();
// The row of file_list_store whose index column is index; false when there is none.
bool report_find_row(int index, GtkTreeIter *iter);

// Tells the layout bar the newest report's entries that it paints yellow or red (the rows
// file_list_store now holds).
void layout_bar_items_set(std::vector<bar_item> items);
// Repaints the whole layout bar from model into its backing image (no redraw by itself).
void layout_bar_paint(GtkTreeModel *model);
// Paints the entry of row in blue; called right after layout_bar_paint.
void layout_bar_highlight(GtkTreeModel *model, GtkTreeIter *row);
// Requests a redraw of the layout bar once it has been configured.
void layout_bar_redraw();

// "Save a copy..." of the plain report: the text of textview_report to a chosen file.
void report_save_text();
// The HTML summary of the interactive list to a chosen file.
void report_save_html();
