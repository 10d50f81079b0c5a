// The Tape Editor page: its builder and context menu.
#pragma once

#include <gtk/gtk.h>

#include "common/widget_builder.h"

// Builds the Tape Editor tool page (hbox_tools_tape_editor) and connects its signals; the Report
// page puts the report's entries into its list (treeview_tape_editor) at start-up.
GtkWidget *tape_editor_page_build(widget_builder &b);

// "Show in graphical tape analysis tool" for the editor's list.
GtkWidget *popupmenu_tape_editor_build();
// The list's right-click and keyboard menu requests (the shared rule of menus.h).
gboolean on_treeview_tape_editor_button_press_event(GtkWidget *w, GdkEventButton *e, gpointer data);
gboolean on_treeview_tape_editor_popup_menu(GtkWidget *w, gpointer data);
