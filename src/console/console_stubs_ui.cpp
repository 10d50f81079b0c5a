// Placeholders for handlers and hooks this subsystem has not built yet.
// Delete each one here when its real definition is written.
#include "shell/signal_handlers.h"

void on_mainwindow_drag_data_received(GtkWidget *, GdkDragContext *, gint, gint, GtkSelectionData *, guint, guint, gpointer) { }
void on_menuitem_file_open_activate(GtkMenuItem *, gpointer) { }
void on_toolbutton_open_file_clicked(GtkToolButton *, gpointer) { }
void on_toolbutton_batch_clicked(GtkToolButton *, gpointer) { }
void on_toolbutton_test_clicked(GtkToolButton *, gpointer) { }
void on_toolbutton_clean_clicked(GtkToolButton *, gpointer) { }
void on_menutoolbutton_convert_clicked(GtkToolButton *, gpointer) { }
void on_menutoolbutton_recordaudio_clicked(GtkToolButton *, gpointer) { }
