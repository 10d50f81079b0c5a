// The Scanners page: loading, saving and extending the list of known scanners.
#pragma once

#include <gtk/gtk.h>

#include <string>

#include "options/scanner_list.h"
#include "common/widget_builder.h"

// Builds vbox_scanners (the list, the frequency threshold and the exclude option) and connects its signals.
GtkWidget *scanners_page_build(widget_builder &b);
// Start-up hook: creates scanner_store from scanners.txt of the working folder and the list's
// columns, and lends its rows to the command line (scanner_rows_current).
void scanners_startup();

// Refills store from scanners.txt in folder (the working folder when folder is empty), the
// CBM ROM loader first; false when the file cannot be read (only the built-in row is left).
bool scanner_list_load(GtkListStore *store, const std::string &folder);
// Writes the list, in its current order, to scanners.txt in the working folder.
void scanner_list_save();
// Appends a new row for the user to fill in and starts editing its identifier.
void scanner_list_add();
// The rows of store in model order.
std::vector<scanner_row> scanner_list_rows(GtkListStore *store);

// The list's menu: add a scanner, save the list.
GtkWidget *popupmenu_scanners_build();
// The list's right-click and keyboard menu requests: the menu, unconditionally.
gboolean on_treeview_scanners_button_press_event(GtkWidget *w, GdkEventButton *e, gpointer data);
gboolean on_treeview_scanners_popup_menu(GtkWidget *w, gpointer data);
// The Options page's console folder changed: the list is read again from the new folder.
void on_filechooserbutton_dorvane_location_current_folder_changed(GtkFileChooser *c, gpointer data);
