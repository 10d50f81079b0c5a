// Stopping a console run in the window: Stop and Escape end the console's whole process group
// and give the window back; leaving while a run is going asks first; a termination signal stops
// the run without asking and ends the program; the stand-in console on a tape that never ends.
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gdk/gdkkeysyms.h>
#include <glib.h>
#include <glib/gstdio.h>
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <functional>
#include <string>
#include <vector>

#include "e2e_support.h"
#include "process_state.h"
#include "common/app_state.h"
#include "console/console_run_ui.h"
#include "shell/startup.h"
#include "common/ui_helpers.h"
#include "ui_support.h"
#include "wait_for.h"

namespace {

// A console that leaves a report, starts a process of its own and waits for it for ever. Both
// process ids go to "pids".
const std::string never_ending = "printf 'partial report\\n' > dvreport.txt\n"
                                 "echo started\n"
                                 "sleep 1000 >/dev/null 2>&1 &\n"
                                 "echo $$ > pids\n"
                                 "echo $! >> pids\n"
                                 "wait\n";
// The same, deaf to SIGTERM, and so is the process it starts: only SIGKILL ends them.
const std::string deaf_to_sigterm = "trap '' TERM\n" + never_ending;

const char *const stopped_line = "stopped by the user\n";

bool sensitive(const char *name) { return gtk_widget_get_sensitive(ui::w(name)) != FALSE; }

using e2e::run_finished;

void attach(const std::string &tape)
{
    app_state.attached_file = tape;
    controls_set_sensitive(controls_mask_file_attached);
}

struct console_folder {
    std::string dir;
    std::string tape;
};

// Starts the program in a console folder of its own whose console runs body, with a tape attached.
bool start_with_console(const std::string &body, console_folder &made)
{
    made.dir = ui::make_temp_dir("console-stop");
    ui::write_fake_console(made.dir, body);
    ui::start_options options;
    options.console_dir = made.dir;
    options.env = {{"TAPHOME", std::nullopt}};
    if (!ui::start_app_for_test(options))
        return false;
    made.tape = made.dir + "/game.tap";
    ui::write_file(made.tape, "C64-TAPE-RAW\x01");
    attach(made.tape);
    return true;
}

// The process ids the console wrote, once it has written both.
std::vector<pid_t> console_pids(const std::string &dir)
{
    std::vector<pid_t> pids;
    ui::pump_until([&] { return (pids = process_state::pids_in(dir + "/pids")).size() >= 2; }, 20000);
    return pids;
}

std::string log_text() { return ui::text_view_text("textview_log"); }

void press_escape()
{
    GdkEvent *event = gdk_event_new(GDK_KEY_PRESS);
    event->key.window = GDK_WINDOW(g_object_ref(gtk_widget_get_window(app_state.main_window)));
    event->key.send_event = TRUE;
    event->key.time = GDK_CURRENT_TIME;
    event->key.keyval = GDK_Escape;
    gtk_main_do_event(event);
    gdk_event_free(event);
}

void quit_from_file_menu() { gtk_menu_item_activate(GTK_MENU_ITEM(ui::w("menuitem_file_quit"))); }

void close_main_window() { ui::close_window(app_state.main_window); }

// Runs the program's main loop with steps run inside it; gives app_run's status, or -1 (and a
// failure) when the loop did not end by itself.
int main_loop_with(std::function<void()> steps)
{
    static std::function<void()> pending;
    pending = std::move(steps);
    g_idle_add(
        [](gpointer) -> gboolean {
            pending();
            return FALSE;
        },
        nullptr);
    static bool gave_up;
    gave_up = false;
    const guint guard = g_timeout_add_seconds(
        60 * ui::wait_scale(),
        [](gpointer) -> gboolean {
            gave_up = true;
            gtk_main_quit();
            return FALSE;
        },
        nullptr);
    const int status = app_run();
    if (!gave_up)
        g_source_remove(guard);
    EXPECT_FALSE(gave_up) << "the main loop did not end";
    return gave_up ? -1 : status;
}

}  // namespace

TEST(console_stop, stop_and_escape_end_a_console_that_never_ends)
{
    console_folder made;
    if (!start_with_console(never_ending, made))
        return;
    EXPECT_FALSE(sensitive("toolbutton_stop")) << "nothing to stop at start-up";

    struct stop_case {
        const char *what;
        std::string console;
        bool escape;
        bool redirect;
    };
    const stop_case cases[] = {
        {"Stop, a console waiting for a process it started", never_ending, false, false},
        {"Stop, a console deaf to SIGTERM", deaf_to_sigterm, false, true},
        {"Escape", never_ending, true, false},
    };
    for (const stop_case &c : cases) {
        ui::write_fake_console(made.dir, c.console);
        g_remove((made.dir + "/pids").c_str());
        gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(ui::w("checkbutton_redirect_console_output")), c.redirect);
        ui::text_view_set_text("textview_log", "");
        ui::text_view_set_text("textview_report", "");

        ui::click("toolbutton_test");
        const std::vector<pid_t> pids = console_pids(made.dir);
        ASSERT_EQ(pids.size(), 2u) << c.what;
        EXPECT_TRUE(sensitive("toolbutton_stop")) << c.what;
        for (const char *control : ui::run_controls)
            EXPECT_FALSE(sensitive(control)) << c.what << ": " << control;

        if (c.escape)
            press_escape();
        else
            ui::click("toolbutton_stop");
        EXPECT_FALSE(sensitive("toolbutton_stop")) << c.what << ": the stop is under way";
        // SIGKILL comes 2 s after SIGTERM: the window is back within 3 s even then.
        EXPECT_TRUE(ui::pump_until(run_finished, 3000)) << c.what;
        ASSERT_TRUE(ui::pump_until(run_finished, 20000)) << c.what;

        for (const char *control : ui::run_controls)
            EXPECT_TRUE(sensitive(control)) << c.what << ": " << control;
        EXPECT_FALSE(sensitive("toolbutton_stop")) << c.what;
        EXPECT_TRUE(process_state::all_ended(pids)) << c.what;
        const std::string log = log_text();
        const std::string after_command = log.substr(log.find('\n') + 1);
        // Captured output, as always followed by a newline of its own, then the stop.
        EXPECT_EQ(after_command, std::string(c.redirect ? "started\n\n" : "") + stopped_line) << c.what;
        // The console's outputs stay as it left them, and the report it left is shown.
        EXPECT_EQ(ui::read_file(made.dir + "/dvreport.txt"), "partial report\n") << c.what;
        EXPECT_EQ(ui::text_view_text("textview_report"), "partial report\n") << c.what;
    }
}

TEST(console_stop, stop_is_offered_only_while_a_run_is_going)
{
    console_folder made;
    const std::string held = "n=0\n"
                             "while [ -f hold ] && [ $n -lt 1500 ]; do sleep 0.02; n=$((n+1)); done\n";
    if (!start_with_console(held, made))
        return;
    EXPECT_FALSE(sensitive("toolbutton_stop"));
    // Escape without a run is the focused widget's, not the window's.
    press_escape();
    EXPECT_TRUE(app_state.console_command.empty());

    ui::write_file(made.dir + "/hold", "");
    ui::click("toolbutton_test");
    ASSERT_TRUE(ui::pump_until([&] { return g_file_test((made.dir + "/args.txt").c_str(), G_FILE_TEST_EXISTS); }));
    EXPECT_TRUE(sensitive("toolbutton_stop"));
    g_remove((made.dir + "/hold").c_str());
    ASSERT_TRUE(ui::pump_until(run_finished, 20000));
    EXPECT_FALSE(sensitive("toolbutton_stop")) << "after a run that ended by itself";
    EXPECT_EQ(log_text().find(stopped_line), std::string::npos);

    // A console that cannot be started leaves nothing to stop either.
    g_chmod((made.dir + "/dorvane").c_str(), 0644);
    ui::click("toolbutton_test");
    ASSERT_TRUE(ui::pump_until(run_finished, 20000));
    EXPECT_FALSE(sensitive("toolbutton_stop")) << "after a start failure";
}

TEST(console_stop, a_stopped_batch_scan_is_not_told_as_complete)
{
    console_folder made;
    if (!start_with_console(never_ending, made))
        return;
    ui::folder_answer answer{made.dir};
    ui::click("toolbutton_batch");
    ASSERT_TRUE(answer.answered());
    const std::vector<pid_t> pids = console_pids(made.dir);
    ASSERT_EQ(pids.size(), 2u);
    EXPECT_EQ(ui::status_text(), " Processing...");
    ui::click("toolbutton_stop");
    ASSERT_TRUE(ui::pump_until([] { return app_state.console_command.empty(); }, 20000));
    EXPECT_TRUE(process_state::all_ended(pids));
    EXPECT_EQ(ui::status_text(), " Batch scan stopped");
    EXPECT_TRUE(log_text().ends_with(stopped_line)) << log_text();
}

TEST(console_stop, a_file_dropped_before_the_stopped_run_has_completed_is_attached_not_tested)
{
    // The console never ends while "hold" is there, and ends at once when it is not.
    console_folder made;
    if (!start_with_console("if [ -f hold ]; then\n" + never_ending + "fi\n", made))
        return;
    ui::write_file(made.dir + "/hold", "");
    ui::text_view_set_text("textview_log", "");
    ui::click("toolbutton_test");
    const std::vector<pid_t> pids = console_pids(made.dir);
    ASSERT_EQ(pids.size(), 2u);
    g_remove((made.dir + "/hold").c_str());
    ui::click("toolbutton_stop");
    // The worker ends the console's group by itself; the window, whose loop does not run
    // meanwhile, has not shown the run's completion yet when the drop comes.
    ASSERT_TRUE(wait_for(console_run_worker_done));
    const std::string other = made.dir + "/other.tap";
    ui::write_file(other, "C64-TAPE-RAW\x01");
    ASSERT_TRUE(ui::drop_files(app_state.main_window, {other}));
    EXPECT_EQ(app_state.attached_file, other);
    EXPECT_FALSE(sensitive("toolbutton_test")) << "the stopped run has not completed yet";

    ASSERT_TRUE(ui::pump_until(run_finished, 20000));
    EXPECT_TRUE(process_state::all_ended(pids));
    // The stopped run completed as such, and the drop started no run of its own.
    const std::string log = log_text();
    EXPECT_TRUE(log.ends_with(stopped_line)) << log;
    EXPECT_EQ(log.find(" -t "), log.rfind(" -t ")) << log;
    EXPECT_EQ(log.find("other.tap"), std::string::npos) << log;
}

struct quit_way {
    const char *name;
    void (*leave)();
};

class console_stop_quit : public ::testing::TestWithParam<quit_way> {};

TEST_P(console_stop_quit, asks_then_keeps_the_run_on_cancel_and_stops_it_on_accept)
{
    console_folder made;
    if (!start_with_console(never_ending, made))
        return;
    GtkWidget *window = app_state.main_window;
    g_object_add_weak_pointer(G_OBJECT(window), reinterpret_cast<gpointer *>(&window));
    std::vector<pid_t> pids;
    const int status = main_loop_with([&] {
        ui::click("toolbutton_test");
        pids = console_pids(made.dir);
        ASSERT_EQ(pids.size(), 2u);

        std::string question;
        ui::question_answer("Quit", false, &question);
        GetParam().leave();
        EXPECT_EQ(question, "A console run is still going. Stop it and quit?");
        // Cancel: the run and the window stay.
        EXPECT_TRUE(app_state.console_running);
        EXPECT_TRUE(process_state::alive(pids[0]) && process_state::alive(pids[1]));
        EXPECT_NE(window, nullptr);
        EXPECT_TRUE(sensitive("toolbutton_stop"));

        ui::question_answer("Quit", true);
        GetParam().leave();
        // The main loop ends once the stopped run has completed.
    });
    EXPECT_EQ(status, 0);
    EXPECT_TRUE(process_state::all_ended(pids));
    EXPECT_TRUE(app_state.console_command.empty()) << "the run completed before the program ended";
    const std::string log = log_text();
    EXPECT_TRUE(log.ends_with(stopped_line)) << log;
}

INSTANTIATE_TEST_SUITE_P(ways, console_stop_quit,
                         ::testing::Values(quit_way{"file_quit", quit_from_file_menu},
                                           quit_way{"window_close", close_main_window}),
                         [](const auto &info) { return std::string(info.param.name); });

struct signal_case {
    const char *name;
    int signal_number;
    bool during_a_question;  // arrives while the Quit question waits for an answer
};

class console_stop_signal : public ::testing::TestWithParam<signal_case> {};

TEST_P(console_stop_signal, stops_the_run_without_asking_and_ends_the_program)
{
    console_folder made;
    if (!start_with_console(never_ending, made))
        return;
    std::vector<pid_t> pids;
    const int status = main_loop_with([&] {
        ui::click("toolbutton_test");
        pids = console_pids(made.dir);
        ASSERT_EQ(pids.size(), 2u);
        const int signal_number = GetParam().signal_number;
        if (GetParam().during_a_question) {
            ui::when_window_appears("Quit", [signal_number](GtkWidget *) { kill(getpid(), signal_number); });
            quit_from_file_menu();
        } else {
            kill(getpid(), signal_number);
        }
    });
    EXPECT_EQ(status, 0);
    EXPECT_TRUE(process_state::all_ended(pids));
    EXPECT_EQ(ui::window_titled("Quit"), nullptr);
}

INSTANTIATE_TEST_SUITE_P(signals, console_stop_signal,
                         ::testing::Values(signal_case{"sigterm", SIGTERM, false},
                                           signal_case{"sigint", SIGINT, false},
                                           signal_case{"sighup", SIGHUP, false},
                                           signal_case{"sigterm_during_the_quit_question", SIGTERM, true}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(console_stop, the_stand_in_console_on_a_tape_that_never_ends_is_stopped)
{
    const std::string console = ui::make_temp_dir("console-stop");
    const std::string tapes = ui::make_temp_dir("console-stop-tapes");
    e2e::console_folder_fill(console);
    ui::start_options options;
    options.console_dir = console;
    options.env = {{"TAPHOME", tapes}};
    if (!ui::start_app_for_test(options))
        return;
    // A FIFO whose writer neither writes nor closes: the tape never ends.
    const std::string fifo = tapes + "/never-ends.tap";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const int writer = open(fifo.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(writer, 0);
    attach(fifo);

    ui::click("toolbutton_test");
    pid_t standin = 0;
    ASSERT_TRUE(ui::pump_until(
        [&] {
            for (pid_t child : process_state::children_of(getpid()))
                if (process_state::name_of(child) == "dorvane")
                    standin = child;
            return standin != 0;
        },
        20000));
    ui::click("toolbutton_stop");
    EXPECT_TRUE(ui::pump_until(run_finished, 3000));
    ASSERT_TRUE(ui::pump_until(run_finished, 20000));
    EXPECT_TRUE(process_state::all_ended({standin}));
    EXPECT_TRUE(log_text().ends_with(stopped_line)) << log_text();
    close(writer);
}
