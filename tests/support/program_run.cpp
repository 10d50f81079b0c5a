// Running a program of the build for the tests (see program_run.h).
#include "program_run.h"

#include <gtest/gtest.h>

#include <glib.h>

#include <cerrno>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace
{

// The account a folder's write permission is tested with.
constexpr uid_t unprivileged_id = 65534;

// Runs in the child between fork and exec: only calls that are safe there.
void setup_child(gpointer data)
{
    const auto *setup = static_cast<const program_setup *>(data);
    if (setup->output != nullptr) {
        const int fd = open(setup->output, O_WRONLY);
        if (fd >= 0)
            dup2(fd, STDOUT_FILENO);
    }
    if (setup->address_space != 0) {
        const rlimit limit{setup->address_space, setup->address_space};
        setrlimit(RLIMIT_AS, &limit);
    }
    if (setup->unprivileged && geteuid() == 0 && (setgid(unprivileged_id) != 0 || setuid(unprivileged_id) != 0))
        _exit(unprivileged_refused);
    if (setup->own_group)
        setpgid(0, 0);
}

// The program's name and args as the spawn takes them; they point into path and args.
std::vector<char *> program_argv(std::string &path, std::vector<std::string> &args)
{
    std::vector<char *> argv;
    argv.push_back(path.data());
    for (std::string &a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    return argv;
}

// The tests' environment: the message catalogue of the user's language must not change the
// texts compared; then the setup's own settings.
gchar **program_environment(const program_setup &setup)
{
    gchar **env = g_environ_setenv(g_get_environ(), "LC_ALL", "C", TRUE);
    env = g_environ_unsetenv(env, "LANGUAGE");
    for (const auto &[name, value] : setup.env)
        env = value ? g_environ_setenv(env, name.c_str(), value->c_str(), TRUE) : g_environ_unsetenv(env, name.c_str());
    return env;
}

} // namespace

program_run run_program(const std::string &program, std::vector<std::string> args, const program_setup &setup)
{
    std::string path = program;
    std::vector<char *> argv = program_argv(path, args);
    gchar **env = program_environment(setup);
    gchar *out = nullptr;
    gchar *err = nullptr;
    gint wait_status = 0;
    GError *error = nullptr;
    program_run result;
    if (!g_spawn_sync(setup.folder, argv.data(), env, G_SPAWN_DEFAULT, setup_child, const_cast<program_setup *>(&setup),
                      setup.output != nullptr ? nullptr : &out, &err, &wait_status, &error)) {
        ADD_FAILURE() << "cannot run " << program << ": " << error->message;
        g_error_free(error);
    } else {
        result.status = WIFEXITED(wait_status) ? WEXITSTATUS(wait_status) : -1;
        result.out = out != nullptr ? out : "";
        result.err = err != nullptr ? err : "";
    }
    g_free(out);
    g_free(err);
    g_strfreev(env);
    return result;
}

int program_start(const std::string &program, std::vector<std::string> args, const program_setup &setup)
{
    std::string path = program;
    std::vector<char *> argv = program_argv(path, args);
    gchar **env = program_environment(setup);
    GPid pid = 0;
    GError *error = nullptr;
    const auto flags = static_cast<GSpawnFlags>(G_SPAWN_DO_NOT_REAP_CHILD | G_SPAWN_STDOUT_TO_DEV_NULL |
                                                G_SPAWN_STDERR_TO_DEV_NULL);
    if (!g_spawn_async(setup.folder, argv.data(), env, flags, setup_child, const_cast<program_setup *>(&setup), &pid,
                       &error)) {
        ADD_FAILURE() << "cannot run " << program << ": " << error->message;
        g_error_free(error);
        pid = 0;
    }
    g_strfreev(env);
    return pid;
}

int program_wait(int pid)
{
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return status;
}
