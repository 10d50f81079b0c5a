// The list model of known scanners, shared by the scanner page and the command-line composer.
#pragma once

#include <gtk/gtk.h>

// Columns of scanner_store.
enum scanner_column : int {
    scanner_col_include = 0,      // boolean: scanner takes part in the next run
    scanner_col_freq = 1,         // integer: frequency rating of the loader
    scanner_col_loader_id = 2,    // string: the console's identifier (used in -do/-no switches)
    scanner_col_loader_name = 3,  // string: name shown to the user
    scanner_column_count = 4
};

// Created by scanners_startup; lives for the whole run.
extern GtkListStore *scanner_store;
