// Running dorvanefe-tape as a user would, for the tests of its tape tool subcommands, also as a
// user who may not write into a folder even when the tests run as root.
#pragma once

#include <glib.h>
#include <glib/gstdio.h>
#include <gtest/gtest.h>

#include <csignal>
#include <string>
#include <vector>

#include "folder_files.h"
#include "program_run.h"

inline program_run run_tape_tool(std::vector<std::string> args, const program_setup &setup = {})
{
    return run_program(std::string(TEST_BINARY_DIR) + "/dorvanefe-tape", std::move(args), setup);
}

// Runs dorvanefe-tape with args as a user who may read folder but not write in it.
inline program_run run_tape_tool_in_read_only(const std::string &folder, std::vector<std::string> args)
{
    g_chmod(folder.c_str(), 0555);
    program_run run = run_tape_tool(std::move(args), {.unprivileged = true});
    g_chmod(folder.c_str(), 0700);
    return run;
}

// The unprivileged account could not be taken on: the permission test cannot be made here.
inline bool unprivileged_unavailable(const program_run &run)
{
    return run.status == unprivileged_refused;
}

// A run dorvanefe-tape must refuse: its exit status and the start of its standard error.
struct refused_run {
    const char *what;
    std::vector<std::string> args;
    int status;
    std::string err;
};

// Runs the refused run and checks its status and message; gives the run for further checks.
inline program_run expect_refused(const refused_run &r)
{
    program_run run = run_tape_tool(r.args);
    EXPECT_EQ(run.status, r.status) << r.what;
    EXPECT_EQ(run.err.substr(0, r.err.size()), r.err) << r.what << ": " << run.err;
    return run;
}

// A run of dorvanefe-tape ended by SIGTERM in the middle of a write.
struct terminated_run {
    bool started = false; // the program could be started
    bool writing = false; // a writer's temporary file was in the folder when the signal went
    int status = 0;       // its wait status
};

// Starts dorvanefe-tape with args, looks into folder every poll_us microseconds (60000 times at
// the most) for a writer's temporary file, and sends SIGTERM as soon as one is there.
inline terminated_run run_tape_tool_terminated_while_writing(std::vector<std::string> args, const std::string &folder,
                                                             unsigned long poll_us)
{
    terminated_run run;
    const int pid = program_start(std::string(TEST_BINARY_DIR) + "/dorvanefe-tape", std::move(args));
    run.started = pid != 0;
    if (!run.started)
        return run;
    for (int looked = 0; looked < 60000 && !run.writing; ++looked) {
        run.writing = !writer_leftovers(folder).empty();
        if (!run.writing)
            g_usleep(poll_us);
    }
    kill(pid, SIGTERM);
    run.status = program_wait(pid);
    return run;
}
