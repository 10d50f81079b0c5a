// The Report page: the plain report, the interactive report with its columns, the tape layout
// bar under the list (green tape, yellow errors, red unrecognised, blue selection) and the
// list's context menus, and the file types view.
#include "report/report_view.h"

#include <algorithm>
#include <vector>

#include "report/layout_bar.h"
#include "report/report_columns.h"
#include "report/report_model.h"
#include "common/app_state.h"
#include "common/i18n.h"
#include "common/menus.h"
#include "common/ui_helpers.h"

namespace {

// The bar counts as existing from its first configure; until then every paint is skipped.
bool bar_configured = false;
// Off-screen image of the bar, exactly bar_width x bar_height, replaced at every configure.
GdkPixmap *bar_pixmap = nullptr;
int bar_width = 0;
int bar_height = 0;

GtkWidget *bar_widget() { return find_widget(app_state.main_window, "drawingarea_tape_contents"); }

// Null when the widget isn't found, so callers test the result before using it.
GtkTreeView *file_list_view()
{
    GtkWidget *view = find_widget(app_state.main_window, "treeview_file_list");
    return view ? GTK_TREE_VIEW(view) : nullptr;
}

// The items of the newest report's entries that the bar paints yellow or red (the rest is
// green), which file_list_store holds in some order: only a rebuild changes the columns the bar
// reads, and the picture does not depend on the order.
std::vector<bar_item> report_items;

// The columns the bar needs of one row.
report_entry bar_entry(GtkTreeModel *model, GtkTreeIter *iter)
{
    report_entry e;
    gchar *type = nullptr, *errors = nullptr, *check = nullptr;
    // GTK hands out the three strings as copies, which are freed below once the entry has its own.
    // An unset cell gives null and leaves the entry's field at its default.
    gtk_tree_model_get(model, iter, col_start_fraction, &e.start_fraction, col_end_fraction, &e.end_fraction,
                       col_type_descriptor, &type, col_read_errors, &errors, col_checkbyte, &check, -1);
    if (type)
        report_entry_set_type(e, type);
    if (errors)
        e.read_errors = errors;
    if (check)
        e.checkbyte = check;
    g_free(type);
    g_free(errors);
    g_free(check);
    return e;
}

void set_colour(GdkGC *gc, bar_rgb rgb)
{
    // Multiplying by 257 spreads 0 to 255 over the 16 bits GDK uses: 255 becomes 65535 and 128
    // becomes 32896. The pixel value can stay 0, since gdk_gc_set_rgb_fg_color works it out
    // itself.
    GdkColor colour = {0, static_cast<guint16>(rgb.r * 257), static_cast<guint16>(rgb.g * 257),
                       static_cast<guint16>(rgb.b * 257)};
    gdk_gc_set_rgb_fg_color(gc, &colour);
}

void draw_span(GdkGC *gc, double start_fraction, double end_fraction)
{
    // Only the part on the bar: the drawing's coordinates have a narrow range.
    const bar_span span = layout_bar_span_drawn(start_fraction, end_fraction, bar_width);
    if (span.width > 0)
        gdk_draw_rectangle(bar_pixmap, gc, TRUE, span.x, 0, span.width, bar_height);
}

// The bar items of model's rows: those of the newest report for file_list_store, read from
// the rows for any other model (into scratch).
const std::vector<bar_item> &items_of(GtkTreeModel *model, std::vector<bar_item> &scratch)
{
    // The list's own store is answered without walking its rows, so report_items has to belong to
    // the report the store holds. For any other model the result refers to scratch, which must
    // live as long as the result is used.
    if (model == GTK_TREE_MODEL(file_list_store))
        return report_items;
    scratch.clear();
    GtkTreeIter iter;
    for (gboolean ok = gtk_tree_model_get_iter_first(model, &iter); ok; ok = gtk_tree_model_iter_next(model, &iter))
        scratch.push_back(layout_bar_item(bar_entry(model, &iter)));
    return scratch;
}

// Draws, in the colour already set, every item for which wanted holds.
void draw_items(GdkGC *gc, const std::vector<bar_item> &items, bool bar_item::*wanted)
{
    // The member pointer picks the flag, so one function serves both the yellow and the red pass.
    for (const bar_span &run : layout_bar_runs(items, wanted, bar_width))
        gdk_draw_rectangle(bar_pixmap, gc, TRUE, run.x, 0, run.width, bar_height);
}

// The one selected row of view, in any selection mode; false unless exactly one is selected.
bool single_selected_row(GtkTreeView *view, GtkTreeModel **model, GtkTreeIter *iter)
{
    // Counted first, because with several rows selected the first of them must not pass for the
    // only one.
    GtkTreeSelection *selection = gtk_tree_view_get_selection(view);
    if (gtk_tree_selection_count_selected_rows(selection) != 1)
        return false;
    return tree_view_first_selected(view, model, iter);
}

// Only a model with the file list's columns can be drawn on the bar.
bool is_file_list_model(GtkTreeModel *model)
{
    // The number of columns is tested before the type is asked for, as a shorter model has no such
    // column. The type test then turns away models that merely have enough columns.
    return model && gtk_tree_model_get_n_columns(model) >= file_list_column_count &&
           gtk_tree_model_get_column_type(model, col_start_fraction) == G_TYPE_DOUBLE;
}

// The progress cell takes values from 0 to 100 only; GTK refuses any other value and would show
// the previous row's bar instead. Positions past the tape's end or an end before the start can
// give such coverages.
void coverage_cell_data(GtkTreeViewColumn *, GtkCellRenderer *renderer, GtkTreeModel *model, GtkTreeIter *iter,
                        gpointer)
{
    gint coverage = 0;
    gtk_tree_model_get(model, iter, col_coverage, &coverage, -1);
    // One renderer draws every row of the column and keeps its last value, so the value is set at
    // each call.
    g_object_set(renderer, "value", entry_coverage_shown(coverage), nullptr);
}

GtkCellRenderer *text_renderer(float xalign)
{
    GtkCellRenderer *r = gtk_cell_renderer_text_new();
    // As a variadic argument the float is passed as a double, which is what g_object_set reads for
    // a float property.
    g_object_set(r, "xalign", xalign, nullptr);
    return r;
}

}  // namespace

// Needs the page's widgets to exist, as it finds both views by name. Each view is set up on its
// own, so a missing one doesn't hold back the other. Calling it again would add the columns a
// second time.
void report_view_columns_init()
{
    if (GtkTreeView *view = file_list_view()) {
        struct column_setup {
            const char *title;
            int model_column;
            float xalign;
            int sort_column;  // -1: not sortable
        };
        // " Coverage " is the progress cell after the index; it sorts by pulses.
        tree_view_column_add(view, _(" Index "), text_renderer(0.0f), "text", col_index, col_index);
        GtkCellRenderer *progress = gtk_cell_renderer_progress_new();
        GtkTreeViewColumn *coverage =
            tree_view_column_add(view, _(" Coverage "), progress, "value", col_coverage, col_pulses);
        // The plain link from model column to "value" is removed so that only coverage_cell_data
        // sets it. Left in place, it would first hand the renderer the raw coverage, which may lie
        // outside 0 to 100.
        gtk_tree_view_column_clear_attributes(coverage, progress);
        gtk_tree_view_column_set_cell_data_func(coverage, progress, coverage_cell_data, nullptr, nullptr);
        // N_ only marks the titles for translation; _ in the loop below looks them up when the
        // columns are made.
        const column_setup text_columns[] = {
            {N_(" Offset "), col_offset, 1.0f, col_offset},
            {N_(" Pulses "), col_pulses, 1.0f, col_pulses},
            {N_(" Type descriptor "), col_type_descriptor, 0.0f, col_type_descriptor},
            {N_(" Load "), col_load_address, 0.0f, -1},
            {N_(" End "), col_end_address, 0.0f, -1},
            {N_(" CRC32 "), col_crc32, 0.0f, col_crc32},
            {N_(" Read err "), col_read_errors, 1.0f, col_read_errors},
            {N_(" Check? "), col_checkbyte, 0.5f, col_checkbyte},
            {N_(" File name "), col_file_name, 0.0f, col_file_name},
        };
        for (const column_setup &c : text_columns)
            tree_view_column_add(view, _(c.title), text_renderer(c.xalign), "text", c.model_column, c.sort_column);
        gtk_tree_selection_set_mode(gtk_tree_view_get_selection(view), GTK_SELECTION_BROWSE);
        entry_view_columns_fix(view);
    }

    if (GtkWidget *types = find_widget(app_state.main_window, "treeview_file_types")) {
        tree_view_column_add(GTK_TREE_VIEW(types), _(" Occurrences "), gtk_cell_renderer_text_new(), "text",
                             types_col_count, types_col_count);
        tree_view_column_add(GTK_TREE_VIEW(types), _(" Type descriptor "), gtk_cell_renderer_text_new(), "text",
                             types_col_text);
    }
}

// Only stores the items. The picture stays as it was until layout_bar_paint draws it again and
// layout_bar_redraw brings it to the screen. Set them along with the contents of file_list_store,
// because items_of doesn't compare the two.
void layout_bar_items_set(std::vector<bar_item> items)
{
    report_items = std::move(items);
}

// Draws the whole bar anew into the off-screen image, which also wipes out an earlier highlight;
// nothing reaches the screen until the widget is redrawn. With no report data, or a model that
// lacks the file list's columns (null included), the bar is plain black.
void layout_bar_paint(GtkTreeModel *model)
{
    if (!bar_configured || !bar_pixmap)
        return;
    GtkWidget *bar = bar_widget();
    if (!bar)
        return;
    if (report_data_size() == 0 || !is_file_list_model(model)) {
        gdk_draw_rectangle(bar_pixmap, bar->style->black_gc, TRUE, 0, 0, bar_width, bar_height);
        return;
    }
    std::vector<bar_item> scratch;
    const std::vector<bar_item> &items = items_of(model, scratch);
    // A graphics context fits only drawables of the depth it was made for. The image was made with
    // the window's depth, so either will do, and the image stands in while the widget has no
    // window.
    GdkGC *gc = gdk_gc_new(bar->window ? GDK_DRAWABLE(bar->window) : GDK_DRAWABLE(bar_pixmap));
    set_colour(gc, bar_green);
    gdk_draw_rectangle(bar_pixmap, gc, TRUE, 0, 0, bar_width, bar_height);
    // The order of the passes matters: green is the ground, yellow goes over it and red comes
    // last, so an error never hides an unrecognised stretch that falls on the same pixels.
    set_colour(gc, bar_yellow);
    draw_items(gc, items, &bar_item::yellow);
    set_colour(gc, bar_red);
    draw_items(gc, items, &bar_item::red);
    g_object_unref(gc);
}

// Paints one row's stretch in blue over whatever the image holds. It doesn't remove an earlier
// highlight, so layout_bar_paint has to run first when the selection moves.
void layout_bar_highlight(GtkTreeModel *model, GtkTreeIter *row)
{
    if (!bar_configured || !bar_pixmap || !is_file_list_model(model) || !row)
        return;
    GtkWidget *bar = bar_widget();
    if (!bar)
        return;
    GdkGC *gc = gdk_gc_new(bar->window ? GDK_DRAWABLE(bar->window) : GDK_DRAWABLE(bar_pixmap));
    report_entry e = bar_entry(model, row);
    set_colour(gc, bar_blue);
    draw_span(gc, e.start_fraction, e.end_fraction);
    // The blue may have covered red stretches, so all the red items are drawn once more, not just
    // the one of this row.
    if (layout_bar_highlight_keeps_red(e)) {
        std::vector<bar_item> scratch;
        set_colour(gc, bar_red);
        draw_items(gc, items_of(model, scratch), &bar_item::red);
    }
    g_object_unref(gc);
}

// Only asks for a redraw; the expose handler copies the image to the window later, from the main
// loop. Changes made to the image before then are shown too.
void layout_bar_redraw()
{
    if (!bar_configured)
        return;
    if (GtkWidget *bar = bar_widget())
        gtk_widget_queue_draw(bar);
}

namespace {

// Keeps the bar in step with the list's selection: one selected row is highlighted on a fresh
// picture, and none leaves the picture without blue. With several rows selected the bar stays as
// it was.
void on_treeview_file_list_cursor_changed(GtkTreeView *view, gpointer)
{
    GtkTreeModel *model = gtk_tree_view_get_model(view);
    gint count = gtk_tree_selection_count_selected_rows(gtk_tree_view_get_selection(view));
    GtkTreeIter iter;
    if (count == 1 && single_selected_row(view, &model, &iter)) {
        layout_bar_paint(model);
        layout_bar_highlight(model, &iter);
        layout_bar_redraw();
    } else if (count == 0) {
        layout_bar_paint(model);
        layout_bar_redraw();
    }
}

gboolean on_drawingarea_tape_contents_configure_event(GtkWidget *widget, GdkEventConfigure *, gpointer)
{
    bar_configured = true;
    // The image can't be resized, so the old one is released and another made. Any pointer got
    // earlier from layout_bar_pixmap is no longer valid after this.
    if (bar_pixmap)
        g_object_unref(bar_pixmap);
    // The size must be stored before anything is painted, as all the drawing below measures by it.
    bar_width = widget->allocation.width;
    bar_height = widget->allocation.height;
    // A depth of -1 takes the window's own. A new pixmap holds undefined pixels, so it has to be
    // painted before an expose can copy it.
    bar_pixmap = gdk_pixmap_new(widget->window, bar_width, bar_height, -1);

    GtkTreeView *view = file_list_view();
    GtkTreeModel *model = view ? gtk_tree_view_get_model(view) : nullptr;
    // A list off screen after a large report gets the store only when shown; the bar shows the
    // report all the same (while a report is on its way in, there is none to show).
    if (!model)
        model = GTK_TREE_MODEL(file_list_store);
    layout_bar_paint(model);
    GtkTreeIter iter;
    // The new image starts without a highlight, so the selected row's is put back.
    if (view && single_selected_row(view, &model, &iter))
        layout_bar_highlight(model, &iter);
    return TRUE;
}

gboolean on_drawingarea_tape_contents_expose_event(GtkWidget *widget, GdkEventExpose *event, gpointer)
{
    // Image and window have the same size and origin, so the exposed area has the same coordinates
    // in both, and only that part is copied.
    if (bar_pixmap)
        gdk_draw_drawable(widget->window, widget->style->fg_gc[GTK_WIDGET_STATE(widget)], bar_pixmap, event->area.x,
                          event->area.y, event->area.x, event->area.y, event->area.width, event->area.height);
    return FALSE;
}

gboolean on_drawingarea_tape_contents_button_press_event(GtkWidget *, GdkEventButton *event, gpointer)
{
    // GTK sends a double click as extra events of other types after the plain presses; those are
    // left alone.
    if (event->type != GDK_BUTTON_PRESS)
        return FALSE;
    GtkTreeView *view = file_list_view();
    // The menu is opened on the list, not on the bar, since it acts on the list's selected entry.
    // The right click itself selects nothing on the bar.
    if (event->button == 3)
        return view ? context_menu_right_click(GTK_WIDGET(view), event, popupmenu_drawing_area_tape_contents_build)
                    : TRUE;
    if (event->button != 1 || !report_loaded() || !view)
        return FALSE;

    GtkTreeModel *model = gtk_tree_view_get_model(view);
    if (!is_file_list_model(model) || bar_width <= 0)
        return TRUE;
    // One span for each row, in the order the model has now, even for rows too narrow to see. The
    // place in this vector is used as the row number below, so skipping a row would select the
    // wrong entry.
    std::vector<bar_fractions> spans;
    GtkTreeIter iter;
    for (gboolean ok = gtk_tree_model_get_iter_first(model, &iter); ok; ok = gtk_tree_model_iter_next(model, &iter)) {
        bar_fractions f;
        gtk_tree_model_get(model, &iter, col_start_fraction, &f.start, col_end_fraction, &f.end, -1);
        spans.push_back(f);
    }
    int hit = layout_bar_entry_at(event->x, bar_width, spans);
    // A negative result means that no entry was hit, and the selection stays. A hit of 4 makes a
    // path to the fifth row.
    if (hit >= 0) {
        GtkTreePath *path = gtk_tree_path_new_from_indices(hit, -1);
        // Moving the cursor selects the row and sets off on_treeview_file_list_cursor_changed,
        // which repaints the bar, so no drawing is needed here.
        gtk_tree_view_set_cursor(view, path, nullptr, FALSE);
        gtk_tree_path_free(path);
    }
    return TRUE;
}

void on_button_report_save_summary_clicked(GtkButton *, gpointer)
{
    if (report_loaded())
        report_save_html();
}

// The file list's menu and the layout bar's both show the list's selected entry.
constexpr analysis_menu report_file_menu = {"popupmenu_report_file",
                                            "popupmenu_report_show_in_graphical_tape_analysis_tool", "image72",
                                            "treeview_file_list", col_offset, col_end_offset};
// Differs from the list's menu only in the names of its widgets. The view and the two offset
// columns are the same, so a change to what is read there belongs in both.
constexpr analysis_menu tape_contents_menu = {"popupmenu_drawing_area_tape_contents",
                                              "popupmenu_drawing_area_show_in_graphical_tape_analysis_tool",
                                              "image80", "treeview_file_list", col_offset, col_end_offset};

}  // namespace

// Builds the pages in the order plain, interactive and file types, which is also their order as
// tabs. The two tree views have no columns yet; report_view_columns_init adds them. The signals
// are connected last, by name, once the widgets they belong to are registered.
GtkWidget *report_page_build(widget_builder &b)
{
    GtkWidget *notebook = b.reg("notebook_report", gtk_notebook_new());
    gtk_notebook_set_tab_pos(GTK_NOTEBOOK(notebook), GTK_POS_BOTTOM);

    GtkWidget *report = b.text_view("textview_report", false, _("This is the report area for Dorvane"));
    // Tab then moves the focus to the next widget instead of being typed into the text.
    gtk_text_view_set_accepts_tab(GTK_TEXT_VIEW(report), FALSE);
    gtk_notebook_append_page(GTK_NOTEBOOK(notebook), b.scrolled("scrolledwindow_report_plain", nullptr, report),
                             b.label("label_report_tab_plain", _("Plain")));

    GtkWidget *interactive = b.vbox("vbox_report_interactive");
    b.scrolled("scrolledwindow_report_interactive", interactive, b.tree_view("treeview_file_list"));
    GtkWidget *bar = b.reg("drawingarea_tape_contents", gtk_drawing_area_new());
    // Asks for a height of 16 pixels and leaves the width to the layout.
    gtk_widget_set_size_request(bar, -1, 16);
    // A drawing area gets no button presses unless they are asked for, and without them a click on
    // the bar would do nothing. The mask must be set before the widget is realized.
    gtk_widget_set_events(bar, GDK_EXPOSURE_MASK | GDK_POINTER_MOTION_MASK | GDK_POINTER_MOTION_HINT_MASK |
                                   GDK_BUTTON_PRESS_MASK | GDK_LEAVE_NOTIFY_MASK);
    b.pack(interactive, bar, false, true, 2);
    GtkWidget *summary = b.hbox("hbox_report_interactive_summary");
    b.pack(interactive, summary, false, true, 1);
    // Widgets packed from the end fill the row from right to left, so this block reads backwards:
    // on screen the checkbyte test comes first, then the read test, the separator and the
    // recognition bar at the far right. Each image is packed before its label for the same reason.
    GtkWidget *recognition = b.reg("progressbar_recognition", gtk_progress_bar_new());
    gtk_progress_bar_set_text(GTK_PROGRESS_BAR(recognition), _("N/A"));
    b.pack_end(summary, recognition, false, false, 3);
    b.pack_end(summary, b.label("label_report_recognition", _("Recognition:")), false, false, 3);
    b.pack_end(summary, b.reg("vseparator_report_summary", gtk_vseparator_new()), false, false, 3);
    b.pack_end(summary, b.image("image_read_test", GTK_STOCK_NO), false, false, 3);
    b.pack_end(summary, b.label("label_report_read_test", _("Read test:")), false, false, 3);
    b.pack_end(summary, b.image("image_checkbyte_test", GTK_STOCK_NO), false, false, 3);
    b.pack_end(summary, b.label("label_report_checkbyte_test", _("Checkbyte test:")), false, false, 3);
    b.pack(summary,
           b.button_with_image("button_report_save_summary", "report_save_summary", GTK_STOCK_SAVE_AS,
                               _("S_ave summary"), _("Export summary to HTML file")),
           false, false, 0);
    GtkWidget *interactive_tab = b.label_left("label_report_tab_interactive", _("Interactive"));
    gtk_notebook_append_page(GTK_NOTEBOOK(notebook), interactive, interactive_tab);

    GtkWidget *types =
        b.scrolled("scrolledwindow_report_file_types", nullptr, b.tree_view("treeview_file_types", false));
    gtk_notebook_append_page(GTK_NOTEBOOK(notebook), types,
                             b.label_left("label_report_tab_file_types", _("File types")));

    // GLib takes underscores and dashes in signal names as the same, so "populate_popup" is GTK's
    // "populate-popup".
    b.connect("textview_report", "populate_popup", G_CALLBACK(on_textview_report_populate_popup));
    b.connect("treeview_file_list", "cursor_changed", G_CALLBACK(on_treeview_file_list_cursor_changed));
    b.connect("treeview_file_list", "button_press_event", G_CALLBACK(on_treeview_file_list_button_press_event));
    b.connect("treeview_file_list", "popup_menu", G_CALLBACK(on_treeview_file_list_popup_menu));
    b.connect("drawingarea_tape_contents", "configure_event",
              G_CALLBACK(on_drawingarea_tape_contents_configure_event));
    b.connect("drawingarea_tape_contents", "expose_event", G_CALLBACK(on_drawingarea_tape_contents_expose_event));
    b.connect("drawingarea_tape_contents", "button_press_event",
              G_CALLBACK(on_drawingarea_tape_contents_button_press_event));
    b.connect("button_report_save_summary", "clicked", G_CALLBACK(on_button_report_save_summary_clicked));
    return notebook;
}

GtkWidget *popupmenu_report_file_build()
{
    return analysis_menu_build(report_file_menu);
}

GtkWidget *popupmenu_drawing_area_tape_contents_build()
{
    return analysis_menu_build(tape_contents_menu);
}

gboolean on_treeview_file_list_button_press_event(GtkWidget *w, GdkEventButton *e, gpointer)
{
    return context_menu_right_click(w, e, popupmenu_report_file_build);
}

// The keyboard request brings no mouse event, so it can't go through context_menu_right_click;
// both ways open the same menu.
gboolean on_treeview_file_list_popup_menu(GtkWidget *w, gpointer)
{
    return context_menu_keyboard(w, popupmenu_report_file_build);
}

// The image stays owned by this code: a caller must not release it, and should ask again after the
// bar has been resized.
GdkPixmap *layout_bar_pixmap() { return bar_pixmap; }
