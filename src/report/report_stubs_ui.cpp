// Placeholders for handlers and hooks this subsystem has not built yet.
// Delete each one here when its real definition is written.
#include "shell/signal_handlers.h"

void report_views_init() { }
void on_textview_report_populate_popup(GtkTextView *, GtkMenu *, gpointer) { }
void on_treeview_file_list_cursor_changed(GtkTreeView *, gpointer) { }
gboolean on_drawingarea_tape_contents_configure_event(GtkWidget *, GdkEventConfigure *, gpointer) { return FALSE; }
gboolean on_drawingarea_tape_contents_expose_event(GtkWidget *, GdkEventExpose *, gpointer) { return FALSE; }
gboolean on_drawingarea_tape_contents_button_press_event(GtkWidget *, GdkEventButton *, gpointer) { return FALSE; }
void on_button_report_save_summary_clicked(GtkButton *, gpointer) { }
