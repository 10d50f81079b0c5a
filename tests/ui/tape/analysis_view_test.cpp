// The Tape Analysis page with real widgets: parsing, the dots in both layouts, incremental
// scrolling, the wheel, jumps from the other tools, the confirmation and the PNG snapshot.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <libintl.h>

#include <set>
#include <string>
#include <vector>

#include "common/app_state.h"
#include "tape/analysis_view.h"
#include "tape/tape_analysis.h"
#include "analysis_support.h"
#include "fifo_guard.h"
#include "ui_support.h"

namespace {

constexpr std::uint32_t black = 0x000000;
constexpr std::uint32_t dot_green = 0x00FF00;

// While set, every text the program looks up in the catalogue comes back as "[t] " + text,
// so a text that shows without the mark was never looked up.
bool marked_catalogue = false;

} // namespace

extern "C" char *gettext(const char *msgid) noexcept
{
    if (!marked_catalogue)
        return dgettext(nullptr, msgid);
    static std::set<std::string> marked;
    return const_cast<char *>(marked.insert(std::string("[t] ") + msgid).first->c_str());
}

namespace {

std::string folder;

GtkAdjustment *adjustment()
{
    return gtk_range_get_adjustment(GTK_RANGE(ui::w("vscrollbar_tape_analysis")));
}

void start()
{
    if (ui::app_started())
        return;
    folder = ui::make_temp_dir("analysis");
    ui::start_options options;
    options.console_dir = folder;
    ui::start_app(options);
    ASSERT_TRUE(ui::analysis_page_show());
}

// The plot is on screen as drawn: a full redraw has been exposed and every queued draw is done.
void plot_shown()
{
    ASSERT_TRUE(ui::pump_until([] { return !analysis_status().redraw_pending; }));
    ui::pump_display();
}

// The parse draws the plot at once; it is then exposed.
void parse_attached(const std::string &path)
{
    app_state.attached_file = path;
    ui::click("button_tape_analysis_parse");
    plot_shown();
}

bool green_at(int x, int y)
{
    auto p = ui::pixel_at(analysis_status().pixmap, x, y);
    return p && ((*p >> 8) & 0xFF) > 0 && (*p >> 16) == 0 && (*p & 0xFF) == 0;
}

} // namespace

TEST(AnalysisView, ParseDrawsEveryShortPulseAsATwoPixelDotInItsRow)
{
    start();
    parse_attached(ui::write_lines_tape(folder, "dots.tap", 1000));
    const analysis_view_status s = analysis_status();
    ASSERT_TRUE(s.laid_out);
    EXPECT_EQ(s.lines, 1001u);  // the filler of the last line ends exactly on the boundary
    EXPECT_EQ(s.first_line, 0);
    EXPECT_EQ(adjustment()->upper, 1001);
    for (int y : {0, 1, 200}) {
        EXPECT_TRUE(green_at(0x60, y) && green_at(0x61, y)) << y;
        EXPECT_TRUE(green_at(0x84, y) && green_at(0x85, y)) << y;
        EXPECT_EQ(ui::pixel_at(s.pixmap, 0x60, y), dot_green) << y;
        EXPECT_EQ(ui::pixel_at(s.pixmap, 0x62, y), black) << y;
        EXPECT_EQ(ui::pixel_at(s.pixmap, 0x5F, y), black) << y;
    }
    ASSERT_TRUE(ui::save_screenshot(ui::w("mainwindow"), std::string(TEST_BINARY_DIR) + "/analysis-vertical.png"));
}

TEST(AnalysisView, ShortTapeDrawsFromTheTopAndLeavesTheRestBlack)
{
    start();
    parse_attached(ui::write_lines_tape(folder, "short.tap", 5));
    const analysis_view_status s = analysis_status();
    EXPECT_TRUE(green_at(0x60, 4));
    EXPECT_EQ(ui::pixel_at(s.pixmap, 0x60, 5), black);
    EXPECT_EQ(ui::pixel_at(s.pixmap, 0x60, 300), black);
}

TEST(AnalysisView, AOneLineScrollDrawsOneLineAndAPageJumpRedrawsOnce)
{
    start();
    parse_attached(ui::write_lines_tape(folder, "scroll.tap", 3000));
    const std::uint64_t before = analysis_status().lines_drawn;
    gtk_adjustment_set_value(adjustment(), 1);
    EXPECT_EQ(analysis_status().lines_drawn - before, 1u);
    EXPECT_EQ(analysis_status().first_line, 1);
    plot_shown();
    EXPECT_TRUE(green_at(0x60, 395));

    const int page = static_cast<int>(adjustment()->page_size);
    gtk_adjustment_set_value(adjustment(), 1 + page);
    EXPECT_TRUE(analysis_status().redraw_pending);
    // Until the redraw is exposed, further value changes are ignored.
    const std::uint64_t drawn = analysis_status().lines_drawn;
    gtk_adjustment_set_value(adjustment(), 5 + page);
    EXPECT_EQ(analysis_status().lines_drawn, drawn);
    ASSERT_TRUE(ui::pump_until([] { return !analysis_status().redraw_pending; }));
    EXPECT_EQ(adjustment()->value, 1 + page);
}

TEST(AnalysisView, WheelMovesBySixthOfAPageAndStopsAtTheEnd)
{
    start();
    parse_attached(ui::write_lines_tape(folder, "wheel.tap", 3000));
    GtkWidget *area = ui::w("drawingarea_tape_analysis");
    GdkEvent *event = gdk_event_new(GDK_SCROLL);
    event->scroll.window = GDK_WINDOW(g_object_ref(area->window));
    event->scroll.direction = GDK_SCROLL_DOWN;
    const double page = adjustment()->page_size;
    gtk_widget_event(area, event);
    EXPECT_DOUBLE_EQ(adjustment()->value, page / 6);
    gtk_adjustment_set_value(adjustment(), adjustment()->upper - adjustment()->page_size - 1);
    plot_shown(); // a jump: the wheel moves the plot again once it is exposed
    gtk_widget_event(area, event);
    EXPECT_DOUBLE_EQ(adjustment()->value, adjustment()->upper - adjustment()->page_size);
    event->scroll.direction = GDK_SCROLL_UP;
    gtk_widget_event(area, event);
    EXPECT_DOUBLE_EQ(adjustment()->value, adjustment()->upper - adjustment()->page_size - page / 6);
    gdk_event_free(event);
}

TEST(AnalysisView, HorizontalLayoutPlotsLengthsUpwardsInColumns)
{
    start();
    parse_attached(ui::write_lines_tape(folder, "horizontal.tap", 1000));
    gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(ui::w("radiobutton_tape_analysis_layout_horizontal")), TRUE);
    ui::analysis_plot_settled(); // after a layout change: the plot has its new size
    EXPECT_TRUE(GTK_WIDGET_VISIBLE(ui::w("hscrollbar_tape_analysis")));
    EXPECT_FALSE(GTK_WIDGET_VISIBLE(ui::w("vscrollbar_tape_analysis")));
    GtkWidget *area = ui::w("drawingarea_tape_analysis");
    const int h = area->allocation.height;
    EXPECT_EQ(adjustment()->page_size, area->allocation.width);
    EXPECT_TRUE(green_at(3, h - 0x60) && green_at(3, h - 0x61));
    EXPECT_TRUE(green_at(3, h - 0x84));
    EXPECT_EQ(ui::pixel_at(analysis_status().pixmap, 3, h - 0x62), black);
    ASSERT_TRUE(ui::save_screenshot(ui::w("mainwindow"), std::string(TEST_BINARY_DIR) + "/analysis-horizontal.png"));
    gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(ui::w("radiobutton_tape_analysis_layout_vertical")), TRUE);
    ui::analysis_plot_settled(); // after a layout change: the plot has its new size
    EXPECT_FALSE(GTK_WIDGET_VISIBLE(ui::w("hscrollbar_tape_analysis")));
}

TEST(AnalysisView, ShowOffsetOfTheParsedTapeJumpsToTheLineOfThatOffset)
{
    start();
    const std::string path = ui::write_lines_tape(folder, "jump.tap", 3000);
    parse_attached(path);
    app_state.report_tape_file = path;
    gtk_notebook_set_current_page(GTK_NOTEBOOK(ui::w("notebook_main")), 0);
    // Line k starts at byte 20 + 6k.
    analysis_show_offset(20 + 6 * 700);
    EXPECT_EQ(analysis_status().first_line, 700);
    EXPECT_EQ(gtk_notebook_get_current_page(GTK_NOTEBOOK(ui::w("notebook_main"))), 4);
    EXPECT_EQ(gtk_notebook_get_current_page(GTK_NOTEBOOK(ui::w("notebook_tools"))), 3);
    plot_shown();
    // At or past the end of the image nothing moves.
    analysis_show_offset(analysis_status().image_length);
    EXPECT_EQ(analysis_status().first_line, 700);
    // Near the end the plot goes as far as the scroll range allows.
    analysis_show_offset(20 + 6 * 2999);
    plot_shown();
    EXPECT_EQ(adjustment()->value, adjustment()->upper - adjustment()->page_size);
}

TEST(AnalysisView, ShowOffsetOfAnotherTapeAsksBeforeParsing)
{
    start();
    parse_attached(ui::write_lines_tape(folder, "first.tap", 100));
    app_state.report_tape_file = ui::write_lines_tape(folder, "other.tap", 2000);
    ui::when_window_appears("Confirmation request", [](GtkWidget *dialog) {
        gtk_dialog_response(GTK_DIALOG(dialog), GTK_RESPONSE_NO);
    });
    analysis_show_offset(20 + 6 * 10);
    EXPECT_EQ(analysis_status().parsed_path, folder + "/first.tap");

    ui::when_window_appears("Confirmation request", [](GtkWidget *dialog) {
        gtk_dialog_response(GTK_DIALOG(dialog), GTK_RESPONSE_YES);
    });
    analysis_show_offset(20 + 6 * 10);
    EXPECT_EQ(analysis_status().parsed_path, app_state.report_tape_file);
    EXPECT_EQ(analysis_status().first_line, 10);
}

TEST(AnalysisView, ShowOffsetWaitsWhileTheConsoleRunsOnTheNextTape)
{
    start();
    // The run has named its tape already; the offset still comes from the last report.
    const std::string parsed = ui::write_lines_tape(folder, "parsed.tap", 3000);
    parse_attached(parsed);
    app_state.report_tape_file = parsed;
    gtk_adjustment_set_value(adjustment(), 0);
    plot_shown();
    app_state.console_running = true;
    analysis_show_offset(20 + 6 * 700);
    ui::pump_pending();
    GtkWidget *refusal = ui::window_titled("Tape Analysis");
    app_state.console_running = false;
    ASSERT_NE(refusal, nullptr);
    gtk_widget_destroy(refusal);
    EXPECT_EQ(analysis_status().first_line, 0);
}

TEST(AnalysisView, ShowOffsetBeforeThePageWasEverShownParsesOnceTheAreaIsConfigured)
{
    const std::string dir = ui::make_temp_dir("analysis-wait");
    ui::start_options options;
    options.console_dir = dir;
    if (!ui::start_app_for_test(options))
        return;
    folder = dir;
    ASSERT_FALSE(analysis_status().area_ready);
    app_state.report_tape_file = ui::write_lines_tape(folder, "late.tap", 3000);
    ui::when_window_appears("Confirmation request", [](GtkWidget *dialog) {
        gtk_dialog_response(GTK_DIALOG(dialog), GTK_RESPONSE_YES);
    });
    analysis_show_offset(20 + 6 * 700);
    // The page comes forward at once; the parse waits until the plot has its size.
    EXPECT_EQ(gtk_notebook_get_current_page(GTK_NOTEBOOK(ui::w("notebook_main"))), 4);
    EXPECT_EQ(gtk_notebook_get_current_page(GTK_NOTEBOOK(ui::w("notebook_tools"))), 3);
    EXPECT_FALSE(analysis_status().laid_out);
    ASSERT_TRUE(ui::pump_until([] { return analysis_status().laid_out; }));
    EXPECT_TRUE(analysis_status().area_ready);
    EXPECT_EQ(analysis_status().parsed_path, app_state.report_tape_file);
    EXPECT_EQ(analysis_status().first_line, 700);
    EXPECT_TRUE(green_at(0x60, 0));
}

TEST(AnalysisView, ReportTapeThatCannotBeReadLeavesThePreviousPlotWhereItWas)
{
    start();
    const std::string good = ui::write_lines_tape(folder, "stays.tap", 3000);
    parse_attached(good);
    app_state.report_tape_file = folder + "/gone.tap";
    gtk_notebook_set_current_page(GTK_NOTEBOOK(ui::w("notebook_main")), 0);
    ui::when_window_appears("Confirmation request", [](GtkWidget *dialog) {
        gtk_dialog_response(GTK_DIALOG(dialog), GTK_RESPONSE_YES);
    });
    bool error_shown = false;
    ui::when_window_appears("Error", [&](GtkWidget *dialog) {
        error_shown = true;
        gtk_dialog_response(GTK_DIALOG(dialog), GTK_RESPONSE_CLOSE);
    });
    // The offset belongs to the tape that failed, not to the one still shown.
    analysis_show_offset(20 + 6 * 700);
    EXPECT_TRUE(error_shown);
    EXPECT_EQ(analysis_status().parsed_path, good);
    EXPECT_EQ(analysis_status().first_line, 0);
    EXPECT_EQ(adjustment()->value, 0);
    EXPECT_EQ(gtk_notebook_get_current_page(GTK_NOTEBOOK(ui::w("notebook_main"))), 4);
    plot_shown();
}

TEST(AnalysisView, UnreadableFileKeepsThePreviousPlot)
{
    start();
    const std::string good = ui::write_lines_tape(folder, "kept.tap", 100);
    parse_attached(good);
    bool shown = false;
    ui::when_window_appears("Error", [&](GtkWidget *dialog) {
        shown = true;
        gtk_dialog_response(GTK_DIALOG(dialog), GTK_RESPONSE_CLOSE);
    });
    parse_attached(folder + "/missing.tap");
    EXPECT_TRUE(shown);
    EXPECT_EQ(analysis_status().parsed_path, good);
    EXPECT_TRUE(analysis_status().laid_out);
}

// A file that is no tape, or a tape of a version not known, is refused by its header with an
// error window naming it; the plot of the tape before stays.
TEST(AnalysisView, AFileThatIsNoTapeIsRefusedAndThePreviousPlotStays)
{
    start();
    const std::string good = ui::write_lines_tape(folder, "plotted.tap", 100);
    parse_attached(good);
    const std::string readme = folder + "/README.md";
    ui::write_file(readme, "# Dorvane Front End\n\nA front end for the Dorvane console.\n");
    std::vector<std::uint8_t> nine = ui::analysis_lines_tape(50);
    nine[12] = 9;
    const std::string nine_path = folder + "/nine.tap";
    ui::write_file(nine_path, std::string(nine.begin(), nine.end()));
    struct refusal {
        std::string path;
        std::string reason;
    };
    const refusal cases[] = {
        {readme, "not a TAP or DMP image"},
        {nine_path, "unknown TAP version 9: only versions 0, 1 and 2 are read"},
    };
    for (const refusal &c : cases) {
        std::string text;
        ui::message_window_answer("Error", &text);
        parse_attached(c.path);
        EXPECT_EQ(text, "Could not load data from file '" + c.path + "':\n\n" + c.reason);
        const analysis_view_status s = analysis_status();
        EXPECT_TRUE(s.laid_out);
        EXPECT_EQ(s.parsed_path, good);
        EXPECT_EQ(s.lines, 101u);
        EXPECT_TRUE(green_at(0x60, 99));
    }
}

// A FIFO attached in place of a tape is refused at once: the parse runs in the window, which
// would stand still until someone wrote into the FIFO.
TEST(AnalysisView, AFifoIsRefusedWithoutWaitingForAWriter)
{
    start();
    const std::string good = ui::write_lines_tape(folder, "shown.tap", 100);
    parse_attached(good);
    fifo_guard fifo(folder + "/pipe.tap");
    ASSERT_TRUE(fifo.made());
    std::string text;
    ui::message_window_answer("Error", &text);
    parse_attached(fifo.path());
    EXPECT_FALSE(fifo.released()) << "the parse waited for a writer";
    EXPECT_EQ(text, "Could not load data from file '" + fifo.path() + "':\n\nnot a regular file");
    EXPECT_EQ(analysis_status().parsed_path, good);
    EXPECT_TRUE(analysis_status().laid_out);
}

TEST(AnalysisView, SnapshotProposesTapeNameAndLineAndSavesThePlot)
{
    start();
    parse_attached(ui::write_lines_tape(folder, "game.tap", 3000));
    gtk_adjustment_set_value(adjustment(), 120);
    plot_shown();
    std::string proposed;
    const std::string target = folder + "/snapshot.png";
    ui::when_window_appears("Save to a PNG file", [&](GtkWidget *dialog) {
        proposed = ui::chooser_typed_name(dialog);
        ui::chooser_save_as(dialog, folder, "snapshot.png");
    });
    analysis_snapshot_save();
    EXPECT_EQ(proposed, "game.tap_analysis_y=120.png");
    GError *error = nullptr;
    GdkPixbuf *saved = gdk_pixbuf_new_from_file(target.c_str(), &error);
    ASSERT_NE(saved, nullptr) << (error ? error->message : "");
    GtkWidget *area = ui::w("drawingarea_tape_analysis");
    EXPECT_EQ(gdk_pixbuf_get_width(saved), area->allocation.width);
    EXPECT_EQ(gdk_pixbuf_get_height(saved), area->allocation.height);
    EXPECT_FALSE(gdk_pixbuf_get_has_alpha(saved));
    g_object_unref(saved);
}

TEST(AnalysisView, SnapshotNameAndTitleAreLookedUpButTheLinePartIsNot)
{
    start();
    parse_attached(ui::write_lines_tape(folder, "marked.tap", 3000));
    gtk_adjustment_set_value(adjustment(), 42);
    plot_shown();
    std::string proposed;
    ui::when_window_appears("[t] Save to a PNG file", [&](GtkWidget *dialog) {
        proposed = ui::chooser_typed_name(dialog);
        gtk_dialog_response(GTK_DIALOG(dialog), GTK_RESPONSE_CANCEL);
    });
    marked_catalogue = true;
    analysis_snapshot_save();
    marked_catalogue = false;
    EXPECT_EQ(proposed, "[t] marked.tap_analysis_y=42.png");
}
