// Running the console program away from the main thread, and the file steps after it.
#pragma once

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "console/console_process.h"

// A file step done by the worker after the console ends: copy source over destination,
// then delete source only when the copy worked.
struct console_move_step {
    std::string source;
    std::string destination;
};

class console_outcome_slot;

// Everything the worker needs; it reads nothing else of the main thread's state.
struct console_run {
    std::string command_line;                   // composed console command line
    std::string working_dir;                    // folder the console is started in
    bool capture = false;                       // collect standard output and standard error
    std::vector<console_move_step> post_steps;  // done in order after the console ends
    std::string thread_name;                    // "test_activate" or "convert_and_record_activate"
    std::shared_ptr<console_stop> stop;         // asked for by the main thread; may be null
    std::shared_ptr<console_outcome_slot> outcome;  // where the worker leaves what the run did; may be null
};

// What a run leaves for the completion poll.
struct console_run_outcome {
    bool output_set = false;  // output holds captured standard output (possibly empty)
    std::string output;
    bool errors_set = false;  // errors holds captured standard error or the start failure
    std::string errors;
    bool stopped = false;  // a stop ended the console; the post steps were left out
};

// Where the worker leaves its run's outcome for the main thread: put once by the worker, taken
// once by the completion poll. Shared by both, so neither outlives what the other still uses.
class console_outcome_slot {
public:
    void put(console_run_outcome outcome);
    // The outcome once the worker has left it (then the slot is empty again), else nothing.
    std::optional<console_run_outcome> take();
    // The worker has left its outcome and nobody has taken it yet.
    bool filled() const;

private:
    mutable std::mutex mutex_;
    std::optional<console_run_outcome> outcome_;
};

// Runs the console (no command interpreter) until it and its process group are gone, then the
// post steps unless the run was stopped.
console_run_outcome console_run_execute(const console_run &run);
// Worker thread body: runs, then leaves the outcome in run.outcome; touches no shared state.
void console_worker(const console_run &run);
// Starts console_worker on its own named thread. When no thread can be made, the start failure
// is left in run.outcome here.
void console_worker_start(const console_run &run);
// Copies source over destination through the file writer and deletes source only after a
// good copy; false when nothing was moved.
bool console_move_file(const std::string &source, const std::string &destination);
// Text fit for the System Log: valid UTF-8 stays, anything else is read as the
// console's ISO-8859-1 (NUL bytes dropped).
std::string console_text_for_log(const std::string &text);
