// The Options page and the options file user.ini.
#pragma once

#include <glib.h>

// Sets the option widgets and the font from the keys that file holds.
void options_apply(GKeyFile *file);
// Writes the current option widgets and font to options_path; false when it cannot be written.
bool options_save();
// Puts the built-in defaults back into the widgets (the file is left alone).
void options_restore_defaults();
