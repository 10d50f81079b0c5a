// Large reports after a console run against a fake console: the interactive list is filled in
// steps while the window goes on, the tools wait until it is complete, a new report replaces
// one on its way in whole, and the Plain page shows a line too long to draw cut.
#include <glib.h>
#include <glib/gstdio.h>
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <set>
#include <string>
#include <vector>

#include "console/report_plain.h"
#include "report/report_model.h"
#include "common/app_state.h"
#include "common/ui_helpers.h"
#include "ui_support.h"

namespace {

// The fake console copies report.in to dvreport.txt, as the console writes its report into the
// folder it runs in.
constexpr const char *console_body = "rm -f dvreport.txt\n[ -f report.in ] && cp report.in dvreport.txt\n";

std::string console_dir;

void start()
{
    if (ui::app_started())
        return;
    console_dir = ui::make_temp_dir("report-load");
    ui::write_fake_console(console_dir, console_body);
    ui::start_options options;
    options.console_dir = console_dir;
    ui::start_app(options);
    ui::write_file(console_dir + "/GAME.TAP", "C64-TAPE-RAW");
    // The interactive list is on screen, as after a Test the user looks at it.
    gtk_notebook_set_current_page(GTK_NOTEBOOK(ui::w("notebook_report")), 1);
    ui::pump_display();
}

// A report of entries entries, too large to be read at once: unrecognised stretches and
// pauses in turn, or (with type) entries of that type with a file name each.
std::string large_report(int entries, const std::string &type = "")
{
    std::string text = "TAP Name    : NOISE.TAP\nTAP Size    : 100000020\nChecksum test     : PASS\n"
                       "Read test         : FAIL\n\n";
    for (int i = 0; i < entries; ++i) {
        const std::string entry_type = !type.empty() ? type : i % 2 ? "PAUSE" : "UNRECOGNIZED";
        text += "File Type: " + entry_type + "\nLocation: $" + std::to_string(20 + 10 * i) + " -> $0 -> $0 -> $" +
                std::to_string(29 + 10 * i) + "\n";
        if (!type.empty())
            text += "File Name: FILE " + std::to_string(i) + "\n";
        text += "Bytes: 10\n\n";
    }
    return text;
}

int store_rows() { return gtk_tree_model_iter_n_children(GTK_TREE_MODEL(file_list_store), nullptr); }

// Attaches the tape and runs Test with report as the console's report; returns once the run
// has completed (the controls are back), whether or not its report is all in the list.
void run_test(const std::string &report)
{
    ui::write_file(console_dir + "/report.in", report);
    app_state.attached_file = console_dir + "/GAME.TAP";
    app_state.last_folder = console_dir;
    controls_enable_all();
    ui::click("toolbutton_test");
    ASSERT_TRUE(ui::pump_until([] {
        return !app_state.console_running && gtk_widget_get_sensitive(ui::w("toolbutton_test"));
    }, 20000));
}

bool wait_until_loaded() { return ui::pump_until([] { return !report_load_pending(); }, 60000); }

std::string recognition_text()
{
    const gchar *text = gtk_progress_bar_get_text(GTK_PROGRESS_BAR(ui::w("progressbar_recognition")));
    return text ? text : "";
}

// The type texts of the store's rows, once each.
std::set<std::string> store_types()
{
    std::set<std::string> types;
    GtkTreeModel *model = GTK_TREE_MODEL(file_list_store);
    GtkTreeIter iter;
    for (gboolean ok = gtk_tree_model_get_iter_first(model, &iter); ok; ok = gtk_tree_model_iter_next(model, &iter)) {
        gchar *type = nullptr;
        gtk_tree_model_get(model, &iter, col_type_descriptor, &type, -1);
        types.insert(type ? type : "(none)");
        g_free(type);
    }
    return types;
}

std::vector<std::pair<std::string, int>> file_types()
{
    std::vector<std::pair<std::string, int>> rows;
    GtkTreeModel *model = gtk_tree_view_get_model(GTK_TREE_VIEW(ui::w("treeview_file_types")));
    GtkTreeIter iter;
    for (gboolean ok = gtk_tree_model_get_iter_first(model, &iter); ok; ok = gtk_tree_model_iter_next(model, &iter)) {
        gchar *text = nullptr;
        gint count = 0;
        gtk_tree_model_get(model, &iter, types_col_text, &text, types_col_count, &count, -1);
        rows.emplace_back(text ? text : "", count);
        g_free(text);
    }
    return rows;
}

// What a timer of 10 ms sees of the list while it fires.
struct fill_watch {
    int total = 0;  // rows of the whole report
    std::set<int> rows_seen_filling;  // row counts seen while the report was on its way in
    bool loaded_while_filling = false;
    bool attached_while_filling = false;
    bool progress_shown = false;
    guint source = 0;

    static gboolean tick(gpointer data)
    {
        auto *self = static_cast<fill_watch *>(data);
        const int rows = store_rows();
        if (report_load_pending() && rows > 0 && rows < self->total) {
            self->rows_seen_filling.insert(rows);
            self->loaded_while_filling = self->loaded_while_filling || report_loaded();
            self->attached_while_filling = self->attached_while_filling ||
                                           gtk_tree_view_get_model(GTK_TREE_VIEW(ui::w("treeview_file_list")));
            self->progress_shown =
                self->progress_shown || recognition_text().rfind("Loading the report: ", 0) == 0;
        }
        return TRUE;
    }
    explicit fill_watch(int rows) : total(rows) { source = g_timeout_add(10, tick, this); }
    ~fill_watch() { g_source_remove(source); }
};

class report_load : public ::testing::Test {
protected:
    void SetUp() override { start(); }
};

TEST_F(report_load, a_large_report_fills_the_list_in_steps_while_the_window_goes_on)
{
    const int entries = 200000;
    fill_watch watch(entries);
    run_test(large_report(entries));
    // The run is complete, its report is not in yet: the tools refuse.
    ASSERT_TRUE(report_load_pending());
    EXPECT_FALSE(report_loaded());
    ASSERT_TRUE(ui::pump_until([] { return store_rows() > 0; }, 60000));
    ui::click("button_split_analyze");
    EXPECT_EQ(ui::window_titled("Analysis completed"), nullptr);
    EXPECT_EQ(ui::text_view_text("textview_log").find("Split offsets"), std::string::npos);

    ASSERT_TRUE(wait_until_loaded());
    // The timer went on firing while the rows went in, step by step, with the list detached.
    EXPECT_GE(watch.rows_seen_filling.size(), 2u);
    EXPECT_FALSE(watch.loaded_while_filling);
    EXPECT_FALSE(watch.attached_while_filling);
    EXPECT_TRUE(watch.progress_shown);

    EXPECT_EQ(store_rows(), entries);
    EXPECT_TRUE(report_loaded());
    EXPECT_EQ(gtk_tree_view_get_model(GTK_TREE_VIEW(ui::w("treeview_file_list"))), GTK_TREE_MODEL(file_list_store));
    EXPECT_EQ(file_types(),
              (std::vector<std::pair<std::string, int>>{{"UNRECOGNIZED", entries / 2}, {"PAUSE", entries / 2}}));
    EXPECT_EQ(recognition_text(), "1.000000%");
    // A tool's page not shown yet gets the list when it is.
    ui::show_page_of(ui::w("treeview_tape_editor"));
    EXPECT_EQ(gtk_tree_view_get_model(GTK_TREE_VIEW(ui::w("treeview_tape_editor"))), GTK_TREE_MODEL(file_list_store));

    // Now the tools take the report.
    ui::click("button_split_analyze");
    EXPECT_NE(ui::info_window_take("Analysis completed"), "");
}

TEST_F(report_load, a_new_report_during_a_fill_replaces_it_whole)
{
    struct replace_case {
        const char *name;
        bool by_run;  // a new console run, or a rebuild of the list alone
    } cases[] = {{"a new run", true}, {"a new rebuild", false}};
    for (const replace_case &c : cases) {
        run_test(large_report(200000));
        ASSERT_TRUE(ui::pump_until([] { return store_rows() > 1000; }, 60000)) << c.name;
        ASSERT_TRUE(report_load_pending()) << c.name;
        const int entries = 30000;
        const std::string next = large_report(entries, "C64 ROM-TAPE DATA");
        if (c.by_run) {
            run_test(next);
        } else {
            ui::write_file(console_dir + "/dvreport.txt", next);
            report_rebuild(false);
        }
        ASSERT_TRUE(wait_until_loaded()) << c.name;
        EXPECT_EQ(store_rows(), entries) << c.name;
        EXPECT_EQ(store_types(), std::set<std::string>{"C64 ROM-TAPE DATA"}) << c.name;
        EXPECT_EQ(file_types(), (std::vector<std::pair<std::string, int>>{{"C64 ROM-TAPE DATA", entries}}))
            << c.name;
        EXPECT_TRUE(report_loaded()) << c.name;
        EXPECT_EQ(recognition_text(), "0.300000%") << c.name;
    }
}

TEST_F(report_load, the_plain_page_shows_a_line_too_long_to_draw_cut)
{
    run_test("TAP Name    : LONG.TAP\n" + std::string(10u << 20, 'L') + "\nRead test         : OK\n");
    const std::string text = ui::text_view_text("textview_report");
    const std::string shown = "TAP Name    : LONG.TAP\n" + std::string(report_plain_line_bytes, 'L') + " [...]\n";
    EXPECT_EQ(text.substr(0, shown.size()), shown);
    EXPECT_NE(text.find(console_dir + "/dvreport.txt]"), std::string::npos) << text.substr(shown.size());
    ASSERT_TRUE(wait_until_loaded());
    EXPECT_FALSE(report_loaded());
}

}  // namespace
