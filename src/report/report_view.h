// Set-up of the interactive report's views, called by report_views_init.
#pragma once

// Columns and selection mode of treeview_file_list and the columns of treeview_file_types.
void report_view_columns_init();
