// A Test of a 200 MB tape of noise through the window, with the stand-in console: about
// 1.6 million entries and a 140 MB report. Measures, from the click on Test until the report's
// views are filled and laid out, the longest time the main loop went without running a 10 ms
// timer (the longest the window stood still) and the peak memory of the program.
// Needs a display (run it under Xvfb); without one it reports a skip.
#include <benchmark/benchmark.h>
#include <glib.h>
#include <glib/gstdio.h>
#include <gtk/gtk.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "adversarial_tapes.h"
#include "console/console_run_ui.h"
#include "report/report_model.h"
#include "common/app_state.h"
#include "shell/startup.h"
#include "common/ui_helpers.h"

namespace {

constexpr std::size_t tape_size = 200u << 20;

const std::string *console_folder = nullptr;

void remove_console_folder()
{
    std::error_code ignored;
    std::filesystem::remove_all(*console_folder, ignored);
}

// A value in kB of /proc/self/status ("VmHWM", "VmRSS"), or -1.
long status_kb(const char *key)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    const std::string prefix = std::string(key) + ":";
    while (std::getline(status, line))
        if (line.compare(0, prefix.size(), prefix) == 0)
            return std::atol(line.c_str() + prefix.size());
    return -1;
}

// Lets the peak count from now on (the tape made in this process is gone by then).
bool peak_reset()
{
    std::ofstream clear("/proc/self/clear_refs");
    clear << "5";
    clear.flush();
    return static_cast<bool>(clear);
}

// Starts the program in a temp console folder holding the stand-in console and the tape.
bool start_program(std::string &tape, std::string &why)
{
    int argc = 1;
    static char program[] = "report_large_ui_bench";
    static char *args[] = {program, nullptr};
    char **argv = args;
    if (!gtk_init_check(&argc, &argv)) {
        why = "no display: run under Xvfb";
        return false;
    }
    gchar *dir = g_dir_make_tmp("report-large-bench-XXXXXX", nullptr);
    if (!dir) {
        why = "no temp folder";
        return false;
    }
    console_folder = new std::string(dir);
    std::atexit(remove_console_folder);
    g_setenv("HOME", dir, TRUE);
    g_setenv("XDG_CONFIG_HOME", dir, TRUE);
    tape = *console_folder + "/noise.tap";
    {
        const std::vector<std::uint8_t> image = adversarial_tape(adversarial_kind::random_bytes, tape_size);
        std::ofstream out(tape, std::ios::binary);
        out.write(reinterpret_cast<const char *>(image.data()), static_cast<std::streamsize>(image.size()));
        if (!out) {
            why = "cannot write the tape";
            return false;
        }
    }
    std::error_code error;
    std::filesystem::copy_file(DORVANE_PROGRAM, *console_folder + "/dorvane", error);
    if (error || chdir(dir) != 0) {
        why = "cannot set up the console folder";
        return false;
    }
    g_free(dir);
    app_startup(&argc, &argv);
    gtk_window_resize(GTK_WINDOW(app_state.main_window), 1000, 700);
    gtk_widget_show(app_state.main_window);
    while (gtk_events_pending())
        gtk_main_iteration();
    return true;
}

// The main loop's pulse: the longest gap between two runs of a frequent timer.
struct stall_probe {
    gint64 last = 0;
    gint64 longest = 0;
    static gboolean tick(gpointer data)
    {
        auto *self = static_cast<stall_probe *>(data);
        const gint64 now = g_get_monotonic_time();
        self->longest = std::max(self->longest, now - self->last);
        self->last = now;
        return TRUE;
    }
};

// The run is complete and its report is all in the list.
bool run_done()
{
    return !app_state.console_running &&
           gtk_widget_get_sensitive(find_widget(app_state.main_window, "toolbutton_test")) &&
           !report_load_pending();
}

// Runs the loop until nothing but the probe is left to do: an idle of the lowest priority runs
// only once the views have laid out what they were given.
void pump_until_settled()
{
    while (!run_done())
        g_main_context_iteration(nullptr, TRUE);
    bool idle = false;
    g_idle_add_full(G_PRIORITY_LOW, [](gpointer flag) {
        *static_cast<bool *>(flag) = true;
        return FALSE;
    }, &idle, nullptr);
    while (!idle)
        g_main_context_iteration(nullptr, TRUE);
}

// One Test through the window: the longest stall and the peak memory from the click on until
// the report is all in and laid out.
void run_test(const std::string &tape, gint64 &longest, long &peak_kb)
{
    app_state.attached_file = tape;
    app_state.last_folder = *console_folder;
    controls_enable_all();
    stall_probe probe;
    probe.last = g_get_monotonic_time();
    const guint source = g_timeout_add(10, stall_probe::tick, &probe);
    console_operation_run(console_op::test);
    pump_until_settled();
    g_source_remove(source);
    stall_probe::tick(&probe);
    longest = probe.longest;
    peak_kb = status_kb("VmHWM");
}

// The first Test fills an empty list; the second replaces a full one. The interactive list is
// on screen, as the user looks at it after a Test.
void test_noisy_200mb(benchmark::State &state)
{
    std::string tape, why;
    if (!start_program(tape, why)) {
        state.SkipWithError(why.c_str());
        return;
    }
    GtkWidget *notebook = find_widget(app_state.main_window, "notebook_report");
    gtk_notebook_set_current_page(GTK_NOTEBOOK(notebook), 1);
    gint64 longest[2] = {0, 0};
    long peak_kb[2] = {0, 0};
    for (auto _ : state) {
        for (int run = 0; run < 2; ++run) {
            if (!peak_reset()) {
                state.SkipWithError("cannot reset the peak memory (/proc/self/clear_refs)");
                return;
            }
            run_test(tape, longest[run], peak_kb[run]);
        }
    }
    state.counters["first_longest_stall_ms"] = static_cast<double>(longest[0]) / 1000.0;
    state.counters["first_peak_MB"] = static_cast<double>(peak_kb[0]) / 1024.0;
    state.counters["again_longest_stall_ms"] = static_cast<double>(longest[1]) / 1000.0;
    state.counters["again_peak_MB"] = static_cast<double>(peak_kb[1]) / 1024.0;
    state.counters["rows"] =
        static_cast<double>(gtk_tree_model_iter_n_children(GTK_TREE_MODEL(file_list_store), nullptr));
}
BENCHMARK(test_noisy_200mb)->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace
