// Placeholders for handlers and hooks this subsystem has not built yet.
// Delete each one here when its real definition is written.
#include "shell/signal_handlers.h"

// Gives the tape analysis hooks and signal handlers empty bodies, so that references to them link
// and their buttons and menu items do nothing. A real definition of one of these functions cannot
// stand beside its placeholder, because the linker would then find two.
void analysis_init() { }
// FALSE tells GTK that the event was not handled here, so it goes on to other handlers.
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
