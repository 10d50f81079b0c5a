// The CBM File Repair page: the faulty regions of the last analysis and their review.
#pragma once

#include <gtk/gtk.h>

#include "common/widget_builder.h"
#include "tape/cbm_repair.h"

// Builds the CBM File Repair tool page (vbox_tools_cbm_file_repair) and connects its signals.
GtkWidget *cbm_repair_page_build(widget_builder &b);
// Start-up hook: empties repair_state, sets up the region list's columns and model.
void cbm_repair_startup();

// "Show in graphical tape analysis tool" for the region list.
GtkWidget *popupmenu_cbm_file_repair_build();
// The region list's right-click and keyboard menu requests (the shared rule of menus.h).
gboolean on_treeview_cbm_file_repair_faulty_files_button_press_event(GtkWidget *w, GdkEventButton *e, gpointer data);
gboolean on_treeview_cbm_file_repair_faulty_files_popup_menu(GtkWidget *w, gpointer data);

// Regions, counts and the region shown; emptied at start-up and whenever a console operation starts.
extern repair_state_record repair_state;

// Run-start hook: empties repair_state and the page (log, chain, labels), as a console run starts.
void cbm_repair_run_start();
