// The interactive report after console runs against a fake console: the list, the file types,
// the summary icons and recognition, the layout bar's pixels, clicks on the bar, sorting, the
// batch note, and the text and HTML exports.
#include <glib.h>
#include <glib/gstdio.h>
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <algorithm>
#include <string>
#include <vector>

#include "report/layout_bar.h"
#include "report/report_model.h"
#include "report/report_parse.h"
#include "report/report_view.h"
#include "common/app_state.h"
#include "common/ui_helpers.h"
#include "save_answer.h"
#include "save_destinations.h"
#include "small_fs.h"
#include "ui_support.h"

namespace {

// Drives one running copy of the application through real widgets and checks what the user would
// see after a Test, a batch scan or an export. Data goes from a report text through run_test,
// which hands it to the fake console and waits for the completion, into file_list_store, and from
// there to the tree views and the bar's pixmap that the small readers below query. The application
// is started once per process, so sort order, selection, flags in app_state and the last export
// folder carry over from one test to the next. Some tests therefore depend on their place in the
// file, and those that change shared state put it back.
constexpr std::uint32_t green = 0x00FF00, yellow = 0xFFFF00, red = 0xFF0000, blue = 0x0000FF, black = 0x000000;

// The fake console copies report.in (when there is one) to dvreport.txt, as the console
// writes its report into the folder it runs in.
constexpr const char *console_body = "rm -f dvreport.txt\n[ -f report.in ] && cp report.in dvreport.txt\n";

// Both are filled by the first start() of the process and are empty until then. Later tests reuse
// the same folder, so a report.in left by one run stays there until run_test overwrites or removes
// it.
std::string console_dir;
std::string tape_file;

// Fixtures are read from the source tree's test data, so a report can be changed without touching
// this code, but the entry numbers and pulse counts expected below are tied to its contents.
std::string fixture(const char *name) { return ui::read_file(std::string(TEST_DATA_DIR) + "/" + name); }

// Runs before each test through SetUp but does its work only once. A failed ASSERT here is a fatal
// failure inside SetUp, so googletest skips that test's body.
void start()
{
    if (!ui::app_started()) {
        console_dir = ui::make_temp_dir("report-console");
        ui::write_fake_console(console_dir, console_body);
        ui::start_options options;
        options.console_dir = console_dir;
        ui::start_app(options);
        tape_file = console_dir + "/GAME.TAP";
        ui::write_file(tape_file, "C64-TAPE-RAW");
        // The bar is on the Interactive page; show it so it is configured.
        gtk_notebook_set_current_page(GTK_NOTEBOOK(ui::w("notebook_report")), 1);
        // The pixmap exists only after the bar has been configured, and bar_width() and
        // bar_pixel() use it without a null check, so no test may begin before it is there.
        ASSERT_TRUE(ui::pump_until([] { return layout_bar_pixmap() != nullptr; }));
        ui::pump_display();
    }
}

// Tells an empty list (0) from a view that has no model at all (-1). run_test relies on that
// difference to know when the list is attached again.
int list_rows()
{
    GtkTreeModel *model = gtk_tree_view_get_model(GTK_TREE_VIEW(ui::w("treeview_file_list")));
    return model ? gtk_tree_model_iter_n_children(model, nullptr) : -1;
}

// Attaches the tape image and runs Test with report as the console's report ("" for none).
void run_test(const std::string &report)
{
    std::string in = console_dir + "/report.in";
    // With report.in gone the script's copy step is skipped after it has removed the old
    // dvreport.txt, so the run ends without a report instead of showing the previous one.
    if (report.empty())
        g_remove(in.c_str());
    else
        ui::write_file(in, report);
    // Sets directly what opening a tape would set, so no file dialog is needed. The controls are
    // then enabled by hand, because the Test button is about to be clicked.
    app_state.attached_file = tape_file;
    app_state.last_folder = console_dir;
    controls_enable_all();
    ui::click("toolbutton_test");
    // The completion fills the list, the types and the bar in one go, then gives the controls back.
    ASSERT_TRUE(ui::pump_until([] {
        // The three conditions belong together: the console has ended, the controls are back, and
        // the view has its model. Reading the list on the first condition alone could catch it
        // before the completion has filled it.
        return !app_state.console_running &&
               gtk_widget_get_sensitive(ui::w("toolbutton_test")) && list_rows() >= 0;
    }));
}

// Samples halfway down the bar. An unreadable pixel gives 0xDEADBEEF, which lies above the 24-bit
// range of the colours used here and so fails any comparison with them.
std::uint32_t bar_pixel(int x)
{
    GdkPixmap *pixmap = layout_bar_pixmap();
    int width = 0, height = 0;
    gdk_drawable_get_size(pixmap, &width, &height);
    auto rgb = ui::pixel_at(pixmap, x, height / 2);
    return rgb ? *rgb : 0xDEADBEEF;
}

// Asks the pixmap afresh on each call, since a resize replaces it. A width kept from before a
// resize would give wrong positions.
int bar_width()
{
    int width = 0, height = 0;
    gdk_drawable_get_size(layout_bar_pixmap(), &width, &height);
    return width;
}

// The span of the index-th entry (1-based) of the newest report on the bar.
bar_span span_of(int index)
{
    // The collected entries are in report order however the view is sorted, so entry n sits at
    // position n - 1. An index of 0 or past the end makes at() throw.
    std::vector<report_entry> rows = report_entries_collect();
    const report_entry &e = rows.at(static_cast<std::size_t>(index - 1));
    // The span comes from the same function the application offers for layout, so the tests that
    // use it check colours and clicks at a position, not the arithmetic of the position itself.
    return layout_bar_span(e.start_fraction, e.end_fraction, bar_width());
}

// Integer division, so x 10 and width 5 give 12. The middle keeps clear of the edge pixels that
// neighbouring entries may share.
int middle(bar_span s) { return s.x + s.width / 2; }

// Returns the entry's own number, not its row in the view, so the result holds under any sort
// order. As entries count from 1, 0 is free to mean that nothing is selected.
int selected_index()
{
    GtkTreeView *view = GTK_TREE_VIEW(ui::w("treeview_file_list"));
    GtkTreeModel *model = nullptr;
    GtkTreeIter iter;
    if (!gtk_tree_selection_get_selected(gtk_tree_view_get_selection(view), &model, &iter))
        return 0;
    gint index = 0;
    gtk_tree_model_get(model, &iter, col_index, &index, -1);
    return index;
}

// Looks the entry up by its number and not by row position, so it works in a sorted list too.
// Setting the cursor selects the row as a user's click would, which triggers the selection's
// handlers.
void select_entry(int index)
{
    GtkTreeView *view = GTK_TREE_VIEW(ui::w("treeview_file_list"));
    GtkTreeModel *model = gtk_tree_view_get_model(view);
    GtkTreeIter iter;
    for (gboolean ok = gtk_tree_model_get_iter_first(model, &iter); ok; ok = gtk_tree_model_iter_next(model, &iter)) {
        gint row = 0;
        gtk_tree_model_get(model, &iter, col_index, &row, -1);
        if (row == index) {
            GtkTreePath *path = gtk_tree_model_get_path(model, &iter);
            gtk_tree_view_set_cursor(view, path, nullptr, FALSE);
            // gtk_tree_model_get_path returns a new path that the caller owns, and
            // gtk_tree_view_set_cursor does not take it over.
            gtk_tree_path_free(path);
            return;
        }
    }
    // Records a failure without stopping the test, which then goes on with the selection it had
    // before.
    ADD_FAILURE() << "no entry " << index;
}

// The stock name belongs to the image, so it is copied into a string and not freed. An image
// without a stock icon gives "".
std::string stock_of(const char *image)
{
    gchar *stock = nullptr;
    GtkIconSize size;
    gtk_image_get_stock(GTK_IMAGE(ui::w(image)), &stock, &size);
    return stock ? stock : "";
}

std::string recognition_text()
{
    const gchar *text = gtk_progress_bar_get_text(GTK_PROGRESS_BAR(ui::w("progressbar_recognition")));
    return text ? text : "";
}

// The file types list as (occurrences, text) rows.
std::vector<std::pair<int, std::string>> file_types()
{
    // The count is put first in each pair, opposite to the model's columns, so that sorting the
    // result orders by occurrences and then by text.
    std::vector<std::pair<int, std::string>> rows;
    GtkTreeModel *model = gtk_tree_view_get_model(GTK_TREE_VIEW(ui::w("treeview_file_types")));
    GtkTreeIter iter;
    for (gboolean ok = gtk_tree_model_get_iter_first(model, &iter); ok; ok = gtk_tree_model_iter_next(model, &iter)) {
        gchar *text = nullptr;
        gint count = 0;
        // gtk_tree_model_get hands out a copy of the string, which is why it is freed below, after
        // emplace_back has copied it in turn.
        gtk_tree_model_get(model, &iter, 0, &text, 1, &count, -1);
        rows.emplace_back(count, text ? text : "");
        g_free(text);
    }
    return rows;
}

class report_view : public ::testing::Test {
protected:
    void SetUp() override { start(); }
};

// Reads the initial sort order at its end, so it has to run before a test that sorts the list in
// the same process.
TEST_F(report_view, list_columns_and_selection)
{
    // Separates the model column a cell shows from the one its header sorts by. Coverage is the
    // case where both exist and differ: the cell shows a percentage, but the header sorts by the
    // pulse count, which is finer.
    struct {
        const char *title;
        int shows;
        int sorts_by;  // -1: not sortable
        float xalign;
        bool progress;
    } cases[] = {
        {" Index ", col_index, col_index, 0.0f, false},
        {" Coverage ", col_coverage, col_pulses, 0.0f, true},
        {" Offset ", col_offset, col_offset, 1.0f, false},
        {" Pulses ", col_pulses, col_pulses, 1.0f, false},
        {" Type descriptor ", col_type_descriptor, col_type_descriptor, 0.0f, false},
        {" Load ", col_load_address, -1, 0.0f, false},
        {" End ", col_end_address, -1, 0.0f, false},
        {" CRC32 ", col_crc32, col_crc32, 0.0f, false},
        {" Read err ", col_read_errors, col_read_errors, 1.0f, false},
        {" Check? ", col_checkbyte, col_checkbyte, 0.5f, false},
        {" File name ", col_file_name, col_file_name, 0.0f, false},
    };
    GtkTreeView *view = GTK_TREE_VIEW(ui::w("treeview_file_list"));
    GList *columns = gtk_tree_view_get_columns(view);
    // A matching count makes the indexing below valid in both directions: no table line without a
    // column, and no column left unchecked.
    ASSERT_EQ(g_list_length(columns), std::size(cases));
    g_list_free(columns);
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const auto &c = cases[i];
        GtkTreeViewColumn *column = gtk_tree_view_get_column(view, static_cast<gint>(i));
        EXPECT_STREQ(gtk_tree_view_column_get_title(column), c.title);
        EXPECT_EQ(gtk_tree_view_column_get_sort_column_id(column), c.sorts_by) << c.title;
        GList *cells = gtk_cell_layout_get_cells(GTK_CELL_LAYOUT(column));
        ASSERT_EQ(g_list_length(cells), 1u) << c.title;
        GObject *cell = G_OBJECT(cells->data);
        // Frees only the list nodes. The renderer belongs to the column, so cell stays valid.
        g_list_free(cells);
        EXPECT_EQ(GPOINTER_TO_INT(g_object_get_data(cell, "column_index")), c.shows) << c.title;
        if (c.progress) {
            EXPECT_TRUE(GTK_IS_CELL_RENDERER_PROGRESS(cell)) << c.title;
        } else {
            ASSERT_TRUE(GTK_IS_CELL_RENDERER_TEXT(cell)) << c.title;
            // Starts outside the property's range of 0 to 1, so a value that was not read cannot
            // pass for an alignment.
            gfloat xalign = -1;
            g_object_get(cell, "xalign", &xalign, nullptr);
            EXPECT_FLOAT_EQ(xalign, c.xalign) << c.title;
        }
    }
    EXPECT_EQ(gtk_tree_selection_get_mode(gtk_tree_view_get_selection(view)), GTK_SELECTION_BROWSE);

    GtkTreeView *types = GTK_TREE_VIEW(ui::w("treeview_file_types"));
    EXPECT_STREQ(gtk_tree_view_column_get_title(gtk_tree_view_get_column(types, 0)), " Occurrences ");
    // Column 1 of the types model is the count and column 0 the text, the same layout file_types()
    // reads.
    EXPECT_EQ(gtk_tree_view_column_get_sort_column_id(gtk_tree_view_get_column(types, 0)), 1);
    EXPECT_STREQ(gtk_tree_view_column_get_title(gtk_tree_view_get_column(types, 1)), " Type descriptor ");
    EXPECT_EQ(gtk_tree_view_column_get_sort_column_id(gtk_tree_view_get_column(types, 1)), -1);
    // A null third column proves there are exactly two.
    EXPECT_EQ(gtk_tree_view_get_column(types, 2), nullptr);

    // The store starts sorted by entry number.
    gint sort_column = -1;
    // Begins with the opposite of the expected order, as sort_column begins with -1, so the checks
    // pass only if the call filled both in.
    GtkSortType order = GTK_SORT_DESCENDING;
    ASSERT_TRUE(gtk_tree_sortable_get_sort_column_id(GTK_TREE_SORTABLE(file_list_store), &sort_column, &order));
    EXPECT_EQ(sort_column, col_index);
    EXPECT_EQ(order, GTK_SORT_ASCENDING);
}

// Valid only while no Test has run in this process, because it looks at the state the application
// starts in. Zero rows, and not -1, also shows that the view already has its model.
TEST_F(report_view, bar_is_black_before_the_first_run)
{
    ASSERT_EQ(list_rows(), 0);
    EXPECT_EQ(bar_pixel(0), black);
    EXPECT_EQ(bar_pixel(bar_width() - 1), black);
    EXPECT_EQ(recognition_text(), "N/A");
}

// Follows one report through to each place it is shown. The seven entries come back in the type
// counts as 1 + 1 + 2 + 3.
TEST_F(report_view, test_fills_list_types_summary_and_bar)
{
    run_test(fixture("report-layout.txt"));
    ASSERT_EQ(list_rows(), 7);
    std::vector<report_entry> rows = report_entries_collect();
    EXPECT_EQ(rows[0].file_name, "GOOD");
    EXPECT_EQ(rows[6].pulses, 460);
    EXPECT_EQ(report_data_size(), 1000);
    EXPECT_EQ(stock_of("image_checkbyte_test"), GTK_STOCK_NO);
    EXPECT_EQ(stock_of("image_read_test"), GTK_STOCK_YES);
    EXPECT_EQ(recognition_text(), "87.100000%");

    // Sorted first so the check does not depend on the order in which the types were added. The
    // pairs order by count and then by text, which puts the ROM header before PAUSE among the
    // single ones.
    auto types = file_types();
    std::sort(types.begin(), types.end());
    ASSERT_EQ(types.size(), 4u);
    EXPECT_EQ(types[0], (std::pair<int, std::string>{1, "C64 ROM-TAPE HEADER"}));
    EXPECT_EQ(types[1], (std::pair<int, std::string>{1, "PAUSE"}));
    EXPECT_EQ(types[2], (std::pair<int, std::string>{2, "UNRECOGNIZED"}));
    EXPECT_EQ(types[3], (std::pair<int, std::string>{3, "C64 ROM-TAPE DATA"}));

    // No selection after a rebuild, so no blue.
    EXPECT_EQ(selected_index(), 0);
    // Each colour is read at the middle of its entry, since the spans of this fixture overlap at
    // some edges and the edge pixels may carry a neighbour's colour.
    EXPECT_EQ(bar_pixel(middle(span_of(1))), green);
    EXPECT_EQ(bar_pixel(middle(span_of(2))), yellow);  // checkbyte FAIL
    EXPECT_EQ(bar_pixel(middle(span_of(3))), yellow);  // read errors with checkbyte OK
    EXPECT_EQ(bar_pixel(middle(span_of(4))), red);     // unrecognised over its checkbyte failure
    EXPECT_EQ(bar_pixel(middle(span_of(5))), green);   // a pause
    EXPECT_EQ(bar_pixel(middle(span_of(6))), red);
    ui::save_screenshot(app_state.main_window, std::string(TEST_BINARY_DIR) + "/report_view_after_test.png");
}

// Covers which colour wins where two spans share pixels. The result differs by kind: red stays on
// top of a selected file, but not of a selected pause.
TEST_F(report_view, selection_paints_blue_and_keeps_shared_pixels_red)
{
    run_test(fixture("report-layout.txt"));
    // Taken once for the whole test, which is sound because nothing here changes the width of the
    // bar.
    const bar_span pause = span_of(5), gap = span_of(6), last = span_of(7);
    // Pixels shared between the pause and the gap, and between the gap and the last file
    // (the fixture makes them overlap by a few positions).
    const int pause_gap = gap.x;
    // The first pixel of the later span is the shared one. The assertions below use a strict
    // comparison because x + width is already the first pixel past a span; without an overlap the
    // colour checks would test nothing.
    const int gap_last = last.x;
    ASSERT_LT(pause_gap, pause.x + pause.width);
    ASSERT_LT(gap_last, gap.x + gap.width);

    select_entry(7);
    // Lets the main loop handle what the new selection has queued before the pixels are read.
    ui::pump_pending();
    EXPECT_EQ(bar_pixel(middle(last)), blue);
    EXPECT_EQ(bar_pixel(gap_last), red);  // a selected file never hides an unrecognised stretch
    EXPECT_EQ(bar_pixel(middle(span_of(1))), green);

    select_entry(5);
    ui::pump_pending();
    EXPECT_EQ(bar_pixel(middle(pause)), blue);
    EXPECT_EQ(bar_pixel(pause_gap), blue);  // a selected pause stays blue where it meets the gap
    EXPECT_EQ(bar_pixel(middle(last)), green);  // the earlier highlight is painted over

    select_entry(4);
    // An unrecognised entry turns blue when it is itself selected. Red outranks blue only where it
    // meets another, selected file.
    ui::pump_pending();
    EXPECT_EQ(bar_pixel(middle(span_of(4))), blue);
}

// Selection and colours have to survive the exchange of the pixmap, which holds no trace of the
// old drawing after a resize.
TEST_F(report_view, resizing_the_bar_repaints_it_with_the_highlight)
{
    run_test(fixture("report-layout.txt"));
    select_entry(3);
    ui::pump_pending();
    const int before = bar_width();
    int window_width = 0, window_height = 0;
    gtk_window_get_size(GTK_WINDOW(app_state.main_window), &window_width, &window_height);
    gtk_window_resize(GTK_WINDOW(app_state.main_window), window_width + 200, window_height);
    // The bar's configure makes the new image and paints it, highlight included, at once.
    ASSERT_TRUE(ui::pump_until([&] { return bar_width() != before; }));
    // span_of uses the new width here, so these are different pixels from the ones the same
    // entries had before the resize.
    EXPECT_EQ(bar_pixel(middle(span_of(3))), blue);
    EXPECT_EQ(bar_pixel(middle(span_of(2))), yellow);
    // Gives the following tests the window size they would otherwise have had. The wait's result
    // is not checked, since it is only tidying up.
    gtk_window_resize(GTK_WINDOW(app_state.main_window), window_width, window_height);
    ui::pump_until([&] { return bar_width() == before; });
}

TEST_F(report_view, click_on_the_bar_selects_the_entry_under_it)
{
    run_test(fixture("report-layout.txt"));
    GtkWidget *bar = ui::w("drawingarea_tape_contents");
    // Jumps back and forth so that each click has to move the selection. A click that did nothing
    // would leave the previous entry's number and fail.
    struct {
        int entry;
    } cases[] = {{3}, {7}, {1}, {4}};
    for (const auto &c : cases) {
        bar_span s = span_of(c.entry);
        EXPECT_TRUE(ui::send_button_press(bar, 1, middle(s), 4));
        ui::pump_pending();
        EXPECT_EQ(selected_index(), c.entry);
        EXPECT_EQ(bar_pixel(middle(s)), blue);
    }
    // Past the last entry's end (999 of 1000) nothing changes.
    EXPECT_TRUE(ui::send_button_press(bar, 1, bar_width() - 1, 4));
    ui::pump_pending();
    EXPECT_EQ(selected_index(), 4);
    // A middle-button press is not the bar's.
    EXPECT_FALSE(ui::send_button_press(bar, 2, middle(span_of(1)), 4));
    EXPECT_EQ(selected_index(), 4);
}

TEST_F(report_view, right_click_on_the_bar_opens_the_menu_for_the_selected_entry)
{
    run_test(fixture("report-layout.txt"));
    GtkWidget *bar = ui::w("drawingarea_tape_contents");
    // No selected row yet: the press is consumed, no menu, and the entry under it stays unselected.
    EXPECT_TRUE(ui::send_button_press(bar, 3, middle(span_of(2)), 4));
    ui::pump_pending();
    EXPECT_EQ(ui::popup_menu_shown(), nullptr);
    EXPECT_EQ(selected_index(), 0);

    // The selected entry (2) and the one under the pointer (5) differ on purpose, so the check
    // below can tell which of them the menu acts on.
    select_entry(2);
    EXPECT_TRUE(ui::send_button_press(bar, 3, middle(span_of(5)), 4));
    EXPECT_TRUE(ui::pump_until([] { return ui::popup_menu_shown() != nullptr; }, 2000));
    EXPECT_EQ(selected_index(), 2);  // the entry under the pointer is not selected first
    // An open menu would hold the pointer and keyboard grab and get in the way of the tests that
    // follow.
    ui::close_popup_menus();
}

TEST_F(report_view, sorting_by_coverage_orders_by_pulses)
{
    run_test(fixture("report-layout.txt"));
    GtkTreeView *view = GTK_TREE_VIEW(ui::w("treeview_file_list"));
    GtkTreeViewColumn *coverage = gtk_tree_view_get_column(view, 1);
    ASSERT_STREQ(gtk_tree_view_column_get_title(coverage), " Coverage ");
    // Acts like a click on the header. The first click on a column that is not the current sort
    // column sorts ascending, and the store keeps that order for later tests.
    gtk_tree_view_column_clicked(coverage);
    ui::pump_pending();

    std::vector<int> pulses, indexes;
    GtkTreeModel *model = gtk_tree_view_get_model(view);
    GtkTreeIter iter;
    for (gboolean ok = gtk_tree_model_get_iter_first(model, &iter); ok; ok = gtk_tree_model_iter_next(model, &iter)) {
        gint p = 0, i = 0;
        gtk_tree_model_get(model, &iter, col_pulses, &p, col_index, &i, -1);
        pulses.push_back(p);
        indexes.push_back(i);
    }
    ASSERT_EQ(pulses.size(), 7u);
    // is_sorted accepts equal neighbours, which matters because several entries share a pulse
    // count. The two ends are unique, so their entry numbers can be checked exactly.
    EXPECT_TRUE(std::is_sorted(pulses.begin(), pulses.end()));
    EXPECT_EQ(indexes.front(), 6);  // the 50-pulse gap
    EXPECT_EQ(indexes.back(), 7);
    // The collected rows stay in report order whatever the view shows.
    std::vector<report_entry> rows = report_entries_collect();
    EXPECT_EQ(rows.front().index, 1);
    EXPECT_EQ(rows.back().index, 7);
}

// Every column of every row of file_list_store, in the store's order.
std::vector<report_entry> rows_in_store_order()
{
    // Walks the store itself and not the view's model, so it gives the rows as stored, in the
    // current sort order, unlike report_entries_collect().
    std::vector<report_entry> rows;
    GtkTreeModel *model = GTK_TREE_MODEL(file_list_store);
    GtkTreeIter iter;
    for (gboolean ok = gtk_tree_model_get_iter_first(model, &iter); ok; ok = gtk_tree_model_iter_next(model, &iter))
        rows.push_back(report_entry_from_row(model, &iter));
    return rows;
}

// The entries of a report as the list holds them.
std::vector<report_entry> parsed(const std::string &text)
{
    // Builds the expected rows with the application's own parser. The comparison therefore tests
    // how the list is filled and sorted, not whether the parser is right. The conversion to UTF-8
    // is needed because the list holds converted texts, and the summary is dropped.
    std::vector<report_entry> entries;
    report_summary summary;
    report_parse_text(text, entries, summary);
    for (report_entry &e : entries)
        report_entry_texts_to_utf8(e);
    return entries;
}

// Uses EXPECT throughout so that one bad row reports each column that differs. The fractions are
// compared for exact equality, so they have to pass through the store unchanged.
void expect_same_row(const report_entry &got, const report_entry &want, const std::string &where)
{
    EXPECT_EQ(got.index, want.index) << where;
    EXPECT_EQ(got.coverage, want.coverage) << where;
    EXPECT_EQ(got.type_descriptor, want.type_descriptor) << where;
    EXPECT_EQ(got.file_name, want.file_name) << where;
    EXPECT_EQ(got.offset, want.offset) << where;
    EXPECT_EQ(got.data_start, want.data_start) << where;
    EXPECT_EQ(got.data_end, want.data_end) << where;
    EXPECT_EQ(got.end_offset, want.end_offset) << where;
    EXPECT_EQ(got.pulses, want.pulses) << where;
    EXPECT_EQ(got.start_fraction, want.start_fraction) << where;
    EXPECT_EQ(got.end_fraction, want.end_fraction) << where;
    EXPECT_EQ(got.load_address, want.load_address) << where;
    EXPECT_EQ(got.end_address, want.end_address) << where;
    EXPECT_EQ(got.crc32, want.crc32) << where;
    EXPECT_EQ(got.read_errors, want.read_errors) << where;
    EXPECT_EQ(got.checkbyte, want.checkbyte) << where;
    EXPECT_FALSE(got.cut_before) << where;  // the tools' marks start afresh
    EXPECT_EQ(got.first_copy, want.first_copy) << where;
    EXPECT_FALSE(got.exclude) << where;
}

// Each step starts from the rows and order the previous one left, so the sequence matters: it
// makes the row count shrink, grow and stay the same.
TEST_F(report_view, each_report_replaces_every_row_in_the_order_the_list_is_sorted)
{
    // Fewer rows than before, more, the same number; sorted by index either way, and by other
    // columns (the pulses of report-layout.txt tie four times: ties stay in report order).
    struct step {
        const char *report;
        int sort_column;
        GtkSortType order;
    };
    const step steps[] = {
        {"report-layout.txt", col_index, GTK_SORT_ASCENDING},
        {"report-two-files.txt", col_index, GTK_SORT_ASCENDING},
        {"report-layout.txt", col_index, GTK_SORT_DESCENDING},
        {"report-layout.txt", col_index, GTK_SORT_DESCENDING},
        {"report-two-files.txt", col_offset, GTK_SORT_DESCENDING},
        {"report-layout.txt", col_pulses, GTK_SORT_ASCENDING},
        {"report-layout.txt", col_index, GTK_SORT_ASCENDING},
    };
    GtkTreeSortable *sortable = GTK_TREE_SORTABLE(file_list_store);
    for (const step &st : steps) {
        const std::string where = std::string(st.report) + " sorted by " + std::to_string(st.sort_column);
        // The order is set before the run, so the new report has to arrive in a store that is
        // already sorted this way.
        gtk_tree_sortable_set_sort_column_id(sortable, st.sort_column, st.order);
        // Marks the old rows so that a row reused without being reset shows up in expect_same_row.
        // Setting values while iterating is sound here because neither mark is the sort column, so
        // no row moves.
        GtkTreeIter iter;
        for (gboolean ok = gtk_tree_model_get_iter_first(GTK_TREE_MODEL(file_list_store), &iter); ok;
             ok = gtk_tree_model_iter_next(GTK_TREE_MODEL(file_list_store), &iter))
            gtk_list_store_set(file_list_store, &iter, col_cut_before, TRUE, col_exclude, TRUE, -1);

        const std::string text = fixture(st.report);
        run_test(text);
        std::vector<report_entry> want = parsed(text);
        // Knows only the three columns the steps use, and anything else falls through to pulses. A
        // step that sorts by a further column needs its own branch here.
        auto key = [&](const report_entry &e) { return st.sort_column == col_index ? e.index
                                                      : st.sort_column == col_offset ? e.offset
                                                                                     : e.pulses; };
        // Descending order swaps the operands instead of reversing an ascending result. With two
        // entries of 100 pulses, numbers 2 and 5, the stable sort keeps 2 before 5 either way,
        // whereas a reversal would put 5 first.
        std::stable_sort(want.begin(), want.end(), [&](const report_entry &a, const report_entry &b) {
            return st.order == GTK_SORT_ASCENDING ? key(a) < key(b) : key(b) < key(a);
        });
        const std::vector<report_entry> got = rows_in_store_order();
        // Stops on a different size, since the loop below indexes both vectors by the same number.
        ASSERT_EQ(got.size(), want.size()) << where;
        for (std::size_t i = 0; i < got.size(); ++i)
            expect_same_row(got[i], want[i], where + " row " + std::to_string(i));
        gint column = -1;
        GtkSortType order = GTK_SORT_ASCENDING;
        // Filling the list must not lose the user's sort order, even if sorting is suspended
        // meanwhile.
        EXPECT_TRUE(gtk_tree_sortable_get_sort_column_id(sortable, &column, &order));
        EXPECT_EQ(column, st.sort_column) << where;
        EXPECT_EQ(order, st.order) << where;
        // Also a condition for the colours below: a selected entry would be painted blue.
        EXPECT_EQ(selected_index(), 0) << where;
        // The bar shows the new report.
        if (std::string(st.report) == "report-two-files.txt") {
            const std::vector<report_entry> entries = report_entries_collect();
            for (int index : {1, 2}) {
                const report_entry &e = entries.at(static_cast<std::size_t>(index - 1));
                // Red is asked first, so an entry that is both unrecognised and faulty counts as
                // red, as on the bar.
                const std::uint32_t colour = layout_bar_entry_red(e) ? red : layout_bar_entry_yellow(e) ? yellow : green;
                EXPECT_EQ(bar_pixel(middle(span_of(index))), colour) << where << " entry " << index;
            }
        }
    }
    // A click on the header sorts by index the other way, rows and marks as they are.
    gtk_tree_view_column_clicked(gtk_tree_view_get_column(GTK_TREE_VIEW(ui::w("treeview_file_list")), 0));
    ui::pump_pending();
    std::vector<int> indexes;
    for (const report_entry &e : rows_in_store_order())
        indexes.push_back(e.index);
    EXPECT_EQ(indexes, (std::vector<int>{7, 6, 5, 4, 3, 2, 1}));
    // The store is shared, so the order goes back to the initial one for the tests after this.
    gtk_tree_sortable_set_sort_column_id(sortable, col_index, GTK_SORT_ASCENDING);
}

TEST_F(report_view, coverage_bar_stays_within_its_range)
{
    // An entry ending before it starts and one reaching far past the tape's end.
    run_test("TAP Size    : 1020\nRead test         : OK\n"
             "File Type: A\nLocation: $64 -> $0 -> $0 -> $C7\n"
             "File Type: B\nLocation: $1F3 -> $0 -> $0 -> $14\n"
             "File Type: C\nLocation: $14 -> $0 -> $0 -> $1000\n");
    ASSERT_EQ(list_rows(), 3);
    GtkTreeView *view = GTK_TREE_VIEW(ui::w("treeview_file_list"));
    GtkTreeViewColumn *coverage = gtk_tree_view_get_column(view, 1);
    GList *cells = gtk_cell_layout_get_cells(GTK_CELL_LAYOUT(coverage));
    ASSERT_NE(cells, nullptr);
    GtkCellRenderer *renderer = GTK_CELL_RENDERER(cells->data);
    // Only the list goes; the renderer is still owned by the column and is read in the loop below.
    g_list_free(cells);
    EXPECT_EQ(GPOINTER_TO_INT(g_object_get_data(G_OBJECT(renderer), "column_index")), col_coverage);

    GtkTreeModel *model = gtk_tree_view_get_model(view);
    // A row that is not met keeps -1, which no expected value equals.
    std::vector<int> shown(3, -1);  // by entry, whatever order the view is sorted in
    GtkTreeIter iter;
    for (gboolean ok = gtk_tree_model_get_iter_first(model, &iter); ok; ok = gtk_tree_model_iter_next(model, &iter)) {
        // Applies the row's values to the renderer without drawing anything, so the value the cell
        // would show can be read from its property.
        gtk_tree_view_column_cell_set_cell_data(coverage, model, &iter, FALSE, FALSE);
        gint value = -1, index = 0;
        g_object_get(renderer, "value", &value, nullptr);
        gtk_tree_model_get(model, &iter, col_index, &index, -1);
        shown.at(static_cast<std::size_t>(index - 1)) = value;
    }
    EXPECT_EQ(shown, (std::vector<int>{10, 0, 100}));
}

TEST_F(report_view, run_without_a_report_resets_everything)
{
    // Loads a full report first, as otherwise the empty state checked below could simply be the
    // one the application started with.
    run_test(fixture("report-layout.txt"));
    ASSERT_EQ(list_rows(), 7);
    run_test("");
    EXPECT_EQ(list_rows(), 0);
    EXPECT_TRUE(file_types().empty());
    EXPECT_EQ(stock_of("image_read_test"), GTK_STOCK_NO);
    EXPECT_EQ(recognition_text(), "N/A");
    EXPECT_FALSE(report_loaded());
    // span_of would throw with no entries, so a stretch in the middle of the tape is given by its
    // fractions instead.
    EXPECT_EQ(bar_pixel(middle(layout_bar_span(0.5, 0.6, bar_width()))), black);
}

TEST_F(report_view, batch_empties_the_list_and_logs_the_note)
{
    run_test(fixture("report-layout.txt"));
    ASSERT_EQ(list_rows(), 7);
    // Registered before the click, because the answer has to be waiting when the dialog appears.
    ui::when_window_appears("Select a folder for batch scan",
                            [](GtkWidget *dialog) { ui::chooser_choose_folder(dialog, console_dir); });
    controls_enable_all();
    ui::click("toolbutton_batch");
    // The scan's completion empties the list and leaves Open and Batch on.
    ASSERT_TRUE(ui::pump_until([] {
        // An empty command is part of the condition so that the wait does not end between the
        // scan's stages or before its completion has run.
        return app_state.console_command.empty() && !app_state.console_running &&
               gtk_widget_get_sensitive(ui::w("toolbutton_batch"));
    }));
    ASSERT_EQ(list_rows(), 0);
    EXPECT_NE(ui::text_view_text("textview_log").find("NOTE: in batch mode the interactive report is not applicable\n"),
              std::string::npos);
    EXPECT_FALSE(report_loaded());
    EXPECT_EQ(bar_pixel(0), black);
    // Without a report a left click on the bar is not handled (the batch showed the Plain page).
    ui::show_page_of(ui::w("drawingarea_tape_contents"));
    EXPECT_FALSE(ui::send_button_press(ui::w("drawingarea_tape_contents"), 1, bar_width() / 2, 4));
    // The summary button does nothing without a report: no dialog.
    ui::click("button_report_save_summary");
    EXPECT_EQ(ui::window_titled("Save report to HTML file"), nullptr);
}

TEST_F(report_view, no_text_copy_is_offered_while_the_console_runs_on_the_next_tape)
{
    run_test(fixture("report-layout.txt"));
    // Sets the flag alone, without a run, to look at the menu in just that state.
    app_state.console_running = true;
    GtkWidget *menu = gtk_menu_new();
    g_signal_emit_by_name(ui::w("textview_report"), "populate-popup", menu);
    // Cleared before the checks, since run_test in later tests waits for this flag to be false.
    app_state.console_running = false;
    GList *items = gtk_container_get_children(GTK_CONTAINER(menu));
    EXPECT_EQ(g_list_length(items), 0u);
    g_list_free(items);
    gtk_widget_destroy(menu);
}

TEST_F(report_view, text_copy_holds_what_the_view_shows)
{
    run_test(fixture("report-layout.txt"));
    GtkWidget *view = ui::w("textview_report");

    // The plain report's own menu begins with "Save a copy..." and a separator.
    GtkWidget *menu = gtk_menu_new();
    // Emits the signal with an empty menu of the test's own, so whatever it holds afterwards was
    // added by the application's handler and not by GTK.
    g_signal_emit_by_name(view, "populate-popup", menu);
    GList *items = gtk_container_get_children(GTK_CONTAINER(menu));
    ASSERT_EQ(g_list_length(items), 2u);
    EXPECT_STREQ(gtk_label_get_text(GTK_LABEL(gtk_bin_get_child(GTK_BIN(items->data)))), "Save a copy...");
    EXPECT_TRUE(GTK_IS_SEPARATOR_MENU_ITEM(items->next->data));
    g_list_free(items);
    gtk_widget_destroy(menu);

    // Puts a text in the view that differs from dvreport.txt, so the saved file shows which of the
    // two was copied. The two-byte letter checks that the bytes are written unchanged.
    ui::text_view_set_text("textview_report", "Shown text \xc3\xa9\nsecond line\n");
    std::string out_dir = ui::make_temp_dir("report-text");
    std::string proposal;
    // The handler captures local variables by reference, which holds because the dialog is
    // answered inside report_save_text, before they go out of scope.
    ui::when_window_appears("Save report to text file", [&](GtkWidget *dialog) {
        proposal = ui::chooser_typed_name(dialog);
        ui::chooser_save_as(dialog, out_dir, "copy.txt");
    });
    report_save_text();
    EXPECT_EQ(proposal, "GAME.TAP_report.txt");
    EXPECT_EQ(ui::read_file(out_dir + "/copy.txt"), "Shown text \xc3\xa9\nsecond line\n");

    // With the release notes shown there is no copy to offer.
    app_state.report_shows_release_notes = true;
    menu = gtk_menu_new();
    g_signal_emit_by_name(view, "populate-popup", menu);
    items = gtk_container_get_children(GTK_CONTAINER(menu));
    EXPECT_EQ(g_list_length(items), 0u);
    g_list_free(items);
    gtk_widget_destroy(menu);
    app_state.report_shows_release_notes = false;
}

// A tape whose name is UTF-8 (as the file chooser gives it) is proposed under that name; one
// the console wrote in ISO-8859-1 is shown as its letters.
TEST_F(report_view, text_copy_proposes_the_tapes_name_in_either_encoding)
{
    run_test(fixture("report-layout.txt"));
    // The loop overwrites the tape name of the loaded report, so the real one is kept and restored
    // at the end.
    const std::string kept = app_state.report_tape_file;
    // In the first name the letter is already the UTF-8 pair C3 A5 and stays. In the second it is
    // the single byte E5, which is not valid UTF-8 there, so it is read as ISO-8859-1 and becomes
    // C3 A5 as well.
    const struct {
        std::string tape, proposal;
    } cases[] = {
        {"b\xC3\xA5nd 1.tap", "b\xC3\xA5nd 1.tap_report.txt"},
        {"b\xE5nd 2.tap", "b\xC3\xA5nd 2.tap_report.txt"},
    };
    for (const auto &c : cases) {
        app_state.report_tape_file = console_dir + "/" + c.tape;
        std::string proposal;
        ui::when_window_appears("Save report to text file", [&](GtkWidget *dialog) {
            proposal = ui::chooser_typed_name(dialog);
            // Cancelling is enough, as only the proposed name matters and no file should be left
            // behind.
            gtk_dialog_response(GTK_DIALOG(dialog), GTK_RESPONSE_CANCEL);
        });
        report_save_text();
        EXPECT_EQ(proposal, c.proposal);
    }
    app_state.report_tape_file = kept;
}

// Has to come before other successful or failed HTML exports in the process, because the first
// folder checked here is the one proposed when none has been used yet.
TEST_F(report_view, second_html_export_opens_where_the_first_was_saved)
{
    run_test(fixture("report-layout.txt"));
    std::string out_dir = ui::make_temp_dir("report-html");
    std::string proposal, first_folder;
    ui::when_window_appears("Save report to HTML file", [&](GtkWidget *dialog) {
        proposal = ui::chooser_typed_name(dialog);
        first_folder = ui::chooser_folder(dialog);
        ui::chooser_save_as(dialog, out_dir, "summary.html");
    });
    ui::click("button_report_save_summary");
    ui::pump_until([&] { return g_file_test((out_dir + "/summary.html").c_str(), G_FILE_TEST_EXISTS); });
    // The HTML export takes the name from the report, whereas the text export above proposes the
    // name of the attached tape, GAME.TAP.
    EXPECT_EQ(proposal, "LAYOUT & <CO>.TAP_report.html");
    EXPECT_EQ(first_folder, console_dir);  // the report's folder at first

    std::string page = ui::read_file(out_dir + "/summary.html");
    // The name contains &, < and > so that a missing escape would show in the page; in the
    // proposed file name above the same characters stay as they are.
    EXPECT_NE(page.find("<title>Dorvane Front End Summary Report for LAYOUT &amp; &lt;CO&gt;.TAP</title>"),
              std::string::npos);
    // The row classes follow the bar's colours: entry 2 is yellow there, 4 red and 5 green.
    EXPECT_NE(page.find("<tr class=\"warning\">\n\t\t\t\t\t\t<td>2</td>"), std::string::npos);
    EXPECT_NE(page.find("<tr class=\"danger\">\n\t\t\t\t\t\t<td>4</td>"), std::string::npos);
    EXPECT_NE(page.find("<tr class=\"success\">\n\t\t\t\t\t\t<td>5</td>"), std::string::npos);
    EXPECT_TRUE(page.ends_with("</html>\n"));

    std::string second_folder;
    ui::when_window_appears("Save report to HTML file", [&](GtkWidget *dialog) {
        second_folder = ui::chooser_folder(dialog);
        gtk_dialog_response(GTK_DIALOG(dialog), GTK_RESPONSE_CANCEL);
    });
    // Cancelled, so the folder is only read. It has to be the one just used and no longer the
    // report's.
    report_save_html();
    EXPECT_EQ(second_folder, out_dir);
}

// Answers the save dialog titled title with a file in a folder where no file can be created,
// not even by the superuser, once the dialog shows that folder.
void save_where_nothing_can_be_written(const char *title, const char *name)
{
    // The name pointer is captured as it is, so callers must pass a string that outlives the
    // dialog; the string literals used below do.
    ui::when_window_appears(title, [name](GtkWidget *dialog) { ui::chooser_save_as(dialog, "/proc", name); });
}

// Last in the file: the failed summary still becomes the folder the next one opens in.
TEST_F(report_view, exports_that_cannot_be_written_tell_the_user)
{
    run_test(fixture("report-layout.txt"));
    save_where_nothing_can_be_written("Save report to text file", "copy.txt");
    report_save_text();
    EXPECT_EQ(ui::window_titled("Save report to text file"), nullptr);  // destroyed as usual
    // The fixed line, then the file and the system's reason.
    const std::string log = ui::text_view_text("textview_log");
    const std::string told = "Could not save report to file\n/proc/copy.txt: ";
    const std::size_t at = log.find(told);
    ASSERT_NE(at, std::string::npos) << log;
    // The reason is the system's own text and may vary, so only its presence is checked: it runs
    // from the end of the fixed part to the next line break and must hold at least one character.
    const std::size_t reason_end = log.find('\n', at + told.size());
    EXPECT_NE(reason_end, std::string::npos) << log;
    EXPECT_GT(reason_end, at + told.size()) << "no reason given: " << log;

    save_where_nothing_can_be_written("Save report to HTML file", "summary.html");
    report_save_html();
    const std::string status = ui::status_text();
    // rfind with position 0 matches only at the start, so this checks how the status begins; the
    // closing bracket is checked separately because the reason lies in between.
    EXPECT_EQ(status.rfind(" Could not save report. Check write and sharing permissions! (/proc/summary.html: ", 0), 0u)
        << status;
    EXPECT_TRUE(status.ends_with(")")) << status;
    EXPECT_NE(ui::text_view_text("textview_log").find("Could not save report to HTML file\n/proc/summary.html: "),
              std::string::npos);
}

// Lets the two exports share the tests below. The title does double duty: it names the case in
// failures and is what the dialog's answer waits for.
struct export_case {
    const char *title;
    void (*save)();
    const char *failure_line;  // the System Log's line before the reason
    const char *failure_status; // the status bar's text before the reason, or null
    const char *begins;        // what a written export begins with
};
const export_case exports[] = {
    {"Save report to text file", report_save_text, "Could not save report to file\n", nullptr, "Shown text"},
    {"Save report to HTML file", report_save_html, "Could not save report to HTML file\n",
     " Could not save report. Check write and sharing permissions!", "<!DOCTYPE html>"},
};

// Takes the full reason and looks for it with its line break, so a longer or cut text fails. With
// reason "x: y", the status expected for the HTML export is its fixed text followed by " (x: y)".
void expect_failure_told(const export_case &e, const std::string &reason)
{
    EXPECT_NE(ui::text_view_text("textview_log").find(e.failure_line + reason + "\n"), std::string::npos)
        << e.title << ": " << ui::text_view_text("textview_log");
    // The text export reports in the log only, so its null entry skips the status check.
    if (e.failure_status) {
        EXPECT_EQ(ui::status_text(), e.failure_status + (" (" + reason + ")"));
    }
}

TEST_F(report_view, exports_replace_a_link_and_refuse_a_fifo)
{
    run_test(fixture("report-layout.txt"));
    // Gives the text export a known beginning to be recognised by; the HTML export does not take
    // its content from this view.
    ui::text_view_set_text("textview_report", "Shown text\n");
    for (const export_case &e : exports)
        for (const save_destination_case &c : save_destination_cases()) {
            if (c.kind == save_destination::folder)
                continue;  // the dialog opens a folder whose name is typed in
            // A fresh folder for each combination, so that leftovers found at the end can only
            // come from this one save.
            const std::string folder = ui::make_temp_dir("report-export");
            const std::string path = folder + "/export";
            ASSERT_TRUE(save_destination_make(path, c.kind));
            // Cleared so that a message from an earlier case cannot satisfy the search in
            // expect_failure_told.
            ui::text_view_set_text("textview_log", "");
            bool asked = false;
            ui::save_replacing(e.title, folder, "export", &asked);
            e.save();
            EXPECT_TRUE(asked) << e.title << ", " << c.what;
            // An empty reason marks a destination where the save is expected to succeed. Then the
            // link itself must be gone and the path must hold the export.
            if (c.reason.empty()) {
                EXPECT_FALSE(g_file_test(path.c_str(), G_FILE_TEST_IS_SYMLINK)) << e.title;
                EXPECT_EQ(ui::read_file(path).rfind(e.begins, 0), 0u) << e.title;
            } else {
                expect_failure_told(e, path + ": " + c.reason);
            }
            // Checked after successful and refused saves alike, as is the absence of leftovers
            // below.
            EXPECT_TRUE(save_destination_kept(path, c.kind)) << e.title << ", " << c.what;
            EXPECT_TRUE(writer_leftovers(folder).empty()) << e.title << ", " << c.what;
        }
}

TEST_F(report_view, exports_on_a_full_disk_keep_the_old_file_and_tell_why)
{
    small_fs fs(64 * 1024, "report-full");
    // Mounting depends on the rights and the system the tests run with, so its absence skips the
    // test instead of failing it.
    if (!fs.ok())
        GTEST_SKIP() << "cannot mount a small file system here";
    run_test(fixture("report-layout.txt"));
    const std::string old = "an export of an earlier run\n";
    // Written before fill(), while there is still room for it.
    ui::write_file(fs.file("export"), old);
    fs.fill();
    for (const export_case &e : exports) {
        ui::text_view_set_text("textview_log", "");
        bool asked = false;
        ui::save_replacing(e.title, fs.path(), "export", &asked);
        e.save();
        EXPECT_TRUE(asked) << e.title;
        // Builds the expected reason with g_strerror, so the check does not depend on the language
        // of the system's messages.
        expect_failure_told(e, fs.file("export") + ": " + g_strerror(ENOSPC));
        // Both exports aim at the same file, so the old content has to survive the first failure
        // for the second round to start from the same state.
        EXPECT_EQ(ui::read_file(fs.file("export")), old) << e.title;
        EXPECT_TRUE(writer_leftovers(fs.path()).empty()) << e.title;
    }
}

}  // namespace
