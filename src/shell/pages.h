// The page table: every page of the main window with its build and its hooks, and the walks
// over it that start-up and the console's runs make.
#pragma once

#include <gtk/gtk.h>

#include "common/widget_builder.h"

// Builds notebook_main: each page built by its own folder, put in page order with its tab.
GtkWidget *pages_notebook_build(widget_builder &b);
// Every page's start-up hook, in page order; fills the navigation slots first.
void pages_startup();
