// Console runs against a fake console: Test, Batch, Clean, Convert and Record, what they
// pass to the console, what the window shows during and after a run, and start failures.
#include <glib.h>
#include <glib/gstdio.h>
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "console/console_command.h"
#include "console/console_command_ui.h"
#include "console/console_run_ui.h"
#include "common/app_state.h"
#include "shell/startup.h"
#include "common/ui_helpers.h"
#include "ui_support.h"

namespace {

// A fake console: records its arguments one per line, waits while "hold" exists, writes the
// streams and reports it is given (*.in files), and leaves a cleaned file where an old
// console would, in its working folder.
constexpr const char *fake_console =
    "#!/bin/sh\n"
    ": > args.txt\n"
    "for a in \"$@\"; do printf '%s\\n' \"$a\" >> args.txt; done\n"
    "n=0\n"
    "while [ -f hold ] && [ $n -lt 1500 ]; do sleep 0.02; n=$((n+1)); done\n"
    "[ -f out.in ] && cat out.in\n"
    "[ -f err.in ] && cat err.in >&2\n"
    "[ -f report.in ] && cp report.in dvreport.txt\n"
    "[ -f batch.in ] && cp batch.in dvbatch.txt\n"
    "[ -f prg.in ] && mkdir -p prg && cp prg.in prg/LOADER.prg\n"
    "prev=\n"
    "for a in \"$@\"; do\n"
    "  if [ \"$prev\" = \"-o\" ]; then printf 'cleaned' > \"clean.$(basename \"$a\")\"; fi\n"
    "  prev=$a\n"
    "done\n"
    "exit 0\n";

GtkWidget *widget(const char *name) { return ui::w(name); }
std::string view_text(const char *name) { return ui::text_view_text(name); }
void view_set_text(const char *name, const std::string &text) { ui::text_view_set_text(name, text); }

// Runs the main loop until done() holds or ten seconds have passed.
bool wait_until(const std::function<bool()> &done) { return ui::pump_until(done, 10000); }

// Reads the widget's own flag and not its parents' state, so a control inside an insensitive
// container would still count as sensitive here.
bool sensitive(const char *name) { return gtk_widget_get_sensitive(widget(name)); }

// GTK emits "toggled" from this call only when the state changes, so setting a box to the value it
// already has runs no handler.
void set_toggle(const char *name, bool active)
{
    gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(widget(name)), active);
}

// The combo box holds its text in a child entry. Writing to that child puts the text in as if it
// had been typed, so it need not be one of the listed choices.
void set_additional_parameters(const char *text)
{
    gtk_entry_set_text(GTK_ENTRY(gtk_bin_get_child(GTK_BIN(widget("comboboxentry_additional_params")))), text);
}

void click(const char *name) { ui::click(name); }

// Splits text at line feeds. A final line feed ends the last line and does not open an empty one:
// "a\nb\n" gives {a, b}, "a\n\nb" gives {a, "", b}, and empty text gives no lines. The tests that
// count log lines rely on this, since a log holding one command line and its line feed must count
// as 1.
std::vector<std::string> lines_of(const std::string &text)
{
    std::vector<std::string> lines;
    std::string::size_type start = 0;
    while (start < text.size()) {
        const std::string::size_type end = text.find('\n', start);
        // Text after the last line feed is a line too, so output that was cut short or has no
        // final line feed is not lost.
        if (end == std::string::npos) {
            lines.push_back(text.substr(start));
            break;
        }
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

// One program start per process: the console folder is where the program was started.
// Its name carries blanks and every quoting character, so each run also shows that the
// program path reaches the system as one argument.
struct console_environment : public ::testing::Environment {
    // Static, because the tests have no handle on the environment object. The values are set in
    // SetUp, which the test framework runs once before the first test.
    static std::string root;
    static std::string console_dir;
    static std::string tapes_dir;

    // The folders and the fake program are made before the application starts, so the console
    // folder handed to it is complete from the beginning. Both folders lie under one root and
    // outlast each test, so what a test leaves in them is still there for the next one unless the
    // fixture removes it.
    void SetUp() override
    {
        root = ui::make_temp_dir("console_runs");
        console_dir = join(root, "console it's \"$HOME\" `x` \\");
        tapes_dir = join(root, "tapes");
        g_mkdir(console_dir.c_str(), 0700);
        g_mkdir(tapes_dir.c_str(), 0700);
        write_program(join(console_dir, "dorvane"), fake_console);
        ui::start_options options;
        options.console_dir = console_dir;
        // The file chooser keeps its recently used list under the data folder.
        options.env = {{"TAPHOME", std::nullopt}, {"XDG_DATA_HOME", root}};
        ui::start_app(options);
    }
};
std::string console_environment::root;
std::string console_environment::console_dir;
std::string console_environment::tapes_dir;
::testing::Environment *const environment = ::testing::AddGlobalTestEnvironment(new console_environment);

// The window, app_state and the folders are shared by the whole process, so this fixture puts them
// back to a known state before each test and lets a running console finish after it. An empty
// app_state.console_command is the sign the tests use for "no run is going on"; they pump the main
// loop until it holds, because a run completes through that loop.
class console_runs : public ::testing::Test {
protected:
    const std::string &dir = console_environment::console_dir;
    const std::string &tapes = console_environment::tapes_dir;
    // The attached tape of the current test, and in many tests the last argument the console is
    // expected to receive.
    std::string tape;

    void SetUp() override
    {
        // Clears the inputs and results of the test before. A leftover args.txt would make
        // run_held believe that the console had started, and a leftover dvreport.txt would pass
        // for a new report. The file in prg goes before prg itself, because g_remove deletes a
        // folder only when it is empty. Names that do not exist just fail, which is harmless here.
        for (const char *name : {"args.txt", "hold", "out.in", "err.in", "report.in", "batch.in", "prg.in",
                                 "dvreport.txt", "dvbatch.txt", "prg/LOADER.prg", "prg"})
            g_remove(join(dir, name).c_str());
        // The name holds blanks, an apostrophe, double quotes and a dollar sign, so a slip in
        // quoting would split or change the argument that the tests compare with this path.
        tape = join(tapes, "it's \"a\" $x.tap");
        write_file(tape, "C64-TAPE-RAW\x01");
        // The state is set directly instead of going through the open dialog. The controls are
        // then switched to the set that belongs to an attached file, so that Test, Clean and the
        // others can be clicked.
        app_state.attached_file = tape;
        app_state.last_folder = tapes;
        // Starts as true so that a test can tell a run that clears the flag (Test, Clean, Batch)
        // from one that leaves it alone (Convert, Record).
        app_state.report_shows_release_notes = true;
        app_state.convert_version = 1;
        app_state.record_format = 1;
        controls_set_sensitive(controls_mask_file_attached);
        set_toggle("checkbutton_redirect_console_output", false);
        set_toggle("checkbutton_move_files_after_clean", false);
        set_additional_parameters("");
        view_set_text("textview_log", "");
        view_set_text("textview_report", "");
        // The start failure test takes the execute permission away and leaves it to this line to
        // give it back.
        g_chmod(join(dir, "dorvane").c_str(), 0755);
    }

    // The hold file goes first, in case a failed assertion left the test before the console was
    // released. The script would otherwise wait up to 1500 times 0.02 s, about 30 s, which is
    // longer than the wait below. Waiting here keeps the end of this run from falling into the
    // next test.
    void TearDown() override
    {
        g_remove(join(dir, "hold").c_str());
        EXPECT_TRUE(wait_until([] { return app_state.console_command.empty(); })) << "a run did not complete";
    }

    // Starts an operation with the console held, checks what holds during the run, releases it.
    void run_held(const char *button, const std::function<void()> &during = {})
    {
        // The hold file must exist before the click; otherwise the script could be done before the
        // checks on the running state are made.
        write_file(join(dir, "hold"), "");
        click(button);
        // The script creates args.txt empty and then adds its arguments, so the file's presence
        // shows that the console is running but not that the list is complete. Arguments are
        // therefore read after the run.
        ASSERT_TRUE(wait_until([&] { return g_file_test(join(dir, "args.txt").c_str(), G_FILE_TEST_EXISTS); }));
        for (const char *control : ui::run_controls)
            EXPECT_FALSE(sensitive(control)) << control << " during the run";
        // A default-made std::function is false, so callers with nothing to check during the run
        // leave the argument out.
        if (during)
            during();
        // Releases the script, which then writes its outputs and exits. The controls may be
        // checked as enabled again only after the wait below.
        g_remove(join(dir, "hold").c_str());
        ASSERT_TRUE(wait_until([] { return app_state.console_command.empty(); }));
    }

    // Counts the top-level rows of the PRG list. -1 means that the view has no model at all, which
    // keeps that case apart from an empty list, 0.
    static int prg_rows()
    {
        GtkTreeModel *model = gtk_tree_view_get_model(GTK_TREE_VIEW(widget("treeview_prgfiles")));
        return model ? gtk_tree_model_iter_n_children(model, nullptr) : -1;
    }

    // The arguments as the program received them, after all quoting was undone. If the console
    // never ran, the result is the single entry "<missing>", so a comparison fails with a readable
    // value.
    std::vector<std::string> console_args() const { return lines_of(read_file(join(dir, "args.txt"))); }
};

}  // namespace

// Follows one Test run from end to end: the command composed from the widgets, its copy in the
// log, the arguments that arrive, and the report and PRG list loaded afterwards.
TEST_F(console_runs, test_composes_logs_and_runs_the_command_line)
{
    set_additional_parameters("-20");
    write_file(join(dir, "report.in"), "Report of \xe9t\xe9\n");
    write_file(join(dir, "prg.in"), std::string("\x01\x08", 2));
    // Composed from the same widgets the click will read, so the parameters must be set before
    // this and nothing may be changed in between. The parameters stand between the composed
    // options and the switch with the tape.
    const std::string expected = console_command_compose_from_widgets(false, false) + "-20 -t " +
                                 console_quote_double(tape);
    // rfind with position 0 can match only at the start of the string, so this is a "starts with"
    // test: the line must open with the quoted program path and a blank.
    ASSERT_EQ(expected.rfind(console_quote_single(join(dir, "dorvane")) + " ", 0), 0u) << expected;

    run_held("toolbutton_test", [&] {
        // The report's tape and folder are noted when the run starts.
        EXPECT_EQ(app_state.report_tape_file, tape);
        EXPECT_EQ(app_state.report_dir, tapes);
        EXPECT_FALSE(app_state.report_shows_release_notes);
        // The command line is in the log while the console is still held, so it is written at the
        // start and not together with the results.
        EXPECT_EQ(view_text("textview_log"), expected + "\n");
    });

    const std::vector<std::string> args = console_args();
    // The arguments are counted from the end, because the number of options before them depends on
    // the widgets. The size is asserted first: with fewer than three entries the unsigned
    // subtraction would wrap around.
    ASSERT_GE(args.size(), 3u);
    EXPECT_EQ(args[args.size() - 3], "-20");
    EXPECT_EQ(args[args.size() - 2], "-t");
    EXPECT_EQ(args.back(), tape);
    for (const char *control : ui::run_controls)
        EXPECT_TRUE(sensitive(control)) << control << " after the run";
    // The report is converted from ISO-8859-1 to UTF-8: each byte e9 in the file becomes the two
    // bytes c3 a9 in the view.
    EXPECT_EQ(view_text("textview_report"), "Report of \xc3\xa9t\xc3\xa9\n");
    // The PRG list is refilled from the console's prg folder.
    EXPECT_EQ(prg_rows(), 1);
    // Nothing captured: the log holds the command line only.
    EXPECT_EQ(view_text("textview_log"), expected + "\n");
}

TEST_F(console_runs, captured_output_is_logged_before_errors_only_when_redirected)
{
    write_file(join(dir, "out.in"), "console says hello");
    write_file(join(dir, "err.in"), "console complains");

    struct redirect_case {
        bool redirect;
        bool with_output;
        std::string logged_after_command;
    };
    // The order counts: the case without output deletes the two input files and nothing writes
    // them again, so it has to come last. In the second case neither stream ends in a line feed,
    // yet the expected log has one after each, so the application adds it.
    const redirect_case cases[] = {
        {false, true, ""},
        {true, true, "console says hello\nconsole complains\n"},
        {true, false, ""},  // empty streams add nothing
    };
    for (const redirect_case &c : cases) {
        if (!c.with_output) {
            g_remove(join(dir, "out.in").c_str());
            g_remove(join(dir, "err.in").c_str());
        }
        // Emptied for each case, so that the comparison covers the text of this run alone.
        view_set_text("textview_log", "");
        set_toggle("checkbutton_redirect_console_output", c.redirect);
        // Composed after the toggle is set, so that it is built from the same widget state as the
        // click. The fixture left the additional parameters empty, so "-t" follows the composed
        // options directly.
        const std::string command = console_command_compose_from_widgets(false, false) + "-t " +
                                    console_quote_double(tape) + "\n";
        click("toolbutton_test");
        ASSERT_TRUE(wait_until([] { return app_state.console_command.empty(); }));
        EXPECT_EQ(view_text("textview_log"), command + c.logged_after_command) << c.redirect << c.with_output;
    }
}

// Three runs in a fixed order. The first needs a console folder without dvreport.txt, which holds
// only until a later run has copied report.in there.
TEST_F(console_runs, report_load_failures_show_their_texts)
{
    // No report written by the console.
    click("toolbutton_test");
    ASSERT_TRUE(wait_until([] { return app_state.console_command.empty(); }));
    EXPECT_EQ(view_text("textview_report"), "Could not load the contents of the report");

    // A report that is UTF-8 already is read as the console's ISO-8859-1: shown, not lost.
    write_file(join(dir, "report.in"), "caf\xc3\xa9\n");
    // ISO-8859-1 gives a character to each byte, so the two bytes of the UTF-8 letter are
    // converted one by one: c3 becomes c3 83 and a9 becomes c2 a9. The view shows two odd
    // characters in place of one letter.
    click("toolbutton_test");
    ASSERT_TRUE(wait_until([] { return app_state.console_command.empty(); }));
    EXPECT_EQ(view_text("textview_report"), "caf\xc3\x83\xc2\xa9\n");

    // A report with a NUL byte cannot be shown as text.
    write_file(join(dir, "report.in"), std::string("bad\0report\n", 11));
    // The report was written with an explicit length of 11, 3 + 1 + 6 + 1 bytes. Built from the
    // bare literal, the string would have ended at the NUL and the run would have shown a plain
    // "bad".
    click("toolbutton_test");
    ASSERT_TRUE(wait_until([] { return app_state.console_command.empty(); }));
    EXPECT_EQ(view_text("textview_report"), "Could not convert report contents to UTF-8");
}

TEST_F(console_runs, a_console_that_cannot_be_started_logs_the_failure)
{
    // Found but not executable, then not there at all; logged with or without redirection.
    const std::string program = join(dir, "dorvane");
    // With no execute bit set, the system refuses to run the file even for root, so this case
    // works whoever runs the suite.
    g_chmod(program.c_str(), 0644);
    // Emptied so that finding the tape here afterwards proves that this failed run noted it.
    app_state.report_tape_file.clear();
    click("toolbutton_test");
    ASSERT_TRUE(wait_until([] { return app_state.console_command.empty(); }));
    std::vector<std::string> log = lines_of(view_text("textview_log"));
    // Two lines: the command line, logged as for a run that works, and then the failure.
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[1].rfind("Cannot execute console program: ", 0), 0u) << log[1];
    // Longer than the bare prefix, so a reason follows it.
    EXPECT_GT(log[1].size(), std::string("Cannot execute console program: ").size());
    EXPECT_EQ(view_text("textview_log").back(), '\n');
    // The run still counts as started: its tape is noted and the controls come back.
    EXPECT_EQ(app_state.report_tape_file, tape);
    for (const char *control : ui::run_controls)
        EXPECT_TRUE(sensitive(control)) << control;

    const std::string aside = join(dir, "dorvane.aside");
    ASSERT_EQ(g_rename(program.c_str(), aside.c_str()), 0);
    view_set_text("textview_log", "");
    set_toggle("checkbutton_redirect_console_output", true);
    click("toolbutton_test");
    ASSERT_TRUE(wait_until([] { return app_state.console_command.empty(); }));
    // The program is put back before the checks, because a failed assertion would leave the test
    // here and the fixture restores the program's mode but not its name.
    g_rename(aside.c_str(), program.c_str());
    log = lines_of(view_text("textview_log"));
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[1].rfind("Cannot execute console program: ", 0), 0u) << log[1];
}

// The parameters open a double quote that they do not close, so the command line cannot be split
// into arguments. The user sees the same failure text as for a missing program, and the absence of
// args.txt shows that nothing was started.
TEST_F(console_runs, additional_parameters_that_cannot_be_parsed_are_a_start_failure)
{
    set_additional_parameters("-tol \"15");
    click("toolbutton_test");
    ASSERT_TRUE(wait_until([] { return app_state.console_command.empty(); }));
    const std::vector<std::string> log = lines_of(view_text("textview_log"));
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[1].rfind("Cannot execute console program: ", 0), 0u) << log[1];
    EXPECT_FALSE(g_file_test(join(dir, "args.txt").c_str(), G_FILE_TEST_EXISTS));
}


TEST_F(console_runs, batch_scans_the_chosen_folder_and_leaves_only_open_and_batch_on)
{
    const std::string batch_dir = join(console_environment::root, "batch $dir");
    g_mkdir(batch_dir.c_str(), 0700);
    write_file(join(dir, "batch.in"), "Batch report\n");
    write_file(join(dir, "prg.in"), std::string("\x01\x08", 2));
    set_additional_parameters("-16");
    set_toggle("checkbutton_incsubdirs", true);
    // Values no run in this test could produce, so finding them unchanged at the end shows that
    // the batch run did not touch them.
    app_state.report_tape_file = "/earlier/tape.tap";
    app_state.report_dir = "/earlier";

    // The interactive page is on top: the scan's completion must bring the plain page forward.
    gtk_notebook_set_current_page(GTK_NOTEBOOK(widget("notebook_report")), 1);
    // Makes sure the page really was switched. If page 0 had stayed on top, the check after the
    // scan would pass without proving anything.
    ASSERT_EQ(gtk_notebook_get_current_page(GTK_NOTEBOOK(widget("notebook_report"))), 1);

    // Prepared before the click, because the click opens the folder dialog and this object
    // supplies its answer. The path has a blank and a dollar sign, which must reach the console
    // unchanged.
    ui::folder_answer answer{batch_dir};
    run_held("toolbutton_batch", [&] {
        EXPECT_EQ(ui::status_text(), " Processing...");
        EXPECT_FALSE(app_state.report_shows_release_notes);
    });
    ASSERT_TRUE(answer.answered());
    // The fixture does not reset this box, so the test does; left on, it could add -incsubdirs to
    // a later test's command line.
    set_toggle("checkbutton_incsubdirs", false);

    EXPECT_EQ(app_state.last_folder, batch_dir);
    const std::vector<std::string> args = console_args();
    ASSERT_GE(args.size(), 4u);
    EXPECT_EQ(args[args.size() - 4], "-incsubdirs");
    EXPECT_EQ(args[args.size() - 3], "-16");
    EXPECT_EQ(args[args.size() - 2], "-b");
    EXPECT_EQ(args.back(), batch_dir);
    EXPECT_EQ(ui::status_text(), " Batch scan complete");
    EXPECT_EQ(view_text("textview_report"), "Batch report\n");
    EXPECT_EQ(gtk_notebook_get_current_page(GTK_NOTEBOOK(widget("notebook_report"))), 0);
    // Batch leaves fewer controls enabled than the other runs. The next test is not affected,
    // since the fixture sets the controls again.
    for (const char *control : ui::run_controls) {
        const std::string name = control;
        const bool on = name == "toolbutton_open_file" || name == "menuitem_file_open" || name == "toolbutton_batch";
        EXPECT_EQ(sensitive(control), on) << control;
    }
    // The PRG list was emptied when the scan started and is not refilled after it.
    EXPECT_EQ(prg_rows(), 0);
    // A batch report describes no single tape.
    EXPECT_EQ(app_state.report_tape_file, "/earlier/tape.tap");
    // The scan's folder went into last_folder, while the folder of the report stays the earlier
    // one, in step with the unchanged tape.
    EXPECT_EQ(app_state.report_dir, "/earlier");
}

// Cancel must end the operation before anything is stored or logged. No wait is needed, since no
// run is started.
TEST_F(console_runs, cancelled_batch_dialog_changes_nothing)
{
    ui::folder_answer answer; // no folder: Cancel
    click("toolbutton_batch");
    ASSERT_TRUE(answer.answered());
    EXPECT_EQ(app_state.last_folder, tapes);
    EXPECT_TRUE(app_state.console_command.empty());
    EXPECT_EQ(view_text("textview_log"), "");
    for (const char *control : ui::run_controls)
        EXPECT_TRUE(sensitive(control)) << control;
}

TEST_F(console_runs, convert_and_record_ignore_the_additional_parameters)
{
    struct tail_case {
        const char *button;
        int convert_version;
        int record_format;
        const char *switch_text;
    };
    // One row for each value of the two settings: convert version 1 gives -ct1 and 0 gives -ct0;
    // record format 1 gives -wav and 0 gives -au. The setting that a button does not use stays at
    // 1.
    const tail_case cases[] = {
        {"menutoolbutton_convert", 1, 1, "-ct1"},
        {"menutoolbutton_convert", 0, 1, "-ct0"},
        {"menutoolbutton_recordaudio", 1, 1, "-wav"},
        {"menutoolbutton_recordaudio", 1, 0, "-au"},
    };
    set_additional_parameters("-20");
    for (const tail_case &c : cases) {
        app_state.convert_version = c.convert_version;
        app_state.record_format = c.record_format;
        view_set_text("textview_log", "");
        run_held(c.button);
        const std::vector<std::string> args = console_args();
        ASSERT_GE(args.size(), 2u);
        EXPECT_EQ(args[args.size() - 2], c.switch_text);
        EXPECT_EQ(args.back(), tape);
        // Looks through the whole list, since the parameter must not turn up among the earlier
        // options either.
        for (const std::string &arg : args)
            EXPECT_NE(arg, "-20") << c.switch_text;
        const std::string log = view_text("textview_log");
        // The last three characters are the quote that closes the tape name, the blank and the
        // line feed.
        EXPECT_EQ(log.substr(log.size() - 3), "\" \n") << "the tail ends with one blank: " << log;
        for (const char *control : ui::run_controls)
            EXPECT_TRUE(sensitive(control)) << control;
    }
}

TEST_F(console_runs, convert_reports_on_the_converted_file_and_keeps_the_release_notes_flag)
{
    const std::string dump = join(tapes, "x.dmp");
    write_file(dump, "DC2N-TAP-RAW");
    app_state.attached_file = dump;
    write_file(join(dir, "report.in"), "converted report\n");
    run_held("menutoolbutton_convert");
    EXPECT_EQ(app_state.report_tape_file, join(tapes, "converted.x.tap"));
    EXPECT_EQ(app_state.report_dir, tapes);
    EXPECT_TRUE(app_state.report_shows_release_notes);
    EXPECT_EQ(view_text("textview_report"), "converted report\n");
}

// The console is given a report to write and the view already holds another one, so a load after
// recording would show up as changed text.
TEST_F(console_runs, record_leaves_the_report_and_its_tape_alone)
{
    set_toggle("checkbutton_sine", true);
    app_state.report_tape_file = "/earlier/tape.tap";
    app_state.report_dir = "/earlier";
    view_set_text("textview_report", "earlier report");
    write_file(join(dir, "report.in"), "a report the record run must not show\n");
    run_held("menutoolbutton_recordaudio");
    // The fixture does not reset this box either; without this line later runs could carry -sine.
    set_toggle("checkbutton_sine", false);

    const std::vector<std::string> args = console_args();
    EXPECT_NE(std::find(args.begin(), args.end(), "-sine"), args.end());
    EXPECT_EQ(app_state.report_tape_file, "/earlier/tape.tap");
    EXPECT_EQ(app_state.report_dir, "/earlier");
    EXPECT_EQ(view_text("textview_report"), "earlier report");
    EXPECT_TRUE(app_state.report_shows_release_notes);
}

TEST_F(console_runs, clean_names_the_cleaned_tape_and_moves_it_when_asked)
{
    set_additional_parameters("-20");
    // The expected name is "clean." in front of the tape's file name, in the tape's folder. It is
    // deleted first because the tapes folder is kept between tests and the first half checks that
    // the file is absent.
    const std::string cleaned = join(tapes, "clean.it's \"a\" $x.tap");
    g_remove(cleaned.c_str());

    // Without the move the cleaned file stays where the console left it.
    run_held("toolbutton_clean");
    std::vector<std::string> args = console_args();
    ASSERT_GE(args.size(), 3u);
    EXPECT_EQ(args[args.size() - 3], "-20");
    EXPECT_EQ(args[args.size() - 2], "-o");
    EXPECT_EQ(args.back(), tape);
    // The report names the cleaned tape in the tape's own folder even when the move is off and the
    // file itself stays in the console folder.
    EXPECT_EQ(app_state.report_tape_file, cleaned);
    EXPECT_EQ(app_state.report_dir, tapes);
    EXPECT_FALSE(app_state.report_shows_release_notes);
    EXPECT_FALSE(g_file_test(cleaned.c_str(), G_FILE_TEST_EXISTS));
    EXPECT_TRUE(g_file_test(join(dir, "clean.it's \"a\" $x.tap").c_str(), G_FILE_TEST_EXISTS));

    // The second run makes the cleaned file anew in the console folder, and this time it has to
    // end up beside the tape and be gone from where it was made.
    set_toggle("checkbutton_move_files_after_clean", true);
    run_held("toolbutton_clean");
    EXPECT_EQ(read_file(cleaned), "cleaned");
    EXPECT_FALSE(g_file_test(join(dir, "clean.it's \"a\" $x.tap").c_str(), G_FILE_TEST_EXISTS));
}

TEST_F(console_runs, clean_of_a_tape_in_the_console_folder_keeps_the_cleaned_file)
{
    // Console and tape share a folder: the cleaned file is already in place and must survive the move.
    const std::string local = join(dir, "game.tap");
    write_file(local, "C64-TAPE-RAW");
    // last_folder still names the tapes folder, so the path expected below also shows that the
    // cleaned file's place follows the tape and not the folder used last.
    app_state.attached_file = local;
    set_toggle("checkbutton_move_files_after_clean", true);
    run_held("toolbutton_clean");
    EXPECT_EQ(app_state.report_tape_file, join(dir, "clean.game.tap"));
    // The source and the target of the move are the same path here. Reading the content back shows
    // that the file was neither deleted nor emptied.
    EXPECT_EQ(read_file(join(dir, "clean.game.tap")), "cleaned");
}

TEST_F(console_runs, window_keeps_working_while_the_console_runs)
{
    // The timer writes to this variable through a pointer, as a plain C callback cannot capture.
    // The callback returns FALSE, so it fires once and the source is gone.
    bool timer_ran = false;
    run_held("toolbutton_test", [&] {
        // The main loop still dispatches: a timer fires and the status bar repaints.
        g_timeout_add(
            10, [](gpointer flag) -> gboolean { *static_cast<bool *>(flag) = true; return FALSE; }, &timer_ran);
        EXPECT_TRUE(wait_until([&] { return timer_ran; }));
        EXPECT_TRUE(app_state.console_running);
        status_set(" still here");
        EXPECT_EQ(ui::status_text(), " still here");
    });
}


namespace {

// Emits a drop of uri_text on the main window, as GTK does once the data has arrived.
void drop(const std::string &uri_text, gint format = 8)
{
    // Filled in by hand, since no real drag takes place. Starting from zeros matters: the setter
    // below would otherwise find a stray data pointer in the structure.
    GtkSelectionData data{};
    data.display = gdk_display_get_default();
    data.selection = gdk_atom_intern_static_string("XdndSelection");
    data.target = gdk_atom_intern_static_string("text/uri-list");
    gtk_selection_data_set(&data, gdk_atom_intern_static_string("text/uri-list"), format,
                           reinterpret_cast<const guchar *>(uri_text.data()), static_cast<gint>(uri_text.size()));
    // Handlers run inside this call, so when drop returns, the file is attached and a test run, if
    // one is due, has been started. The callers check right after it without waiting.
    g_signal_emit_by_name(app_state.main_window, "drag-data-received", nullptr, 0, 0, &data, 0u, 0u);
    // gtk_selection_data_set made its own copy of the bytes. The structure is on the stack and is
    // not released through GTK, so the copy is freed here.
    g_free(const_cast<guchar *>(gtk_selection_data_get_data(&data)));
}

// The path must be absolute, because g_filename_to_uri returns null for a relative one. Special
// characters are escaped: "first #1.tap" ends the URI as first%20%231.tap, and a byte e9 becomes
// %E9.
std::string uri_of(const std::string &path)
{
    gchar *uri = g_filename_to_uri(path.c_str(), nullptr, nullptr);
    std::string result(uri);
    g_free(uri);
    return result;
}

}  // namespace

TEST_F(console_runs, drop_attaches_the_first_file_and_tests_it)
{
    // Begins with the controls of an empty window, so that finding them enabled at the end is the
    // work of the drop.
    controls_set_sensitive(controls_mask_nothing_attached);
    const std::string dropped_dir = join(console_environment::root, "dropped here");
    g_mkdir(dropped_dir.c_str(), 0700);
    const std::string first = join(dropped_dir, "first #1.tap");
    const std::string second = join(tapes, "second.tap");
    write_file(first, "C64-TAPE-RAW");
    write_file(second, "C64-TAPE-RAW");

    // A URI list has one entry per line, each ended by CR LF. The second file exists and could be
    // attached, so taking the first is a choice and not the only possibility.
    drop(uri_of(first) + "\r\n" + uri_of(second) + "\r\n");
    EXPECT_EQ(app_state.attached_file, first);
    EXPECT_EQ(app_state.last_folder, dropped_dir);
    EXPECT_EQ(ui::status_text(), " Attached file: first #1.tap");
    // Test started at once: its command line is already in the log.
    const std::vector<std::string> log = lines_of(view_text("textview_log"));
    ASSERT_EQ(log.size(), 1u);
    const std::string tail = " -t " + console_quote_double(first);
    // Guards the subtraction below: a log line shorter than the tail would make the start position
    // wrap around.
    ASSERT_GT(log[0].size(), tail.size());
    EXPECT_EQ(log[0].substr(log[0].size() - tail.size()), tail);

    ASSERT_TRUE(wait_until([] { return app_state.console_command.empty(); }));
    EXPECT_EQ(console_args().back(), first);
    EXPECT_EQ(app_state.report_tape_file, first);
    EXPECT_EQ(app_state.report_dir, dropped_dir);
    for (const char *control : ui::run_controls)
        EXPECT_TRUE(sensitive(control)) << control;
}

// A drop in the middle of a run changes the attached file but not the run. The report still
// belongs to the first tape, because its name was noted at the start, and the controls stay off
// until the console is done.
TEST_F(console_runs, drop_during_a_run_attaches_without_testing)
{
    const std::string other = join(tapes, "other.tap");
    write_file(other, "C64-TAPE-RAW");
    run_held("toolbutton_test", [&] {
        // Compared after the drop: a second command line would show that a test had been started.
        const std::string log_before = view_text("textview_log");
        drop(uri_of(other) + "\r\n");
        EXPECT_EQ(app_state.attached_file, other);
        EXPECT_EQ(ui::status_text(), " Attached file: other.tap");
        EXPECT_EQ(view_text("textview_log"), log_before);
        for (const char *control : ui::run_controls)
            EXPECT_FALSE(sensitive(control)) << control << " right after the drop";
    });
    // The run that was going on was the only one.
    EXPECT_EQ(console_args().back(), tape);
    EXPECT_EQ(app_state.report_tape_file, tape);
    EXPECT_EQ(lines_of(view_text("textview_log")).size(), 1u);
    for (const char *control : ui::run_controls)
        EXPECT_TRUE(sensitive(control)) << control << " after the run";
}

TEST_F(console_runs, file_name_that_is_not_utf8_is_shown_and_passed_unchanged)
{
    // Old tape collections carry ISO-8859-1 names: the console gets the bytes, the status bar
    // and the log show them readably instead of dropping the text.
    const std::string latin1 = join(tapes, "caf\xe9.tap");
    write_file(latin1, "C64-TAPE-RAW");
    // The URI carries the raw byte as %E9, so the path the application decodes has the single byte
    // e9 again and is not valid UTF-8.
    drop(uri_of(latin1) + "\r\n");
    EXPECT_EQ(app_state.attached_file, latin1);
    EXPECT_EQ(ui::status_text(), " Attached file: caf\xc3\xa9.tap");
    const std::vector<std::string> log = lines_of(view_text("textview_log"));
    ASSERT_EQ(log.size(), 1u);
    // Log and console differ on purpose: the log shows the letter as c3 a9, while args.txt,
    // checked below, has the byte e9 with which the file can be opened.
    EXPECT_TRUE(log[0].ends_with(" -t \"" + join(tapes, "caf\xc3\xa9.tap") + "\"")) << log[0];

    ASSERT_TRUE(wait_until([] { return app_state.console_command.empty(); }));
    EXPECT_EQ(console_args().back(), latin1);
}

TEST_F(console_runs, drop_of_something_that_is_not_a_local_file_attaches_nothing)
{
    struct drop_case {
        const char *what;
        std::string data;
        gint format;
    };
    const drop_case cases[] = {
        {"remote file", "http://example.org/game.tap\r\n", 8},
        {"not a URI list", "", 8},
        {"wrong unit size", uri_of(join(tapes, "x.tap")) + "\r\n", 16},
    };
    for (const drop_case &c : cases) {
        // An accepted drop would attach the file and log a command line within this call, so the
        // checks can follow at once. The third case has a proper local URI and differs only in its
        // unit of 16 bits instead of 8.
        drop(c.data, c.format);
        EXPECT_EQ(app_state.attached_file, tape) << c.what;
        EXPECT_EQ(app_state.last_folder, tapes) << c.what;
        EXPECT_TRUE(app_state.console_command.empty()) << c.what;
        EXPECT_EQ(view_text("textview_log"), "") << c.what;
    }
}

namespace {

// What the open dialog showed and how it is to be answered.
struct open_answer {
    // inputs
    std::string select;          // file to confirm; empty cancels
    std::string probe;           // a file whose strip shows "---" three times
    int filter_to_confirm = -1;  // filter index made active before confirming, -1 keeps it
    std::string expected_kind;   // strip value for select
    // seen in the dialog
    std::string title;
    std::vector<std::string> filter_names;
    std::string active_filter;
    std::string first_folder;
    std::vector<std::string> strip_for_select;
    std::vector<std::string> strip_for_probe;
    // progress
    int step = 0;
    // Timer calls so far, counted over all steps together and compared with one common limit.
    int ticks = 0;
    // True after the answer the test asked for, a wanted Cancel included. It stays false when a
    // file was to be confirmed and the time ran out.
    bool answered = false;
};

// Reads the value labels from the strip below the file list, which are its children 1, 4 and 7.
// The result is in strip order, such as {"Standard TAP v 1", "Commodore 64", "PAL"}, and empty
// when the dialog has no strip.
std::vector<std::string> strip_values(GtkFileChooser *chooser)
{
    std::vector<std::string> values;
    GtkWidget *strip = gtk_file_chooser_get_extra_widget(chooser);
    if (!strip)
        return values;
    GList *children = gtk_container_get_children(GTK_CONTAINER(strip));
    int i = 0;
    for (GList *l = children; l; l = l->next, ++i)
        if (i == 1 || i == 4 || i == 7)
            values.push_back(gtk_label_get_text(GTK_LABEL(l->data)));
    // The list belongs to the caller but the widgets in it do not, so the list alone is freed.
    g_list_free(children);
    return values;
}

// False also when nothing is selected, as the chooser then gives null. Selecting takes effect some
// time after the request, so the callers ask again on each timer call.
bool selected_is(GtkFileChooser *chooser, const std::string &path)
{
    gchar *file = gtk_file_chooser_get_filename(chooser);
    const bool same = file && path == file;
    g_free(file);
    return same;
}

// Timer callback that works through the open dialog one step per call: select the file, read its
// strip, select the probe, read that strip, select the file again and confirm. Returning TRUE asks
// for another call and FALSE ends the timer. A step moves on only when its effect is visible,
// because the chooser updates selection and strip from the main loop, which cannot run while this
// function waits.
gboolean answer_open_dialog(gpointer data)
{
    auto *a = static_cast<open_answer *>(data);
    GtkWidget *dialog = ui::file_dialog_shown();
    if (!dialog)
        return TRUE;
    GtkFileChooser *chooser = GTK_FILE_CHOOSER(dialog);
    // At one call every 50 ms, 400 calls are about 20 s when the scale is 1. The limit turns a
    // dialog that never gets there into a failed test instead of a hang.
    const int tick_limit = 400 * ui::wait_scale();
    if (a->step == 0) {
        GtkFileFilter *active = gtk_file_chooser_get_filter(chooser);
        a->active_filter = active ? gtk_file_filter_get_name(active) : "";
        gchar *folder = gtk_file_chooser_get_current_folder(chooser);
        a->first_folder = folder ? folder : "";
        g_free(folder);
        // The dialog shows the folder it opens in once it has arrived there.
        if (a->first_folder.empty() && ++a->ticks <= tick_limit)
            return TRUE;
    }
    // Cancels for two reasons, told apart by answered: an empty select asked for it, while a
    // timeout with a file to pick counts as not answered. A dialog whose folder never arrives
    // comes through here too, once its ticks pass the limit.
    if (++a->ticks > tick_limit || a->select.empty()) {
        gtk_dialog_response(GTK_DIALOG(dialog), GTK_RESPONSE_CANCEL);
        a->answered = a->select.empty();
        return FALSE;
    }
    switch (a->step) {
    case 0: {
        a->title = gtk_window_get_title(GTK_WINDOW(dialog));
        GSList *filters = gtk_file_chooser_list_filters(chooser);
        for (GSList *l = filters; l; l = l->next)
            a->filter_names.push_back(gtk_file_filter_get_name(GTK_FILE_FILTER(l->data)));
        g_slist_free(filters);
        gtk_file_chooser_select_filename(chooser, a->select.c_str());
        a->step = 1;
        return TRUE;
    }
    case 1:
        // The strip can lag behind the selection, so both must match before the values are
        // recorded; otherwise the strip of no file or of another file could be taken.
        if (!selected_is(chooser, a->select) || strip_values(chooser).at(0) != a->expected_kind)
            return TRUE;
        a->strip_for_select = strip_values(chooser);
        gtk_file_chooser_select_filename(chooser, a->probe.c_str());
        a->step = 2;
        return TRUE;
    case 2:
        // The first file's kind is not "---", so seeing the dashes proves that the strip was
        // updated for the probe.
        if (!selected_is(chooser, a->probe) || strip_values(chooser).at(0) != "---")
            return TRUE;
        a->strip_for_probe = strip_values(chooser);
        // The filter is picked by its place in the chooser's list, and the pointers in that list
        // stay the chooser's own. The file is selected again afterwards, since the probe is the
        // current selection at this point.
        if (a->filter_to_confirm >= 0) {
            GSList *filters = gtk_file_chooser_list_filters(chooser);
            gtk_file_chooser_set_filter(chooser, GTK_FILE_FILTER(g_slist_nth_data(filters, a->filter_to_confirm)));
            g_slist_free(filters);
        }
        gtk_file_chooser_select_filename(chooser, a->select.c_str());
        a->step = 3;
        return TRUE;
    default:
        if (!selected_is(chooser, a->select))
            return TRUE;
        gtk_dialog_response(GTK_DIALOG(dialog), GTK_RESPONSE_OK);
        a->answered = true;
        return FALSE;
    }
}

}  // namespace

TEST_F(console_runs, open_dialog_describes_attaches_and_remembers_filter_and_folder)
{
    controls_set_sensitive(controls_mask_nothing_attached);
    const std::string pick_dir = join(console_environment::root, "pick");
    g_mkdir(pick_dir.c_str(), 0700);
    const std::string standard = join(pick_dir, "standard.tap");
    // "C64-TAPE-RAW", version 1, C64, PAL, reserved 0, size 4.
    write_file(standard, std::string("C64-TAPE-RAW\x01\x00\x00\x00\x04\x00\x00\x00\x30\x30\x30\x30", 24));
    // Just the 12 bytes of the signature with no version or size after them, so the strip has
    // nothing to describe and shows dashes.
    const std::string short_file = join(pick_dir, "short.tap");
    write_file(short_file, "C64-TAPE-RAW");
    app_state.last_folder = tapes;

    open_answer first;
    first.select = standard;
    first.probe = short_file;
    first.filter_to_confirm = 1;
    first.expected_kind = "Standard TAP v 1";
    // The timer has to be in place before the click, because the dialog is shown and answered
    // while the click is still being handled. The answer object must live until then, as the timer
    // holds its address.
    g_timeout_add(50, answer_open_dialog, &first);
    click("toolbutton_open_file");
    ASSERT_TRUE(first.answered) << "stuck at step " << first.step;

    EXPECT_EQ(first.title, "Select a tape image");
    const std::vector<std::string> names = {"  All supported types (*.TAP, *.DMP) ", "  TAP image files (*.TAP) ",
                                            "  DC2N image files (*.DMP) ", "  All files (*.*) "};
    EXPECT_EQ(first.filter_names, names);
    // The filter confirmed last carries over to the next dialog, so this holds as long as no
    // earlier test has confirmed another one.
    EXPECT_EQ(first.active_filter, names[0]);
    EXPECT_EQ(first.first_folder, tapes);
    EXPECT_EQ(first.strip_for_select, (std::vector<std::string>{"Standard TAP v 1", "Commodore 64", "PAL"}));
    EXPECT_EQ(first.strip_for_probe, (std::vector<std::string>{"---", "---", "---"}));

    EXPECT_EQ(app_state.attached_file, standard);
    EXPECT_EQ(app_state.last_folder, pick_dir);
    EXPECT_EQ(ui::status_text(), " Attached file: standard.tap");
    for (const char *control : ui::run_controls)
        EXPECT_TRUE(sensitive(control)) << control;
    // The dialog starts no run.
    EXPECT_TRUE(app_state.console_command.empty());

    // The next dialog opens where the user was, with the filter confirmed last; cancelling changes nothing.
    open_answer second;
    g_timeout_add(50, answer_open_dialog, &second);
    // A marker text: any attachment would overwrite it with the file's name.
    status_set(" before");
    gtk_menu_item_activate(GTK_MENU_ITEM(widget("menuitem_file_open")));
    ASSERT_TRUE(second.answered);
    EXPECT_EQ(second.active_filter, names[1]);
    EXPECT_EQ(second.first_folder, pick_dir);
    EXPECT_EQ(app_state.attached_file, standard);
    EXPECT_EQ(ui::status_text(), " before");
}

namespace {

// Picks a file from the open dialog's "Recently Used" list, as a user who clicks that place does.
struct recent_answer {
    std::string select;
    int step = 0;
    int ticks = 0;
    bool answered = false;
};

// Depth-first search that tests a widget before its children and stops at the first match; null
// when nothing matches.
GtkWidget *find_descendant(GtkWidget *widget, const std::function<bool(GtkWidget *)> &match)
{
    if (match(widget))
        return widget;
    GtkWidget *found = nullptr;
    if (GTK_IS_CONTAINER(widget)) {
        GList *children = gtk_container_get_children(GTK_CONTAINER(widget));
        for (GList *l = children; l && !found; l = l->next)
            found = find_descendant(GTK_WIDGET(l->data), match);
        g_list_free(children);
    }
    return found;
}

// Timer callback in three steps: wait for the first folder and switch to the recent list, pick its
// first row, then confirm once the chooser reports the wanted path. It goes back to the second
// step when another path, or none, is selected.
gboolean answer_from_recent(gpointer data)
{
    auto *a = static_cast<recent_answer *>(data);
    GtkWidget *dialog = ui::file_dialog_shown();
    if (!dialog)
        return TRUE;
    GtkFileChooser *chooser = GTK_FILE_CHOOSER(dialog);
    if (++a->ticks > 400 * ui::wait_scale()) {
        gtk_dialog_response(GTK_DIALOG(dialog), GTK_RESPONSE_CANCEL);
        return FALSE;
    }
    if (a->step == 0) {
        // The dialog is in the folder it opens in first, as the user sees it before a click:
        // a folder arriving after the switch would fill the list with its files instead.
        gchar *opened_in = gtk_file_chooser_get_current_folder(chooser);
        g_free(opened_in);
        if (!opened_in)
            return TRUE;
        // The inner widget is found by its type name, because GTK does not make this type public.
        // It owns the key binding signal "recent-shortcut", which switches to the recent list
        // without a click on the place.
        GtkWidget *chooser_widget = find_descendant(dialog, [](GtkWidget *w) {
            return g_str_equal(G_OBJECT_TYPE_NAME(w), "GtkFileChooserDefault");
        });
        if (!chooser_widget)
            return TRUE;
        g_signal_emit_by_name(chooser_widget, "recent-shortcut");
        a->step = 1;
        return TRUE;
    }
    if (a->step == 1) {
        // The file list is the tree view with the Name, Size and Modified columns.
        GtkWidget *files = find_descendant(dialog, [](GtkWidget *w) {
            // The places list is a tree view as well, so the number of columns decides; a hidden
            // view is passed over.
            if (!GTK_IS_TREE_VIEW(w) || !gtk_widget_get_visible(w))
                return false;
            GList *columns = gtk_tree_view_get_columns(GTK_TREE_VIEW(w));
            const bool many = g_list_length(columns) >= 3;
            g_list_free(columns);
            return many;
        });
        GtkTreeModel *model = files ? gtk_tree_view_get_model(GTK_TREE_VIEW(files)) : nullptr;
        if (!model || gtk_tree_model_iter_n_children(model, nullptr) < 1)
            return TRUE;
        // Takes the first row whatever it is; the next step compares the path and picks again if
        // it is not the wanted one.
        GtkTreePath *path = gtk_tree_path_new_first();
        gtk_tree_selection_select_path(gtk_tree_view_get_selection(GTK_TREE_VIEW(files)), path);
        gtk_tree_path_free(path);
        a->step = 2;
        return TRUE;
    }
    if (!selected_is(chooser, a->select)) {
        // The list shows the recent files only once they are all loaded; a row picked in the
        // list shown before is gone then: pick again from the list shown now.
        a->step = 1;
        return TRUE;
    }
    // A chooser showing the recent list reports no current folder. Confirming only in that state
    // makes sure the test covers a pick where the folder has to come from the file itself.
    gchar *folder = gtk_file_chooser_get_current_folder(chooser);
    const bool without_folder = folder == nullptr;
    g_free(folder);
    if (!without_folder)
        return TRUE;
    gtk_dialog_response(GTK_DIALOG(dialog), GTK_RESPONSE_OK);
    a->answered = true;
    return FALSE;
}

}  // namespace

TEST_F(console_runs, file_picked_from_recently_used_makes_its_own_folder_the_last_folder)
{
    const std::string elsewhere = join(console_environment::root, "elsewhere");
    g_mkdir(elsewhere.c_str(), 0700);
    const std::string picked = join(elsewhere, "recent.tap");
    write_file(picked, std::string("C64-TAPE-RAW\x01\x00\x00\x00\x04\x00\x00\x00\x30\x30\x30\x30", 24));
    gchar *uri = g_filename_to_uri(picked.c_str(), nullptr, nullptr);
    gtk_recent_manager_add_item(gtk_recent_manager_get_default(), uri);
    g_free(uri);
    // Different from the folder of the picked file, so the final check can tell the two apart.
    app_state.last_folder = tapes;

    recent_answer answer;
    answer.select = picked;
    g_timeout_add(50, answer_from_recent, &answer);
    click("toolbutton_open_file");
    ASSERT_TRUE(answer.answered) << "stuck at step " << answer.step;

    EXPECT_EQ(app_state.attached_file, picked);
    // Not the folder of the tape attached before: the tools write beside the tape they were given.
    EXPECT_EQ(app_state.last_folder, elsewhere);
}

TEST_F(console_runs, batch_folder_picked_from_recently_used_is_scanned)
{
    const std::string batch_dir = join(console_environment::root, "recent batch");
    g_mkdir(batch_dir.c_str(), 0700);
    // The folder chooser lists the folders of the files used recently.
    const std::string used = join(batch_dir, "used.tap");
    write_file(used, "C64-TAPE-RAW\x01");
    gchar *uri = g_filename_to_uri(used.c_str(), nullptr, nullptr);
    gtk_recent_manager_add_item(gtk_recent_manager_get_default(), uri);
    g_free(uri);

    recent_answer answer;
    answer.select = batch_dir;
    g_timeout_add(50, answer_from_recent, &answer);
    // The dialog is answered during the click inside run_held, with the hold file already in
    // place. The console then starts on the picked folder and waits as in the other runs.
    run_held("toolbutton_batch");
    ASSERT_TRUE(answer.answered) << "stuck at step " << answer.step;

    EXPECT_EQ(app_state.last_folder, batch_dir);
    const std::vector<std::string> args = console_args();
    ASSERT_GE(args.size(), 2u);
    EXPECT_EQ(args[args.size() - 2], "-b");
    EXPECT_EQ(args.back(), batch_dir);
}
