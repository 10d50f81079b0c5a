// Placeholders for handlers and hooks this subsystem has not built yet.
// Delete each one here when its real definition is written.
#include "shell/signal_handlers.h"

void prg_list_setup() { }
void on_treeview_prgfiles_cursor_changed(GtkTreeView *, gpointer) { }
void on_textview_prgfiles_populate_popup(GtkTextView *, GtkMenu *, gpointer) { }
void on_popupmenuitem_view_as_hex_activate(GtkMenuItem *, gpointer) { }
void on_popupmenuitem_view_in_dasm_activate(GtkMenuItem *, gpointer) { }
void on_popupmenuitem_view_as_basic_listing_activate(GtkMenuItem *, gpointer) { }
void on_popupmenuitem_save_a_copy_activate(GtkMenuItem *, gpointer) { }
