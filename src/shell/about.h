// The About box.
#pragma once

#include <gtk/gtk.h>

// Builds and shows the About box with the picture for month (1-12) and returns it at once;
// the box destroys itself when answered.
GtkWidget *about_box_show(int month);
