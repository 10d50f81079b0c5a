// The Tape Editor page: its builder, start-up hook and context menu.
#pragma once

#include <gtk/gtk.h>

#include "common/widget_builder.h"

// Builds the Tape Editor tool page (hbox_tools_tape_editor) and connects its signals.
GtkWidget *tape_editor_page_build(widget_builder &b);
// Start-up hook: the columns of treeview_tape_editor over file_list_store.
void editor_view_init();

// "Show in graphical tape analysis tool" for the editor's list.
GtkWidget *popupmenu_tape_editor_build();
// The list's right-click and keyboard menu requests (the shared rule of menus.h).
gboolean on_treeview_tape_editor_button_press_event(GtkWidget *w, GdkEventButton *e, gpointer data);
gboolean on_treeview_tape_editor_popup_menu(GtkWidget *w, gpointer data);
