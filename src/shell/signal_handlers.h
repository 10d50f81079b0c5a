// Every signal handler and start-up hook the window and menu builders connect or call.
// Each is defined by the subsystem that owns it (see the comment at the end of each line).
#pragma once

#include <gtk/gtk.h>

// Start-up hooks, called once in this order after the main window exists.
void options_init();            // options
void scanner_list_init();       // options
void prg_list_setup();          // prg
void report_views_init();       // report
void editor_view_init();        // tape
void split_view_init();         // tape
void analysis_init();           // tape
void repair_init();             // tape
void release_notes_show();      // shell

// Main window signals, in the order the builder connects them.
gboolean on_mainwindow_delete_event(GtkWidget *w, GdkEvent *e, gpointer data);                    // shell
void on_mainwindow_drag_data_received(GtkWidget *w, GdkDragContext *ctx, gint x, gint y,
                                      GtkSelectionData *sel, guint info, guint time, gpointer data); // console
void on_menuitem_file_open_activate(GtkMenuItem *item, gpointer data);                             // console
void on_menuitem_file_quit_activate(GtkMenuItem *item, gpointer data);                             // shell
void on_menuitem_help_about_activate(GtkMenuItem *item, gpointer data);                            // shell
void on_menuitem_help_release_notes_activate(GtkMenuItem *item, gpointer data);                    // shell
void on_toolbutton_open_file_clicked(GtkToolButton *b, gpointer data);                             // console
void on_toolbutton_batch_clicked(GtkToolButton *b, gpointer data);                                 // console
void on_toolbutton_test_clicked(GtkToolButton *b, gpointer data);                                  // console
void on_toolbutton_clean_clicked(GtkToolButton *b, gpointer data);                                 // console
void on_menutoolbutton_convert_clicked(GtkToolButton *b, gpointer data);                           // console
void on_menutoolbutton_recordaudio_clicked(GtkToolButton *b, gpointer data);                       // console
void on_textview_report_populate_popup(GtkTextView *v, GtkMenu *menu, gpointer data);             // report
void on_treeview_file_list_cursor_changed(GtkTreeView *v, gpointer data);                          // report
gboolean on_treeview_file_list_button_press_event(GtkWidget *w, GdkEventButton *e, gpointer data); // shell
gboolean on_treeview_file_list_popup_menu(GtkWidget *w, gpointer data);                            // shell
gboolean on_drawingarea_tape_contents_configure_event(GtkWidget *w, GdkEventConfigure *e, gpointer data); // report
gboolean on_drawingarea_tape_contents_expose_event(GtkWidget *w, GdkEventExpose *e, gpointer data);       // report
// Left button: select the entry under the pointer; right button: the shared context-menu rule.
gboolean on_drawingarea_tape_contents_button_press_event(GtkWidget *w, GdkEventButton *e, gpointer data); // report
void on_button_report_save_summary_clicked(GtkButton *b, gpointer data);                           // report
gboolean on_treeview_scanners_button_press_event(GtkWidget *w, GdkEventButton *e, gpointer data);  // shell
gboolean on_treeview_scanners_popup_menu(GtkWidget *w, gpointer data);                             // shell
void on_vscale_frequency_threshold_value_changed(GtkRange *r, gpointer data);                      // options
void on_checkbutton_excludeall_toggled(GtkToggleButton *b, gpointer data);                         // options
void on_button_scanners_select_all_clicked(GtkButton *b, gpointer data);                           // options
void on_button_scanners_select_none_clicked(GtkButton *b, gpointer data);                          // options
void on_button_options_max_tolerance_clicked(GtkButton *b, gpointer data);                         // options
void on_checkbutton_doprg_toggled(GtkToggleButton *b, gpointer data);                              // options
void on_button_options_restore_defaults_clicked(GtkButton *b, gpointer data);                      // options
void on_button_options_font_clicked(GtkButton *b, gpointer data);                                  // options
void on_button_options_save_config_clicked(GtkButton *b, gpointer data);                           // options
void on_filechooserbutton_dorvane_location_current_folder_changed(GtkFileChooser *c, gpointer data); // options
gboolean on_treeview_prgfiles_button_press_event(GtkWidget *w, GdkEventButton *e, gpointer data);  // shell
gboolean on_treeview_prgfiles_popup_menu(GtkWidget *w, gpointer data);                             // shell
void on_treeview_prgfiles_cursor_changed(GtkTreeView *v, gpointer data);                           // prg
void on_textview_prgfiles_populate_popup(GtkTextView *v, GtkMenu *menu, gpointer data);           // prg (all three PRG views)
gboolean on_treeview_tape_editor_button_press_event(GtkWidget *w, GdkEventButton *e, gpointer data); // shell
gboolean on_treeview_tape_editor_popup_menu(GtkWidget *w, gpointer data);                          // shell
void on_button_tape_editor_exclude_unrecognized_clicked(GtkButton *b, gpointer data);              // tape
void on_button_tape_editor_save_tape_as_clicked(GtkButton *b, gpointer data);                      // tape
void on_button_tape_editor_include_all_files_clicked(GtkButton *b, gpointer data);                 // tape
gboolean on_treeview_file_split_button_press_event(GtkWidget *w, GdkEventButton *e, gpointer data); // shell
gboolean on_treeview_file_split_popup_menu(GtkWidget *w, gpointer data);                           // shell
void on_button_split_analyze_clicked(GtkButton *b, gpointer data);                                 // tape
void on_button_split_split_clicked(GtkButton *b, gpointer data);                                   // tape
void on_button_split_clear_all_split_points_clicked(GtkButton *b, gpointer data);                  // tape
void on_button_cbm_file_repair_analyze_clicked(GtkButton *b, gpointer data);                       // tape
void on_button_cbm_file_repair_fix_all_clicked(GtkButton *b, gpointer data);                       // tape
void on_button_cbm_file_repair_previous_region_clicked(GtkButton *b, gpointer data);               // tape
void on_button_cbm_file_repair_next_region_clicked(GtkButton *b, gpointer data);                   // tape
void on_checkbutton_cbm_file_repair_fix_region_toggled(GtkToggleButton *b, gpointer data);         // tape
void on_button_cbm_file_repair_select_all_clicked(GtkButton *b, gpointer data);                    // tape
gboolean on_treeview_cbm_file_repair_faulty_files_popup_menu(GtkWidget *w, gpointer data);         // shell
gboolean on_treeview_cbm_file_repair_faulty_files_button_press_event(GtkWidget *w, GdkEventButton *e, gpointer data); // shell
gboolean on_drawingarea_tape_analysis_configure_event(GtkWidget *w, GdkEventConfigure *e, gpointer data); // tape
gboolean on_drawingarea_tape_analysis_expose_event(GtkWidget *w, GdkEventExpose *e, gpointer data);       // tape
gboolean on_drawingarea_tape_analysis_scroll_event(GtkWidget *w, GdkEventScroll *e, gpointer data);       // tape
gboolean on_drawingarea_tape_analysis_button_press_event(GtkWidget *w, GdkEventButton *e, gpointer data); // tape
void on_button_tape_analysis_parse_clicked(GtkButton *b, gpointer data);                           // tape
void on_radiobutton_tape_analysis_layout_toggled(GtkToggleButton *b, gpointer data);               // tape (both layout radios)
void on_textview_log_populate_popup(GtkTextView *v, GtkMenu *menu, gpointer data);                 // shell

// Context-menu items (connected by the menu builders to "activate").
void on_popupmenuitem_manually_add_a_scanner_activate(GtkMenuItem *item, gpointer data);           // options
void on_popupmenuitem_save_current_list_activate(GtkMenuItem *item, gpointer data);                // options
void on_popupmenuitem_view_as_hex_activate(GtkMenuItem *item, gpointer data);                      // prg
void on_popupmenuitem_view_in_dasm_activate(GtkMenuItem *item, gpointer data);                     // prg
void on_popupmenuitem_view_as_basic_listing_activate(GtkMenuItem *item, gpointer data);            // prg
void on_popupmenuitem_save_a_copy_activate(GtkMenuItem *item, gpointer data);                      // prg
// "Show in graphical tape analysis tool" from each of the five views.
void on_popupmenu_report_show_in_analysis_activate(GtkMenuItem *item, gpointer data);              // tape
void on_popupmenu_drawing_area_show_in_analysis_activate(GtkMenuItem *item, gpointer data);        // tape
void on_popupmenu_editor_show_in_analysis_activate(GtkMenuItem *item, gpointer data);              // tape
void on_popupmenu_file_split_show_in_analysis_activate(GtkMenuItem *item, gpointer data);          // tape
void on_popupmenu_cbm_file_repair_show_in_analysis_activate(GtkMenuItem *item, gpointer data);     // tape
void on_popupmenuitem_save_tape_analysis_as_png_activate(GtkMenuItem *item, gpointer data);        // tape
