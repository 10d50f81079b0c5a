// The Scanners page: loading, saving and extending the list of known scanners.
#pragma once

#include <gtk/gtk.h>

#include <string>

#include "options/scanner_list.h"

// Refills store from scanners.txt in folder (the working folder when folder is empty), the
// CBM ROM loader first; false when the file cannot be read (only the built-in row is left).
bool scanner_list_load(GtkListStore *store, const std::string &folder);
// Writes the list, in its current order, to scanners.txt in the working folder.
void scanner_list_save();
// Appends a new row for the user to fill in and starts editing its identifier.
void scanner_list_add();
// The rows of store in model order.
std::vector<scanner_row> scanner_list_rows(GtkListStore *store);
