// Running a program of the build as a user would, for the tests of the command-line programs:
// its standard output, standard error and exit status, in a language that does not change the
// texts compared, optionally with its output going to a file, its memory bounded, in a folder of
// its own, or as a user who may not write into a folder even when the tests run as root.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <utility>
#include <vector>

struct program_run {
    int status = -1; // the exit status; -1 when the program did not exit on its own
    std::string out;
    std::string err;
};

// The exit status of a run that could not take on the unprivileged account.
constexpr int unprivileged_refused = 125;

struct program_setup {
    // Standard output goes to this file (/dev/full: a full disk) instead of being captured.
    const char *output = nullptr;
    // How many bytes of memory the program may map; 0: no bound.
    std::size_t address_space = 0;
    // Runs as an unprivileged account (nobody) when the tests run as root, who may write anywhere.
    bool unprivileged = false;
    // Set (nullopt: removed) after LC_ALL=C and the removal of LANGUAGE.
    std::vector<std::pair<std::string, std::optional<std::string>>> env = {};
    // The folder the program starts in; null: the test's own.
    const char *folder = nullptr;
    // Starts a process group of its own, which a test may signal as a whole (as the front end
    // stops a console run).
    bool own_group = false;
};

// Runs program (a full path) with args and waits for it to end; a program that cannot be
// started is a test failure.
program_run run_program(const std::string &program, std::vector<std::string> args, const program_setup &setup = {});

// Starts program with args and setup as run_program does, its output thrown away, and leaves it
// running for a test that signals it; its process id, or 0 (with a test failure) when it cannot start.
int program_start(const std::string &program, std::vector<std::string> args, const program_setup &setup = {});
// Waits for a program program_start started to end; its wait status (as waitpid gives it).
int program_wait(int pid);
