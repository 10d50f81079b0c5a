// The Tape Split page: its builder and context menu.
#pragma once

#include <gtk/gtk.h>

#include "common/widget_builder.h"

// Builds the Tape Split tool page (hbox_tools_file_split) and connects its signals; the Report
// page puts the report's entries into its list (treeview_file_split) at start-up.
GtkWidget *tape_split_page_build(widget_builder &b);

// "Show in graphical tape analysis tool" for the split list.
GtkWidget *popupmenu_file_split_build();
// The list's right-click and keyboard menu requests (the shared rule of menus.h).
gboolean on_treeview_file_split_button_press_event(GtkWidget *w, GdkEventButton *e, gpointer data);
gboolean on_treeview_file_split_popup_menu(GtkWidget *w, gpointer data);
