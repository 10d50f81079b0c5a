// The main window: its frame (menu bar, toolbar, notebook, status bar) and the order of its pages.
#pragma once

#include <gtk/gtk.h>

#include "common/main_page.h"

// Builds the main window, every page's widgets registered on it by name and their signals
// connected; returns it unshown.
GtkWidget *mainwindow_build();

