// Placeholders for handlers and hooks this subsystem has not built yet.
// Delete each one here when its real definition is written.
#include "shell/signal_handlers.h"

void options_init() { }
void scanner_list_init() { }
void on_vscale_frequency_threshold_value_changed(GtkRange *, gpointer) { }
void on_checkbutton_excludeall_toggled(GtkToggleButton *, gpointer) { }
void on_button_scanners_select_all_clicked(GtkButton *, gpointer) { }
void on_button_scanners_select_none_clicked(GtkButton *, gpointer) { }
void on_button_options_max_tolerance_clicked(GtkButton *, gpointer) { }
void on_checkbutton_doprg_toggled(GtkToggleButton *, gpointer) { }
void on_button_options_restore_defaults_clicked(GtkButton *, gpointer) { }
void on_button_options_font_clicked(GtkButton *, gpointer) { }
void on_button_options_save_config_clicked(GtkButton *, gpointer) { }
void on_filechooserbutton_dorvane_location_current_folder_changed(GtkFileChooser *, gpointer) { }
void on_popupmenuitem_manually_add_a_scanner_activate(GtkMenuItem *, gpointer) { }
void on_popupmenuitem_save_current_list_activate(GtkMenuItem *, gpointer) { }
