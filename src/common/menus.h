// Builders of the program's dialogs, and the shared rule by which the report and tool views
// open their context menus (each subsystem builds its own menus with menu_builder).
// Each builder returns a new, unshown top-level with its named children registered on it.
#pragma once

#include <gtk/gtk.h>

GtkWidget *filechooserdialog_open_file_build();
GtkWidget *filechooserdialog_open_batch_location_build();
GtkWidget *filechooserdialog_save_generic_build();
GtkWidget *fontselectiondialog_select_font_build();

// The right-click rule of the report and tool views: a right-button single press is always
// consumed (returns TRUE); the menu made by build pops up only when tree_view has exactly one
// selected row and the report's tape image ends in ".TAP" or ".tap". Any other event returns FALSE.
gboolean context_menu_right_click(GtkWidget *tree_view, GdkEventButton *event, GtkWidget *(*build)());
// The keyboard ("popup_menu") form of the same rule; always returns TRUE.
gboolean context_menu_keyboard(GtkWidget *tree_view, GtkWidget *(*build)());

// Pops menu up at the pointer (button 0 and the current time when event is null).
void context_menu_popup(GtkWidget *menu, GdkEventButton *event);
// True for a single press of the right button: the only event that asks for a context menu.
bool context_menu_is_right_single_press(const GdkEventButton *event);
// Number of selected rows of tree_view.
gint context_menu_selected_rows(GtkWidget *tree_view);

// Puts item, with the stock picture and a separator under it, at the top of a text view's own
// menu ("populate_popup"), connected to activate with data.
void text_menu_prepend(GtkMenu *menu, GtkWidget *item, const char *stock, GCallback activate, gpointer data);
