// The console operations (Test, Batch, Clean, Convert, Record) and their completion:
// compose on the main thread, run the console on a worker, complete from a 250 ms poll.
#include "console/console_run_ui.h"

#include <string>
#include <vector>

#include "console/console_command.h"
#include "console/console_command_ui.h"
#include "console/console_output_names.h"
#include "console/console_worker.h"
#include "console/report_plain.h"
#include "prg/prg_list_ui.h"
#include "report/report_model.h"
#include "shell/app_state.h"
#include "shell/i18n.h"
#include "shell/menus.h"
#include "shell/signal_handlers.h"
#include "shell/ui_helpers.h"
#include "tape/cbm_repair_view.h"

namespace {

// Also the longest usual delay between the worker's end and the window showing it.
constexpr guint completion_poll_ms = 250;
// Test, Batch and Clean share this thread name, Convert and Record the next one. The names only
// label the thread; the completion poll is chosen separately by each operation.
constexpr const char *worker_test_name = "test_activate";
constexpr const char *worker_convert_name = "convert_and_record_activate";

bool toggle_active(const char *name)
{
    // A missing widget counts as not ticked, so the optional step it stands for is left out.
    GtkWidget *w = find_widget(app_state.main_window, name);
    return w && GTK_IS_TOGGLE_BUTTON(w) && gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(w));
}

// The typed additional parameters and one blank, or nothing when the entry is empty.
// They are the user's own switches: passed on as they are, neither checked nor split.
std::string additional_parameters()
{
    // The text sits in the combo box's child entry. Each failed lookup gives an empty string,
    // which callers can append without a check.
    GtkWidget *combo = find_widget(app_state.main_window, "comboboxentry_additional_params");
    if (!combo || !GTK_IS_BIN(combo))
        return "";
    GtkWidget *entry = gtk_bin_get_child(GTK_BIN(combo));
    if (!entry || !GTK_IS_ENTRY(entry))
        return "";
    const gchar *text = gtk_entry_get_text(GTK_ENTRY(entry));
    if (!text || !*text)
        return "";
    // The closing blank separates the typed text from the tail that follows, such as "-t". The
    // entry owns its text, so a copy is returned.
    return std::string(text) + " ";
}


// Everything a run does on the main thread between composing and starting the worker.
void run_begin()
{
    // Must come after console_command is composed, since it is logged here, and before
    // console_worker_start. The output fields are emptied while no worker can be writing them.
    controls_disable_all();
    prg_views_clear();
    cbm_repair_reset();
    // The console gets the command line's bytes; the log needs text it can show.
    log_append(console_text_for_log(app_state.console_command));
    log_append("\n");
    app_state.console_output_set = false;
    app_state.console_output.clear();
    app_state.console_errors_set = false;
    app_state.console_errors.clear();
    // Set before the worker starts, because the worker clears it when done. Set afterwards, it
    // could overwrite a quick worker's clear and the poll would wait for ever.
    app_state.console_running.store(true, std::memory_order_release);
}

// The run description, capture read from the redirect box as the run starts. The console
// starts in the console folder, where the front end then reads its report and PRG files.
console_run run_description(const char *thread_name)
{
    // Copies the settings and the redirect box's state on the main thread, so the worker never has
    // to touch a widget.
    console_run run;
    run.command_line = app_state.console_command;
    run.working_dir = app_state.console_dir;
    run.capture = toggle_active("checkbutton_redirect_console_output");
    run.thread_name = thread_name;
    return run;
}

// Captured output first, then errors (or the start failure), each followed by a newline.
void completion_log()
{
    // Each flag is lowered once its text is logged, so the same text can't be logged twice. With
    // capture off, this part is skipped.
    if (app_state.console_output_set) {
        if (!app_state.console_output.empty()) {
            log_append(console_text_for_log(app_state.console_output));
            log_append("\n");
        }
        app_state.console_output.clear();
        app_state.console_output_set = false;
    }
    // Can be set even with capture off: a command line that can't be parsed, or a console that
    // can't be started, reports its reason here.
    if (app_state.console_errors_set) {
        if (!app_state.console_errors.empty()) {
            log_append(console_text_for_log(app_state.console_errors));
            log_append("\n");
        }
        app_state.console_errors.clear();
        app_state.console_errors_set = false;
    }
}

}  // namespace

void report_plain_load(bool batch)
{
    // A report that can't be read or converted still yields text, a fixed message, so the view
    // shows that instead of the previous run's report.
    const report_plain_result report = report_plain_read(report_plain_path(app_state.console_dir, batch));
    GtkWidget *view = find_widget(app_state.main_window, "textview_report");
    if (!view)
        return;
    GtkTextBuffer *buffer = gtk_text_view_get_buffer(GTK_TEXT_VIEW(view));
    // The length is passed explicitly, so the text needs no closing NUL. The buffer belongs to the
    // view and isn't released here.
    gtk_text_buffer_set_text(buffer, report.text.data(), static_cast<gint>(report.text.size()));
}

gboolean test_completion_poll(gpointer run_kind)
{
    // TRUE keeps the timer, FALSE at the end removes it. The acquire load pairs with the worker's
    // release store: once false is seen, the output and error strings are complete and this thread
    // may read and clear them.
    if (app_state.console_running.load(std::memory_order_acquire))
        return TRUE;
    const bool batch = GPOINTER_TO_INT(run_kind) != 0;
    app_state.console_command.clear();
    report_plain_load(batch);
    report_rebuild(batch);
    if (batch) {
        status_set(_(" Batch scan complete"));
        // A batch covers a folder, not one tape, so it enables only the controls in this mask and
        // skips the PRG list refresh.
        controls_set_sensitive(controls_mask_batch_done);
    } else {
        prg_list_refresh(app_state.console_dir);
        controls_enable_all();
    }
    completion_log();
    if (batch) {
        GtkWidget *notebook = find_widget(app_state.main_window, "notebook_report");
        if (notebook)
            gtk_notebook_set_current_page(GTK_NOTEBOOK(notebook), 0);
    }
    return FALSE;
}

gboolean convert_completion_poll(gpointer run_kind)
{
    if (app_state.console_running.load(std::memory_order_acquire))
        return TRUE;
    // 1 comes from Record, which has no report to load; 0 comes from Convert, which reloads the
    // report and the PRG list. Both enable the controls and log the output.
    const bool without_report = GPOINTER_TO_INT(run_kind) != 0;
    app_state.console_command.clear();
    if (!without_report) {
        report_plain_load(false);
        report_rebuild(false);
        prg_list_refresh(app_state.console_dir);
    }
    controls_enable_all();
    completion_log();
    return FALSE;
}

void console_test_run()
{
    // The order is program and switches, typed parameters, then the tape. With console folder /c,
    // tape /t/a.tap and no switches the line is '/c/dorvane' -t "/t/a.tap".
    app_state.console_command = console_command_compose_from_widgets(false, false);
    app_state.console_command += additional_parameters();
    app_state.console_command += "-t " + console_quote_double(app_state.attached_file);
    run_begin();
    const console_run run = run_description(worker_test_name);
    app_state.report_dir = app_state.last_folder;
    app_state.report_tape_file = app_state.attached_file;
    console_worker_start(run);
    app_state.report_shows_release_notes = false;
    // Added even if no thread could be started: console_running is then already clear, so the
    // first poll logs the failure and enables the controls again.
    g_timeout_add(completion_poll_ms, test_completion_poll, GINT_TO_POINTER(0));
}

void console_batch_run()
{
    GtkWidget *dialog = filechooserdialog_open_batch_location_build();
    if (!app_state.last_folder.empty())
        gtk_file_chooser_set_current_folder(GTK_FILE_CHOOSER(dialog), app_state.last_folder.c_str());
    const gint answer = gtk_dialog_run(GTK_DIALOG(dialog));
    // Stays null when the dialog is cancelled or yields no folder. Both leave before run_begin,
    // with last_folder and the controls unchanged.
    gchar *folder = nullptr;
    if (answer == GTK_RESPONSE_OK || answer == GTK_RESPONSE_ACCEPT) {
        folder = gtk_file_chooser_get_current_folder(GTK_FILE_CHOOSER(dialog));
        // "Recently Used" shows no folder of its own: the folder picked in its list is the choice.
        if (!folder)
            folder = gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(dialog));
    }
    // The folder string is an allocated copy, so it outlives the dialog and is freed once
    // last_folder holds it.
    gtk_widget_destroy(dialog);
    if (!folder)
        return;
    // Serves both as the folder scanned by this run and as the starting folder of the next batch
    // dialog.
    app_state.last_folder = folder;
    g_free(folder);

    app_state.console_command = console_command_compose_from_widgets(true, false);
    app_state.console_command += additional_parameters();
    app_state.console_command += "-b " + console_quote_double(app_state.last_folder) + " ";
    run_begin();
    const console_run run = run_description(worker_test_name);
    status_set(_(" Processing..."));
    console_worker_start(run);
    app_state.report_shows_release_notes = false;
    // The 1 tells the poll to load the batch report, and at the end to turn the report notebook to
    // its first page.
    g_timeout_add(completion_poll_ms, test_completion_poll, GINT_TO_POINTER(1));
}

void console_clean_run()
{
    app_state.console_command = console_command_compose_from_widgets(false, false);
    app_state.console_command += additional_parameters();
    app_state.console_command += "-o " + console_quote_double(app_state.attached_file);
    run_begin();
    console_run run = run_description(worker_test_name);
    app_state.report_dir = app_state.last_folder;
    // Names the cleaned file, not the attached one: /t/a.tap gives /t/clean.a.tap, and /t/a.dmp
    // gives /t/clean.a.tap too.
    app_state.report_tape_file = console_output_path("clean.", app_state.attached_file);
    if (toggle_active("checkbutton_move_files_after_clean")) {
        // Older consoles leave the cleaned file in their working folder.
        gchar *base = g_path_get_basename(app_state.attached_file.c_str());
        gchar *source = g_build_filename(run.working_dir.c_str(), clean_output_name(base).c_str(), nullptr);
        // The worker does this move after the console ends. If the source is missing, or is
        // already the destination file, console_move_file changes nothing, so the box may stay
        // ticked with a console that writes beside the tape. The step must be added before
        // console_worker_start, which copies the run.
        run.post_steps.push_back({source, app_state.report_tape_file});
        g_free(source);
        g_free(base);
    }
    console_worker_start(run);
    app_state.report_shows_release_notes = false;
    g_timeout_add(completion_poll_ms, test_completion_poll, GINT_TO_POINTER(0));
}

void console_convert_run()
{
    // Convert and Record don't append the typed additional parameters; only Test, Batch and Clean
    // do.
    app_state.console_command = console_command_compose_from_widgets(false, false);
    app_state.console_command += app_state.convert_version == 0 ? "-ct0 " : "-ct1 ";
    app_state.console_command += console_quote_double(app_state.attached_file) + " ";
    run_begin();
    const console_run run = run_description(worker_convert_name);
    app_state.report_dir = app_state.last_folder;
    // As with Clean, this names the file the run produces: /t/a.tap gives /t/converted.a.tap.
    app_state.report_tape_file = console_output_path("converted.", app_state.attached_file);
    console_worker_start(run);
    g_timeout_add(completion_poll_ms, convert_completion_poll, GINT_TO_POINTER(0));
}

void console_record_run()
{
    // The one operation that passes sine as true, so the sine box has an effect only here.
    app_state.console_command = console_command_compose_from_widgets(false, true);
    app_state.console_command += app_state.record_format == 0 ? "-au " : "-wav ";
    app_state.console_command += console_quote_double(app_state.attached_file) + " ";
    run_begin();
    const console_run run = run_description(worker_convert_name);
    console_worker_start(run);
    // The 1 means no report: report_dir and report_tape_file are left as they were, and the poll
    // reloads no report.
    g_timeout_add(completion_poll_ms, convert_completion_poll, GINT_TO_POINTER(1));
}

void on_toolbutton_test_clicked(GtkToolButton *, gpointer) { console_test_run(); }
void on_toolbutton_batch_clicked(GtkToolButton *, gpointer) { console_batch_run(); }
void on_toolbutton_clean_clicked(GtkToolButton *, gpointer) { console_clean_run(); }
void on_menutoolbutton_convert_clicked(GtkToolButton *, gpointer) { console_convert_run(); }
void on_menutoolbutton_recordaudio_clicked(GtkToolButton *, gpointer) { console_record_run(); }
