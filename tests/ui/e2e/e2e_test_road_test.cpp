// The Test road end to end with the real stand-in console: a sample tape dropped on the window
// is tested, and the plain report, the interactive list, the layout bar, the summary, the PRG
// list and its views show what the console found. The damaged-copies sample is then repaired
// and read again, and the pages are photographed for a look by eye.
#include <glib.h>
#include <glib/gstdio.h>
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <sstream>
#include <filesystem>
#include <string>
#include <vector>

#include "report/layout_bar.h"
#include "report/report_model.h"
#include "report/report_view.h"
#include "common/app_state.h"
#include "tape/analysis_view.h"
#include "analysis_support.h"
#include "e2e_support.h"
#include "ui_support.h"

namespace {

using namespace e2e;

constexpr std::uint32_t green = 0x00FF00, yellow = 0xFFFF00, red = 0xFF0000, blue = 0x0000FF;

const std::string screenshots = std::string(TEST_BINARY_DIR) + "/screenshots";

// A console folder holding a copy of the stand-in and the scanner list, the program started in
// it, and a folder of tapes copied from samples/ (the originals are never handed to the program).
const folders &env()
{
    static const folders made = [] {
        const folders f{temp_folder("e2e-road-console"), temp_folder("e2e-road-tapes")};
        start_in(f);
        g_mkdir_with_parents(screenshots.c_str(), 0755);
        return f;
    }();
    return made;
}

// Copies a sample into the tapes folder and returns the copy's path.
std::string sample_copy(const std::string &name)
{
    std::string path = join(env().tapes, name);
    copy_file(join(samples, name), path);
    return path;
}

// The report lines the front end reads, taken from dvreport.txt independently of its parser.
struct report_line_entry {
    std::string type;
    std::string name;
    long p1 = 0, p4 = 0;
    std::string checkbyte; // "PASS", "FAIL" or empty
};

struct report_text {
    long tap_size = 0;
    std::string checksum_line, read_line;
    std::vector<report_line_entry> entries;
};

report_text report_read(const std::string &text)
{
    report_text r;
    std::istringstream in(text);
    std::string line;
    auto rest = [&](const char *key) { return line.substr(std::string(key).size()); };
    while (std::getline(in, line)) {
        if (line.starts_with("TAP Size    : "))
            r.tap_size = std::atol(rest("TAP Size    : ").c_str());
        else if (line.starts_with("Checksum test     : "))
            r.checksum_line = line;
        else if (line.starts_with("Read test         : "))
            r.read_line = line;
        else if (line.starts_with("File Type: "))
        {
            report_line_entry e;
            e.type = rest("File Type: ");
            r.entries.push_back(e);
        }
        else if (!r.entries.empty() && line.starts_with("File Name: "))
            r.entries.back().name = rest("File Name: ");
        else if (!r.entries.empty() && line.starts_with("Location: ")) {
            unsigned long a = 0, b = 0, c = 0, d = 0;
            std::sscanf(line.c_str(), "Location: $%lx -> $%lx -> $%lx -> $%lx", &a, &b, &c, &d);
            r.entries.back().p1 = static_cast<long>(a);
            r.entries.back().p4 = static_cast<long>(d);
        } else if (!r.entries.empty() && line.starts_with("Checkbyte Actual/Expected: "))
            r.entries.back().checkbyte = line.find("FAIL") != std::string::npos ? "FAIL" : "PASS";
    }
    return r;
}

report_text console_report() { return report_read(ui::read_file(join(env().console, "dvreport.txt"))); }

// What a column of treeview_file_list shows in each row, read through its cell renderer.
std::vector<std::string> column_texts(const char *title)
{
    GtkTreeView *view = GTK_TREE_VIEW(ui::w("treeview_file_list"));
    GtkTreeViewColumn *column = nullptr;
    for (int i = 0; GtkTreeViewColumn *c = gtk_tree_view_get_column(view, i); ++i)
        if (std::string(gtk_tree_view_column_get_title(c)) == title)
            column = c;
    std::vector<std::string> texts;
    if (!column) {
        ADD_FAILURE() << "no column " << title;
        return texts;
    }
    GList *cells = gtk_cell_layout_get_cells(GTK_CELL_LAYOUT(column));
    GtkCellRenderer *cell = GTK_CELL_RENDERER(cells->data);
    g_list_free(cells);
    GtkTreeModel *model = gtk_tree_view_get_model(view);
    GtkTreeIter iter;
    for (gboolean ok = model && gtk_tree_model_get_iter_first(model, &iter); ok;
         ok = gtk_tree_model_iter_next(model, &iter)) {
        gtk_tree_view_column_cell_set_cell_data(column, model, &iter, FALSE, FALSE);
        gchar *text = nullptr;
        g_object_get(cell, "text", &text, nullptr);
        texts.push_back(text ? text : "");
        g_free(text);
    }
    return texts;
}

std::string stock_of(const char *image)
{
    gchar *stock = nullptr;
    GtkIconSize size;
    gtk_image_get_stock(GTK_IMAGE(ui::w(image)), &stock, &size);
    return stock ? stock : "";
}

void show_interactive_report()
{
    gtk_notebook_set_current_page(GTK_NOTEBOOK(ui::w("notebook_main")), 0);
    gtk_notebook_set_current_page(GTK_NOTEBOOK(ui::w("notebook_report")), 1);
    ASSERT_TRUE(ui::pump_until([] { return layout_bar_pixmap() != nullptr; }));
    ui::pump_display();
}

int bar_width()
{
    int width = 0, height = 0;
    gdk_drawable_get_size(layout_bar_pixmap(), &width, &height);
    return width;
}

std::uint32_t bar_pixel(int x)
{
    int width = 0, height = 0;
    gdk_drawable_get_size(layout_bar_pixmap(), &width, &height);
    auto rgb = ui::pixel_at(layout_bar_pixmap(), x, height / 2);
    return rgb ? *rgb : 0xDEADBEEF;
}

// The middle pixel of an entry of the console's report on the bar.
int bar_middle(const report_text &r, const report_line_entry &e)
{
    const double d = static_cast<double>(r.tap_size - 20);
    const bar_span s = layout_bar_span(e.p1 / d, e.p4 / d, bar_width());
    return s.x + s.width / 2;
}

std::string hex(std::uint32_t rgb)
{
    char text[16];
    std::snprintf(text, sizeof text, "%06X", rgb);
    return text;
}

// Index (from 0) of the selected row of the interactive list in report order, -1 for none.
int selected_entry()
{
    GtkTreeModel *model = nullptr;
    GtkTreeIter iter;
    if (!gtk_tree_selection_get_selected(gtk_tree_view_get_selection(GTK_TREE_VIEW(ui::w("treeview_file_list"))),
                                         &model, &iter))
        return -1;
    gint index = 0;
    gtk_tree_model_get(model, &iter, col_index, &index, -1);
    return index - 1;
}

// Every entry wide enough to have a pixel of its own shows colour(entry) in its middle, the
// selected entry blue. (A pause of a few bytes shares its one pixel with its neighbours.)
void expect_bar(const report_text &r, const std::function<std::uint32_t(const report_line_entry &)> &colour)
{
    const double d = static_cast<double>(r.tap_size - 20);
    const int selected = selected_entry();
    for (std::size_t i = 0; i < r.entries.size(); ++i) {
        const report_line_entry &e = r.entries[i];
        if (layout_bar_span(e.p1 / d, e.p4 / d, bar_width()).width < 3)
            continue;
        const std::uint32_t want = static_cast<int>(i) == selected ? blue : colour(e);
        EXPECT_EQ(hex(bar_pixel(bar_middle(r, e))), hex(want)) << "entry " << i + 1 << " " << e.type;
    }
}

std::vector<std::string> prg_rows() { return ui::column_texts("treeview_prgfiles", 0); }

// Selects row of the PRG list with view page in front, as a click does, and waits for the
// deferred decode into that view.
void prg_select(int row, int page, const char *text_view)
{
    gtk_notebook_set_current_page(GTK_NOTEBOOK(ui::w("notebook_main")), 3);
    gtk_notebook_set_current_page(GTK_NOTEBOOK(ui::w("notebook_prg_views")), page);
    ui::text_view_set_text(text_view, "");
    GtkTreePath *path = gtk_tree_path_new_from_indices(row, -1);
    gtk_tree_view_set_cursor(GTK_TREE_VIEW(ui::w("treeview_prgfiles")), path, nullptr, FALSE);
    gtk_tree_path_free(path);
    // The decode fills the view in one go.
    EXPECT_TRUE(ui::pump_until([&] { return !ui::text_view_text(text_view).empty(); }, 5000)) << text_view;
}

std::string entry_text(const char *name) { return gtk_entry_get_text(GTK_ENTRY(ui::w(name))); }

bool screenshot(const std::string &name)
{
    return ui::save_screenshot(ui::w("mainwindow"), join(screenshots, name));
}

class e2e_test_road : public fixture {
protected:
    e2e_test_road() : fixture(env) {}
};

TEST_F(e2e_test_road, test_of_a_sample_fills_every_report_view_and_the_prg_list)
{
    const std::string tape = sample_copy("hello-basic.tap");
    const std::string original = ui::read_file(join(samples, "hello-basic.tap"));
    drop_and_test(tape);

    // The plain page shows the console's report as it is.
    const std::string report = ui::read_file(join(env().console, "dvreport.txt"));
    ASSERT_NE(report.find("TAP Name    : hello-basic.tap\n"), std::string::npos) << report;
    EXPECT_EQ(ui::text_view_text("textview_report"), report);
    EXPECT_EQ(app_state.report_tape_file, tape);

    // The interactive list: one row per entry, as the report lists them.
    const report_text r = report_read(report);
    ASSERT_EQ(r.entries.size(), 6u);
    std::vector<std::string> want_types = {"C64 ROM-TAPE HEADER", "C64 ROM-TAPE HEADER", "PAUSE",
                                           "C64 ROM-TAPE DATA",   "C64 ROM-TAPE DATA",   "PAUSE"};
    std::vector<std::string> want_names = {"HELLO", "HELLO", "", "HELLO", "HELLO", ""};
    EXPECT_EQ(column_texts(" Type descriptor "), want_types);
    EXPECT_EQ(column_texts(" File name "), want_names);
    EXPECT_EQ(column_texts(" Check? "), (std::vector<std::string>{"OK", "OK", "", "OK", "OK", ""}));
    EXPECT_EQ(column_texts(" Load "), (std::vector<std::string>{"0801", "0801", "", "0801", "0801", ""}));
    std::vector<std::string> want_offsets;
    for (const report_line_entry &e : r.entries)
        want_offsets.push_back(std::to_string(e.p1));
    EXPECT_EQ(column_texts(" Offset "), want_offsets);
    const std::vector<report_entry> rows = report_entries_collect();
    ASSERT_EQ(rows.size(), 6u);
    EXPECT_TRUE(rows[0].first_copy);
    EXPECT_FALSE(rows[1].first_copy);
    EXPECT_EQ(rows[3].crc32.value_or(""), "00F3918F");

    // File types: how many entries of each type.
    std::map<std::string, int> types;
    GtkTreeModel *type_model = gtk_tree_view_get_model(GTK_TREE_VIEW(ui::w("treeview_file_types")));
    GtkTreeIter type_row;
    for (gboolean ok = type_model && gtk_tree_model_get_iter_first(type_model, &type_row); ok;
         ok = gtk_tree_model_iter_next(type_model, &type_row)) {
        gchar *text = nullptr;
        gint count = 0;
        gtk_tree_model_get(type_model, &type_row, 0, &text, 1, &count, -1);
        types[text ? text : ""] = count;
        g_free(text);
    }
    EXPECT_EQ(types, (std::map<std::string, int>{{"C64 ROM-TAPE DATA", 2}, {"C64 ROM-TAPE HEADER", 2}, {"PAUSE", 2}}));

    // The System Log holds the command line, then what the console printed.
    const std::string log = ui::text_view_text("textview_log");
    const std::string command = "'" + join(env().console, "dorvane") + "' ";
    const std::string::size_type at = log.find(command);
    ASSERT_NE(at, std::string::npos) << log;
    EXPECT_NE(log.find("-t \"" + tape + "\"\n", at), std::string::npos) << log;
    EXPECT_NE(log.find("hello-basic.tap: 6 entries, 4 ROM copies, checksum test PASS, read test PASS\n", at),
              std::string::npos)
        << log;

    // Summary: both tests passed, everything recognised.
    EXPECT_EQ(stock_of("image_checkbyte_test"), "gtk-yes");
    EXPECT_EQ(stock_of("image_read_test"), "gtk-yes");
    EXPECT_STREQ(gtk_progress_bar_get_text(GTK_PROGRESS_BAR(ui::w("progressbar_recognition"))), "100.000000%");

    // A readable tape is green from end to end; the selected entry turns blue.
    show_interactive_report();
    ASSERT_EQ(selected_entry(), -1) << "a row is selected right after the Test";
    expect_bar(r, [](const report_line_entry &) { return green; });
    EXPECT_EQ(hex(bar_pixel(0)), hex(green));
    EXPECT_EQ(hex(bar_pixel(bar_width() - 1)), hex(green));
    GtkTreePath *path = gtk_tree_path_new_from_indices(3, -1);
    gtk_tree_view_set_cursor(GTK_TREE_VIEW(ui::w("treeview_file_list")), path, nullptr, FALSE);
    gtk_tree_path_free(path); // the cursor change repaints the bar at once
    EXPECT_EQ(hex(bar_pixel(bar_middle(r, r.entries[3]))), hex(blue));
    EXPECT_EQ(hex(bar_pixel(bar_middle(r, r.entries[1]))), hex(green));
    EXPECT_TRUE(screenshot("report-interactive-hello-basic.png"));

    // The PRG list holds what the console extracted: the program byte for byte.
    EXPECT_EQ(prg_rows(), std::vector<std::string>{"HELLO.prg"});
    EXPECT_EQ(ui::read_file(join(env().console, "prg/HELLO.prg")), ui::read_file(join(samples, "hello-basic.prg")));

    prg_select(0, 2, "textview_prgfiles_basic");
    const std::string basic = ui::text_view_text("textview_prgfiles_basic");
    EXPECT_NE(basic.find("10 REM DORVANE FRONT END SAMPLE\n"), std::string::npos) << basic;
    EXPECT_NE(basic.find("30 PRINT \"{CRSR DOWN}{REVS ON} TAPE TEST OK {REVS OFF}\"\n"), std::string::npos) << basic;
    EXPECT_NE(basic.find("60 GOTO 40"), std::string::npos) << basic;
    EXPECT_EQ(entry_text("textentry_prg_basic_filename"), "HELLO.prg");
    EXPECT_TRUE(screenshot("prg-files-basic-hello-basic.png"));

    // "View as Hex" from the list's menu decodes the same file into the hex view and shows it.
    ui::text_view_set_text("textview_prgfiles_hex", "");
    ui::send_button_press(ui::w("treeview_prgfiles"), 3, 20, 5);
    ASSERT_TRUE(ui::pump_until([] { return ui::popup_menu_shown() != nullptr; }));
    ui::click(ui::registered(ui::popup_menu_shown(), "popupmenuitem_view_as_hex"));
    ui::close_popup_menus();
    EXPECT_TRUE(ui::pump_until([] { return !ui::text_view_text("textview_prgfiles_hex").empty(); }));
    EXPECT_EQ(gtk_notebook_get_current_page(GTK_NOTEBOOK(ui::w("notebook_prg_views"))), 0);
    EXPECT_NE(ui::text_view_text("textview_prgfiles_hex")
                  .find("\n0801: 20 08 0A 00 8F 20 44 4F 52 56 41 4E 45 20 46 52 ' .... DORVANE FR'\n"),
              std::string::npos)
        << ui::text_view_text("textview_prgfiles_hex");
    EXPECT_EQ(entry_text("textentry_prg_hexview_filename"), "HELLO.prg");
    EXPECT_TRUE(screenshot("prg-files-hex-hello-basic.png"));

    EXPECT_EQ(ui::read_file(tape), original) << "the attached tape was changed";
}

TEST_F(e2e_test_road, machine_code_sample_is_listed_and_disassembled)
{
    const std::string tape = sample_copy("sys-demo.tap");
    drop_and_test(tape);
    EXPECT_EQ(column_texts(" File name "),
              (std::vector<std::string>{"SYS DEMO", "SYS DEMO", "", "SYS DEMO", "SYS DEMO", ""}));
    EXPECT_EQ(prg_rows(), std::vector<std::string>{"SYS DEMO.prg"});
    EXPECT_EQ(ui::read_file(join(env().console, "prg/SYS DEMO.prg")), ui::read_file(join(samples, "sys-demo.prg")));

    gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(ui::w("checkbutton_prg_dasm_comment")), TRUE);
    prg_select(0, 1, "textview_prgfiles_dasm");
    const std::string dasm = ui::text_view_text("textview_prgfiles_dasm");
    EXPECT_NE(dasm.find("*=$0801"), std::string::npos) << dasm;
    EXPECT_NE(dasm.find("JSR $FFD2     ; CHROUT"), std::string::npos) << dasm;
    EXPECT_NE(dasm.find("INC $D020     ; VIC-II Border Color Register"), std::string::npos) << dasm;
    EXPECT_EQ(entry_text("textentry_prg_dasm_filename"), "SYS DEMO.prg");
    EXPECT_TRUE(screenshot("prg-files-dasm-sys-demo.png"));
    EXPECT_EQ(ui::read_file(tape), ui::read_file(join(samples, "sys-demo.tap")));
}

TEST_F(e2e_test_road, dmp_sample_reads_like_its_tap)
{
    const std::string tape = sample_copy("hello-basic.dmp");
    drop_and_test(tape);
    const report_text r = console_report();
    ASSERT_EQ(r.entries.size(), 6u);
    EXPECT_EQ(column_texts(" Type descriptor ")[0], "C64 ROM-TAPE HEADER");
    EXPECT_EQ(column_texts(" File name ")[3], "HELLO");
    EXPECT_EQ(stock_of("image_checkbyte_test"), "gtk-yes");
    EXPECT_EQ(prg_rows(), std::vector<std::string>{"HELLO.prg"});
    EXPECT_EQ(ui::read_file(join(env().console, "prg/HELLO.prg")), ui::read_file(join(samples, "hello-basic.prg")));
    EXPECT_EQ(ui::read_file(tape), ui::read_file(join(samples, "hello-basic.dmp")));
}

// Entries the ROM loader cannot use are marked on the bar; the repair tool then mends both
// programs from their healthy copies, and the repaired tape reads back whole.
TEST_F(e2e_test_road, damaged_copies_are_marked_then_repaired_into_a_tape_that_reads_whole)
{
    const std::string tape = sample_copy("damaged-copies.tap");
    drop_and_test(tape);

    const report_text r = console_report();
    ASSERT_EQ(r.entries.size(), 13u);
    EXPECT_NE(r.checksum_line.find("FAIL"), std::string::npos);
    EXPECT_EQ(stock_of("image_checkbyte_test"), "gtk-no");
    EXPECT_EQ(stock_of("image_read_test"), r.read_line.find("FAIL") != std::string::npos ? "gtk-no" : "gtk-yes");
    long recognised = 0;
    for (const report_line_entry &e : r.entries)
        if (!e.type.starts_with("UNRECOGNIZED"))
            recognised += e.p4 - e.p1 + 1;
    char want[32];
    std::snprintf(want, sizeof want, "%.6f%%", recognised * 100.0 / static_cast<double>(r.tap_size - 20));
    EXPECT_STREQ(gtk_progress_bar_get_text(GTK_PROGRESS_BAR(ui::w("progressbar_recognition"))), want);

    // Yellow where a copy fails its checkbyte, red over the noise, green elsewhere.
    show_interactive_report();
    int yellows = 0, reds = 0;
    expect_bar(r, [&](const report_line_entry &e) {
        if (e.type == "UNRECOGNIZED")
            return ++reds, red;
        if (e.checkbyte == "FAIL")
            return ++yellows, yellow;
        return green;
    });
    EXPECT_EQ(yellows, 2);
    EXPECT_EQ(reds, 1);
    EXPECT_TRUE(screenshot("report-interactive-damaged-copies.png"));
    EXPECT_EQ(prg_rows(), (std::vector<std::string>{"HELLO.prg", "SYS DEMO.prg"}));

    // CBM File Repair: both damaged copies have a healthy twin.
    gtk_notebook_set_current_page(GTK_NOTEBOOK(ui::w("notebook_main")), 4);
    gtk_notebook_set_current_page(GTK_NOTEBOOK(ui::w("notebook_tools")), 2);
    ui::click("button_cbm_file_repair_analyze");
    const std::string log = ui::text_view_text("textview_cbm_file_repair");
    EXPECT_NE(log.find("Faulty CBM region count: 2 - Can be fixed: 2\n"), std::string::npos) << log;
    EXPECT_TRUE(screenshot("cbm-file-repair-damaged-copies.png"));
    ui::click("button_cbm_file_repair_fix_all");
    ASSERT_TRUE(ui::pump_until([] { return ui::window_titled("CBM File Repair") != nullptr; }, 2000));
    gtk_widget_destroy(ui::window_titled("CBM File Repair"));

    const std::string repaired = join(env().tapes, "repaired_damaged-copies.tap");
    ASSERT_TRUE(exists(repaired));
    EXPECT_EQ(ui::read_file(tape), ui::read_file(join(samples, "damaged-copies.tap"))) << "the source tape was changed";

    drop_and_test(repaired);
    const report_text again = console_report();
    ASSERT_EQ(again.entries.size(), 13u);
    for (const report_line_entry &e : again.entries) {
        if (e.type.starts_with("C64 ROM-TAPE")) {
            EXPECT_EQ(e.checkbyte, "PASS") << e.type << " at " << e.p1;
        }
    }
    EXPECT_EQ(again.checksum_line, "Checksum test     : PASS");
    EXPECT_EQ(stock_of("image_checkbyte_test"), "gtk-yes");
    for (const report_entry &row : report_entries_collect()) {
        if (row.checkbyte) {
            EXPECT_EQ(*row.checkbyte, "OK") << row.index;
        }
    }
    // Both programs come off the repaired tape as they were recorded.
    EXPECT_EQ(prg_rows(), (std::vector<std::string>{"HELLO.prg", "SYS DEMO.prg"}));
    EXPECT_EQ(ui::read_file(join(env().console, "prg/HELLO.prg")), ui::read_file(join(samples, "hello-basic.prg")));
    EXPECT_EQ(ui::read_file(join(env().console, "prg/SYS DEMO.prg")), ui::read_file(join(samples, "sys-demo.prg")));
    show_interactive_report();
    expect_bar(again, [](const report_line_entry &e) { return e.type == "UNRECOGNIZED" ? red : green; });
}

void repair_all()
{
    gtk_notebook_set_current_page(GTK_NOTEBOOK(ui::w("notebook_main")), 4);
    gtk_notebook_set_current_page(GTK_NOTEBOOK(ui::w("notebook_tools")), 2);
    ui::click("button_cbm_file_repair_analyze");
    ui::click("button_cbm_file_repair_fix_all");
}

// A DC2N dump is not a tape the tools write; its cleaned TAP is, and Clean hands it to them.
TEST_F(e2e_test_road, tools_refuse_a_dump_and_work_on_its_cleaned_tape)
{
    const std::string tape = sample_copy("hello-basic.dmp");
    drop_and_test(tape);
    gtk_notebook_set_current_page(GTK_NOTEBOOK(ui::w("notebook_main")), 4);
    gtk_notebook_set_current_page(GTK_NOTEBOOK(ui::w("notebook_tools")), 2);
    ui::click("button_cbm_file_repair_analyze");
    EXPECT_EQ(ui::info_window_take("CBM File Repair"), "You can only analyze and repair TAP files.");

    ui::click("toolbutton_clean");
    ASSERT_TRUE(ui::pump_until(run_finished, 20000));
    const std::string cleaned = join(env().tapes, "clean.hello-basic.tap");
    ASSERT_EQ(app_state.report_tape_file, cleaned);
    ui::click("button_cbm_file_repair_analyze");
    EXPECT_EQ(ui::info_window_take("CBM File Repair"), "");
    EXPECT_NE(ui::text_view_text("textview_cbm_file_repair").find("Faulty CBM region count: 0"), std::string::npos)
        << ui::text_view_text("textview_cbm_file_repair");

    // The analysis of a report row now reads the cleaned tape.
    show_interactive_report();
    ui::when_window_appears("Confirmation request", [](GtkWidget *dialog) {
        gtk_dialog_response(GTK_DIALOG(dialog), GTK_RESPONSE_YES);
    });
    ASSERT_NO_FATAL_FAILURE(ui::report_row_show_in_analysis(0));
    EXPECT_TRUE(ui::pump_until([&] { return analysis_status().parsed_path == cleaned; }));
    EXPECT_EQ(ui::read_file(tape), ui::read_file(join(samples, "hello-basic.dmp")));
}

// A damaged tape converted to TAP version 0 is repaired as well: the repaired tape reads whole.
TEST_F(e2e_test_road, converted_version_0_tape_is_repaired_into_a_tape_that_reads_whole)
{
    const std::string tape = sample_copy("damaged-copies.tap");
    drop_and_test(tape);
    GtkWidget *menu = gtk_menu_tool_button_get_menu(GTK_MENU_TOOL_BUTTON(ui::w("menutoolbutton_convert")));
    ui::click(ui::registered(menu, "menuitem_convert_to_tap_v_0"));
    ui::click("menutoolbutton_convert");
    ASSERT_TRUE(ui::pump_until(run_finished, 20000));
    const std::string converted = join(env().tapes, "converted.damaged-copies.tap");
    ASSERT_EQ(app_state.report_tape_file, converted);
    ASSERT_EQ(static_cast<unsigned char>(ui::read_file(converted).at(12)), 0u);
    const report_text r = console_report();
    int failed = 0;
    for (const report_line_entry &e : r.entries)
        failed += e.checkbyte == "FAIL";
    ASSERT_EQ(failed, 2) << "the converted tape lost its faults";

    repair_all();
    EXPECT_NE(ui::info_window_take("CBM File Repair"), "");
    const std::string repaired = join(env().tapes, "repaired_converted.damaged-copies.tap");
    ASSERT_TRUE(exists(repaired));
    EXPECT_EQ(static_cast<unsigned char>(ui::read_file(repaired).at(12)), 0u);
    drop_and_test(repaired);
    const report_text again = console_report();
    EXPECT_EQ(again.entries.size(), r.entries.size());
    EXPECT_EQ(again.checksum_line, "Checksum test     : PASS");
    EXPECT_EQ(ui::read_file(join(env().console, "prg/HELLO.prg")), ui::read_file(join(samples, "hello-basic.prg")));
    EXPECT_EQ(ui::read_file(join(env().console, "prg/SYS DEMO.prg")), ui::read_file(join(samples, "sys-demo.prg")));
    GtkWidget *v1 = ui::registered(menu, "menuitem_convert_to_tap_v_1");
    ui::click(v1);
}

// Picks a file in the open dialog once it shows its folder, records what the information
// strip says about it, and confirms.
struct open_dialog_answer {
    std::string folder, file;
    std::vector<std::string> strip; // the three value labels when OK was pressed
    bool selected = false; // asked once: a repeated request would start the folder's loading anew
    bool answered = false;
    bool finished = false; // the timer has ended itself
    int tries = 0;
};

gboolean answer_open_dialog(gpointer data)
{
    auto *answer = static_cast<open_dialog_answer *>(data);
    GtkWidget *dialog = ui::window_titled("Select a tape image");
    if (!dialog)
        return TRUE;
    if (++answer->tries > 200 * ui::wait_scale()) { // ten seconds: give up instead of hanging the test
        gtk_dialog_response(GTK_DIALOG(dialog), GTK_RESPONSE_CANCEL);
        answer->finished = true;
        return FALSE;
    }
    GtkFileChooser *chooser = GTK_FILE_CHOOSER(dialog);
    gchar *current = gtk_file_chooser_get_current_folder(chooser);
    const bool in_folder = current && answer->folder == current;
    g_free(current);
    if (!in_folder)
        return TRUE; // the dialog opens in the last folder; wait until it is there
    gchar *selected = gtk_file_chooser_get_filename(chooser);
    const bool chosen = selected && answer->file == selected;
    g_free(selected);
    if (!chosen) {
        if (!answer->selected)
            gtk_file_chooser_select_filename(chooser, answer->file.c_str());
        answer->selected = true;
        return TRUE;
    }
    GList *children = gtk_container_get_children(GTK_CONTAINER(gtk_file_chooser_get_extra_widget(chooser)));
    for (int i : {1, 4, 7})
        if (GtkWidget *label = GTK_WIDGET(g_list_nth_data(children, i)); label && GTK_IS_LABEL(label))
            answer->strip.push_back(gtk_label_get_text(GTK_LABEL(label)));
    g_list_free(children);
    if (answer->strip.size() == 3 && answer->strip[0] == "---") {
        answer->strip.clear(); // the strip follows the selection a moment later
        return TRUE;
    }
    answer->answered = answer->finished = true;
    gtk_dialog_response(GTK_DIALOG(dialog), GTK_RESPONSE_OK);
    return FALSE;
}

// The open dialog shows what each sample is while the user browses; OK attaches it, and Test
// then reads it.
TEST_F(e2e_test_road, open_dialog_describes_each_sample_and_attaches_the_chosen_one)
{
    struct {
        const char *sample;
        std::vector<std::string> strip;
    } cases[] = {
        {"hello-basic.tap", {"Standard TAP v 1", "Commodore 64", "PAL"}},
        {"sys-demo.tap", {"Standard TAP v 0", "Commodore 64", "PAL"}},
        {"hello-basic.dmp", {"DC2N v 1", "Commodore 64", "PAL"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.sample);
        const std::string tape = sample_copy(c.sample);
        app_state.last_folder = env().tapes;
        open_dialog_answer answer;
        answer.folder = env().tapes;
        answer.file = tape;
        const guint source = g_timeout_add(50, answer_open_dialog, &answer);
        ui::click("toolbutton_open_file");
        if (!answer.finished)
            g_source_remove(source);
        ASSERT_TRUE(answer.answered) << "the open dialog was not answered";
        EXPECT_EQ(answer.strip, c.strip);
        EXPECT_EQ(app_state.attached_file, tape);
        EXPECT_TRUE(app_state.console_command.empty()) << "the dialog started a run";
        ASSERT_TRUE(gtk_widget_get_sensitive(ui::w("toolbutton_test")));
        ui::click("toolbutton_test");
        ASSERT_TRUE(ui::pump_until(run_finished, 20000));
        EXPECT_EQ(app_state.report_tape_file, tape);
        EXPECT_EQ(report_entries_collect().size(), 6u);
    }
}

// A file the console cannot read as a tape: the console says why, and nothing of the tape
// tested before it is left on show as if it belonged to this one.
TEST_F(e2e_test_road, file_that_is_not_a_tape_leaves_nothing_of_the_previous_tape_on_show)
{
    drop_and_test(sample_copy("hello-basic.tap"));
    ASSERT_EQ(prg_rows(), std::vector<std::string>{"HELLO.prg"});
    show_interactive_report();
    ui::text_view_set_text("textview_log", "");

    const std::string not_a_tape = sample_copy("hello-basic.prg");
    drop_and_test(not_a_tape);
    EXPECT_EQ(ui::text_view_text("textview_report"), "Could not load the contents of the report");
    EXPECT_FALSE(report_loaded());
    EXPECT_TRUE(report_entries_collect().empty());
    EXPECT_EQ(stock_of("image_checkbyte_test"), "gtk-no");
    EXPECT_EQ(stock_of("image_read_test"), "gtk-no");
    EXPECT_STREQ(gtk_progress_bar_get_text(GTK_PROGRESS_BAR(ui::w("progressbar_recognition"))), "N/A");
    EXPECT_EQ(hex(bar_pixel(bar_width() / 2)), hex(0x000000));
    EXPECT_NE(ui::text_view_text("textview_log").find("is not a TAP or DMP image"), std::string::npos)
        << ui::text_view_text("textview_log");
    // The programs of the tape tested before are not this file's.
    EXPECT_EQ(prg_rows(), std::vector<std::string>{});
    EXPECT_EQ(ui::read_file(not_a_tape), ui::read_file(join(samples, "hello-basic.prg")));
}

// Split cuts the damaged sample before the second program: each piece reads back with its
// own program, its damage and the noise after it kept.
TEST_F(e2e_test_road, damaged_sample_splits_into_one_tape_per_program)
{
    const std::string tape = sample_copy("damaged-copies.tap");
    drop_and_test(tape);
    gtk_notebook_set_current_page(GTK_NOTEBOOK(ui::w("notebook_main")), 4);
    gtk_notebook_set_current_page(GTK_NOTEBOOK(ui::w("notebook_tools")), 1);
    ui::text_view_set_text("textview_log", "");
    ui::click("button_split_analyze");
    EXPECT_NE(ui::info_window_take("Analysis completed"), "");
    const report_text r = console_report();
    char idx[64];
    std::snprintf(idx, sizeof idx, "0x14\t\tHELLO\n0x%lX\t\tSYS DEMO\n", r.entries.at(7).p1);
    EXPECT_NE(ui::text_view_text("textview_log").find(std::string("Split offsets as IDX entries:\n") + idx),
              std::string::npos)
        << ui::text_view_text("textview_log");
    ui::click("button_split_split");
    EXPECT_NE(ui::info_window_take("Split tape"), "");

    struct {
        const char *chunk, *prg, *sample;
        std::vector<std::string> types;
    } pieces[] = {
        {"splitted-0000-(HELLO).tap", "HELLO.prg", "hello-basic.prg",
         {"C64 ROM-TAPE HEADER", "C64 ROM-TAPE HEADER", "PAUSE", "C64 ROM-TAPE DATA", "C64 ROM-TAPE DATA",
          "UNRECOGNIZED", "PAUSE"}},
        {"splitted-0001-(SYS DEMO).tap", "SYS DEMO.prg", "sys-demo.prg",
         {"C64 ROM-TAPE HEADER", "C64 ROM-TAPE HEADER", "PAUSE", "C64 ROM-TAPE DATA", "C64 ROM-TAPE DATA",
          "PAUSE"}},
    };
    for (const auto &piece : pieces) {
        SCOPED_TRACE(piece.chunk);
        const std::string path = join(env().tapes, piece.chunk);
        ASSERT_TRUE(exists(path));
        drop_and_test(path);
        EXPECT_EQ(column_texts(" Type descriptor "), piece.types);
        EXPECT_EQ(prg_rows(), std::vector<std::string>{piece.prg});
        EXPECT_EQ(ui::read_file(join(env().console, std::string("prg/") + piece.prg)),
                  ui::read_file(join(samples, piece.sample)));
        int failed = 0;
        for (const report_line_entry &e : console_report().entries)
            failed += e.checkbyte == "FAIL";
        EXPECT_EQ(failed, 1) << "each program keeps its one damaged copy";
    }
    EXPECT_EQ(ui::read_file(tape), ui::read_file(join(samples, "damaged-copies.tap")));
}

int occurrences(const std::string &text, const std::string &what)
{
    int n = 0;
    for (std::string::size_type at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

// The HTML summary of a real report: one row per entry, coloured by what the console found.
TEST_F(e2e_test_road, summary_of_the_damaged_sample_marks_its_faults)
{
    const std::string tape = sample_copy("damaged-copies.tap");
    drop_and_test(tape);
    show_interactive_report();
    std::string proposed;
    ui::when_window_appears("Save report to HTML file", [&](GtkWidget *dialog) {
        proposed = ui::chooser_proposal(dialog);
        gtk_dialog_response(GTK_DIALOG(dialog), GTK_RESPONSE_OK);
    });
    ui::click("button_report_save_summary");
    EXPECT_EQ(proposed, join(env().tapes, "damaged-copies.tap_report.html"));
    const std::string html = ui::read_file(join(env().tapes, "damaged-copies.tap_report.html"));
    ASSERT_FALSE(html.empty());
    EXPECT_NE(html.find("<title>Dorvane Front End Summary Report for damaged-copies.tap</title>"), std::string::npos);
    EXPECT_EQ(occurrences(html, "<tr class=\"danger\">"), 1);
    EXPECT_EQ(occurrences(html, "<tr class=\"warning\">"), 2);
    EXPECT_EQ(occurrences(html, "<tr class=\"success\">"), 10);
    EXPECT_EQ(occurrences(html, "<td class=\"left\">SYS DEMO</td>"), 4);
    EXPECT_TRUE(html.ends_with("</html>\n"));
}

// The recorded faults of the tape fixtures, repaired: every copy with a healthy twin is mended
// and the repaired tape reads whole; a file whose copies are both damaged cannot be mended.
TEST_F(e2e_test_road, repair_mends_each_kind_of_recorded_fault)
{
    struct {
        const char *fixture;
        const char *counts; // the analysis' summary line
        int failed_after;   // checkbyte failures left on the repaired tape
    } cases[] = {
        {"faulty-first-copy.tap", "Faulty CBM region count: 1 - Can be fixed: 1\n", 0},
        {"faulty-repeat-copy.tap", "Faulty CBM region count: 1 - Can be fixed: 1\n", 0},
        {"faulty-first-header.tap", "Faulty CBM region count: 1 - Can be fixed: 1\n", 0},
        {"read-error-in-first-copy.tap", "Faulty CBM region count: 1 - Can be fixed: 1\n", 0},
        {"both-copies-faulty.tap", "Faulty CBM region count: 2 - Can be fixed: 0\n", -1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.fixture);
        const std::string tape = join(env().tapes, c.fixture);
        copy_file(std::string(TEST_DATA_DIR) + "/" + c.fixture, tape);
        drop_and_test(tape);
        show_interactive_report();
        const report_text r = console_report();
        expect_bar(r, [](const report_line_entry &e) { return e.checkbyte == "FAIL" ? yellow : green; });

        repair_all();
        EXPECT_NE(ui::text_view_text("textview_cbm_file_repair").find(c.counts), std::string::npos)
            << ui::text_view_text("textview_cbm_file_repair");
        ui::info_window_take("CBM File Repair");
        const std::string repaired = join(env().tapes, std::string("repaired_") + c.fixture);
        if (c.failed_after < 0) {
            EXPECT_FALSE(exists(repaired));
            continue;
        }
        ASSERT_TRUE(exists(repaired));
        drop_and_test(repaired);
        int failed = 0;
        for (const report_line_entry &e : console_report().entries)
            failed += e.checkbyte == "FAIL";
        EXPECT_EQ(failed, c.failed_after) << ui::text_view_text("textview_report");
        EXPECT_EQ(console_report().read_line, "Read test         : PASS");
        EXPECT_EQ(ui::read_file(tape), ui::read_file(std::string(TEST_DATA_DIR) + "/" + c.fixture));
    }
}

// The tools one after another on the damaged sample: the editor drops the noise, the repair
// tool mends the edited tape, and the result holds both programs with nothing else around them.
TEST_F(e2e_test_road, editor_then_repair_leave_the_damaged_sample_clean)
{
    const std::string tape = sample_copy("damaged-copies.tap");
    drop_and_test(tape);
    gtk_notebook_set_current_page(GTK_NOTEBOOK(ui::w("notebook_main")), 4);
    gtk_notebook_set_current_page(GTK_NOTEBOOK(ui::w("notebook_tools")), 0);
    ui::click("button_tape_editor_exclude_unrecognized");
    ui::click("button_tape_editor_save_tape_as");
    EXPECT_EQ(ui::info_window_take("Tape Editor"), "Operation finished. Check file:\nedited_damaged-copies.tap");
    const std::string edited = join(env().tapes, "edited_damaged-copies.tap");
    drop_and_test(edited);
    EXPECT_EQ(console_report().entries.size(), 12u);
    for (const report_line_entry &e : console_report().entries)
        EXPECT_NE(e.type, "UNRECOGNIZED");

    repair_all();
    EXPECT_NE(ui::text_view_text("textview_cbm_file_repair").find("Faulty CBM region count: 2 - Can be fixed: 2\n"),
              std::string::npos);
    ui::info_window_take("CBM File Repair");
    drop_and_test(join(env().tapes, "repaired_edited_damaged-copies.tap"));
    const report_text r = console_report();
    EXPECT_EQ(r.checksum_line, "Checksum test     : PASS");
    EXPECT_EQ(r.read_line, "Read test         : PASS");
    EXPECT_STREQ(gtk_progress_bar_get_text(GTK_PROGRESS_BAR(ui::w("progressbar_recognition"))), "100.000000%");
    EXPECT_EQ(ui::read_file(join(env().console, "prg/HELLO.prg")), ui::read_file(join(samples, "hello-basic.prg")));
    EXPECT_EQ(ui::read_file(join(env().console, "prg/SYS DEMO.prg")), ui::read_file(join(samples, "sys-demo.prg")));
    EXPECT_EQ(ui::read_file(tape), ui::read_file(join(samples, "damaged-copies.tap")));
    EXPECT_EQ(ui::read_file(edited).size(), ui::read_file(tape).size() - 400) << "only the 400 noise pulses went";
}

// "Show in graphical tape analysis tool" on a report row parses the report's tape and shows the
// line of that entry, in either layout.
TEST_F(e2e_test_road, report_row_opens_the_tape_analysis_at_its_entry)
{
    const std::string tape = sample_copy("sys-demo.tap");
    drop_and_test(tape);
    show_interactive_report();

    ui::when_window_appears("Confirmation request", [](GtkWidget *dialog) {
        gtk_dialog_response(GTK_DIALOG(dialog), GTK_RESPONSE_YES);
    });
    ASSERT_NO_FATAL_FAILURE(ui::report_row_show_in_analysis(3));
    ASSERT_TRUE(ui::pump_until([&] { return analysis_status().laid_out && analysis_status().parsed_path == tape; }));
    EXPECT_EQ(gtk_notebook_get_current_page(GTK_NOTEBOOK(ui::w("notebook_main"))), 4);
    EXPECT_EQ(gtk_notebook_get_current_page(GTK_NOTEBOOK(ui::w("notebook_tools"))), 3);
    EXPECT_EQ(analysis_status().image_length, static_cast<long>(ui::read_file(tape).size()));
    EXPECT_GT(analysis_status().first_line, 0) << "the plot did not move to the data copy";
    ui::analysis_plot_settled();
    EXPECT_TRUE(screenshot("tape-analysis-vertical-sys-demo.png"));

    gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(ui::w("radiobutton_tape_analysis_layout_horizontal")), TRUE);
    ui::analysis_plot_settled();
    EXPECT_TRUE(screenshot("tape-analysis-horizontal-sys-demo.png"));
    // Past the pilot: the data bytes of the copy, for a look at the three pulse lengths.
    analysis_jump(report_entries_collect().at(3).data_start);
    ui::analysis_plot_settled();
    EXPECT_TRUE(screenshot("tape-analysis-horizontal-sys-demo-data.png"));
    gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(ui::w("radiobutton_tape_analysis_layout_vertical")), TRUE);
    ui::analysis_plot_settled();
    EXPECT_EQ(ui::read_file(tape), ui::read_file(join(samples, "sys-demo.tap")));
}

// Parse on the analysis page reads the attached tape from its start.
TEST_F(e2e_test_road, parse_shows_the_attached_sample_from_its_start)
{
    const std::string tape = sample_copy("hello-basic.tap");
    drop_and_test(tape);
    ASSERT_TRUE(ui::analysis_page_show());
    ui::click("button_tape_analysis_parse");
    ASSERT_TRUE(ui::pump_until([&] { return analysis_status().laid_out && analysis_status().parsed_path == tape; }));
    EXPECT_EQ(analysis_status().first_line, 0);
    ui::analysis_plot_settled();
    EXPECT_TRUE(screenshot("tape-analysis-vertical-hello-basic.png"));
    gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(ui::w("radiobutton_tape_analysis_layout_horizontal")), TRUE);
    ui::analysis_plot_settled();
    EXPECT_TRUE(screenshot("tape-analysis-horizontal-hello-basic.png"));
    gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(ui::w("radiobutton_tape_analysis_layout_vertical")), TRUE);
    ui::analysis_plot_settled();
}

} // namespace
