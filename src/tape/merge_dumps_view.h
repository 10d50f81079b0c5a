// The Merge Dumps page: the list of dumps of one cassette (the attached tape first), the table of
// where each file's header and data come from, the log, and the merged tape.
#pragma once

#include <gtk/gtk.h>

#include "common/widget_builder.h"

// Builds the Merge Dumps tool page (vbox_tools_merge_dumps) and connects its signals.
GtkWidget *merge_dumps_page_build(widget_builder &b);
// Start-up hook: the columns and models of the dumps list and the file table, and the list as
// a drop target of its own (a tape dropped there is added, not attached).
void merge_dumps_startup();

// The dumps list's context menu: add dumps, remove the selected one, make it the base.
GtkWidget *popupmenu_merge_dumps_build();
