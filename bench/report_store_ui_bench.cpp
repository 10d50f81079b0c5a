// Rebuilding the file list model and the layout bar from a report of 10,000 entries, with the
// program's own window. Needs a display (run it under Xvfb); without one it reports a skip.
#include <benchmark/benchmark.h>
#include <glib.h>
#include <glib/gstdio.h>
#include <gtk/gtk.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "report/report_model.h"
#include "shell/app_state.h"
#include "shell/startup.h"

#include "bench_reports.h"

namespace {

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
    while (gtk_events_pending())
        gtk_main_iteration();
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
        while (gtk_events_pending())
            gtk_main_iteration();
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
        while (gtk_events_pending())
            gtk_main_iteration();
    }
}
BENCHMARK(report_rebuild_and_views_10000)->Unit(benchmark::kMillisecond);

}  // namespace
