// GTK pieces shared by the tape split, tape editor and CBM file repair pages.
#pragma once

#include <gtk/gtk.h>

#include <functional>

// Appends a text column showing model column `column`; its renderer carries the column under "column_index".
void tools_text_column(GtkTreeView *view, const char *title, int column, float xalign = 0.0f);
// Appends a toggle column showing boolean model column `column`; on_toggled gets the row's path.
void tools_toggle_column(GtkTreeView *view, const char *title, int column, GCallback on_toggled);
// Sets boolean column `column` of every row of file_list_store to value(index of the row).
void tools_store_set_flags(int column, const std::function<bool(int index, bool current)> &value);
// Flips boolean column `column` of the file_list_store row shown at path_text in view.
void tools_store_flip(GtkTreeView *view, const char *path_text, int column);
// True when the report's tape image can be written by the tools (a TAP file, no console run in
// progress); otherwise tells the user.
bool tools_tape_is_tap(const char *title, const char *refusal);
