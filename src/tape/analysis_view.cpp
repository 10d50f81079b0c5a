// The Tape Analysis page: lays a tape image out with tape_analysis, keeps the plot in a
// backing pixmap, scrolls it by moving the pixmap and drawing only the uncovered lines. Its
// layouts (vertical and horizontal plot, pulse-length histogram) are rows of one table; the
// page also builds the "Show in graphical tape analysis tool" menus of the other views.
#include "tape/analysis_view.h"

#include "common/app_state.h"
#include "common/file_writer.h"
#include "common/i18n.h"
#include "common/menus.h"
#include "common/text_encoding.h"
#include "common/text_printf.h"
#include "common/ui_helpers.h"
#include "tape/tape_analysis.h"
#include "tape/tape_histogram.h"
#include "codec/tape_image_file.h"
#include "tape/tape_tools_view.h"

#include <cerrno>
#include <memory>
#include <optional>
#include <span>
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

struct layout_kind;

// The drawing's colours, each given as RGB: a colour name can stand for another value on another
// system ("green" is a dark green here).
constexpr GdkColor dot_colour = {0, 0, 0xFFFF, 0};       // the plots' dots, the histogram's bars and caption
constexpr GdkColor mark_colour = {0, 0xFFFF, 0, 0xFFFF}; // the histogram's marks of the ideal pulses

// Room around the histogram's caption, in pixels, and the caption's type size in points.
constexpr int histogram_margin = 4;
constexpr int histogram_caption_points = 8;

// The page's one program-wide record, touched only on the main thread.
struct tape_analysis {
    tape_image_file image; // the tape laid out, with its header: a large tape is held once, not copied
    analysis_layout layout;
    bool laid_out = false;
    std::optional<std::string> parsed_path;
    std::int64_t first_line = 0;
    bool redraw_pending = false;
    bool area_ready = false;
    GdkPixmap *pixmap = nullptr;
    GdkGC *dot_gc = nullptr;
    GdkGC *mark_gc = nullptr;
    GtkAdjustment *adjustment = nullptr;
    const layout_kind *kind = nullptr;  // the layout chosen in the Layout frame
    long pending_offset = 0;
    long pending_end = -1;
    std::uint64_t lines_drawn = 0;
    std::vector<analysis_segment> segments;  // reused between draws
    // The histogram: the report entry whose stretch it counts (none: the whole image), and its
    // counts and caption, made when it is next drawn after a change.
    std::optional<tape_offset_range> histogram_entry;
    bool histogram_counted = false;
    tape_histogram histogram;
    histogram_peaks peaks;
    std::string histogram_caption;
    int histogram_plot_top = 0;
};

tape_analysis analysis;

GtkWidget *area() { return find_widget(app_state.main_window, "drawingarea_tape_analysis"); }

// Also the adjustment's upper bound, so with no tape laid out the scrollbar still gets a range.
std::int64_t line_total()
{
    return analysis.laid_out ? static_cast<std::int64_t>(analysis.layout.line_count()) : analysis_empty_lines;
}

// Page size in lines: the area's extent along the tape axis.
int page_lines(bool vertical)
{
    GtkWidget *a = area();
    return vertical ? a->allocation.height : a->allocation.width;
}

void pixmap_size(int &width, int &height)
{
    width = height = 0;
    if (analysis.pixmap)
        gdk_drawable_get_size(analysis.pixmap, &width, &height);
}

GdkGC *background_gc() { return area()->style->black_gc; }

// Clears positions at .. at + count - 1 along the tape axis and draws the lines shown there.
void draw_lines(bool vertical, int at, int count)
{
    if (!analysis.pixmap || count <= 0)
        return;
    int width, height;
    pixmap_size(width, height);
    if (vertical)
        gdk_draw_rectangle(analysis.pixmap, background_gc(), TRUE, 0, at, width, count);
    else
        gdk_draw_rectangle(analysis.pixmap, background_gc(), TRUE, at, 0, count, height);
    if (!analysis.laid_out || !analysis.dot_gc)
        return;
    analysis.segments.clear();
    const std::int64_t first = analysis.first_line + at;
    const std::int64_t available = std::max<std::int64_t>(0, std::min<std::int64_t>(count, line_total() - first));
    analysis_lines_segments(analysis.layout, first, available, at, vertical, height, analysis.segments);
    analysis.lines_drawn += static_cast<std::uint64_t>(available);
    if (!analysis.segments.empty())
        gdk_draw_segments(analysis.pixmap, analysis.dot_gc, reinterpret_cast<GdkSegment *>(analysis.segments.data()),
                          static_cast<gint>(analysis.segments.size()));
}

// The plot, one line of pulses per position along the tape axis: down the area (vertical) or
// across it. Its three operations are those every layout has.
template <bool vertical> void plot_configure_adjustment()
{
    GtkAdjustment *adj = analysis.adjustment;
    const int page = page_lines(vertical);
    adj->lower = 0;
    adj->value = static_cast<gdouble>(analysis.first_line);
    adj->upper = static_cast<gdouble>(line_total());
    adj->page_increment = page;
    adj->page_size = page;
    gtk_adjustment_changed(adj);
}

template <bool vertical> void plot_redraw()
{
    if (!analysis.pixmap)
        return;
    int width, height;
    pixmap_size(width, height);
    gdk_draw_rectangle(analysis.pixmap, background_gc(), TRUE, 0, 0, width, height);
    if (!analysis.laid_out)
        return;
    const int page = page_lines(vertical);
    const std::int64_t lines = line_total();
    if (analysis.first_line + page > lines + 1) {
        analysis.first_line = std::max<std::int64_t>(0, lines - page);
        gtk_adjustment_set_value(analysis.adjustment, static_cast<gdouble>(analysis.first_line));
    }
    draw_lines(vertical, 0, page);
}

template <bool vertical> void plot_scroll(GtkAdjustment *adj)
{
    if (analysis.redraw_pending)
        return;
    const std::int64_t next = static_cast<std::int64_t>(gtk_adjustment_get_value(adj));
    const int page = page_lines(vertical);
    const analysis_scroll_step step = analysis_scroll_plan(analysis.first_line, next, page);
    analysis.first_line = next;
    GtkWidget *a = area();
    if (step.full_redraw) {
        analysis.redraw_pending = true;
        plot_redraw<vertical>();
        gtk_widget_queue_draw(a);
        return;
    }
    if (!analysis.pixmap)
        return;
    int width, height;
    pixmap_size(width, height);
    if (step.copy_count > 0 && step.delta != 0) {
        GdkGC *gc = a->style->fg_gc[GTK_WIDGET_STATE(a)];
        if (vertical)
            gdk_draw_drawable(analysis.pixmap, gc, analysis.pixmap, 0, step.copy_from, 0, step.copy_to, width,
                              step.copy_count);
        else
            gdk_draw_drawable(analysis.pixmap, gc, analysis.pixmap, step.copy_from, 0, step.copy_to, 0,
                              step.copy_count, height);
    }
    draw_lines(vertical, step.draw_at, step.draw_count);
    if (a->window && step.delta != 0) {
        if (vertical)
            gdk_window_scroll(a->window, 0, -step.delta);
        else
            gdk_window_scroll(a->window, -step.delta, 0);
    }
}

std::string plot_snapshot_part() { return text_printf("analysis_y=%d", static_cast<int>(analysis.first_line)); }

// The histogram: one bar per pulse length across the area, heights by the logarithm of the
// count, the ideal pulses of the image's platform marked, the caption above. It has nothing to
// scroll: the plots' scroll position stays as they left it (the wheel moves it by nothing) and
// follows a jump, so either plot shows its line again when it comes back.
void histogram_configure_adjustment()
{
    GtkAdjustment *adj = analysis.adjustment;
    adj->lower = 0;
    adj->value = static_cast<gdouble>(analysis.first_line);
    adj->upper = static_cast<gdouble>(line_total());
    adj->page_increment = 0;
    gtk_adjustment_changed(adj);
}

void histogram_scroll(GtkAdjustment *adj)
{
    analysis.first_line = static_cast<std::int64_t>(gtk_adjustment_get_value(adj));
}

void histogram_count()
{
    if (analysis.histogram_counted)
        return;
    const tape_offset_range range = analysis.histogram_entry.value_or(tape_offset_range{});
    const tape_header &header = analysis.image.header();
    analysis.histogram = tape_histogram_count(analysis.image.bytes(), header, range);
    const histogram_scope scope = analysis.histogram_entry ? histogram_scope::entry : histogram_scope::whole_image;
    const histogram_findings findings = tape_histogram_findings(analysis.histogram, header, scope, range);
    analysis.peaks = findings.peaks;
    analysis.histogram_caption.clear();
    for (const std::string &line : findings.caption)
        analysis.histogram_caption += (analysis.histogram_caption.empty() ? "" : "\n") + line;
    analysis.histogram_counted = true;
}

// Draws the caption at the top and gives its height.
int histogram_draw_caption(int width)
{
    GtkWidget *a = area();
    PangoLayout *layout = gtk_widget_create_pango_layout(a, analysis.histogram_caption.c_str());
    PangoFontDescription *font = pango_font_description_copy(a->style->font_desc);
    pango_font_description_set_size(font, histogram_caption_points * PANGO_SCALE);
    pango_layout_set_font_description(layout, font);
    pango_font_description_free(font);
    pango_layout_set_width(layout, std::max(1, width - 2 * histogram_margin) * PANGO_SCALE);
    pango_layout_set_wrap(layout, PANGO_WRAP_WORD_CHAR);
    gdk_draw_layout(analysis.pixmap, analysis.dot_gc, histogram_margin, histogram_margin, layout);
    int text_width = 0, text_height = 0;
    pango_layout_get_pixel_size(layout, &text_width, &text_height);
    g_object_unref(layout);
    return text_height;
}

void histogram_redraw()
{
    if (!analysis.pixmap)
        return;
    int width, height;
    pixmap_size(width, height);
    gdk_draw_rectangle(analysis.pixmap, background_gc(), TRUE, 0, 0, width, height);
    if (!analysis.laid_out || !analysis.dot_gc)
        return;
    histogram_count();
    const int top = std::min(height, histogram_margin + histogram_draw_caption(width) + histogram_margin);
    analysis.histogram_plot_top = top;
    const int plot_height = height - top;
    const std::uint64_t highest = analysis.histogram.highest();
    for (unsigned length = 1; length <= histogram_lengths; ++length) {
        const int bar = histogram_bar_height(analysis.histogram.counts[length], highest, plot_height);
        const int left = histogram_bar_left(length, width);
        const int right = histogram_bar_left(length + 1, width);
        if (bar > 0 && right > left)
            gdk_draw_rectangle(analysis.pixmap, analysis.dot_gc, TRUE, left, height - bar, right - left, bar);
    }
    // Over the bars, so that an ideal shows even where its bar is the tallest.
    if (analysis.peaks.ideals && analysis.mark_gc && plot_height > 0)
        for (unsigned length : histogram_ideal_lengths(*analysis.peaks.ideals)) {
            const int x = histogram_mark_x(length, width);
            gdk_draw_line(analysis.pixmap, analysis.mark_gc, x, top, x, height - 1);
        }
}

std::string histogram_snapshot_part()
{
    if (!analysis.histogram_entry)
        return "histogram";
    return text_printf("histogram_%llu-%llu", static_cast<unsigned long long>(analysis.histogram_entry->first),
                       static_cast<unsigned long long>(analysis.histogram_entry->last));
}

// A layout of the page: its radio button in the Layout frame, the scrollbar shown with it, and
// the three operations the page calls on whichever layout is chosen. A new layout is a new row.
struct layout_kind {
    const char *radio;      // registered radio button
    const char *label;      // its mnemonic text
    const char *scrollbar;  // registered scrollbar it scrolls with (the others are hidden), or null
    void (*configure_adjustment)();  // sets the shared adjustment's range and page for the area's size
    void (*redraw)();                // paints the whole backing pixmap from the first line shown
    void (*scroll)(GtkAdjustment *); // follows a change of the adjustment's value
    std::string (*snapshot_part)();  // what a snapshot's proposed name says of the picture
};

// In the order of the radio buttons; the first is chosen at start.
constexpr layout_kind layout_kinds[] = {
    {"radiobutton_tape_analysis_layout_vertical", N_("_vertical"), "vscrollbar_tape_analysis",
     plot_configure_adjustment<true>, plot_redraw<true>, plot_scroll<true>, plot_snapshot_part},
    {"radiobutton_tape_analysis_layout_horizontal", N_("hori_zontal"), "hscrollbar_tape_analysis",
     plot_configure_adjustment<false>, plot_redraw<false>, plot_scroll<false>, plot_snapshot_part},
    {"radiobutton_tape_analysis_layout_histogram", N_("_histogram"), nullptr, histogram_configure_adjustment,
     histogram_redraw, histogram_scroll, histogram_snapshot_part},
};

// Makes kind the current layout and shows only its scrollbar.
void layout_choose(const layout_kind &kind)
{
    for (const layout_kind &other : layout_kinds)
        if (other.scrollbar && g_strcmp0(other.scrollbar, kind.scrollbar) != 0)
            gtk_widget_hide(find_widget(app_state.main_window, other.scrollbar));
    if (kind.scrollbar)
        gtk_widget_show(find_widget(app_state.main_window, kind.scrollbar));
    analysis.kind = &kind;
}

void show_analysis_page() { tools_page_show(tools_page::tape_analysis); }

long image_length() { return static_cast<long>(analysis.image.bytes().size()); }

// The report's tape is parsed for a jump into it; false when it could not be laid out (the
// plot still shows the tape parsed before, whose lines the offset does not belong to).
bool parse_report_tape()
{
    analysis_parse(app_state.report_tape_file);
    return analysis.laid_out && analysis.parsed_path == app_state.report_tape_file;
}

// The histogram counts the entry's stretch (none: the whole image) and is drawn anew when it
// changed. A plot shown meanwhile has nothing new to draw: the histogram is counted when its
// layout is chosen.
void histogram_show(const std::optional<tape_offset_range> &entry)
{
    if (analysis.histogram_counted && analysis.histogram_entry == entry)
        return;
    analysis.histogram_entry = entry;
    analysis.histogram_counted = false;
    if (analysis.kind->redraw != histogram_redraw)
        return;
    analysis.kind->redraw();
    gtk_widget_queue_draw(area());
}

// Shows the line of offset in the plots and, from offset to end_offset, the histogram of the
// entry there (of the whole image when end_offset lies before offset). Nothing moves for an
// offset past the image.
void show_entry_of_parsed_tape(long offset, long end_offset)
{
    if (offset < 0 || offset >= image_length())
        return;
    std::optional<tape_offset_range> entry;
    if (end_offset >= offset)
        entry = tape_offset_range{static_cast<std::uint64_t>(offset), static_cast<std::uint64_t>(end_offset)};
    histogram_show(entry);
    analysis_jump(offset);
}

gboolean wait_for_area(gpointer)
{
    if (!analysis.area_ready)
        return TRUE;
    if (parse_report_tape())
        show_entry_of_parsed_tape(analysis.pending_offset, analysis.pending_end);
    return FALSE;
}

} // namespace

void analysis_startup()
{
    analysis.adjustment = GTK_ADJUSTMENT(gtk_adjustment_new(0, 0, 10, 1, 10, 10));
    g_object_ref_sink(analysis.adjustment);
    // Every scrollbar shares the one scroll position.
    for (const layout_kind &kind : layout_kinds)
        if (kind.scrollbar)
            gtk_range_set_adjustment(GTK_RANGE(find_widget(app_state.main_window, kind.scrollbar)),
                                     analysis.adjustment);
    layout_choose(layout_kinds[0]);
    g_signal_connect(analysis.adjustment, "value-changed",
                     G_CALLBACK(+[](GtkAdjustment *adj, gpointer) { analysis.kind->scroll(adj); }), nullptr);
}

void analysis_parse(const std::string &path)
{
    // The header is read and checked first: a file that is no tape (or of a version not known),
    // and anything but a regular file, is refused unread, and the plot of the tape before stays.
    tape_image_file file;
    if (file.open(path, tape_open_from::regular_file) != tape_open_status::ok) {
        gchar *text =
            g_strdup_printf(_("Could not load data from file '%s':\n\n%s"), path.c_str(), file.reason().c_str());
        error_dialog(app_state.main_window, text);
        g_free(text);
        return;
    }
    analysis.image = std::move(file);

    // A refused layout sets no errno of its own: what is left in it from before is not the reason.
    errno = 0;
    const analysis_layout_status status = analysis_layout_build(analysis.image.bytes(), analysis.layout);
    if (status != analysis_layout_status::ok) {
        const char *format = status == analysis_layout_status::no_raw_workspace
                                 ? _("Could not allocate raw workspace in memory:\n\n%s")
                                 : _("Could not allocate index workspace in memory:\n\n%s");
        gchar *text = g_strdup_printf(format, g_strerror(errno ? errno : ENOMEM));
        analysis.laid_out = false;
        analysis.parsed_path.reset();
        analysis.image = tape_image_file{};
        analysis.first_line = 0;
        analysis.histogram_entry.reset();
        analysis.histogram_counted = false;
        analysis.kind->configure_adjustment();
        analysis.kind->redraw();
        gtk_widget_queue_draw(area());
        error_dialog(app_state.main_window, text);
        g_free(text);
        return;
    }
    analysis.laid_out = true;
    analysis.parsed_path = path;
    // A new parse shows the histogram of the whole image.
    analysis.histogram_entry.reset();
    analysis.histogram_counted = false;
    // first_line goes to 0 before the value does, so the value change moves nothing.
    analysis.first_line = 0;
    analysis.adjustment->upper = static_cast<gdouble>(line_total());
    gtk_adjustment_changed(analysis.adjustment);
    gtk_adjustment_set_value(analysis.adjustment, analysis.adjustment->lower);
    analysis.kind->redraw();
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

void analysis_show_offset(long offset) { analysis_show_entry(offset, -1); }

void analysis_show_entry(long offset, long end_offset)
{
    // A run names its tape as it starts, while the offset comes from the last report's entries.
    if (!tools_console_idle(_("Tape Analysis")))
        return;
    if (analysis.parsed_path && *analysis.parsed_path == app_state.report_tape_file) {
        show_entry_of_parsed_tape(offset, end_offset);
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
        analysis.pending_end = end_offset;
        g_timeout_add(250, wait_for_area, nullptr);
        return;
    }
    if (parse_report_tape())
        show_entry_of_parsed_tape(offset, end_offset);
    show_analysis_page();
}

void analysis_snapshot_save()
{
    if (!analysis.parsed_path || !analysis.pixmap)
        return;
    gchar *base = g_path_get_basename(analysis.parsed_path->c_str());
    const std::string picture = analysis.kind->snapshot_part();
    gchar *proposal = g_strdup_printf(_("%s_%s.png"), base, picture.c_str());
    GtkWidget *dialog = filechooserdialog_save_generic_build();
    gtk_window_set_title(GTK_WINDOW(dialog), _("Save to a PNG file"));
    gtk_file_chooser_set_do_overwrite_confirmation(GTK_FILE_CHOOSER(dialog), TRUE);
    gtk_dialog_set_default_response(GTK_DIALOG(dialog), GTK_RESPONSE_OK);
    // Proposed like the report's save dialogs: ISO-8859-1 unless it already is UTF-8.
    const std::string proposal_utf8 = text_latin1_to_utf8(proposal);
    gtk_file_chooser_set_current_name(GTK_FILE_CHOOSER(dialog), proposal_utf8.c_str());
    g_free(proposal);
    g_free(base);

    if (gtk_dialog_run(GTK_DIALOG(dialog)) == GTK_RESPONSE_OK) {
        gchar *file = gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(dialog));
        GtkWidget *a = area();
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
        } else if (file) {
            // Made in memory and written through the writer: a failure leaves no half picture
            // and an earlier file of that name as it was.
            GError *error = nullptr;
            gchar *png = nullptr;
            gsize png_size = 0;
            std::string reason;
            if (!gdk_pixbuf_save_to_buffer(picture, &png, &png_size, "png", &error, nullptr)) {
                log_append(error ? error->message : "");
                log_append("\n");
            } else if (!file_write_whole(file, std::string_view(png, png_size), &reason)) {
                log_append(reason);
                log_append("\n");
            }
            if (error)
                g_error_free(error);
            g_free(png);
        }
        if (picture)
            g_object_unref(picture);
        g_free(file);
    }
    gtk_widget_destroy(dialog);
}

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
            analysis.lines_drawn,
            analysis.histogram_caption,
            analysis.histogram_plot_top,
            analysis.histogram_entry.has_value(),
            analysis.kind ? analysis.kind->radio : ""};
}

namespace {

void on_popupmenuitem_save_tape_analysis_as_png_activate(GtkMenuItem *, gpointer) { analysis_snapshot_save(); }

} // namespace

GtkWidget *popupmenu_drawing_area_tape_analysis_build()
{
    menu_builder m("popupmenu_drawing_area_tape_analysis");
    m.item("popupmenuitem_save_tape_analysis_as_png", _("Save snapshot"), GTK_STOCK_SAVE_AS, "image70", nullptr,
           G_CALLBACK(on_popupmenuitem_save_tape_analysis_as_png_activate));
    return m.menu();
}

namespace {

GdkGC *colour_gc(GtkWidget *widget, GdkColor colour)
{
    gdk_colormap_alloc_color(gtk_widget_get_colormap(widget), &colour, FALSE, TRUE);
    GdkGC *gc = gdk_gc_new(widget->window);
    gdk_gc_set_foreground(gc, &colour);
    return gc;
}

gboolean on_drawingarea_tape_analysis_configure_event(GtkWidget *widget, GdkEventConfigure *, gpointer)
{
    gtk_widget_add_events(widget, GDK_SCROLL_MASK);
    if (analysis.pixmap)
        g_object_unref(analysis.pixmap);
    analysis.pixmap = gdk_pixmap_new(widget->window, widget->allocation.width, widget->allocation.height, -1);
    if (!analysis.dot_gc) {
        analysis.dot_gc = colour_gc(widget, dot_colour);
        analysis.mark_gc = colour_gc(widget, mark_colour);
    }
    analysis.kind->configure_adjustment();
    analysis.kind->redraw();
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

void on_radiobutton_tape_analysis_layout_toggled(GtkToggleButton *button, gpointer kind)
{
    if (!gtk_toggle_button_get_active(button))
        return;
    layout_choose(*static_cast<const layout_kind *>(kind));
    analysis.kind->configure_adjustment();
    analysis.kind->redraw();
    gtk_widget_queue_draw(area());
}

} // namespace

GtkWidget *analysis_page_build(widget_builder &b)
{
    GtkWidget *page = b.hbox("hbox_tools_tape_analysis");
    GtkWidget *table = b.reg("table_tape_analysis", gtk_table_new(2, 2, FALSE));
    gtk_container_set_border_width(GTK_CONTAINER(table), 4);
    b.pack(page, table, true, true, 0);
    GtkWidget *buttons = b.vbox("vbox_tape_analysis_buttons");
    gtk_container_set_border_width(GTK_CONTAINER(buttons), 4);
    b.pack_end(page, buttons, false, false, 0);

    GtkWidget *plot = b.reg("drawingarea_tape_analysis", gtk_drawing_area_new());
    gtk_widget_set_size_request(plot, 512, 396);
    gtk_widget_add_events(plot, GDK_BUTTON_PRESS_MASK);
    const auto both = static_cast<GtkAttachOptions>(GTK_EXPAND | GTK_FILL);
    gtk_table_attach(GTK_TABLE(table), plot, 0, 1, 0, 1, both, both, 0, 0);
    GtkWidget *vbar =
        b.reg("vscrollbar_tape_analysis", gtk_vscrollbar_new(GTK_ADJUSTMENT(gtk_adjustment_new(0, 0, 0, 0, 0, 0))));
    gtk_table_attach(GTK_TABLE(table), vbar, 1, 2, 0, 1, GTK_FILL, GTK_FILL, 0, 0);
    GtkWidget *hbar =
        b.reg("hscrollbar_tape_analysis", gtk_hscrollbar_new(GTK_ADJUSTMENT(gtk_adjustment_new(0, 0, 0, 0, 0, 0))));
    gtk_table_attach(GTK_TABLE(table), hbar, 0, 1, 1, 2, GTK_FILL, GTK_FILL, 0, 0);

    b.pack(buttons,
           b.mnemonic_button("button_tape_analysis_parse", _("_Parse file"), _("Analyze the currently attached file")),
           false, false, 0);
    GtkWidget *frame = b.labelled_frame("frame_tape_analysis_layout", "label_tape_analysis_layout", _(" Layout "));
    b.pack_end(buttons, frame, false, false, 0);
    GtkWidget *align = b.alignment_padded("alignment_tape_analysis_layout", 4);
    gtk_container_add(GTK_CONTAINER(frame), align);
    GtkWidget *radios = b.vbox("vbox8");
    gtk_container_set_border_width(GTK_CONTAINER(radios), 2);
    gtk_container_add(GTK_CONTAINER(align), radios);
    GtkWidget *first = nullptr;
    for (const layout_kind &kind : layout_kinds) {
        GtkWidget *radio = b.reg(kind.radio, first ? gtk_radio_button_new_with_mnemonic_from_widget(
                                                         GTK_RADIO_BUTTON(first), _(kind.label))
                                                   : gtk_radio_button_new_with_mnemonic(nullptr, _(kind.label)));
        if (!first)
            first = radio;
        b.pack(radios, radio, false, false, 0);
    }
    gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(first), TRUE);

    b.connect("drawingarea_tape_analysis", "configure_event", G_CALLBACK(on_drawingarea_tape_analysis_configure_event));
    b.connect("drawingarea_tape_analysis", "expose_event", G_CALLBACK(on_drawingarea_tape_analysis_expose_event));
    b.connect("drawingarea_tape_analysis", "scroll_event", G_CALLBACK(on_drawingarea_tape_analysis_scroll_event));
    b.connect("drawingarea_tape_analysis", "button_press_event",
              G_CALLBACK(on_drawingarea_tape_analysis_button_press_event));
    b.connect("button_tape_analysis_parse", "clicked", G_CALLBACK(on_button_tape_analysis_parse_clicked));
    for (const layout_kind &kind : layout_kinds)
        b.connect(kind.radio, "toggled", G_CALLBACK(on_radiobutton_tape_analysis_layout_toggled),
                  const_cast<layout_kind *>(&kind));
    return page;
}
