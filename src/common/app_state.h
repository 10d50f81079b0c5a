// The one program-wide state record shared by every part of the front end.
#pragma once

#include <atomic>
#include <string>

typedef struct _GtkWidget GtkWidget;

struct app_state_record {
    GtkWidget *main_window = nullptr;      // registered as "mainwindow"; root of every lookup
    std::string console_dir;               // where dorvane runs and writes dvreport.txt, dvbatch.txt, prg/
    std::string attached_file;             // tape image attached by the user (TAP or DMP)
    std::string last_folder;               // folder last used for attaching (starts from TAPHOME)
    std::string report_tape_file;          // tape image the current report describes
    std::string report_dir;                // default folder for files saved from the report and tools
    bool report_shows_release_notes = true;
    int convert_version = 1;               // TAP version Convert asks for: 0 or 1
    int record_format = 1;                 // 0 = Sun AU, 1 = Microsoft WAV
    std::string font_name;                 // Pango font description of the five text views

    // Console run: written by the main thread before the worker starts, by the worker
    // while it runs, handed back through console_running (release store by the worker,
    // acquire load by the completion poll).
    std::string console_command;
    std::atomic<bool> console_running{false};
    bool console_output_set = false;       // console_output holds captured standard output
    std::string console_output;
    bool console_errors_set = false;       // console_errors holds standard error or a start failure
    std::string console_errors;
    bool console_stopped = false;          // the run was stopped before the console ended
};

extern app_state_record app_state;
