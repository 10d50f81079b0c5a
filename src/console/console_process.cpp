// The console as a process of its own group: start, read, wait, stop (see console_process.h).
#include "console/console_process.h"

#include <glib.h>

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstdio>
#include <cstring>

namespace {

using steady = std::chrono::steady_clock;

// How often the wait looks at the console when neither its output nor a stop wakes it.
constexpr int look_ms = 50;
// Output pipes still open once the whole group is gone are held by something that left the
// group: whatever it writes later is no part of the run.
constexpr std::chrono::milliseconds pipe_linger{500};
// A process may outlive SIGKILL for a while (stuck on a hung device); past this the wait gives
// up on everything but the console itself, which it has to reap.
constexpr std::chrono::milliseconds kill_wait = console_stop_grace;

struct child_setup_data {
    pid_t parent;
};

// In the child, between fork and exec: only async-signal-safe calls.
void child_setup(gpointer data)
{
    // A group of its own: a stop reaches the console and everything it starts.
    setpgid(0, 0);
    // The last safety net: a window killed outright takes its console with it. It fires when
    // the spawning thread ends, which is why that thread waits until the console is reaped.
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    // The window ended between the fork and prctl: nothing would end this console later.
    if (getppid() != static_cast<const child_setup_data *>(data)->parent)
        _exit(127);
}

// True once the console has ended; it stays unreaped, so its process id (and with it the
// group's) cannot be given to another process meanwhile. reaped_elsewhere is set when the
// process is gone already (SIGCHLD ignored): then nothing may be signalled any more.
bool console_ended(pid_t pid, bool &reaped_elsewhere)
{
    siginfo_t info;
    std::memset(&info, 0, sizeof info);
    if (waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) != 0) {
        if (errno == EINTR)
            return false;
        reaped_elsewhere = true;
        return true;
    }
    return info.si_pid == pid;
}

// Reads what a pipe holds; closes it at its end. Gives false once it is closed.
bool pipe_read(int &fd, std::string &into)
{
    char piece[65536];
    const ssize_t got = read(fd, piece, sizeof piece);
    if (got > 0) {
        into.append(piece, static_cast<std::size_t>(got));
        return true;
    }
    if (got < 0 && (errno == EINTR || errno == EAGAIN))
        return true;
    close(fd);
    fd = -1;
    return false;
}

void wake_drain(int fd)
{
    char piece[64];
    while (read(fd, piece, sizeof piece) > 0) {
    }
}

int milliseconds_left(steady::time_point now, steady::time_point until)
{
    if (now >= until)
        return 0;
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - now).count() + 1;
    return left < look_ms ? static_cast<int>(left) : look_ms;
}

}  // namespace

console_stop::console_stop()
{
    // Non-blocking both ways: a request never waits, a drain never hangs; and no console inherits it.
    if (pipe2(wake_, O_CLOEXEC | O_NONBLOCK) != 0)
        wake_[0] = wake_[1] = -1;
}

console_stop::~console_stop()
{
    for (int fd : wake_)
        if (fd >= 0)
            close(fd);
}

void console_stop::request() noexcept
{
    requested_.store(true, std::memory_order_release);
    if (wake_[1] >= 0) {
        const char byte = 1;
        const ssize_t written = write(wake_[1], &byte, 1);
        (void)written;  // a full pipe is already awake
    }
}

bool process_group_alive(pid_t group)
{
    DIR *proc = opendir("/proc");
    if (!proc)
        return false;
    bool alive = false;
    while (!alive) {
        const dirent *entry = readdir(proc);
        if (!entry)
            break;
        if (entry->d_name[0] < '1' || entry->d_name[0] > '9')
            continue;
        const std::string path = std::string("/proc/") + entry->d_name + "/stat";
        const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            continue;  // ended meanwhile
        char stat[512];
        const ssize_t got = read(fd, stat, sizeof stat - 1);
        close(fd);
        if (got <= 0)
            continue;
        stat[got] = '\0';
        // "pid (name) state ppid pgrp ...": the name may hold anything, so read after its last ')'.
        const char *after_name = std::strrchr(stat, ')');
        char state = 0;
        int parent = 0;
        int process_group = 0;
        if (after_name && std::sscanf(after_name + 1, " %c %d %d", &state, &parent, &process_group) == 3)
            alive = process_group == group && state != 'Z' && state != 'X';
    }
    closedir(proc);
    return alive;
}

console_process_result console_process_run(char **argv, const std::string &working_dir, bool capture,
                                           console_stop *stop)
{
    console_process_result result;
    child_setup_data setup{getpid()};
    GPid pid = 0;
    int out_fd = -1;
    int err_fd = -1;
    GError *error = nullptr;
    // Standard input is no terminal's: a console in a group of its own would be stopped reading one.
    const auto flags = static_cast<GSpawnFlags>(G_SPAWN_DO_NOT_REAP_CHILD | G_SPAWN_STDIN_FROM_DEV_NULL);
    const gchar *dir = working_dir.empty() ? nullptr : working_dir.c_str();
    if (!g_spawn_async_with_pipes(dir, argv, nullptr, flags, child_setup, &setup, &pid, nullptr,
                                  capture ? &out_fd : nullptr, capture ? &err_fd : nullptr, &error)) {
        result.failure = error->message;
        g_error_free(error);
        return result;
    }
    result.started = true;

    // The console leads its group: the group has its process id.
    const pid_t group = pid;
    bool ended = false;
    bool reaped_elsewhere = false;
    bool group_gone = false;
    bool term_sent = false;
    bool kill_sent = false;
    steady::time_point term_at;
    steady::time_point kill_at;
    steady::time_point gone_at;
    for (;;) {
        const steady::time_point now = steady::now();
        if (!ended)
            ended = console_ended(pid, reaped_elsewhere);
        if (ended && !group_gone &&
            (reaped_elsewhere || !process_group_alive(group) || (kill_sent && now - kill_at >= kill_wait))) {
            group_gone = true;
            gone_at = now;
        }
        // Signals go to the group only while its leader is known unreaped, so they reach no one else.
        if (!group_gone && !reaped_elsewhere) {
            const bool stop_asked = stop && stop->requested();
            if (!term_sent && (stop_asked || ended)) {
                // A stop, or what the console left behind in its group when it ended.
                result.stopped = !ended;
                killpg(group, SIGTERM);
                term_sent = true;
                term_at = now;
            } else if (term_sent && !kill_sent && now - term_at >= console_stop_grace) {
                killpg(group, SIGKILL);
                kill_sent = true;
                kill_at = now;
            }
        }
        if (group_gone && ((out_fd < 0 && err_fd < 0) || now - gone_at >= pipe_linger))
            break;

        pollfd fds[3];
        nfds_t count = 0;
        int out_slot = -1;
        int err_slot = -1;
        int wake_slot = -1;
        if (out_fd >= 0) {
            out_slot = static_cast<int>(count);
            fds[count++] = {out_fd, POLLIN, 0};
        }
        if (err_fd >= 0) {
            err_slot = static_cast<int>(count);
            fds[count++] = {err_fd, POLLIN, 0};
        }
        if (stop && stop->wake_fd() >= 0 && !term_sent) {
            wake_slot = static_cast<int>(count);
            fds[count++] = {stop->wake_fd(), POLLIN, 0};
        }
        int timeout = look_ms;
        if (group_gone)
            timeout = milliseconds_left(now, gone_at + pipe_linger);
        else if (term_sent && !kill_sent)
            timeout = milliseconds_left(now, term_at + console_stop_grace);
        if (poll(fds, count, timeout) <= 0)
            continue;
        if (out_slot >= 0 && fds[out_slot].revents)
            pipe_read(out_fd, result.output);
        if (err_slot >= 0 && fds[err_slot].revents)
            pipe_read(err_fd, result.errors);
        if (wake_slot >= 0 && fds[wake_slot].revents)
            wake_drain(stop->wake_fd());
    }
    for (int fd : {out_fd, err_fd})
        if (fd >= 0)
            close(fd);
    if (!reaped_elsewhere) {
        int status = 0;
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
    }
    g_spawn_close_pid(pid);
    return result;
}
