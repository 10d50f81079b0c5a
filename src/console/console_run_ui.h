// The console operations (Test, Batch, Clean, Convert, Record) and their completion.
#pragma once

#include <gtk/gtk.h>

#include "options/console_options.h"
#include "common/widget_builder.h"

// Fills toolbar_main with Open, the five operations (one table of them) and Stop, and connects
// them; Escape in the main window does what Stop does.
void console_toolbar_build(widget_builder &b, GtkWidget *toolbar);
// The drop-down menus of Convert (TAP version 0 or 1) and Record (Sun AU or Microsoft WAV),
// attached at start-up; the second choice of each is active at first.
GtkWidget *menu_convert_build();
GtkWidget *menu_record_build();

// Runs operation op as its tool button does (a drop runs Test of the attached file).
void console_operation_run(console_op op);

// True from the start of a run until its completion has been shown.
bool console_run_going();
// True once the run's worker has ended and left its outcome, until the completion poll takes it
// (the window has not shown the completion yet).
bool console_run_worker_done();
// Stops the run going on: the console's whole process group is ended and the run completes as
// a finished one does, with "stopped by the user" in the System Log and no post step. then (when
// given) runs once that completion is done, or at once when no run is going.
void console_run_stop(void (*then)() = nullptr);

// Fills textview_report from dvbatch.txt (batch) or dvreport.txt in the console folder.
void report_plain_load(bool batch);

// Main-loop timers, every 250 ms while a run lasts; run_kind is GINT_TO_POINTER(batch) for
// the test poll and GINT_TO_POINTER(without_report) for the convert poll.
gboolean test_completion_poll(gpointer run_kind);
gboolean convert_completion_poll(gpointer run_kind);
