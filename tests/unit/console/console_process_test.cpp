// The console as a process: both output streams read to their end, a console that leaves a
// process behind holding its output, a stop of the whole process group (with SIGKILL for a
// group that ignores SIGTERM), and a console whose window is killed outright.
#include "console/console_process.h"

#include <glib.h>
#include <glib/gstdio.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <thread>
#include <vector>

#include "process_state.h"
#include "scratch_dir.h"
#include "test_files.h"
#include "wait_for.h"

namespace {

// A console script in dir; the shell runs body in the folder it was started from.
std::string write_console(const scratch_dir &dir, const std::string &body)
{
    const std::string path = dir.file("dorvane");
    write_program(path, body);
    return path;
}

console_process_result run_console(const std::string &program, const std::string &folder, bool capture,
                                   console_stop *stop = nullptr)
{
    char *argv[] = {const_cast<char *>(program.c_str()), nullptr};
    return console_process_run(argv, folder, capture, stop);
}

// The process ids the script wrote to "pids" once it has written `count` of them.
std::vector<pid_t> pids_written(const scratch_dir &dir, std::size_t count)
{
    std::vector<pid_t> pids;
    wait_for([&] { return (pids = process_state::pids_in(dir.file("pids"))).size() >= count; });
    return pids;
}

}  // namespace

TEST(console_process, both_streams_are_read_to_their_end_whatever_order_they_fill_in)
{
    // A reader that waits for one stream to end before it reads the other would leave the
    // console blocked on a full pipe for ever.
    scratch_dir dir("console-process");
    const std::string program = write_console(dir,
                                              "#!/bin/sh\n"
                                              "head -c 300000 /dev/zero | tr '\\0' e >&2\n"
                                              "head -c 300000 /dev/zero | tr '\\0' o\n"
                                              "head -c 300000 /dev/zero | tr '\\0' E >&2\n");
    const console_process_result result = run_console(program, dir.path(), true);
    ASSERT_TRUE(result.started) << result.failure;
    EXPECT_EQ(result.output, std::string(300000, 'o'));
    EXPECT_EQ(result.errors, std::string(300000, 'e') + std::string(300000, 'E'));
    EXPECT_FALSE(result.stopped);
}

TEST(console_process, a_console_that_leaves_a_process_holding_its_output_ends_the_run)
{
    // The process left behind keeps both pipes open: waiting for their end would never return.
    scratch_dir dir("console-process");
    const std::string program = write_console(dir,
                                              "#!/bin/sh\n"
                                              "sleep 1000 &\n"
                                              "echo $! > pids\n"
                                              "echo done\n");
    for (bool capture : {true, false}) {
        g_remove(dir.file("pids").c_str());
        const console_process_result result = run_console(program, dir.path(), capture);
        ASSERT_TRUE(result.started) << result.failure;
        EXPECT_EQ(result.output, capture ? "done\n" : "");
        EXPECT_FALSE(result.stopped) << "the console ended by itself";
        const std::vector<pid_t> pids = process_state::pids_in(dir.file("pids"));
        ASSERT_EQ(pids.size(), 1u);
        // Nothing of the console's group outlives its run.
        EXPECT_TRUE(process_state::all_ended(pids)) << "capture " << capture;
    }
}

TEST(console_process, stop_ends_the_whole_process_group)
{
    struct stop_case {
        const char *what;
        const char *script;
    };
    const stop_case cases[] = {
        {"a console waiting for a process it started",
         "#!/bin/sh\n"
         "sleep 1000 &\n"
         "echo $$ > pids\n"
         "echo $! >> pids\n"
         "echo started\n"
         "wait\n"},
        // Only SIGKILL, after the grace, ends this group.
        {"a group that ignores SIGTERM",
         "#!/bin/sh\n"
         "trap '' TERM\n"
         "sleep 1000 &\n"
         "echo $$ > pids\n"
         "echo $! >> pids\n"
         "echo started\n"
         "while :; do wait; done\n"},
    };
    for (const stop_case &c : cases) {
        scratch_dir dir("console-process");
        const std::string program = write_console(dir, c.script);
        console_stop stop;
        console_process_result result;
        std::thread worker([&] { result = run_console(program, dir.path(), true, &stop); });
        const std::vector<pid_t> pids = pids_written(dir, 2);
        stop.request();
        worker.join();
        ASSERT_EQ(pids.size(), 2u) << c.what;
        EXPECT_TRUE(result.stopped) << c.what;
        EXPECT_EQ(result.output, "started\n") << c.what << ": what the console wrote before the stop is kept";
        EXPECT_FALSE(process_group_alive(pids[0])) << c.what;
        EXPECT_TRUE(process_state::all_ended(pids)) << c.what;
    }
}

TEST(console_process, a_stop_after_the_console_ended_is_no_stop)
{
    scratch_dir dir("console-process");
    const std::string program = write_console(dir, "#!/bin/sh\necho finished\n");
    console_stop stop;
    const console_process_result result = run_console(program, dir.path(), true, &stop);
    stop.request();
    EXPECT_FALSE(result.stopped);
    EXPECT_EQ(result.output, "finished\n");
}

TEST(console_process, a_console_whose_window_is_killed_outright_goes_with_it)
{
    // The window here is a child of the test that runs the console; SIGKILL gives it no chance
    // to stop anything.
    scratch_dir dir("console-process");
    const std::string program = write_console(dir,
                                              "#!/bin/sh\n"
                                              "echo $$ > pids\n"
                                              "exec sleep 1000 >/dev/null 2>&1\n");
    const pid_t window = fork();
    ASSERT_GE(window, 0);
    if (window == 0) {
        run_console(program, dir.path(), false);
        _exit(0);
    }
    const std::vector<pid_t> pids = pids_written(dir, 1);
    kill(window, SIGKILL);
    int status = 0;
    waitpid(window, &status, 0);
    ASSERT_EQ(pids.size(), 1u);
    // The signal comes from the system, a moment after the window's end.
    wait_for([&] { return !process_state::alive(pids[0]); });
    EXPECT_TRUE(process_state::all_ended(pids));
}
