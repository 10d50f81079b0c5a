// The histogram layout of the Tape Analysis page with real widgets: its bars for known counts,
// the marks of the ideal pulses, the caption, the stretch of a report entry chosen with "Show
// in graphical tape analysis tool", the first line the plots keep, and the snapshot.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <cmath>
#include <string>
#include <vector>

#include "common/app_state.h"
#include "common/ui_helpers.h"
#include "tape/analysis_view.h"
#include "codec/tape_format.h"
#include "tape/tape_histogram.h"
#include "analysis_support.h"
#include "ui_support.h"

namespace
{

// Drives the real analysis page and compares what it drew, pixel by pixel, with heights and
// columns worked out from known pulse counts. Each test calls start first, which brings the
// program up once per process and sets the folder where tapes, the fake console and the snapshot
// go. A tape is then attached and parsed, a layout is chosen by its radio button, and the result
// is read from analysis_status and from a picture copied out of the backing pixmap. The program
// and its state carry over between tests in one process, so each test sets the layout and tape it
// depends on.
constexpr std::uint32_t black = 0x000000;
constexpr std::uint32_t dot_green = 0x00FF00;
constexpr std::uint32_t mark_magenta = 0xFF00FF;

// The fake console copies report.in to dvreport.txt, as the console writes its report into the
// folder it runs in.
constexpr const char *console_body = "rm -f dvreport.txt\n[ -f report.in ] && cp report.in dvreport.txt\n";

// Empty until start has run; the helpers below build their paths from it, so start comes before
// them.
std::string folder;

// Pulse counts of the fixture: a thousand $30, a hundred $42, ten $56, one $10, then a pause.
struct fixture_part {
    std::uint8_t length;
    int count;
};
// The order fixes the offsets the tests expect after the 20 byte header: $30 fills bytes 20 to
// 1019, $42 1020 to 1119, $56 1120 to 1129, $10 is byte 1130 and the four byte pause ends the
// image at 1134. A changed count or order changes captions and entry ranges too.
constexpr fixture_part fixture_parts[] = {{0x30, 1000}, {0x42, 100}, {0x56, 10}, {0x10, 1}};
constexpr long pilot_end = 20 + 1000 - 1; // the last byte of the $30 pulses

// Give each tape of a process its own name: parse_attached recognises a finished parse by the
// path, and a path parsed before would end its wait at once.
std::string write_tape(const std::string &name, const std::vector<std::uint8_t> &image)
{
    const std::string path = folder + "/" + name;
    // The string is built from a range, so the zero bytes of the image are kept instead of ending
    // it.
    ui::write_file(path, std::string(image.begin(), image.end()));
    return path;
}

std::vector<std::uint8_t> counts_image(std::uint8_t platform = 0)
{
    std::vector<std::uint8_t> image;
    tap_header_append(image, 1);
    // The platform byte lies inside the header, so it can only be set once the header has been
    // appended.
    image[tape_offset_platform] = platform;
    for (const fixture_part &part : fixture_parts)
        image.insert(image.end(), static_cast<std::size_t>(part.count), part.length);
    // A zero byte announces a long pulse whose length follows in three bytes, low byte first:
    // $011000, or 69632 cycles. These four bytes count as one pulse, which makes 1111 + 1 = 1112
    // for the whole image.
    image.insert(image.end(), {0, 0x00, 0x10, 0x01});
    return image;
}

// The fake console has to be in the folder before start-up, which makes that folder the working
// folder. Later calls return early and keep the first folder, so files written by earlier tests
// are still there.
void start()
{
    if (ui::app_started())
        return;
    folder = ui::make_temp_dir("analysis-histogram");
    ui::write_fake_console(folder, console_body);
    ui::start_options options;
    options.console_dir = folder;
    ui::start_app(options);
    ASSERT_TRUE(ui::analysis_page_show());
}

// The layout is reported under the name of its radio button, so one string both picks the button
// and checks the result. Choosing the active layout again passes at once. The last pump lets
// pending drawing finish before a test reads pixels.
void choose_layout(const char *radio)
{
    gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(ui::w(radio)), TRUE);
    ASSERT_TRUE(ui::pump_until([&] { return g_strcmp0(analysis_status().layout, radio) == 0; }));
    ui::pump_pending();
}

// Waits on the path alone, so it shows the end of a parse only when another tape was parsed
// before. To parse the same tape again, wait on something else that changes, such as
// histogram_of_entry.
void parse_attached(const std::string &path)
{
    app_state.attached_file = path;
    ui::click("button_tape_analysis_parse");
    ASSERT_TRUE(ui::pump_until([&] { return analysis_status().parsed_path == path; }));
}

void show_histogram_of(const std::string &path)
{
    // Leaves the histogram first, so the tape is parsed under a plot and the histogram is entered
    // anew with its pulses already there.
    choose_layout("radiobutton_tape_analysis_layout_vertical");
    parse_attached(path);
    choose_layout("radiobutton_tape_analysis_layout_histogram");
}

// The backing pixmap as a picture, for reading many pixels at once.
struct picture {
    // Copies the pixmap as it is at this moment. Later redraws do not reach the copy, so tests
    // make a new picture after each change of layout, tape or entry.
    picture()
    {
        GdkPixmap *pixmap = analysis_status().pixmap;
        gdk_drawable_get_size(pixmap, &width, &height);
        // A pixmap can be without a colormap of its own, and GDK needs one to turn its pixels into
        // RGB, hence the system colormap as a fallback.
        GdkColormap *colormap = gdk_drawable_get_colormap(pixmap);
        pixbuf = gdk_pixbuf_get_from_drawable(nullptr, pixmap, colormap ? colormap : gdk_colormap_get_system(), 0,
                                              0, 0, 0, width, height);
    }
    // Takes over the caller's reference: the destructor releases it, so the caller must not unref
    // the pixbuf and may use it only while this picture lives.
    explicit picture(GdkPixbuf *from) : pixbuf(from)
    {
        width = gdk_pixbuf_get_width(from);
        height = gdk_pixbuf_get_height(from);
    }
    ~picture()
    {
        if (pixbuf)
            g_object_unref(pixbuf);
    }
    // Two copies would both release the same pixbuf.
    picture(const picture &) = delete;
    picture &operator=(const picture &) = delete;

    // x and y must lie inside the picture. Rows are stepped by the rowstride, which can be larger
    // than width times channels because of padding. Bytes 00 FF 00 give 0x00FF00, the value of
    // dot_green.
    std::uint32_t at(int x, int y) const
    {
        const guchar *p = gdk_pixbuf_get_pixels(pixbuf) + y * gdk_pixbuf_get_rowstride(pixbuf) +
                          x * gdk_pixbuf_get_n_channels(pixbuf);
        return (std::uint32_t(p[0]) << 16) | (std::uint32_t(p[1]) << 8) | p[2];
    }
    // Rows from the bottom up that hold colour in column x without a break.
    int column_height(int x, std::uint32_t colour) const
    {
        int rows = 0;
        // The height is tested first, so a column of one colour all the way up ends the loop
        // before a row above the picture is read.
        while (rows < height && at(x, height - 1 - rows) == colour)
            ++rows;
        return rows;
    }

    GdkPixbuf *pixbuf = nullptr;
    int width = 0;
    int height = 0;
};

// A column of length's bar that its mark (if any) does not cover.
int bar_column(unsigned length, int width)
{
    // The bar's last column is the one before the next length's bar. If the mark stands there, the
    // first column is used instead, so a bar must be at least two columns wide to show its own
    // colour beside a mark.
    const int right = histogram_bar_left(length + 1, width) - 1;
    return right == histogram_mark_x(length, width) ? histogram_bar_left(length, width) : right;
}

std::vector<std::string> caption_lines()
{
    std::vector<std::string> lines;
    // An empty caption splits into no parts at all, so the result is then empty; callers that take
    // front() rely on a caption being set.
    gchar **parts = g_strsplit(analysis_status().histogram_caption.c_str(), "\n", -1);
    for (gchar **p = parts; *p; ++p)
        lines.emplace_back(*p);
    g_strfreev(parts);
    return lines;
}

int list_rows()
{
    GtkTreeModel *model = gtk_tree_view_get_model(GTK_TREE_VIEW(ui::w("treeview_file_list")));
    // -1 tells a view without a model from a list with no rows.
    return model ? gtk_tree_model_iter_n_children(model, nullptr) : -1;
}

// Attaches tape and runs Test with a report that lists the pilot of $30 pulses and the rest.
void test_with_report(const std::string &tape, long size)
{
    // With the fixture image of 1135 bytes the two locations run from $14 to $3FB and from $3FC to
    // $46E, offsets 20 to 1019 and 1020 to 1134. They meet without a gap, so the two entries
    // together cover all the pulses.
    gchar *report = g_strdup_printf("DORVANE v2.1 test report\n\n"
                                    "TAP Name    : %s\n"
                                    "TAP Size    : %ld\n"
                                    "Checksum test     : OK\n"
                                    "Read test         : OK\n\n"
                                    " - FILE LIST -\n\n"
                                    "File Type: UNRECOGNIZED\n"
                                    "Location: $14 -> $0 -> $0 -> $%lX\n\n"
                                    "File Type: UNRECOGNIZED\n"
                                    "Location: $%lX -> $0 -> $0 -> $%lX\n",
                                    tape.c_str(), size, pilot_end, pilot_end + 1, size - 1);
    // Must be written before Test is clicked, since the fake console copies it when it runs.
    ui::write_file(folder + "/report.in", report);
    g_free(report);
    app_state.attached_file = tape;
    app_state.last_folder = folder;
    controls_enable_all();
    ui::click("toolbutton_test");
    // The end of the run, the button given back and the two rows of the report are awaited
    // together, because they need not come in the same pass of the main loop.
    ASSERT_TRUE(ui::pump_until([] {
        return !app_state.console_running && gtk_widget_get_sensitive(ui::w("toolbutton_test")) &&
               list_rows() == 2;
    }));
}

// Answers the snapshot's file chooser: notes the proposed name, saves as target in the test's
// folder.
struct snapshot_answer {
    std::string proposed;
    std::string target;
};

// Call it before analysis_snapshot_save, which blocks in the dialog's own loop. The answer is held
// by reference and must live until the dialog has been dealt with.
void answer_snapshot(snapshot_answer &answer)
{
    ui::when_window_appears("Save to a PNG file", [&answer](GtkWidget *dialog) {
        answer.proposed = ui::chooser_typed_name(dialog);
        answer.target = folder + "/snapshot.png";
        ui::chooser_save_as(dialog, folder, "snapshot.png");
    });
}

} // namespace

TEST(AnalysisHistogram, BarsStandByTheLogarithmOfTheirCountsUnderTheCaption)
{
    start();
    show_histogram_of(write_tape("counts.tap", counts_image()));
    EXPECT_FALSE(GTK_WIDGET_VISIBLE(ui::w("vscrollbar_tape_analysis")));
    EXPECT_FALSE(GTK_WIDGET_VISIBLE(ui::w("hscrollbar_tape_analysis")));
    // Each peak is the plain decimal value of its length: $30 is 48, $42 is 66 and $56 is 86. They
    // equal the ideal lengths, so the deviation is zero. The single $10 pulse is counted in the
    // total but appears in no peak.
    EXPECT_EQ(caption_lines(), (std::vector<std::string>{
                                   "Whole image: pulses 1112, long 1",
                                   "Peaks: short 48.0 (width 1), medium 66.0 (width 1), long 86.0 (width 1)",
                                   "Ideal for Commodore 64 PAL: short $30, medium $42, long $56",
                                   "Speed deviation: +0.0 %",
                               }));

    const picture shown;
    const int top = analysis_status().histogram_plot_top;
    const int plot = shown.height - top;
    ASSERT_GT(top, 4);
    // Enough rows to tell the bars apart: at 200 rows the counts 1000, 100, 10 and 1 give heights
    // of 200, 134, 69 and 20.
    ASSERT_GT(plot, 200);
    for (const fixture_part &part : fixture_parts) {
        // One is added to each count so that a single pulse still gets a bar, as the logarithm of
        // 1 is 0. The divisor is the same sum for the tallest bar, 1000 + 1, which makes that bar
        // fill the plot.
        const int expected = static_cast<int>(std::lround(std::log(part.count + 1.0) / std::log(1001.0) * plot));
        const int x = bar_column(part.length, shown.width);
        EXPECT_EQ(shown.column_height(x, dot_green), std::max(expected, 1)) << int(part.length);
        // Both ends of the bar, and nothing of its neighbours' lengths.
        EXPECT_NE(shown.at(histogram_bar_left(part.length, shown.width), shown.height - 1), black);
        EXPECT_EQ(shown.at(histogram_bar_left(part.length + 1, shown.width), shown.height - 1), black)
            << int(part.length);
        EXPECT_EQ(shown.at(histogram_bar_left(part.length, shown.width) - 1, shown.height - 1), black)
            << int(part.length);
    }
    // The tallest bar reaches the top of the plot, just under the caption.
    EXPECT_EQ(shown.column_height(bar_column(0x30, shown.width), dot_green), plot);
    // Lengths without pulses have no bar.
    for (unsigned empty : {1u, 0x20u, 0x31u, 0xFFu})
        EXPECT_GE(shown.column_height(bar_column(empty, shown.width), black), plot) << empty;
    // The caption is written in the dot colour above the plot.
    int written = 0;
    for (int y = 0; y < top; ++y)
        for (int x = 0; x < shown.width; ++x)
            written += shown.at(x, y) == dot_green;
    // Only a lower limit, since the exact number of pixels depends on the font.
    EXPECT_GT(written, 100);
}

TEST(AnalysisHistogram, MarksOfTheIdealPulsesRunOverTheBarsAndOnlyWhereThePlatformHasThem)
{
    start();
    show_histogram_of(write_tape("marks.tap", counts_image()));
    {
        // The block ends this picture's life before the second tape is drawn; its pixels would
        // still be those of the first.
        const picture shown;
        const int top = analysis_status().histogram_plot_top;
        for (unsigned ideal : {0x30u, 0x42u, 0x56u}) {
            const int x = histogram_mark_x(ideal, shown.width);
            // Top, middle and bottom row: the mark has to run the whole height of the plot, also
            // where it crosses a bar or stands above a shorter one.
            for (int y : {top, (top + shown.height) / 2, shown.height - 1})
                EXPECT_EQ(shown.at(x, y), mark_magenta) << ideal << " at " << y;
            EXPECT_NE(shown.at(x, top - 1), mark_magenta) << ideal;
        }
        for (int x = 0; x < shown.width; ++x) {
            if (x != histogram_mark_x(0x30, shown.width) && x != histogram_mark_x(0x42, shown.width) &&
                x != histogram_mark_x(0x56, shown.width)) {
                EXPECT_NE(shown.at(x, top), mark_magenta) << x;
            }
        }
    }
    // The C16's ROM pulses are not known: no marks, and the caption says so.
    show_histogram_of(write_tape("c16.tap", counts_image(2)));
    const picture shown;
    const int top = analysis_status().histogram_plot_top;
    for (int x = 0; x < shown.width; ++x)
        EXPECT_NE(shown.at(x, shown.height - 1), mark_magenta) << x;
    // Only the platform byte differs, so the counts stay the same, while the lines for peaks,
    // ideal lengths and speed give way to one sentence.
    EXPECT_EQ(caption_lines(), (std::vector<std::string>{
                                   "Whole image: pulses 1112, long 1",
                                   "No ROM-loader pulse lengths are known for the Commodore 16.",
                               }));
    EXPECT_EQ(shown.column_height(bar_column(0x30, shown.width), dot_green), shown.height - top);
}

TEST(AnalysisHistogram, ShowInAnalysisToolCountsTheEntryAloneUntilParseFileCountsTheWholeImage)
{
    start();
    const std::vector<std::uint8_t> image = counts_image();
    const std::string tape = write_tape("entry.tap", image);
    // The report's last offset is worked out from this size, so it has to be that of the image
    // written to the tape.
    test_with_report(tape, static_cast<long>(image.size()));
    choose_layout("radiobutton_tape_analysis_layout_histogram");

    // The tape is not parsed yet: the page asks first, then counts the pilot's entry alone.
    ui::when_window_appears("Confirmation request", [](GtkWidget *dialog) {
        gtk_dialog_response(GTK_DIALOG(dialog), GTK_RESPONSE_YES);
    });
    // The answer to the confirmation is set up before this call because the dialog may hold the
    // call until it is closed.
    ui::report_row_show_in_analysis(0);
    ASSERT_TRUE(ui::pump_until([&] { return analysis_status().parsed_path == tape; }));
    EXPECT_EQ(gtk_notebook_get_current_page(GTK_NOTEBOOK(ui::w("notebook_main"))), 4);
    EXPECT_EQ(gtk_notebook_get_current_page(GTK_NOTEBOOK(ui::w("notebook_tools"))), 3);
    EXPECT_TRUE(analysis_status().histogram_of_entry);
    // Offsets include both ends: 1019 - 20 + 1 = 1000 bytes, each one a pulse.
    EXPECT_EQ(caption_lines(), (std::vector<std::string>{
                                   "Entry from offset 20 to 1019 only: pulses 1000, long 0",
                                   "Peaks: short 48.0 (width 1), no medium, no long",
                                   "Ideal for Commodore 64 PAL: short $30, medium $42, long $56",
                                   "Speed deviation: +0.0 %",
                               }));
    {
        const picture shown;
        const int plot = shown.height - analysis_status().histogram_plot_top;
        EXPECT_EQ(shown.column_height(bar_column(0x30, shown.width), dot_green), plot);
        // At least the plot's height, not exactly: the black may run on above the plot wherever
        // the caption has no letter in that column.
        EXPECT_GE(shown.column_height(bar_column(0x42, shown.width), black), plot);
    }

    // The second entry, of the tape already parsed: its pulses alone, without asking again.
    ui::report_row_show_in_analysis(1);
    // The tape's path no longer changes here, so the wait watches for the caption to begin with
    // the second entry's offset.
    ASSERT_TRUE(ui::pump_until([] { return caption_lines().front().rfind("Entry from offset 1020", 0) == 0; }));
    // The range holds 115 bytes but 112 pulses: 100 + 10 + 1 of one byte each, and the pause,
    // whose four bytes are one pulse.
    EXPECT_EQ(caption_lines().front(), "Entry from offset 1020 to 1134 only: pulses 112, long 1");
    {
        const picture shown;
        const int plot = shown.height - analysis_status().histogram_plot_top;
        EXPECT_GE(shown.column_height(bar_column(0x30, shown.width), black), plot);
        // Heights are scaled to the tallest bar of what is counted. These 100 pulses reached about
        // two thirds of the plot beside the 1000 of $30, and now they fill it.
        EXPECT_EQ(shown.column_height(bar_column(0x42, shown.width), dot_green), plot);
    }

    // Parse file counts the whole image again.
    ui::click("button_tape_analysis_parse");
    ASSERT_TRUE(ui::pump_until([] { return !analysis_status().histogram_of_entry; }));
    EXPECT_EQ(caption_lines().front(), "Whole image: pulses 1112, long 1");
}

TEST(AnalysisHistogram, ShowInAnalysisToolOnAPlotMovesItAndTheHistogramCountsTheEntry)
{
    start();
    const std::string tape = ui::write_lines_tape(folder, "plot-entry.tap", 3000);
    parse_attached(tape);
    choose_layout("radiobutton_tape_analysis_layout_vertical");
    // Stands in for a run of Test: names the parsed tape as the one the report's entries belong
    // to.
    app_state.report_tape_file = tape;
    // Line k starts at byte 20 + 6k: the entry of lines 700 to 709.
    analysis_show_entry(20 + 6 * 700, 20 + 6 * 710 - 1);
    EXPECT_EQ(analysis_status().first_line, 700);
    choose_layout("radiobutton_tape_analysis_layout_histogram");
    // Byte 20 + 4200 = 4220 starts the entry and its ten lines take 60 bytes. Each line adds three
    // pulses, one of them long, hence 30 and 10.
    EXPECT_EQ(caption_lines().front(), "Entry from offset 4220 to 4279 only: pulses 30, long 10");
    choose_layout("radiobutton_tape_analysis_layout_horizontal");
    EXPECT_EQ(analysis_status().first_line, 700);
}

TEST(AnalysisHistogram, AnEntryShownOnAPlotDrawsOnlyTheLinesItScrollsIn)
{
    start();
    const std::string tape = ui::write_lines_tape(folder, "plot-step.tap", 3000);
    parse_attached(tape);
    choose_layout("radiobutton_tape_analysis_layout_vertical");
    app_state.report_tape_file = tape;
    // Starting at the top makes the entry's line exactly one step away; from elsewhere the scroll
    // could draw more lines.
    ASSERT_EQ(analysis_status().first_line, 0);
    // The histogram of the entry of line 1 waits for its layout; the plot just scrolls a line.
    const std::uint64_t before = analysis_status().lines_drawn;
    analysis_show_entry(20 + 6, 20 + 6 * 2 - 1);
    EXPECT_EQ(analysis_status().first_line, 1);
    // lines_drawn is a running total, so only the difference counts. Drawing the whole plot again
    // would add a line for each one on screen.
    EXPECT_EQ(analysis_status().lines_drawn - before, 1u);
}

TEST(AnalysisHistogram, SwitchingLayoutsKeepsThePlotsFirstLineAndTheWheelLeavesIt)
{
    start();
    parse_attached(ui::write_lines_tape(folder, "keep.tap", 3000));
    choose_layout("radiobutton_tape_analysis_layout_vertical");
    GtkAdjustment *adj = gtk_range_get_adjustment(GTK_RANGE(ui::w("vscrollbar_tape_analysis")));
    gtk_adjustment_set_value(adj, 1234);
    // Moving the scrollbar only asks for a redraw; the first line is read once that has been done.
    ASSERT_TRUE(ui::pump_until([] { return !analysis_status().redraw_pending; }));
    ASSERT_EQ(analysis_status().first_line, 1234);

    choose_layout("radiobutton_tape_analysis_layout_histogram");
    EXPECT_EQ(analysis_status().first_line, 1234);
    GtkWidget *area = ui::w("drawingarea_tape_analysis");
    GdkEvent *event = gdk_event_new(GDK_SCROLL);
    // gdk_event_free releases the event's window, so the event needs a reference of its own.
    event->scroll.window = GDK_WINDOW(g_object_ref(area->window));
    for (GdkScrollDirection direction : {GDK_SCROLL_DOWN, GDK_SCROLL_UP}) {
        event->scroll.direction = direction;
        gtk_widget_event(area, event);
        // Checked after each direction, since a step down and a step up would cancel out and hide
        // a wheel that scrolls.
        EXPECT_EQ(analysis_status().first_line, 1234);
    }
    gdk_event_free(event);

    choose_layout("radiobutton_tape_analysis_layout_horizontal");
    EXPECT_EQ(analysis_status().first_line, 1234);
    choose_layout("radiobutton_tape_analysis_layout_histogram");
    choose_layout("radiobutton_tape_analysis_layout_vertical");
    EXPECT_EQ(analysis_status().first_line, 1234);
    // The scrollbar has to come back to the kept line as well, or its next move would start from
    // another place than the plot shows.
    EXPECT_EQ(adj->value, 1234);
    EXPECT_TRUE(GTK_WIDGET_VISIBLE(ui::w("vscrollbar_tape_analysis")));
}

TEST(AnalysisHistogram, SnapshotSavesTheHistogramAndNamesIt)
{
    start();
    show_histogram_of(write_tape("snap.tap", counts_image()));
    snapshot_answer answer;
    answer_snapshot(answer);
    analysis_snapshot_save();
    EXPECT_EQ(answer.proposed, "snap.tap_histogram.png");
    GError *error = nullptr;
    GdkPixbuf *saved = gdk_pixbuf_new_from_file(answer.target.c_str(), &error);
    ASSERT_NE(saved, nullptr) << (error ? error->message : "");
    const picture file(saved);
    const picture shown;
    // Fatal, because the loop below reads both pictures at the same coordinates and needs them to
    // be equally large.
    ASSERT_EQ(file.width, shown.width);
    ASSERT_EQ(file.height, shown.height);
    EXPECT_FALSE(gdk_pixbuf_get_has_alpha(saved));
    // $42 has both a bar and a mark, so one length checks the two colours in the saved file.
    const int x = bar_column(0x42, shown.width);
    EXPECT_EQ(file.at(x, shown.height - 1), dot_green);
    EXPECT_EQ(file.at(histogram_mark_x(0x42, shown.width), shown.height - 1), mark_magenta);
    // A grid of every seventh row and third column keeps the comparison short, and the first
    // difference ends the test instead of reporting thousands.
    for (int y = 0; y < shown.height; y += 7)
        for (int x2 = 0; x2 < shown.width; x2 += 3)
            ASSERT_EQ(file.at(x2, y), shown.at(x2, y)) << x2 << "," << y;

    // An entry's histogram says which in its name.
    app_state.report_tape_file = analysis_status().parsed_path;
    analysis_show_entry(20, pilot_end);
    snapshot_answer entry_answer;
    ui::when_window_appears("Save to a PNG file", [&entry_answer](GtkWidget *dialog) {
        entry_answer.proposed = ui::chooser_typed_name(dialog);
        // Only the proposed name matters here, so the dialog is cancelled and no second file is
        // saved.
        gtk_dialog_response(GTK_DIALOG(dialog), GTK_RESPONSE_CANCEL);
    });
    analysis_snapshot_save();
    EXPECT_EQ(entry_answer.proposed, "snap.tap_histogram_20-1019.png");
}

// Checks only that the pictures can be made and saved, for a person to look at; their content is
// compared with nothing.
TEST(AnalysisHistogram, ScreenshotOfTheHistogramOfSampleTapes)
{
    start();
    const std::string samples = std::string(DORVANEFE_SOURCE_DIR) + "/samples";
    struct shot {
        std::string tape;
        const char *picture;
    };
    const shot shots[] = {
        {samples + "/damaged-copies.tap", "analysis-histogram-damaged-copies.png"},
        {std::string(TEST_DATA_DIR) + "/jittered-pulses.tap", "analysis-histogram-jittered-pulses.png"},
    };
    for (const shot &s : shots) {
        show_histogram_of(s.tape);
        ASSERT_TRUE(ui::pump_until([] { return !analysis_status().histogram_caption.empty(); }));
        ui::pump_pending();
        EXPECT_TRUE(ui::save_screenshot(ui::w("mainwindow"), std::string(TEST_BINARY_DIR) + "/" + s.picture));
    }
}
