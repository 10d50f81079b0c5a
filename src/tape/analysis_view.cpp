// The Tape Analysis page: lays a tape image out with tape_analysis, keeps the plot in a
// backing pixmap, scrolls it by moving the pixmap and drawing only the uncovered lines.
#include "tape/analysis_view.h"

#include "shell/app_state.h"
#include "shell/i18n.h"
#include "shell/menus.h"
#include "shell/signal_handlers.h"
#include "shell/ui_helpers.h"
#include "report/report_entry.h"
#include "tape/tape_analysis.h"

#include <cerrno>
#include <optional>
#include <vector>

// Turns a tape image into lines of dots and shows a window of them. analysis_parse fills the
// shared record; the ops functions then draw from first_line on into a pixmap, and the expose
// handler copies that pixmap to the screen. Movement goes through the adjustment: wheel,
// scrollbars and analysis_jump set its value, and value-changed leads to layout_scroll.
// analysis_init must run first, since the other code uses the adjustment and ops unchecked. Jumps
// from the other pages arrive at analysis_show_offset, which may have to parse the tape and wait
// for the plot to get a size.
static_assert(sizeof(analysis_segment) == sizeof(GdkSegment), "dots are handed to GDK as they are");

namespace {

struct layout_ops {
    void (*configure_adjustment)();
    void (*redraw)();
    void (*scroll)(GtkAdjustment *, gpointer);
};

// The page's one program-wide record, touched only on the main thread.
struct tape_analysis {
    std::vector<std::uint8_t> image;
    analysis_layout layout;
    // Gates the dots, jumps and wheel; image, layout and parsed_path belong together only while it
    // is true.
    bool laid_out = false;
    // Path of the tape now laid out; a failed read leaves it as it was, a failed layout clears it.
    std::optional<std::string> parsed_path;
    // The line drawn at the top or left edge. Drawing goes by this, not by the adjustment's value,
    // which can run ahead of it until the next expose.
    std::int64_t first_line = 0;
    // Up from a full redraw in layout_scroll until the expose handler shows it; scroll values
    // arriving meanwhile are ignored.
    bool redraw_pending = false;
    bool area_ready = false;
    GdkPixmap *pixmap = nullptr;
    GdkGC *dot_gc = nullptr;
    GtkAdjustment *adjustment = nullptr;
    bool vertical = true;
    const layout_ops *ops = nullptr;
    long pending_offset = 0;
    // Running total of lines handed out for drawing, reported by analysis_status; a new parse does
    // not reset it.
    std::uint64_t lines_drawn = 0;
    std::vector<analysis_segment> segments;  // reused between draws
};

tape_analysis analysis;

GtkWidget *area() { return find_widget(app_state.main_window, "drawingarea_tape_analysis"); }

// Also the adjustment's upper bound, so with no tape laid out the scrollbar still gets a range.
std::int64_t line_total()
{
    return analysis.laid_out ? static_cast<std::int64_t>(analysis.layout.line_count()) : analysis_empty_lines;
}

// Page size in lines: the area's extent along the tape axis.
int page_lines()
{
    GtkWidget *a = area();
    return analysis.vertical ? a->allocation.height : a->allocation.width;
}

void pixmap_size(int &width, int &height)
{
    width = height = 0;
    if (analysis.pixmap)
        gdk_drawable_get_size(analysis.pixmap, &width, &height);
}

GdkGC *background_gc() { return area()->style->black_gc; }

// Clears positions at .. at + count - 1 along the tape axis and draws the lines shown there.
void draw_lines(int at, int count)
{
    if (!analysis.pixmap || count <= 0)
        return;
    int width, height;
    pixmap_size(width, height);
    if (analysis.vertical)
        gdk_draw_rectangle(analysis.pixmap, background_gc(), TRUE, 0, at, width, count);
    else
        gdk_draw_rectangle(analysis.pixmap, background_gc(), TRUE, at, 0, count, height);
    if (!analysis.laid_out || !analysis.dot_gc)
        return;
    analysis.segments.clear();
    // at counts from first_line, so first_line must hold the new position before this is called.
    const std::int64_t first = analysis.first_line + at;
    // Positions past the last line stay background: with 1000 lines, first 995 and count 20, 5
    // lines are drawn.
    const std::int64_t available = std::max<std::int64_t>(0, std::min<std::int64_t>(count, line_total() - first));
    analysis_lines_segments(analysis.layout, first, available, at, analysis.vertical, height, analysis.segments);
    analysis.lines_drawn += static_cast<std::uint64_t>(available);
    if (!analysis.segments.empty())
        gdk_draw_segments(analysis.pixmap, analysis.dot_gc, reinterpret_cast<GdkSegment *>(analysis.segments.data()),
                          static_cast<gint>(analysis.segments.size()));
}

// Writes the fields directly and emits only the changed signal: the scrollbars follow, while
// layout_scroll, tied to value-changed, is not run.
void layout_configure_adjustment()
{
    GtkAdjustment *adj = analysis.adjustment;
    const int page = page_lines();
    adj->lower = 0;
    adj->value = static_cast<gdouble>(analysis.first_line);
    adj->upper = static_cast<gdouble>(line_total());
    adj->page_increment = page;
    adj->page_size = page;
    gtk_adjustment_changed(adj);
}

void layout_redraw()
{
    if (!analysis.pixmap)
        return;
    int width, height;
    pixmap_size(width, height);
    gdk_draw_rectangle(analysis.pixmap, background_gc(), TRUE, 0, 0, width, height);
    if (!analysis.laid_out)
        return;
    const int page = page_lines();
    const std::int64_t lines = line_total();
    // One position past the end is tolerated. With 1000 lines and a page of 400, first_line 601
    // stays, and 602 is pulled back to 600. first_line is stored before the value is set, so the
    // layout_scroll this can trigger finds no movement.
    if (analysis.first_line + page > lines + 1) {
        analysis.first_line = std::max<std::int64_t>(0, lines - page);
        gtk_adjustment_set_value(analysis.adjustment, static_cast<gdouble>(analysis.first_line));
    }
    draw_lines(0, page);
}

// Runs on value-changed. Depending on the plan it redraws the page, or moves the part still in
// view and draws only the uncovered lines. Without a pixmap it just records first_line, which the
// next configure event draws from.
void layout_scroll(GtkAdjustment *adj, gpointer)
{
    if (analysis.redraw_pending)
        return;
    const std::int64_t next = static_cast<std::int64_t>(gtk_adjustment_get_value(adj));
    const int page = page_lines();
    const analysis_scroll_step step = analysis_scroll_plan(analysis.first_line, next, page);
    analysis.first_line = next;
    GtkWidget *a = area();
    if (step.full_redraw) {
        // Raised before the redraw because layout_redraw may set the value again, and that nested
        // call must return at once.
        analysis.redraw_pending = true;
        layout_redraw();
        gtk_widget_queue_draw(a);
        return;
    }
    if (!analysis.pixmap)
        return;
    int width, height;
    pixmap_size(width, height);
    // The copy comes before draw_lines, which would otherwise have its new lines overwritten or
    // shifted along.
    if (step.copy_count > 0 && step.delta != 0) {
        GdkGC *gc = a->style->fg_gc[GTK_WIDGET_STATE(a)];
        if (analysis.vertical)
            gdk_draw_drawable(analysis.pixmap, gc, analysis.pixmap, 0, step.copy_from, 0, step.copy_to, width,
                              step.copy_count);
        else
            gdk_draw_drawable(analysis.pixmap, gc, analysis.pixmap, step.copy_from, 0, step.copy_to, 0,
                              step.copy_count, height);
    }
    draw_lines(step.draw_at, step.draw_count);
    // Shifts the pixels already on screen; GDK invalidates the strip this uncovers, and the expose
    // handler fills it from the pixmap.
    if (a->window && step.delta != 0) {
        if (analysis.vertical)
            gdk_window_scroll(a->window, 0, -step.delta);
        else
            gdk_window_scroll(a->window, -step.delta, 0);
    }
}

// Both layouts share the three operations; the geometry follows analysis.vertical.
const layout_ops vertical_ops = {layout_configure_adjustment, layout_redraw, layout_scroll};
const layout_ops horizontal_ops = {layout_configure_adjustment, layout_redraw, layout_scroll};

void show_analysis_page()
{
    gtk_notebook_set_current_page(GTK_NOTEBOOK(find_widget(app_state.main_window, "notebook_main")), 4);
    gtk_notebook_set_current_page(GTK_NOTEBOOK(find_widget(app_state.main_window, "notebook_tools")), 3);
}

long image_length() { return static_cast<long>(analysis.image.size()); }

// The report's tape is parsed for a jump into it; false when it could not be laid out (the
// plot still shows the tape parsed before, whose lines the offset does not belong to).
bool parse_report_tape()
{
    analysis_parse(app_state.report_tape_file);
    return analysis.laid_out && analysis.parsed_path == app_state.report_tape_file;
}

// Timer callback: TRUE keeps it firing until the first configure event has given the area a size,
// FALSE ends it after one attempt. Parsing waits too, as the plot needs its page size to scroll
// by.
gboolean wait_for_area(gpointer)
{
    if (!analysis.area_ready)
        return TRUE;
    if (parse_report_tape() && analysis.pending_offset < image_length())
        analysis_jump(analysis.pending_offset);
    return FALSE;
}

// The offset column of the selected row of a tree view, if a row is selected.
std::optional<long> selected_offset(const char *view_name, int column)
{
    GtkTreeView *view = GTK_TREE_VIEW(find_widget(app_state.main_window, view_name));
    GtkTreeSelection *selection = gtk_tree_view_get_selection(view);
    GtkTreeModel *model = nullptr;
    GList *rows = gtk_tree_selection_get_selected_rows(selection, &model);
    std::optional<long> offset;
    // With several rows selected the first one counts. The column must hold a gint, since
    // gtk_tree_model_get writes one into value.
    if (rows) {
        GtkTreeIter iter;
        if (gtk_tree_model_get_iter(model, &iter, static_cast<GtkTreePath *>(rows->data))) {
            gint value = 0;
            gtk_tree_model_get(model, &iter, column, &value, -1);
            offset = value;
        }
    }
    for (GList *r = rows; r; r = r->next)
        gtk_tree_path_free(static_cast<GtkTreePath *>(r->data));
    g_list_free(rows);
    return offset;
}

void show_selected(const char *view_name, int column)
{
    if (auto offset = selected_offset(view_name, column))
        analysis_show_offset(*offset);
}

} // namespace

// Needs the main window built. The adjustment starts with a page of 10 in a range of 0 to 10, so
// there is nothing to scroll until a layout sets real numbers.
void analysis_init()
{
    analysis.adjustment = GTK_ADJUSTMENT(gtk_adjustment_new(0, 0, 10, 1, 10, 10));
    g_object_ref_sink(analysis.adjustment);
    gtk_range_set_adjustment(GTK_RANGE(find_widget(app_state.main_window, "vscrollbar_tape_analysis")),
                             analysis.adjustment);
    gtk_range_set_adjustment(GTK_RANGE(find_widget(app_state.main_window, "hscrollbar_tape_analysis")),
                             analysis.adjustment);
    gtk_widget_hide(find_widget(app_state.main_window, "hscrollbar_tape_analysis"));
    analysis.vertical = true;
    analysis.ops = &vertical_ops;
    // Looks up ops when the signal arrives, so a layout change needs no reconnecting.
    g_signal_connect(analysis.adjustment, "value-changed", G_CALLBACK(+[](GtkAdjustment *adj, gpointer data) {
                         analysis.ops->scroll(adj, data);
                     }),
                     nullptr);
}

void analysis_parse(const std::string &path)
{
    gchar *contents = nullptr;
    gsize length = 0;
    GError *error = nullptr;
    if (!g_file_get_contents(path.c_str(), &contents, &length, &error)) {
        gchar *text = g_strdup_printf(_("Could not load data from file '%s':\n\n%s"), path.c_str(), error->message);
        error_dialog(app_state.main_window, text);
        g_free(text);
        g_error_free(error);
        return;
    }
    analysis.image.assign(reinterpret_cast<std::uint8_t *>(contents), reinterpret_cast<std::uint8_t *>(contents) + length);
    g_free(contents);

    const analysis_layout_status status = analysis_layout_build(analysis.image, analysis.layout);
    if (status != analysis_layout_status::ok) {
        const char *format = status == analysis_layout_status::no_raw_workspace
                                 ? _("Could not allocate raw workspace in memory:\n\n%s")
                                 : _("Could not allocate index workspace in memory:\n\n%s");
        // The reason is read from errno here, before the calls below can change it; ENOMEM serves
        // when errno is 0.
        gchar *text = g_strdup_printf(format, g_strerror(errno ? errno : ENOMEM));
        // The record is emptied before the dialog opens, as its nested main loop can deliver
        // exposes and scrolls. laid_out goes first so that the adjustment and redraw below see an
        // empty page.
        analysis.laid_out = false;
        analysis.parsed_path.reset();
        // Swapping with an empty vector gives the memory back; clear() would keep the capacity.
        std::vector<std::uint8_t>().swap(analysis.image);
        analysis.first_line = 0;
        analysis.ops->configure_adjustment();
        analysis.ops->redraw();
        gtk_widget_queue_draw(area());
        error_dialog(app_state.main_window, text);
        g_free(text);
        return;
    }
    analysis.laid_out = true;
    analysis.parsed_path = path;
    // first_line goes to 0 before the value does, so the value change moves nothing.
    analysis.first_line = 0;
    analysis.adjustment->upper = static_cast<gdouble>(line_total());
    gtk_adjustment_changed(analysis.adjustment);
    gtk_adjustment_set_value(analysis.adjustment, analysis.adjustment->lower);
    analysis.ops->redraw();
    gtk_widget_queue_draw(area());
}

// Sets the adjustment and leaves the drawing to layout_scroll. Offsets run from 0 to the image
// length less 1; one outside that, or no laid-out tape, leaves even the page unchanged.
void analysis_jump(long offset)
{
    if (offset < 0 || offset >= image_length() || !analysis.laid_out)
        return;
    gtk_adjustment_set_value(analysis.adjustment, analysis.layout.offset_map[static_cast<std::size_t>(offset)]);
    show_analysis_page();
}

// If the report's tape is the parsed one, jumps directly. Otherwise asks, then parses and jumps,
// or hands both to wait_for_area when the plot has no size yet.
void analysis_show_offset(long offset)
{
    // A run names its tape as it starts, while the offset comes from the last report's entries.
    if (app_state.console_running.load(std::memory_order_acquire)) {
        info_dialog(_("Tape Analysis"), _("The console is still working on a tape. Try again when it has finished."));
        return;
    }
    if (analysis.parsed_path && *analysis.parsed_path == app_state.report_tape_file) {
        if (offset < image_length())
            analysis_jump(offset);
        return;
    }
    GtkWidget *question = gtk_message_dialog_new(
        GTK_WINDOW(app_state.main_window), GTK_DIALOG_DESTROY_WITH_PARENT, GTK_MESSAGE_QUESTION, GTK_BUTTONS_YES_NO,
        "%s",
        _("Tape not parsed yet. Would you like to parse it now?\nPlease be aware that this might take a moment or "
          "two,\ndepending on the size of the tape."));
    gtk_window_set_title(GTK_WINDOW(question), _("Confirmation request"));
    gtk_window_set_position(GTK_WINDOW(question), GTK_WIN_POS_CENTER);
    gtk_window_set_resizable(GTK_WINDOW(question), FALSE);
    const gint answer = gtk_dialog_run(GTK_DIALOG(question));
    gtk_widget_destroy(question);
    if (answer != GTK_RESPONSE_YES)
        return;
    if (!analysis.area_ready) {
        // The plot has no size until the page has been shown once.
        show_analysis_page();
        analysis.pending_offset = offset;
        g_timeout_add(250, wait_for_area, nullptr);
        return;
    }
    if (parse_report_tape() && offset < image_length())
        analysis_jump(offset);
    // Shown even if the parse or jump came to nothing, so the user sees the page after answering
    // Yes.
    show_analysis_page();
}

// Saves the visible part of the plot, not the whole tape. Failures after the dialog go to the
// System Log.
void analysis_snapshot_save()
{
    if (!analysis.parsed_path || !analysis.pixmap)
        return;
    gchar *base = g_path_get_basename(analysis.parsed_path->c_str());
    // At first_line 120, tape.tap is proposed as tape.tap_analysis_y=120.png when the pattern is
    // untranslated.
    gchar *position = g_strdup_printf("analysis_y=%d", static_cast<int>(analysis.first_line));
    gchar *proposal = g_strdup_printf(_("%s_%s.png"), base, position);
    gchar *proposal_utf8 = g_convert(proposal, -1, "UTF-8", "ISO-8859-1", nullptr, nullptr, nullptr);
    GtkWidget *dialog = filechooserdialog_save_generic_build();
    gtk_window_set_title(GTK_WINDOW(dialog), _("Save to a PNG file"));
    gtk_file_chooser_set_do_overwrite_confirmation(GTK_FILE_CHOOSER(dialog), TRUE);
    gtk_dialog_set_default_response(GTK_DIALOG(dialog), GTK_RESPONSE_OK);
    gtk_file_chooser_set_current_name(GTK_FILE_CHOOSER(dialog), proposal_utf8 ? proposal_utf8 : proposal);
    g_free(proposal_utf8);
    g_free(proposal);
    g_free(position);
    g_free(base);

    if (gtk_dialog_run(GTK_DIALOG(dialog)) == GTK_RESPONSE_OK) {
        gchar *file = gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(dialog));
        GtkWidget *a = area();
        // Read after the dialog closes: a resize meanwhile has replaced the pixmap, and the size
        // must match the current one.
        const int width = a->allocation.width;
        const int height = a->allocation.height;
        GdkPixbuf *picture = gdk_pixbuf_new(GDK_COLORSPACE_RGB, FALSE, 8, width, height);
        if (!picture) {
            log_append("Failed to allocate pixbuf");
            log_append("\n");
        } else if (!gdk_pixbuf_get_from_drawable(picture, analysis.pixmap, gdk_drawable_get_colormap(a->window), 0,
                                                 0, 0, 0, width, height)) {
            log_append("Failed to transfer data to pixbuf");
            log_append("\n");
        } else {
            GError *error = nullptr;
            if (file && !gdk_pixbuf_save(picture, file, "png", &error, nullptr)) {
                log_append(error->message);
                log_append("\n");
                g_error_free(error);
            }
        }
        if (picture)
            g_object_unref(picture);
        g_free(file);
    }
    gtk_widget_destroy(dialog);
}

// No reference is taken on the pixmap, which the next configure event releases. The order of the
// list must match the members of analysis_view_status.
analysis_view_status analysis_status()
{
    return {analysis.laid_out,
            analysis.area_ready,
            analysis.redraw_pending,
            analysis.first_line,
            static_cast<std::uint32_t>(line_total()),
            image_length(),
            analysis.parsed_path.value_or(""),
            analysis.pixmap,
            analysis.lines_drawn};
}

// Runs when the area first gets its size and on a resize. The pixmap is as large as the area, so
// it is replaced and redrawn rather than kept.
gboolean on_drawingarea_tape_analysis_configure_event(GtkWidget *widget, GdkEventConfigure *, gpointer)
{
    gtk_widget_add_events(widget, GDK_SCROLL_MASK);
    if (analysis.pixmap)
        g_object_unref(analysis.pixmap);
    analysis.pixmap = gdk_pixmap_new(widget->window, widget->allocation.width, widget->allocation.height, -1);
    if (!analysis.dot_gc) {
        // Full green, as the layout bar's green: the name alone parses to a darker green here.
        GdkColor dot = {0, 0, 0xFFFF, 0};
        gdk_colormap_alloc_color(gtk_widget_get_colormap(widget), &dot, FALSE, TRUE);
        analysis.dot_gc = gdk_gc_new(widget->window);
        gdk_gc_set_foreground(analysis.dot_gc, &dot);
    }
    // The adjustment gets its new page size before the redraw, which may set a value on it.
    analysis.ops->configure_adjustment();
    analysis.ops->redraw();
    analysis.area_ready = true;
    return TRUE;
}

gboolean on_drawingarea_tape_analysis_expose_event(GtkWidget *widget, GdkEventExpose *event, gpointer)
{
    if (analysis.pixmap)
        gdk_draw_drawable(widget->window, widget->style->fg_gc[GTK_WIDGET_STATE(widget)], analysis.pixmap,
                          event->area.x, event->area.y, event->area.x, event->area.y, event->area.width,
                          event->area.height);
    analysis.redraw_pending = false;
    // The drawn first line goes back into the scroll position without a change notification.
    analysis.adjustment->value = static_cast<gdouble>(analysis.first_line);
    return FALSE;
}

// Moves by a sixth of a page: 100 lines for a page of 600.
gboolean on_drawingarea_tape_analysis_scroll_event(GtkWidget *, GdkEventScroll *event, gpointer)
{
    if (!analysis.laid_out)
        return FALSE;
    GtkAdjustment *adj = analysis.adjustment;
    if (event->direction == GDK_SCROLL_UP) {
        gtk_adjustment_set_value(adj, std::max(adj->lower, adj->value - adj->page_increment / 6));
        return TRUE;
    }
    if (event->direction == GDK_SCROLL_DOWN) {
        // Stops with the last line at the page's end: upper 1000 and a page of 400 give 600. If
        // the tape is shorter than a page the limit is negative, and GTK raises it to lower.
        gtk_adjustment_set_value(adj, std::min(adj->upper - adj->page_size, adj->value + adj->page_increment / 6));
        return TRUE;
    }
    return FALSE;
}

// A double click also sends an event type of its own, which the first test leaves out.
gboolean on_drawingarea_tape_analysis_button_press_event(GtkWidget *, GdkEventButton *event, gpointer)
{
    if (event->type != GDK_BUTTON_PRESS || event->button != 3 || !analysis.laid_out)
        return FALSE;
    context_menu_popup(popupmenu_drawing_area_tape_analysis_build(), event);
    return TRUE;
}

void on_button_tape_analysis_parse_clicked(GtkButton *, gpointer)
{
    if (!app_state.attached_file.empty())
        analysis_parse(app_state.attached_file);
}

// A switch toggles both radio buttons; the one going off returns here, so the work is done once.
void on_radiobutton_tape_analysis_layout_toggled(GtkToggleButton *button, gpointer)
{
    if (!gtk_toggle_button_get_active(button))
        return;
    const bool vertical =
        GTK_WIDGET(button) == find_widget(app_state.main_window, "radiobutton_tape_analysis_layout_vertical");
    GtkWidget *vbar = find_widget(app_state.main_window, "vscrollbar_tape_analysis");
    GtkWidget *hbar = find_widget(app_state.main_window, "hscrollbar_tape_analysis");
    if (vertical) {
        gtk_widget_hide(hbar);
        gtk_widget_show(vbar);
    } else {
        gtk_widget_hide(vbar);
        gtk_widget_show(hbar);
    }
    // Set before the calls below, because page_lines and draw_lines choose the axis by it.
    // first_line is kept, so the plot stays at the same place on the tape.
    analysis.vertical = vertical;
    analysis.ops = vertical ? &vertical_ops : &horizontal_ops;
    analysis.ops->configure_adjustment();
    analysis.ops->redraw();
    gtk_widget_queue_draw(area());
}

void on_popupmenu_report_show_in_analysis_activate(GtkMenuItem *, gpointer)
{
    show_selected("treeview_file_list", col_offset);
}

// The drawing acts on the row selected in the report's file list, the same source as the item
// above.
void on_popupmenu_drawing_area_show_in_analysis_activate(GtkMenuItem *, gpointer)
{
    show_selected("treeview_file_list", col_offset);
}

void on_popupmenu_editor_show_in_analysis_activate(GtkMenuItem *, gpointer)
{
    show_selected("treeview_tape_editor", col_offset);
}

void on_popupmenu_file_split_show_in_analysis_activate(GtkMenuItem *, gpointer)
{
    show_selected("treeview_file_split", col_offset);
}

void on_popupmenu_cbm_file_repair_show_in_analysis_activate(GtkMenuItem *, gpointer)
{
    // The region list holds the entry's offset in its column 8.
    show_selected("treeview_cbm_file_repair_faulty_files", 8);
}

void on_popupmenuitem_save_tape_analysis_as_png_activate(GtkMenuItem *, gpointer) { analysis_snapshot_save(); }
