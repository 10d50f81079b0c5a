// The calls pages make of each other without knowing one another: showing a report entry in
// the tape analysis, attaching a tape, and telling every page that a tape was attached or that
// a console run starts or has ended. The shell
// fills the slots at start-up with the real functions; a call through a slot still empty is a
// programming error: GLib warns and nothing else happens.
#pragma once

#include <string>

// What the pages learn when a console run has ended and its completion is shown.
struct run_end_info {
    bool batch = false;           // a batch scan (the report is dvbatch.txt)
    bool report_written = false;  // the run made a report for the window (not Record)
    std::string console_dir;      // the folder the console ran in
};

struct navigation_slots {
    // Shows the report entry from offset to end_offset (its last byte) in the tape analysis.
    void (*show_in_analysis)(long offset, long end_offset) = nullptr;
    // Attaches a tape image as the command line does (a folder becomes the one Batch opens in).
    void (*attach)(const std::string &path) = nullptr;
    // Every page's attach hook, once a tape is attached (app_state.attached_file is set).
    void (*attached)() = nullptr;
    // Every page's run-start hook, as a console run starts (main thread, before the worker).
    void (*run_start)() = nullptr;
    // Every page's run-end hook, as the run's completion is shown.
    void (*run_end)(const run_end_info &run) = nullptr;
};

// Filled once by the shell's start-up; the tests may replace a slot for a while.
extern navigation_slots navigation;

void navigate_show_in_analysis(long offset, long end_offset);
void navigate_attach(const std::string &path);
void navigate_attached();
void navigate_run_start();
void navigate_run_end(const run_end_info &run);
