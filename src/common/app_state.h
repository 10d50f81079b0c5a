// The one program-wide state record shared by every part of the front end.
#pragma once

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

    // The console run going on (main thread only): its command line, composed before the worker
    // starts and emptied as its completion is shown; running from the start until the worker's
    // outcome has come back to the completion poll.
    std::string console_command;
    bool console_running = false;
};

extern app_state_record app_state;
