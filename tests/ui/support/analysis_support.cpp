// Steps of the UI tests of the Tape Analysis page (see analysis_support.h).
#include "analysis_support.h"

#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include "tape/analysis_view.h"
#include "codec/tape_format.h"
#include "ui_support.h"

namespace ui {

// Returns pump_until's result, so a caller has to check it to know whether the drawing area became
// ready.
bool analysis_page_show()
{
    gtk_notebook_set_current_page(GTK_NOTEBOOK(w("notebook_main")), 4);
    gtk_notebook_set_current_page(GTK_NOTEBOOK(w("notebook_tools")), 3);
    return pump_until([] { return analysis_status().area_ready; });
}

std::vector<std::uint8_t> analysis_lines_tape(int lines)
{
    std::vector<std::uint8_t> image;
    tap_header_append(image, 1);
    // Each group is two one-byte pulses and a zero byte that introduces a 24-bit little-endian
    // cycle count. Byte values count units of 8 cycles, so the long pulse is (622 - 48 - 66) * 8 =
    // 4064 cycles, stored as 0xE0, 0x0F, 0, and every group lasts 622 * 8 = 4976 cycles.
    const std::uint32_t cycles = (622 - 0x30 - 0x42) * 8;
    for (int k = 0; k < lines; ++k)
        image.insert(image.end(), {0x30, 0x42, 0, static_cast<std::uint8_t>(cycles),
                                   static_cast<std::uint8_t>(cycles >> 8), 0});
    return image;
}

std::string write_lines_tape(const std::string &folder, const std::string &name, int lines)
{
    const std::vector<std::uint8_t> image = analysis_lines_tape(lines);
    const std::string path = folder + "/" + name;
    write_file(path, std::string(image.begin(), image.end()));
    return path;
}

void analysis_plot_settled()
{
    pump_display();
    // With no pixmap the size stays 0 by 0, which cannot match an area that has been allocated a
    // real size, so the wait goes on.
    EXPECT_TRUE(pump_until([] {
        GtkWidget *area = w("drawingarea_tape_analysis");
        int width = 0, height = 0;
        if (analysis_status().pixmap)
            gdk_drawable_get_size(analysis_status().pixmap, &width, &height);
        return width == area->allocation.width && height == area->allocation.height &&
               !analysis_status().redraw_pending;
    })) << "the plot was not drawn for its size";
    pump_display();
}

void report_row_show_in_analysis(int index)
{
    GtkTreeView *list = GTK_TREE_VIEW(w("treeview_file_list"));
    show_page_of(GTK_WIDGET(list));
    GtkTreePath *path = gtk_tree_path_new_from_indices(index, -1);
    gtk_tree_view_set_cursor(list, path, nullptr, FALSE);
    GdkRectangle cell;
    // A null column still fills in y and height, which is all the click needs; its x is fixed at
    // 20.
    gtk_tree_view_get_cell_area(list, path, nullptr, &cell);
    gtk_tree_path_free(path);
    GtkWidget *menu = open_menu_with([&] { send_button_press(GTK_WIDGET(list), 3, 20, cell.y + cell.height / 2); });
    // A failed assertion returns from this function only, so the calling test carries on unless it
    // checks for fatal failures.
    ASSERT_NE(menu, nullptr) << "no menu on report row " << index;
    click(registered(menu, "popupmenu_report_show_in_graphical_tape_analysis_tool"));
    close_popup_menus();
}

} // namespace ui
