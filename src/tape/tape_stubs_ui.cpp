// Placeholders for handlers and hooks this subsystem has not built yet.
// Delete each one here when its real definition is written.
#include "shell/signal_handlers.h"

void editor_view_init() { }
void split_view_init() { }
void analysis_init() { }
void repair_init() { }
void on_button_tape_editor_exclude_unrecognized_clicked(GtkButton *, gpointer) { }
void on_button_tape_editor_save_tape_as_clicked(GtkButton *, gpointer) { }
void on_button_tape_editor_include_all_files_clicked(GtkButton *, gpointer) { }
void on_button_split_analyze_clicked(GtkButton *, gpointer) { }
void on_button_split_split_clicked(GtkButton *, gpointer) { }
void on_button_split_clear_all_split_points_clicked(GtkButton *, gpointer) { }
void on_button_cbm_file_repair_analyze_clicked(GtkButton *, gpointer) { }
void on_button_cbm_file_repair_fix_all_clicked(GtkButton *, gpointer) { }
void on_button_cbm_file_repair_previous_region_clicked(GtkButton *, gpointer) { }
void on_button_cbm_file_repair_next_region_clicked(GtkButton *, gpointer) { }
void on_checkbutton_cbm_file_repair_fix_region_toggled(GtkToggleButton *, gpointer) { }
void on_button_cbm_file_repair_select_all_clicked(GtkButton *, gpointer) { }
gboolean on_drawingarea_tape_analysis_configure_event(GtkWidget *, GdkEventConfigure *, gpointer) { return FALSE; }
gboolean on_drawingarea_tape_analysis_expose_event(GtkWidget *, GdkEventExpose *, gpointer) { return FALSE; }
gboolean on_drawingarea_tape_analysis_scroll_event(GtkWidget *, GdkEventScroll *, gpointer) { return FALSE; }
gboolean on_drawingarea_tape_analysis_button_press_event(GtkWidget *, GdkEventButton *, gpointer) { return FALSE; }
void on_button_tape_analysis_parse_clicked(GtkButton *, gpointer) { }
void on_radiobutton_tape_analysis_layout_toggled(GtkToggleButton *, gpointer) { }
void on_popupmenu_report_show_in_analysis_activate(GtkMenuItem *, gpointer) { }
void on_popupmenu_drawing_area_show_in_analysis_activate(GtkMenuItem *, gpointer) { }
void on_popupmenu_editor_show_in_analysis_activate(GtkMenuItem *, gpointer) { }
void on_popupmenu_file_split_show_in_analysis_activate(GtkMenuItem *, gpointer) { }
void on_popupmenu_cbm_file_repair_show_in_analysis_activate(GtkMenuItem *, gpointer) { }
void on_popupmenuitem_save_tape_analysis_as_png_activate(GtkMenuItem *, gpointer) { }
