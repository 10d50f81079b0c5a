// The columns of the views of file_list_store (the interactive list, the split tool's list and
// the tape editor's list). Each column is as wide as the widest text it has shown since the
// view's font last changed, and as its header; the widths are worked out once per report from
// the entries, not by the view row by row, and every row has the height of the first.
#pragma once

#include <gtk/gtk.h>

#include <memory>
#include <vector>

#include "report/report_entry.h"

class entry_column_texts;

// Sets view up so, once all its columns are added (each with one cell that
// tree_view_column_add put on it); the columns start as wide as their headers.
void entry_view_columns_fix(GtkTreeView *view);

// Widens the columns of each of views to fit the texts of entries where they need more room,
// never narrowing one: a shown view at once, any other when GTK first sizes or shows it (as
// GTK measures rows), while entries are still the newest. Views in one font share the work.
void entry_views_columns_fit(const std::vector<GtkTreeView *> &views,
                             std::shared_ptr<const std::vector<report_entry>> entries);
// The same with the texts of the entries' columns.
void entry_views_columns_fit(const std::vector<GtkTreeView *> &views,
                             std::shared_ptr<const entry_column_texts> texts);
// Works out a part of what fitting views to texts needs (the widest text of one column), so
// that a large report's columns are sized in steps; true once nothing is left to work out and
// entry_views_columns_fit then does not measure again.
bool entry_views_columns_fit_step(const std::vector<GtkTreeView *> &views,
                                  const std::shared_ptr<const entry_column_texts> &texts);
