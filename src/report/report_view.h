// Set-up of the interactive report's views, called by report_views_init.
#pragma once

#include <gtk/gtk.h>

// Columns and selection mode of treeview_file_list and the columns of treeview_file_types.
void report_view_columns_init();

// The layout bar's backing image, or null before the bar's first configure; UI tests read its pixels.
GdkPixmap *layout_bar_pixmap();
