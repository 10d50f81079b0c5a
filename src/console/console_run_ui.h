// The console operations (Test, Batch, Clean, Convert, Record) and their completion.
#pragma once

#include <gtk/gtk.h>

// Test of the attached file; the toolbar button and a drop start it.
void console_test_run();
void console_batch_run();
void console_clean_run();
void console_convert_run();
void console_record_run();

// Fills textview_report from dvbatch.txt (batch) or dvreport.txt in the console folder.
void report_plain_load(bool batch);

// Main-loop timers, every 250 ms while a run lasts; run_kind is GINT_TO_POINTER(batch) for
// the test poll and GINT_TO_POINTER(without_report) for the convert poll.
gboolean test_completion_poll(gpointer run_kind);
gboolean convert_completion_poll(gpointer run_kind);
