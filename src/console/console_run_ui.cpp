// The console operations (Test, Batch, Clean, Convert, Record), one table of them, and their
// completion: compose on the main thread, run the console on a worker, complete from a 250 ms
// poll. Also the toolbar that starts them and the Convert and Record menus.
#include "console/console_run_ui.h"

#include <gdk/gdkkeysyms.h>

#include <array>
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "console/attach_ui.h"
#include "console/console_command.h"
#include "console/console_command_ui.h"
#include "console/console_output_names.h"
#include "console/console_worker.h"
#include "console/report_plain.h"
#include "common/app_state.h"
#include "common/i18n.h"
#include "common/menus.h"
#include "common/navigation.h"
#include "common/table_order.h"
#include "common/ui_helpers.h"

namespace {

// Also the longest usual delay between the worker's end and the window showing it.
constexpr guint completion_poll_ms = 250;
// Test, Batch and Clean share this thread name, Convert and Record the next one. The names only
// label the thread; the completion poll is chosen separately by each operation.
constexpr const char *worker_test_name = "test_activate";
constexpr const char *worker_convert_name = "convert_and_record_activate";

// The stop of the run going on (none between runs), where its worker leaves the outcome, and
// what waits for that run's completion.
std::shared_ptr<console_stop> running_stop;
std::shared_ptr<console_outcome_slot> running_outcome;
// The outcome of the run whose completion is being shown.
console_run_outcome finished;
void (*after_completion)() = nullptr;

void stop_button_set_sensitive(bool sensitive)
{
    gtk_widget_set_sensitive(find_widget(app_state.main_window, "toolbutton_stop"), sensitive);
}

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
    controls_disable_all();
    navigate_run_start();
    // The console gets the command line's bytes; the log needs text it can show.
    log_append(console_text_for_log(app_state.console_command));
    log_append("\n");
    running_stop = std::make_shared<console_stop>();
    running_outcome = std::make_shared<console_outcome_slot>();
    stop_button_set_sensitive(true);
    app_state.console_running = true;
}

// The run description, capture read from the redirect box as the run starts. The console
// starts in the console folder, where the front end then reads its report and PRG files.
console_run run_description(const char *thread_name)
{
    console_run run;
    run.command_line = app_state.console_command;
    run.working_dir = app_state.console_dir;
    run.capture = toggle_active("checkbutton_redirect_console_output");
    run.thread_name = thread_name;
    run.stop = running_stop;
    run.outcome = running_outcome;
    return run;
}

// Captured output first, then errors (or the start failure), each followed by a newline.
void completion_log()
{
    if (finished.output_set && !finished.output.empty()) {
        log_append(console_text_for_log(finished.output));
        log_append("\n");
    }
    if (finished.errors_set && !finished.errors.empty()) {
        log_append(console_text_for_log(finished.errors));
        log_append("\n");
    }
    if (finished.stopped)
        log_append(std::string(_("stopped by the user")) + "\n");
    finished = {};
}

// The run is over for the window too: nothing left to stop, and whatever waited for it goes on.
void run_end()
{
    running_stop.reset();
    running_outcome.reset();
    stop_button_set_sensitive(false);
    if (void (*then)() = after_completion) {
        after_completion = nullptr;
        then();
    }
}

// True once the worker has left its outcome, which is then the finished run's; the run is over
// for the window too from here (app_state.console_running false).
bool outcome_arrived()
{
    std::optional<console_run_outcome> outcome = running_outcome ? running_outcome->take() : std::nullopt;
    if (!outcome)
        return false;
    finished = std::move(*outcome);
    app_state.console_running = false;
    return true;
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
    if (!outcome_arrived())
        return TRUE;
    const bool batch = GPOINTER_TO_INT(run_kind) != 0;
    app_state.console_command.clear();
    report_plain_load(batch);
    if (batch) {
        // A stopped scan went through part of the folder at most.
        status_set(finished.stopped ? _(" Batch scan stopped") : _(" Batch scan complete"));
        controls_set_sensitive(controls_mask_batch_done);
    } else {
        controls_enable_all();
    }
    navigate_run_end({.batch = batch, .report_written = true, .console_dir = app_state.console_dir});
    completion_log();
    run_end();
    return FALSE;
}

gboolean convert_completion_poll(gpointer run_kind)
{
    if (!outcome_arrived())
        return TRUE;
    const bool without_report = GPOINTER_TO_INT(run_kind) != 0;
    app_state.console_command.clear();
    if (!without_report)
        report_plain_load(false);
    navigate_run_end({.batch = false, .report_written = !without_report, .console_dir = app_state.console_dir});
    controls_enable_all();
    completion_log();
    run_end();
    return FALSE;
}

namespace {

// The Batch folder: the user picks it, and it becomes the last folder; false when cancelled.
bool choose_batch_folder()
{
    GtkWidget *dialog = filechooserdialog_open_batch_location_build();
    if (!app_state.last_folder.empty())
        gtk_file_chooser_set_current_folder(GTK_FILE_CHOOSER(dialog), app_state.last_folder.c_str());
    const gint answer = gtk_dialog_run(GTK_DIALOG(dialog));
    gchar *folder = nullptr;
    if (answer == GTK_RESPONSE_OK || answer == GTK_RESPONSE_ACCEPT) {
        folder = gtk_file_chooser_get_current_folder(GTK_FILE_CHOOSER(dialog));
        // "Recently Used" shows no folder of its own: the folder picked in its list is the choice.
        if (!folder)
            folder = gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(dialog));
    }
    gtk_widget_destroy(dialog);
    if (!folder)
        return false;
    app_state.last_folder = folder;
    g_free(folder);
    return true;
}

// What each operation puts after the option switches.
std::string test_tail() { return additional_parameters() + "-t " + console_quote_double(app_state.attached_file); }
std::string batch_tail()
{
    return additional_parameters() + "-b " + console_quote_double(app_state.last_folder) + " ";
}
std::string clean_tail() { return additional_parameters() + "-o " + console_quote_double(app_state.attached_file); }
std::string convert_tail()
{
    return (app_state.convert_version == 0 ? "-ct0 " : "-ct1 ") + console_quote_double(app_state.attached_file) + " ";
}
std::string record_tail()
{
    return (app_state.record_format == 0 ? "-au " : "-wav ") + console_quote_double(app_state.attached_file) + " ";
}

// The tape image the next report describes.
std::string attached_tape() { return app_state.attached_file; }
std::string cleaned_tape() { return console_output_path("clean.", app_state.attached_file); }
std::string converted_tape() { return console_output_path("converted.", app_state.attached_file); }

// Older consoles leave the cleaned file in their working folder: the worker moves it beside its source.
void move_cleaned_file(console_run &run)
{
    if (!toggle_active("checkbutton_move_files_after_clean"))
        return;
    gchar *base = g_path_get_basename(app_state.attached_file.c_str());
    gchar *source = g_build_filename(run.working_dir.c_str(), clean_output_name(base).c_str(), nullptr);
    run.post_steps.push_back({source, app_state.report_tape_file});
    g_free(source);
    g_free(base);
}

// One console operation: its tool button and what a run of it does beyond the steps all share.
struct console_operation {
    console_op op;
    const char *button;   // registered tool button
    const char *label;    // its text, stock icon and tooltip
    const char *stock;
    const char *tooltip;
    std::string (*tail)();  // what follows the option switches on the command line
    const char *thread_name;
    GSourceFunc completion;  // the completion poll
    int completion_kind = 0; // its argument: 1 for a batch (test poll), or for a run without report (convert poll)
    bool menu_button = false;            // a menu tool button (its menu is attached at start-up)
    const char *separator_after = nullptr;  // registered separator that follows the button
    bool (*choose)() = nullptr;          // asks first what to run on; false: nothing runs
    std::string (*report_tape)() = nullptr;  // the tape the run's report describes (folder: the last folder)
    void (*adjust)(console_run &) = nullptr;  // last changes to the run description
    const char *status = nullptr;        // status bar text as the run starts
    bool ends_release_notes = false;     // the plain report stops showing the release notes
};

// In toolbar order.
constexpr std::array<console_operation, 5> console_operations = {{
    {.op = console_op::batch,
     .button = "toolbutton_batch",
     .label = N_("Batch"),
     .stock = GTK_STOCK_OPEN,
     .tooltip = N_("Select a folder for batch scanning"),
     .tail = batch_tail,
     .thread_name = worker_test_name,
     .completion = test_completion_poll,
     .completion_kind = 1,  // a batch
     .separator_after = "separatortoolitem2",
     .choose = choose_batch_folder,
     .status = N_(" Processing..."),
     .ends_release_notes = true},
    {.op = console_op::test,
     .button = "toolbutton_test",
     .label = N_("Test"),
     .stock = GTK_STOCK_PROPERTIES,
     .tooltip = N_("Test the attached file"),
     .tail = test_tail,
     .thread_name = worker_test_name,
     .completion = test_completion_poll,
     .report_tape = attached_tape,
     .ends_release_notes = true},
    {.op = console_op::clean,
     .button = "toolbutton_clean",
     .label = N_("Clean"),
     .stock = GTK_STOCK_CLEAR,
     .tooltip = N_("Clean the attached file"),
     .tail = clean_tail,
     .thread_name = worker_test_name,
     .completion = test_completion_poll,
     .report_tape = cleaned_tape,
     .adjust = move_cleaned_file,
     .ends_release_notes = true},
    {.op = console_op::convert,
     .button = "menutoolbutton_convert",
     .label = N_("Convert"),
     .stock = GTK_STOCK_CONVERT,
     .tooltip = N_("Test and convert the attached file to TAP v 0 or v 1"),
     .tail = convert_tail,
     .thread_name = worker_convert_name,
     .completion = convert_completion_poll,
     .menu_button = true,
     .report_tape = converted_tape},
    {.op = console_op::record,
     .button = "menutoolbutton_recordaudio",
     .label = N_("Record"),
     .stock = GTK_STOCK_MEDIA_RECORD,
     .tooltip = N_("Save the attached file to an audio file"),
     .tail = record_tail,
     .thread_name = worker_convert_name,
     .completion = convert_completion_poll,
     .completion_kind = 1,  // no report to read
     .menu_button = true},
}};

static_assert(rows_in_enum_order(console_operations, &console_operation::op),
              "console_operations is indexed by console_op");

void operation_run(const console_operation &operation)
{
    if (operation.choose && !operation.choose())
        return;
    app_state.console_command = console_command_compose_from_widgets(operation.op) + operation.tail();
    run_begin();
    console_run run = run_description(operation.thread_name);
    if (operation.report_tape) {
        app_state.report_dir = app_state.last_folder;
        app_state.report_tape_file = operation.report_tape();
    }
    if (operation.adjust)
        operation.adjust(run);
    if (operation.status)
        status_set(_(operation.status));
    console_worker_start(run);
    if (operation.ends_release_notes)
        app_state.report_shows_release_notes = false;
    g_timeout_add(completion_poll_ms, operation.completion, GINT_TO_POINTER(operation.completion_kind));
}

void on_operation_clicked(GtkToolButton *, gpointer operation)
{
    operation_run(*static_cast<const console_operation *>(operation));
}

void on_toolbutton_stop_clicked(GtkToolButton *, gpointer)
{
    console_run_stop();
}

// Escape stops a run wherever the focus is; without a run it is left to the focused widget.
gboolean on_mainwindow_key_press_event(GtkWidget *, GdkEventKey *event, gpointer)
{
    if (event->keyval != GDK_Escape || !console_run_going())
        return FALSE;
    console_run_stop();
    return TRUE;
}

}  // namespace

bool console_run_going()
{
    return running_stop != nullptr;
}

bool console_run_worker_done()
{
    return running_outcome && running_outcome->filled();
}

void console_run_stop(void (*then)())
{
    if (!running_stop) {
        if (then)
            then();
        return;
    }
    if (then)
        after_completion = then;
    if (!running_stop->requested()) {
        running_stop->request();
        // Pressed once is enough: the worker ends the console's group and the run completes.
        stop_button_set_sensitive(false);
    }
}

void console_operation_run(console_op op)
{
    operation_run(console_operations[static_cast<std::size_t>(op)]);
}

namespace {

// The Convert and Record choices: the item's data says which value it stands for.
void on_convert_item_activate(GtkMenuItem *item, gpointer value)
{
    if (gtk_check_menu_item_get_active(GTK_CHECK_MENU_ITEM(item)))
        app_state.convert_version = GPOINTER_TO_INT(value);
}

void on_record_item_activate(GtkMenuItem *item, gpointer value)
{
    if (gtk_check_menu_item_get_active(GTK_CHECK_MENU_ITEM(item)))
        app_state.record_format = GPOINTER_TO_INT(value);
}

GtkWidget *radio_menu_build(const char *menu_name, const char *first_name, const char *first_text,
                            const char *second_name, const char *second_text, GCallback handler)
{
    GtkWidget *menu = gtk_menu_new();
    widget_register(menu, menu_name, menu);
    GtkWidget *first = gtk_radio_menu_item_new_with_mnemonic(nullptr, first_text);
    GtkWidget *second =
        gtk_radio_menu_item_new_with_mnemonic_from_widget(GTK_RADIO_MENU_ITEM(first), second_text);
    widget_register(menu, first_name, first);
    widget_register(menu, second_name, second);
    gtk_container_add(GTK_CONTAINER(menu), first);
    gtk_container_add(GTK_CONTAINER(menu), second);
    // Made active before the handlers are connected, so building the menu changes no setting.
    gtk_check_menu_item_set_active(GTK_CHECK_MENU_ITEM(second), TRUE);
    g_signal_connect(first, "activate", handler, GINT_TO_POINTER(0));
    g_signal_connect(second, "activate", handler, GINT_TO_POINTER(1));
    gtk_widget_show_all(menu);
    return menu;
}

}  // namespace

void console_toolbar_build(widget_builder &b, GtkWidget *toolbar)
{
    b.tool_button(toolbar, "toolbutton_open_file", false, _("Open"), GTK_STOCK_OPEN,
                  _("Attach a file to test, clean, convert, or record"));
    b.tool_separator(toolbar, "separatortoolitem1");
    for (const console_operation &operation : console_operations) {
        b.tool_button(toolbar, operation.button, operation.menu_button, _(operation.label), operation.stock,
                      _(operation.tooltip));
        if (operation.separator_after)
            b.tool_separator(toolbar, operation.separator_after);
    }
    b.tool_separator(toolbar, "separatortoolitem3");
    GtkToolItem *stop = b.tool_button(toolbar, "toolbutton_stop", false, _("Stop"), GTK_STOCK_STOP,
                                      _("Stop the console run (Escape)"));
    // Nothing to stop until a run starts.
    gtk_widget_set_sensitive(GTK_WIDGET(stop), FALSE);

    b.connect("toolbutton_open_file", "clicked", G_CALLBACK(on_toolbutton_open_file_clicked));
    for (const console_operation &operation : console_operations)
        b.connect(operation.button, "clicked", G_CALLBACK(on_operation_clicked),
                  const_cast<console_operation *>(&operation));
    b.connect("toolbutton_stop", "clicked", G_CALLBACK(on_toolbutton_stop_clicked));
    b.connect("mainwindow", "key_press_event", G_CALLBACK(on_mainwindow_key_press_event));
}

GtkWidget *menu_convert_build()
{
    return radio_menu_build("menu_convert", "menuitem_convert_to_tap_v_0", _("Convert to TAP v 0"),
                            "menuitem_convert_to_tap_v_1", _("Convert to TAP v 1"),
                            G_CALLBACK(on_convert_item_activate));
}

GtkWidget *menu_record_build()
{
    return radio_menu_build("menu_record", "menuitem_record_as_sun_au", _("Record as Sun AU"),
                            "menuitem_record_as_microsoft_wav", _("Record as Microsoft WAV"),
                            G_CALLBACK(on_record_item_activate));
}
