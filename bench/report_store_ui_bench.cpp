// Rebuilding the file list model and the layout bar from a report of 10,000 entries, with the
// program's own window. Needs a display (run it under Xvfb); without one it reports a skip.
#include <benchmark/benchmark.h>
#include <glib.h>
#include <glib/gstdio.h>
#include <gtk/gtk.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "report/report_model.h"
#include "common/app_state.h"
#include "shell/startup.h"
#include "common/ui_helpers.h"

#include "bench_reports.h"

namespace {

void pump()
{
    while (gtk_events_pending())
        gtk_main_iteration();
}

// The console folder of the run, removed at exit with what the program wrote into it; kept on
// the heap so that it is still there when the exit handler runs.
const std::string *console_folder = nullptr;

void remove_console_folder()
{
    std::error_code ignored;
    std::filesystem::remove_all(*console_folder, ignored);
}

// Starts the program once (in a temp console folder holding the report); false without a display.
bool start_program()
{
    static int started = -1;
    if (started >= 0)
        return started == 1;
    int argc = 1;
    static char program[] = "report_store_ui_bench";
    static char *args[] = {program, nullptr};
    char **argv = args;
    if (!gtk_init_check(&argc, &argv)) {
        started = 0;
        return false;
    }
    gchar *dir = g_dir_make_tmp("report-store-bench-XXXXXX", nullptr);
    if (dir == nullptr) {
        started = 0;
        return false;
    }
    console_folder = new std::string(dir);
    std::atexit(remove_console_folder);
    g_setenv("HOME", dir, TRUE);
    g_setenv("XDG_CONFIG_HOME", dir, TRUE);
    const std::string text = bench_report(10000);
    gchar *path = g_build_filename(dir, "dvreport.txt", nullptr);
    g_file_set_contents(path, text.data(), static_cast<gssize>(text.size()), nullptr);
    g_free(path);
    if (chdir(dir) != 0) {
        started = 0;
        return false;
    }
    g_free(dir);
    app_startup(&argc, &argv);
    gtk_widget_show(app_state.main_window);
    pump();
    started = 1;
    return true;
}

void report_rebuild_10000(benchmark::State &state)
{
    if (!start_program()) {
        state.SkipWithError("no display: run under Xvfb");
        return;
    }
    for (auto _ : state) {
        report_rebuild(false);
        // The views measure their new rows when idle; that is the views' time, not the rebuild's.
        state.PauseTiming();
        pump();
        state.ResumeTiming();
    }
    state.counters["rows"] = static_cast<double>(
        gtk_tree_model_iter_n_children(GTK_TREE_MODEL(file_list_store), nullptr));
}
BENCHMARK(report_rebuild_10000)->Unit(benchmark::kMillisecond);

// The rebuild with the views' idle work after it, as the user waits for it.
void report_rebuild_and_views_10000(benchmark::State &state)
{
    if (!start_program()) {
        state.SkipWithError("no display: run under Xvfb");
        return;
    }
    for (auto _ : state) {
        report_rebuild(false);
        pump();
    }
}
BENCHMARK(report_rebuild_and_views_10000)->Unit(benchmark::kMillisecond);

void show_page(const char *notebook, int page)
{
    gtk_notebook_set_current_page(GTK_NOTEBOOK(find_widget(app_state.main_window, notebook)), page);
    pump();
}

// As above once the user has looked at the tape editor and the split page (which realises
// their views) and has the interactive list on screen, as after a Test: every view then
// measures all its rows. Runs last, since the views stay realised.
void report_rebuild_and_realised_views_10000(benchmark::State &state)
{
    if (!start_program()) {
        state.SkipWithError("no display: run under Xvfb");
        return;
    }
    show_page("notebook_main", 4);
    show_page("notebook_tools", 0);
    show_page("notebook_tools", 1);
    show_page("notebook_main", 0);
    show_page("notebook_report", 1);
    for (const char *name : {"treeview_file_list", "treeview_file_split", "treeview_tape_editor"})
        if (!GTK_WIDGET_REALIZED(find_widget(app_state.main_window, name))) {
            state.SkipWithError("a view of the entries is not realised");
            return;
        }
    for (auto _ : state) {
        report_rebuild(false);
        pump();
    }
}
BENCHMARK(report_rebuild_and_realised_views_10000)->Unit(benchmark::kMillisecond);

}  // namespace
