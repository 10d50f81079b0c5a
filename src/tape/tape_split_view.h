// The Tape Split page: its builder, start-up hook and context menu.
#pragma once

#include <gtk/gtk.h>

#include "common/widget_builder.h"

// Builds the Tape Split tool page (hbox_tools_file_split) and connects its signals.
GtkWidget *tape_split_page_build(widget_builder &b);
// Start-up hook: the columns of treeview_file_split over file_list_store.
void split_view_init();

// "Show in graphical tape analysis tool" for the split list.
GtkWidget *popupmenu_file_split_build();
// The list's right-click and keyboard menu requests (the shared rule of menus.h).
gboolean on_treeview_file_split_button_press_event(GtkWidget *w, GdkEventButton *e, gpointer data);
gboolean on_treeview_file_split_popup_menu(GtkWidget *w, gpointer data);
