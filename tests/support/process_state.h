// What the system says about processes a test started or that a program it drives started:
// whether one still runs, which children a process has, and the process ids a fake console
// writes down. Read from /proc, so that a process that has ended counts as gone even while no
// one has reaped it yet.
#pragma once

#include <dirent.h>
#include <signal.h>
#include <sys/types.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace process_state {

struct stat_line {
    char state = 0;
    pid_t parent = 0;
    pid_t group = 0;
};

// The state, parent and process group of pid; state 0 when there is no such process.
inline stat_line stat_of(pid_t pid)
{
    stat_line line;
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::string::size_type name_end = text.rfind(')');
    if (name_end == std::string::npos)
        return line;
    int parent = 0;
    int group = 0;
    if (std::sscanf(text.c_str() + name_end + 1, " %c %d %d", &line.state, &parent, &group) != 3)
        return {};
    line.parent = parent;
    line.group = group;
    return line;
}

// True while pid runs (or sleeps, or is stopped); false once it has ended, reaped or not.
inline bool alive(pid_t pid)
{
    const char state = stat_of(pid).state;
    return state != 0 && state != 'Z' && state != 'X';
}

// The process's name as the system shows it (its program's name, cut to 15 bytes).
inline std::string name_of(pid_t pid)
{
    std::ifstream in("/proc/" + std::to_string(pid) + "/comm");
    std::string name;
    std::getline(in, name);
    return name;
}

// True when none of pids runs any more. Those still running are killed, so that a failing
// test leaves nothing behind that holds its output open.
inline bool all_ended(const std::vector<pid_t> &pids)
{
    bool ended = true;
    for (pid_t pid : pids)
        if (alive(pid)) {
            ::kill(pid, SIGKILL);
            ended = false;
        }
    return ended;
}

// The living children of parent.
inline std::vector<pid_t> children_of(pid_t parent)
{
    std::vector<pid_t> children;
    DIR *proc = opendir("/proc");
    if (!proc)
        return children;
    while (const dirent *entry = readdir(proc)) {
        const pid_t pid = static_cast<pid_t>(std::atoi(entry->d_name));
        if (pid > 0 && stat_of(pid).parent == parent && alive(pid))
            children.push_back(pid);
    }
    closedir(proc);
    return children;
}

// The process ids written in a file, one a line (empty when it cannot be read).
inline std::vector<pid_t> pids_in(const std::string &path)
{
    std::vector<pid_t> pids;
    std::ifstream in(path);
    long pid = 0;
    while (in >> pid)
        pids.push_back(static_cast<pid_t>(pid));
    return pids;
}

}  // namespace process_state
