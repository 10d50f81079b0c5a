// Running the console program away from the main thread, and the file steps after it.
#include "console/console_worker.h"

#include <glib.h>
#include <glib/gstdio.h>

#include "common/file_writer.h"
#include "common/i18n.h"
#include "common/text_encoding.h"

namespace {

std::string start_failure_text(const char *reason)
{
    gchar *text = g_strdup_printf(_("Cannot execute console program: %s"), reason);
    std::string result(text);
    g_free(text);
    return result;
}

gpointer worker_thread_main(gpointer data)
{
    auto *run = static_cast<console_run *>(data);
    console_worker(*run);
    // The outcome is in its slot; the copy of the run is ours alone (the slot and the stop are shared).
    delete run;
    return nullptr;
}

}  // namespace

void console_outcome_slot::put(console_run_outcome outcome)
{
    std::lock_guard<std::mutex> lock(mutex_);
    outcome_ = std::move(outcome);
}

std::optional<console_run_outcome> console_outcome_slot::take()
{
    std::lock_guard<std::mutex> lock(mutex_);
    std::optional<console_run_outcome> taken = std::move(outcome_);
    outcome_.reset();
    return taken;
}

bool console_outcome_slot::filled() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return outcome_.has_value();
}

console_run_outcome console_run_execute(const console_run &run)
{
    console_run_outcome outcome;
    GError *error = nullptr;
    gchar **argv = nullptr;
    if (!g_shell_parse_argv(run.command_line.c_str(), nullptr, &argv, &error)) {
        outcome.errors_set = true;
        outcome.errors = start_failure_text(error->message);
        g_error_free(error);
        return outcome;
    }
    console_process_result process = console_process_run(argv, run.working_dir, run.capture, run.stop.get());
    g_strfreev(argv);
    if (!process.started) {
        outcome.errors_set = true;
        outcome.errors = start_failure_text(process.failure.c_str());
        return outcome;
    }
    // The exit status says nothing the report does not; it is not looked at.
    if (run.capture) {
        outcome.output_set = true;
        outcome.output = std::move(process.output);
        outcome.errors_set = true;
        outcome.errors = std::move(process.errors);
    }
    outcome.stopped = process.stopped;
    // A stopped console may have left its files half made: nothing is moved on top of them.
    if (!outcome.stopped)
        for (const console_move_step &step : run.post_steps)
            console_move_file(step.source, step.destination);
    return outcome;
}

void console_worker(const console_run &run)
{
    console_run_outcome outcome = console_run_execute(run);
    if (run.outcome)
        run.outcome->put(std::move(outcome));
}

void console_worker_start(const console_run &run)
{
    auto *copy = new console_run(run);
    GError *error = nullptr;
    GThread *thread = g_thread_try_new(run.thread_name.c_str(), worker_thread_main, copy, &error);
    if (thread == nullptr) {
        delete copy;
        console_run_outcome failure;
        failure.errors_set = true;
        failure.errors = start_failure_text(error->message);
        g_error_free(error);
        if (run.outcome)
            run.outcome->put(std::move(failure));
        return;
    }
    // Never joined: the completion poll learns of the end from the outcome slot.
    g_thread_unref(thread);
}

bool console_move_file(const std::string &source, const std::string &destination)
{
    // When the console already wrote its file where it belongs, copying it onto itself and
    // deleting the "source" would lose the only copy.
    GStatBuf from_stat;
    GStatBuf to_stat;
    if (g_stat(source.c_str(), &from_stat) != 0)
        return false;
    if (g_stat(destination.c_str(), &to_stat) == 0 && from_stat.st_dev == to_stat.st_dev &&
        from_stat.st_ino == to_stat.st_ino)
        return false;
    // The source goes only once its copy is whole under the destination's name.
    if (!file_copy_whole(source, destination))
        return false;
    return g_remove(source.c_str()) == 0;
}

std::string console_text_for_log(const std::string &text)
{
    // A text view cannot take a NUL byte; leaving them out keeps what the console wrote after one.
    return text_latin1_to_utf8(text, latin1_input::utf8_kept, latin1_nul::dropped);
}
