// Builders of the program's dialogs, and the shared rule by which the report and tool views
// open their context menus (each subsystem builds its own menus with menu_builder).
// Each builder returns a new, unshown top-level with its named children registered on it.
#pragma once

#include <gtk/gtk.h>

#include <array>
#include <cstddef>

GtkWidget *filechooserdialog_open_file_build();
GtkWidget *filechooserdialog_open_batch_location_build();
GtkWidget *filechooserdialog_save_generic_build();
GtkWidget *fontselectiondialog_select_font_build();

// The filters of a dialog that picks tape images: all supported types, TAP images, DMP images,
// all files.
constexpr std::size_t tape_file_filter_count = 4;
using tape_file_filters = std::array<GtkFileFilter *, tape_file_filter_count>;
// Adds the filters to chooser, in that order, with the one last chosen in the open dialog
// active; returns them.
tape_file_filters tape_file_filters_add(GtkFileChooser *chooser);
// The open dialog was confirmed: its active filter is the one the next dialog starts with.
void tape_file_filters_remember(GtkFileChooser *chooser, const tape_file_filters &filters);

// The one-item menu "Show in graphical tape analysis tool" of a report or tool view: its item
// shows the entry of the view's selected row in the tape analysis (navigation.h).
struct analysis_menu {
    const char *menu;   // registered names of the menu, its item and the item's image
    const char *item;
    const char *image;
    const char *view;   // the tree view whose selected row is shown
    int column;         // the column of the view's model that holds the row's offset in the tape
    int end_column;     // the column that holds the offset of the row's last byte
};
GtkWidget *analysis_menu_build(const analysis_menu &menu);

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
