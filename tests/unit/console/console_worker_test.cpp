// Running the console program: argument splitting, working folder, capture, start failures,
// the move step and the hand-over of the outcome to the main thread.
#include "console/console_worker.h"

#include <glib.h>
#include <glib/gstdio.h>
#include <gtest/gtest.h>

#include <unistd.h>

#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "console/console_command.h"
#include "common/app_state.h"
#include "common/file_writer.h"
#include "scratch_dir.h"
#include "small_fs.h"
#include "test_files.h"
#include "wait_for.h"

namespace {

// A console folder holding a fake "dorvane" that records its arguments one per line and the
// folder it was started in, and writes to both output streams.
class console_worker_test : public ::testing::Test {
protected:
    scratch_dir folder{"console-worker"};
    // Members are initialised in declaration order, so folder has to stand above dir, whose
    // initialiser calls it.
    std::string dir = folder.path();
    std::string program;

    void SetUp() override
    {
        program = join(dir, "dorvane");
        // The redirections use relative names, so args.txt and cwd.txt land in whatever folder the
        // script was started in. The texts end without a newline so that captured output can be
        // compared exactly, and the exit status is nonzero to show that it does not count as a
        // failure.
        write_program(program,
                      "#!/bin/sh\n"
                      "for a in \"$@\"; do printf '%s\\n' \"$a\"; done > args.txt\n"
                      "pwd > cwd.txt\n"
                      "printf 'standard output'\n"
                      "printf 'standard error' >&2\n"
                      "exit 3\n");
    }

    // The tail goes into the command line as raw text, so the caller quotes it; the program path
    // is quoted here. Post steps, stop and outcome slot stay at their defaults until a test sets
    // them.
    console_run run_of(const std::string &tail, bool capture) const
    {
        console_run run;
        run.command_line = console_quote_single(program) + " " + tail;
        run.working_dir = dir;
        run.capture = capture;
        run.thread_name = "test_activate";
        return run;
    }
};

}  // namespace

TEST_F(console_worker_test, arguments_reach_the_console_unchanged_without_a_shell)
{
    // Quotes, a variable, backticks, a backslash, a double blank, a line break, a byte that is not
    // valid UTF-8 and shell operators: a shell or a careless splitter would change or break up at
    // least one of them.
    const std::vector<std::string> paths = {
        "/tapes/x.tap",
        "/tapes/it's \"here\".tap",
        "/tapes/$HOME `id` \\n.tap",
        "/tapes/two  blanks\nnewline.tap",
        "/tapes/caf\xe9.tap",
        "/tapes/;rm -rf x|&.tap",
    };
    for (const std::string &path : paths) {
        const console_run run = run_of("-doprg -t " + console_quote_double(path), true);
        console_run_execute(run);
        // The script truncates args.txt on each run and ends each argument with a newline. A path
        // split at its blanks would therefore show up as extra lines, while the line break inside
        // a path simply appears as part of the text.
        EXPECT_EQ(read_file(join(dir, "args.txt")), "-doprg\n-t\n" + path + "\n") << path;
    }
}

TEST_F(console_worker_test, console_starts_in_the_working_folder)
{
    console_run_execute(run_of("-t \"x\"", false));
    // pwd prints an absolute path, so the expected one is made absolute too; the returned string
    // belongs to the caller and is freed below.
    gchar *canonical = g_canonicalize_filename(dir.c_str(), nullptr);
    EXPECT_EQ(read_file(join(dir, "cwd.txt")), std::string(canonical) + "\n");
    g_free(canonical);
}

TEST_F(console_worker_test, capture_collects_both_streams_and_ignores_the_exit_status)
{
    const console_run_outcome captured = console_run_execute(run_of("-t \"x\"", true));
    EXPECT_TRUE(captured.output_set);
    EXPECT_EQ(captured.output, "standard output");
    EXPECT_TRUE(captured.errors_set);
    EXPECT_EQ(captured.errors, "standard error");

    // The same script still writes to both streams here, so the cleared flags come from capture
    // being off, not from a silent program.
    const console_run_outcome uncaptured = console_run_execute(run_of("-t \"x\"", false));
    EXPECT_FALSE(uncaptured.output_set);
    EXPECT_FALSE(uncaptured.errors_set);
}

TEST_F(console_worker_test, a_console_that_cannot_start_gives_the_start_failure)
{
    struct failure_case {
        const char *what;
        std::string command_line;
    };
    // The first two name something that cannot be executed; the last two give no usable argument
    // list, so they fail before there is a program to launch.
    const failure_case cases[] = {
        {"missing program", console_quote_single(join(dir, "missing")) + " -t \"x\""},
        {"folder as program", console_quote_single(dir) + " -t \"x\""},
        {"unbalanced quote in the parameters", console_quote_single(program) + " -t \"x"},
        {"empty command line", ""},
    };
    for (const failure_case &c : cases) {
        console_run run;
        run.command_line = c.command_line;
        run.working_dir = dir;
        // A start failure fills errors even with capture off, unlike a successful uncaptured run,
        // which leaves errors_set false.
        for (bool capture : {false, true}) {
            run.capture = capture;
            const console_run_outcome outcome = console_run_execute(run);
            EXPECT_FALSE(outcome.output_set) << c.what;
            EXPECT_TRUE(outcome.errors_set) << c.what;
            const std::string prefix = "Cannot execute console program: ";
            // Searching backwards from position 0 can match at the very start or not at all, so 0
            // means the text begins with the prefix. The size check then demands a reason after
            // it.
            EXPECT_EQ(outcome.errors.rfind(prefix, 0), 0u) << c.what << ": " << outcome.errors;
            EXPECT_GT(outcome.errors.size(), prefix.size()) << c.what;
        }
    }
}

TEST_F(console_worker_test, a_working_folder_that_does_not_exist_gives_the_start_failure)
{
    console_run run = run_of("-t \"x\"", true);
    // The program itself is valid, so the failure can come from the folder alone.
    run.working_dir = join(dir, "gone");
    const console_run_outcome outcome = console_run_execute(run);
    EXPECT_TRUE(outcome.errors_set);
    EXPECT_EQ(outcome.errors.rfind("Cannot execute console program: ", 0), 0u) << outcome.errors;
}

TEST_F(console_worker_test, move_step_replaces_the_destination_and_removes_the_source)
{
    const std::string out_dir = join(dir, "out");
    g_mkdir(out_dir.c_str(), 0700);
    const std::string source = join(dir, "clean.game.tap");
    const std::string destination = join(out_dir, "clean.game.tap");
    write_file(source, "cleaned");
    write_file(destination, "old");

    console_run run = run_of("-o \"game.tap\"", false);
    // Source first, then destination. The fake console exits with 3, so this also shows that a
    // nonzero status does not hold back the move.
    run.post_steps.push_back({source, destination});
    console_run_execute(run);

    EXPECT_EQ(read_file(destination), "cleaned");
    EXPECT_FALSE(g_file_test(source.c_str(), G_FILE_TEST_EXISTS));
    // g_rmdir removes empty folders only, so the moved file has to go first.
    g_remove(destination.c_str());
    g_rmdir(out_dir.c_str());
}

TEST_F(console_worker_test, move_step_keeps_both_files_when_it_cannot_copy)
{
    const std::string source = join(dir, "clean.game.tap");
    const std::string destination = join(dir, "no such folder/clean.game.tap");

    // No source: nothing happens.
    EXPECT_FALSE(console_move_file(source, destination));

    // A destination that cannot be written: the source stays.
    write_file(source, "cleaned");
    EXPECT_FALSE(console_move_file(source, destination));
    EXPECT_EQ(read_file(source), "cleaned");
}

TEST_F(console_worker_test, move_step_onto_the_same_file_keeps_it)
{
    // The tape lies in the console folder: the console's file already is the destination.
    const std::string source = join(dir, "clean.game.tap");
    write_file(source, "cleaned");
    // False means nothing was moved. Copying a file onto itself and then removing the source would
    // delete the one copy there is.
    EXPECT_FALSE(console_move_file(source, source));
    // The same file spelled differently: comparing the two path strings would not notice it.
    EXPECT_FALSE(console_move_file(source, join(dir, "./clean.game.tap")));
    EXPECT_EQ(read_file(source), "cleaned");
}

TEST_F(console_worker_test, move_step_writes_the_destination_whole_or_not_at_all)
{
    const std::string source = join(dir, "clean.game.tap");

    // A link at the destination is replaced by the file; what it pointed to stays as it was.
    const std::string elsewhere = join(dir, "someone else's file");
    const std::string destination = join(dir, "out.tap");
    write_file(elsewhere, "precious");
    ASSERT_EQ(symlink(elsewhere.c_str(), destination.c_str()), 0);
    write_file(source, "cleaned");
    EXPECT_TRUE(console_move_file(source, destination));
    EXPECT_EQ(read_file(elsewhere), "precious");
    EXPECT_EQ(read_file(destination), "cleaned");
    // read_file would give the same bytes through a link, so the kind of the destination is
    // checked to show that the link itself is gone.
    EXPECT_EQ(file_destination_at(destination), file_destination::regular);
    EXPECT_FALSE(g_file_test(source.c_str(), G_FILE_TEST_EXISTS));

    // No room for the copy: the old destination stays byte for byte, and so does the source.
    small_fs fs(64 * 1024, "console-move");
    // The skip ends the test here, after the link checks above have already run.
    if (!fs.ok())
        GTEST_SKIP() << "no tmpfs can be mounted here";
    const std::string old_bytes(4096, 'o');
    // The old destination must be written before fill() uses up the room. The source lies in the
    // scratch folder, outside the small file system, so it can still be written afterwards.
    write_file(fs.file("clean.game.tap"), old_bytes);
    fs.fill();
    const std::string cleaned(16384, 'c');
    write_file(source, cleaned);
    EXPECT_FALSE(console_move_file(source, fs.file("clean.game.tap")));
    EXPECT_EQ(read_file(fs.file("clean.game.tap")), old_bytes);
    EXPECT_EQ(read_file(source), cleaned);
}

TEST_F(console_worker_test, a_stopped_run_skips_the_post_steps)
{
    // The console wrote half a file and hangs: the stop must not move that half over the old one.
    write_program(program,
                  "#!/bin/sh\n"
                  "printf 'half' > clean.game.tap\n"
                  "echo $$ > pid\n"
                  "exec sleep 1000\n");
    // The script writes the half file before pid, and exec keeps the shell's process id, so the
    // recorded process is the sleeping one.
    const std::string destination = join(dir, "moved.tap");
    write_file(destination, "old");
    console_run run = run_of("-o \"game.tap\"", true);
    run.post_steps.push_back({join(dir, "clean.game.tap"), destination});
    // Shared by pointer: the test requests the stop through the same object that the run on the
    // worker thread holds.
    run.stop = std::make_shared<console_stop>();

    console_run_outcome outcome;
    std::thread worker([&] { outcome = console_run_execute(run); });
    // Once pid can be read, the half file is complete. A stop sent earlier could arrive before
    // there was anything to move, and the test would prove nothing about skipping the step.
    wait_for([&] { return read_file(join(dir, "pid")) != file_missing; });
    run.stop->request();
    // The worker writes outcome and reads run by reference, so the join must come before outcome
    // is read and before either goes out of scope.
    worker.join();
    EXPECT_TRUE(outcome.stopped);
    EXPECT_EQ(read_file(destination), "old");
    EXPECT_EQ(read_file(join(dir, "clean.game.tap")), "half");
}

TEST_F(console_worker_test, worker_leaves_the_outcome_in_its_slot_and_touches_no_shared_state)
{
    // Both fields get values that differ from an idle state, so a worker that reset them would be
    // caught by the checks after the run.
    app_state.console_running = true;
    app_state.console_command = "-t \"x\"";
    console_run run = run_of("-t \"x\"", true);
    run.outcome = std::make_shared<console_outcome_slot>();
    console_worker_start(run);

    // Bounded wait for the worker's last action.
    wait_for([&] { return run.outcome->filled(); }, 10);
    // Taking empties the slot, which is why the second take further down gives nothing.
    std::optional<console_run_outcome> outcome = run.outcome->take();
    ASSERT_TRUE(outcome);
    EXPECT_TRUE(outcome->output_set);
    EXPECT_EQ(outcome->output, "standard output");
    EXPECT_TRUE(outcome->errors_set);
    EXPECT_EQ(outcome->errors, "standard error");
    EXPECT_FALSE(outcome->stopped);
    EXPECT_FALSE(run.outcome->take()) << "an outcome is taken once";
    // The main thread alone says when the run is over for the window.
    EXPECT_TRUE(app_state.console_running);
    EXPECT_EQ(app_state.console_command, "-t \"x\"");

    console_run missing = run_of("-t \"x\"", false);
    missing.command_line = console_quote_single(join(dir, "missing"));
    missing.outcome = std::make_shared<console_outcome_slot>();
    // Called directly on this thread, so the slot is filled when it returns and no wait is needed.
    console_worker(missing);
    outcome = missing.outcome->take();
    ASSERT_TRUE(outcome);
    EXPECT_FALSE(outcome->output_set);
    EXPECT_TRUE(outcome->errors_set);
    EXPECT_EQ(outcome->errors.rfind("Cannot execute console program: ", 0), 0u);
    // app_state outlives the test, so it is put back to idle for the tests that follow in the same
    // process.
    app_state.console_running = false;
    app_state.console_command.clear();
}

TEST(console_text_for_log, keeps_utf8_and_reads_anything_else_as_latin1)
{
    struct log_case {
        std::string in;
        std::string out;
    };
    // A lone E9 is not valid UTF-8, so it is read as Latin-1 and becomes C3 A9, while the valid
    // pair C3 A9 passes unchanged. The four-byte case needs its explicit length because a plain
    // literal would end at the NUL; the NUL is dropped and FF becomes C3 BF.
    const log_case cases[] = {
        {"plain\n", "plain\n"},
        {"caf\xc3\xa9", "caf\xc3\xa9"},
        {"caf\xe9", "caf\xc3\xa9"},
        {std::string("a\0b\xff", 4), "ab\xc3\xbf"},
        {"", ""},
    };
    for (const log_case &c : cases)
        EXPECT_EQ(console_text_for_log(c.in), c.out) << c.in;
}
