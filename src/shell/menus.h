// Builders of the main window, the dialogs and the menus, and the shared context-menu rule.
// Each builder returns a new, unshown top-level with its named children registered on it.
#pragma once

#include <gtk/gtk.h>

GtkWidget *mainwindow_build();

GtkWidget *filechooserdialog_open_file_build();
GtkWidget *filechooserdialog_open_batch_location_build();
GtkWidget *filechooserdialog_save_generic_build();
GtkWidget *fontselectiondialog_select_font_build();

GtkWidget *popupmenu_scanners_build();
GtkWidget *popupmenu_prg_handlers_build();
GtkWidget *menu_convert_build();
GtkWidget *menu_record_build();
GtkWidget *popupmenu_report_file_build();
GtkWidget *popupmenu_drawing_area_tape_contents_build();
GtkWidget *popupmenu_tape_editor_build();
GtkWidget *popupmenu_file_split_build();
GtkWidget *popupmenu_cbm_file_repair_build();
GtkWidget *popupmenu_drawing_area_tape_analysis_build();

// The right-click rule of the report and tool views: a right-button single press is always
// consumed (returns TRUE); the menu made by build pops up only when tree_view has exactly one
// selected row and the report's tape image ends in ".TAP" or ".tap". Any other event returns FALSE.
gboolean context_menu_right_click(GtkWidget *tree_view, GdkEventButton *event, GtkWidget *(*build)());
// The keyboard ("popup_menu") form of the same rule; always returns TRUE.
gboolean context_menu_keyboard(GtkWidget *tree_view, GtkWidget *(*build)());

// Pops menu up at the pointer (button 0 and the current time when event is null).
void context_menu_popup(GtkWidget *menu, GdkEventButton *event);
