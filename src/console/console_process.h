// The console as a process: started in a process group of its own so that a stop reaches it
// and everything it started, its output read to the end, waited for, and its whole group ended
// when asked (SIGTERM, then SIGKILL for whatever is still there after the grace).
#pragma once

#include <sys/types.h>

#include <atomic>
#include <chrono>
#include <string>

// A stop asked for by one thread and carried out by the thread that runs the console, which
// alone knows whether the console is still unreaped, so that no other process is ever signalled.
class console_stop
{
  public:
    console_stop();
    ~console_stop();
    console_stop(const console_stop &) = delete;
    console_stop &operator=(const console_stop &) = delete;

    // Asks for the stop; from any thread, any number of times.
    void request() noexcept;
    bool requested() const noexcept { return requested_.load(std::memory_order_acquire); }
    // Becomes readable once the stop is asked for: wakes the thread waiting for the console.
    int wake_fd() const noexcept { return wake_[0]; }

  private:
    std::atomic<bool> requested_{false};
    int wake_[2] = {-1, -1};
};

// How long the console's group has after SIGTERM before it is killed.
inline constexpr std::chrono::milliseconds console_stop_grace{2000};

struct console_process_result {
    bool started = false;
    std::string failure;  // the system's reason when the console could not be started
    std::string output;   // captured standard output
    std::string errors;   // captured standard error
    bool stopped = false; // the stop ended the console while it ran
};

// Runs argv (argv[0] a path, no command interpreter) in working_dir (empty: ours) and returns
// when nothing of its process group is left and it has been reaped. With capture both output
// streams are read into the result, else they are ours; standard input is /dev/null. stop may
// be null. Processes the console leaves behind in its group when it ends are ended like a stop.
console_process_result console_process_run(char **argv, const std::string &working_dir, bool capture,
                                           console_stop *stop);

// True while a process of the group is alive (a zombie does not count). False when this cannot
// be told (no /proc).
bool process_group_alive(pid_t group);
