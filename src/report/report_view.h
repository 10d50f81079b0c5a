// The Report page: its builder, the set-up of the interactive report's views (called by
// report_startup), and the context menus of the file list and the layout bar.
#pragma once

#include <gtk/gtk.h>

#include "common/widget_builder.h"

// Builds notebook_report with its three pages (report_page) and connects their signals.
GtkWidget *report_page_build(widget_builder &b);

// Columns and selection mode of treeview_file_list and the columns of treeview_file_types.
void report_view_columns_init();

// The layout bar's backing image, or null before the bar's first configure; UI tests read its pixels.
GdkPixmap *layout_bar_pixmap();

// "Show in graphical tape analysis tool" for the file list and for the layout bar.
GtkWidget *popupmenu_report_file_build();
GtkWidget *popupmenu_drawing_area_tape_contents_build();
// The file list's right-click and keyboard menu requests (the shared rule of menus.h).
gboolean on_treeview_file_list_button_press_event(GtkWidget *w, GdkEventButton *e, gpointer data);
gboolean on_treeview_file_list_popup_menu(GtkWidget *w, gpointer data);

// The plain report's own text menu gains "Save a copy..." (report_export_ui.cpp).
void on_textview_report_populate_popup(GtkTextView *v, GtkMenu *menu, gpointer data);
