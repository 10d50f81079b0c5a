// Running dorvanefe-tape as a user would, for the tests of its tape tool subcommands, also as a
// user who may not write into a folder even when the tests run as root.
#pragma once

#include <glib/gstdio.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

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
