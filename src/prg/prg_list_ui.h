// The "Prg Files" page: the list of the console's PRG files and the routing to the three views.
#pragma once

#include <gtk/gtk.h>

#include <string>

#include "common/navigation.h"
#include "common/widget_builder.h"

// Builds hpaned_prg_files (the list and the three views) and connects its signals.
GtkWidget *prg_page_build(widget_builder &b);
// Start-up hook: the list's model and its column.
void prg_startup();

// The list's menu: the three views and "Save a copy as...".
GtkWidget *popupmenu_prg_handlers_build();
// The list's right-click and keyboard menu requests: a menu for exactly one selected row.
gboolean on_treeview_prgfiles_button_press_event(GtkWidget *w, GdkEventButton *e, gpointer data);
gboolean on_treeview_prgfiles_popup_menu(GtkWidget *w, gpointer data);

// Run-start hook: empties the PRG list, the three views and their file-name entries.
void prg_run_start();
// Run-end hook: Test, Clean and Convert refill the list (prg_list_refresh).
void prg_run_end(const run_end_info &run);
// Refills the PRG list from the "prg" folder inside console_dir when PRG creation is on.
void prg_list_refresh(const std::string &console_dir);
// The three views, which are also the pages of notebook_prg_views, in order.
enum class prg_view : int { hex, dasm, basic };
// Columns of the PRG list's model.
enum prg_list_column : int {
    prg_col_name = 0,  // the file's name as the folder gives it (shown converted to UTF-8)
    prg_column_count = 1
};

// Decodes the selected list row into view and brings it to the front.
void prg_view_selected(prg_view view);
// Lets the user choose any file and decodes it into view; the page in front stays.
void prg_view_foreign(prg_view view);
// Saves a copy of the selected list row's file under a name the user chooses.
void prg_save_copy();

// Build one view's text from the file at path and show display_name in the view's file-name entry.
void prg_render_hex(const std::string &path, const std::string &display_name);
void prg_render_dasm(const std::string &path, const std::string &display_name);
void prg_render_basic(const std::string &path, const std::string &display_name);
// Replaces the whole text of view and its file-name entry.
void prg_view_show(prg_view view, const std::string &text, const std::string &display_name);
