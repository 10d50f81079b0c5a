// The Options page and the options file user.ini.
#pragma once

#include <gtk/gtk.h>

#include <string>

#include "common/widget_builder.h"

// Builds vbox_options_contents (the console options, the buttons and the console folder) and
// connects its signals.
GtkWidget *options_page_build(widget_builder &b);
// Start-up hook: settles the path of user.ini, then loads it or writes the defaults there, and
// makes the dependent options usable as their options are ticked.
void options_startup();

// Makes each option that depends on another usable only while that one is ticked.
void options_dependents_update();
// Sets the option widgets and the font from the keys that file holds.
void options_apply(GKeyFile *file);
// Writes the current option widgets and font to options_path; false when it cannot be written,
// with reason (when given) set to "<path>: <why>". A failed save leaves the file as it was.
bool options_save(std::string *reason = nullptr);
// Puts the built-in defaults back into the widgets (the file is left alone).
void options_restore_defaults();
