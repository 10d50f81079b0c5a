// The main window: its frame (menu bar, toolbar, notebook, status bar) and the order of its pages.
#pragma once

#include <gtk/gtk.h>

// The pages of notebook_main, in order.
enum class main_page : int { report, scanners, options, prg_files, tools, system_log };

// Builds the main window, every page's widgets registered on it by name and their signals
// connected; returns it unshown.
GtkWidget *mainwindow_build();

// Brings page of notebook_main to the front.
void main_page_show(main_page page);
