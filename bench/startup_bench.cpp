// Start-up of the whole program to its first drawn main window, against the smallest GTK+ 2
// program (one window, one label) on the same display; and, to tell what the window itself
// costs, a GTK+ 2 window with as many widgets of each kind and nothing else (the widget census).
//
// Each run starts the program as a new process in a console folder of its own, with HOME and
// XDG_CONFIG_HOME in a folder of their own (so user.ini holds the defaults), and times from
// just before the exec to the moment its main window has been drawn. The bench is the display's
// window manager while it runs: the program's request to map its main window comes to the bench,
// which watches the window's damage and its exposures before it maps it. The window counts as
// drawn once every one of its pixels has been painted after its first Expose: the server's own
// clearing of the background comes before that Expose, the program's painting after it. The
// program itself is not changed in any way.
//
// Run it on a display with no window manager:
//   xvfb-run -a -s "-screen 0 1280x1024x24" build/bench/startup_bench
// DORVANEFE_STARTUP_PROGRAM names another build of the program to time instead (an older one,
// to compare under the same load).
#include <X11/Xlib.h>
#include <X11/extensions/Xdamage.h>
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

extern char **environ;

namespace
{

using steady = std::chrono::steady_clock;

// A start that takes longer than this has failed.
constexpr std::chrono::seconds start_limit{20};
// Runs of each program, in each benchmark; in the ratio benchmark the programs take turns.
constexpr int runs_per_program = 15;

// The folders a run starts in: a console folder holding the scanner list (as one made by
// setup.sh does) and a home folder for the options file and the font caches.
struct run_folders {
    std::filesystem::path top, console, home;
    std::vector<std::string> environment;
    std::vector<char *> envp;
};

void remove_folders();

run_folders &folders()
{
    // Never destroyed: remove_folders runs at exit and still needs the paths (a static object's
    // destructor, registered after the handler, would run before it).
    static run_folders &f = *[] {
        auto *made = new run_folders;
        run_folders &r = *made;
        const char *tmp = std::getenv("TMPDIR");
        std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/dorvanefe-startup-XXXXXX";
        std::vector<char> name(pattern.begin(), pattern.end());
        name.push_back('\0');
        if (!mkdtemp(name.data()))
            return made;
        r.top = name.data();
        r.console = r.top / "console";
        r.home = r.top / "home";
        std::filesystem::create_directories(r.console);
        std::filesystem::create_directories(r.home / ".config");
        std::error_code ignored;
        std::filesystem::copy_file(DORVANEFE_SCANNER_LIST, r.console / "scanners.txt", ignored);
        for (char **e = environ; *e; ++e) {
            const std::string var = *e;
            const std::string key = var.substr(0, var.find('='));
            if (key != "HOME" && key != "XDG_CONFIG_HOME" && key != "XDG_CACHE_HOME" && key != "TAPHOME")
                r.environment.push_back(var);
        }
        r.environment.push_back("HOME=" + r.home.string());
        r.environment.push_back("XDG_CONFIG_HOME=" + (r.home / ".config").string());
        for (std::string &var : r.environment)
            r.envp.push_back(var.data());
        r.envp.push_back(nullptr);
        std::atexit(remove_folders);
        return made;
    }();
    return f;
}

void remove_folders()
{
    std::error_code ignored;
    if (!folders().top.empty())
        std::filesystem::remove_all(folders().top, ignored);
}

int ignore_x_error(Display *, XErrorEvent *)
{
    return 0;
}

bool redirect_refused = false;
int note_redirect_error(Display *, XErrorEvent *e)
{
    if (e->error_code == BadAccess)
        redirect_refused = true;
    return 0;
}

// The bench's own connection to the display, holding the window manager's part.
struct display_watch {
    Display *display = nullptr;
    Window root = 0;
    int damage_event = 0;
    std::string error;
};

display_watch &watch()
{
    static display_watch w = [] {
        display_watch d;
        d.display = XOpenDisplay(nullptr);
        if (!d.display) {
            d.error = "no display: run under xvfb-run -a -s \"-screen 0 1280x1024x24\"";
            return d;
        }
        fcntl(ConnectionNumber(d.display), F_SETFD, FD_CLOEXEC);
        int damage_error = 0;
        if (!XDamageQueryExtension(d.display, &d.damage_event, &damage_error)) {
            d.error = "the display has no DAMAGE extension";
            return d;
        }
        d.root = DefaultRootWindow(d.display);
        XSetErrorHandler(note_redirect_error);
        XSelectInput(d.display, d.root, SubstructureRedirectMask | SubstructureNotifyMask);
        XSync(d.display, False);
        XSetErrorHandler(ignore_x_error);
        if (redirect_refused)
            d.error = "another window manager runs on this display: use a display of its own (xvfb-run -a)";
        return d;
    }();
    return w;
}

// Which pixels of the watched window have been painted since its first exposure.
class paint_coverage {
public:
    void reset(int width, int height)
    {
        width_ = std::max(width, 0);
        height_ = std::max(height, 0);
        painted_.assign(static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_), 0);
        count_ = 0;
    }
    void paint(int x, int y, int width, int height)
    {
        if (x <= 0 && y <= 0 && x + width >= width_ && y + height >= height_) {
            count_ = painted_.size(); // the whole window at once, as a double-buffered paint does
            return;
        }
        const int x0 = std::max(x, 0), y0 = std::max(y, 0);
        const int x1 = std::min(x + width, width_), y1 = std::min(y + height, height_);
        for (int row = y0; row < y1; ++row)
            for (int col = x0; col < x1; ++col) {
                unsigned char &p = painted_[static_cast<std::size_t>(row) * static_cast<std::size_t>(width_) +
                                            static_cast<std::size_t>(col)];
                count_ += p == 0;
                p = 1;
            }
    }
    bool complete() const { return width_ > 0 && height_ > 0 && count_ == painted_.size(); }

private:
    int width_ = 0, height_ = 0;
    std::vector<unsigned char> painted_;
    std::size_t count_ = 0;
};

struct run_outcome {
    std::optional<double> seconds;
    double cpu_seconds = 0; // the program's own processor time, user and system, to its end
    std::string error;
};

// The program timed as dorvanefe: the one built beside the bench unless the environment names another.
const char *our_program()
{
    static const char *program = [] {
        const char *other = std::getenv("DORVANEFE_STARTUP_PROGRAM");
        return other && *other ? other : DORVANEFE_PROGRAM;
    }();
    return program;
}

pid_t launch(const char *program)
{
    run_folders &f = folders();
    pid_t pid = fork();
    if (pid != 0)
        return pid;
    if (chdir(f.console.c_str()) != 0)
        _exit(126);
    const int null = open("/dev/null", O_RDWR);
    if (null >= 0) {
        dup2(null, 0);
        dup2(null, 1);
        dup2(null, 2);
    }
    char *argv[] = {const_cast<char *>(program), nullptr};
    execve(program, argv, f.envp.data());
    _exit(127);
}

double cpu_seconds(const rusage &usage)
{
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) * 1e-6;
}

// Ends the program and waits until the server has destroyed its window, so that nothing of
// this run reaches the next one; gives the processor time the program took.
double finish(pid_t pid, Window window)
{
    display_watch &w = watch();
    kill(pid, SIGTERM);
    rusage usage{};
    wait4(pid, nullptr, 0, &usage);
    const steady::time_point limit = steady::now() + std::chrono::seconds(5);
    bool destroyed = window == 0;
    while (!destroyed && steady::now() < limit) {
        while (XPending(w.display)) {
            XEvent e;
            XNextEvent(w.display, &e);
            if (e.type == DestroyNotify && e.xdestroywindow.window == window)
                destroyed = true;
        }
        if (!destroyed) {
            pollfd p{ConnectionNumber(w.display), POLLIN, 0};
            poll(&p, 1, 50);
        }
    }
    XSync(w.display, True);
    return cpu_seconds(usage);
}

// Starts program and times it to its first drawn main window.
run_outcome first_draw_once(const char *program)
{
    display_watch &w = watch();
    if (!w.error.empty())
        return {std::nullopt, 0, w.error};
    if (folders().top.empty())
        return {std::nullopt, 0, "cannot create the temporary folders"};
    XSync(w.display, True);

    const steady::time_point start = steady::now();
    const pid_t pid = launch(program);
    if (pid < 0)
        return {std::nullopt, 0, "cannot start the program"};

    Window window = 0;
    bool exposed = false;
    paint_coverage coverage;
    run_outcome outcome;
    const steady::time_point limit = start + start_limit;
    while (!outcome.seconds && outcome.error.empty()) {
        while (XPending(w.display) && !outcome.seconds) {
            XEvent e;
            XNextEvent(w.display, &e);
            if (e.type == MapRequest) {
                const Window requested = e.xmaprequest.window;
                if (window == 0) {
                    window = requested;
                    XSelectInput(w.display, window, ExposureMask | StructureNotifyMask);
                    XDamageCreate(w.display, window, XDamageReportRawRectangles);
                    XWindowAttributes a;
                    if (XGetWindowAttributes(w.display, window, &a))
                        coverage.reset(a.width, a.height);
                }
                XMapWindow(w.display, requested);
                XFlush(w.display);
            } else if (e.type == ConfigureRequest) {
                const XConfigureRequestEvent &r = e.xconfigurerequest;
                XWindowChanges c{r.x, r.y, r.width, r.height, r.border_width, r.above, r.detail};
                XConfigureWindow(w.display, r.window, static_cast<unsigned>(r.value_mask), &c);
                XFlush(w.display);
            } else if (e.type == ConfigureNotify && e.xconfigure.window == window && window != 0) {
                // A window that changes its size after it was mapped is drawn anew.
                coverage.reset(e.xconfigure.width, e.xconfigure.height);
            } else if (e.type == Expose && e.xexpose.window == window && window != 0) {
                exposed = true;
            } else if (e.type == w.damage_event + XDamageNotify) {
                const auto &d = reinterpret_cast<const XDamageNotifyEvent &>(e);
                if (d.drawable == window && exposed) {
                    coverage.paint(d.area.x, d.area.y, d.area.width, d.area.height);
                    if (coverage.complete())
                        outcome.seconds = std::chrono::duration<double>(steady::now() - start).count();
                }
            }
        }
        if (outcome.seconds)
            break;
        if (wait4(pid, nullptr, WNOHANG, nullptr) == pid) {
            outcome.error = std::string(program) + " ended before its window was drawn";
            XSync(w.display, True);
            return outcome;
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(limit - steady::now()).count();
        if (left <= 0) {
            outcome.error = std::string(program) + " drew no window in time";
            break;
        }
        pollfd p{ConnectionNumber(w.display), POLLIN, 0};
        poll(&p, 1, static_cast<int>(std::min<long long>(left, 50)));
    }
    outcome.cpu_seconds = finish(pid, window);
    return outcome;
}

// The first start of a program in a fresh home writes user.ini and the font caches: a user
// meets that once. The timed runs start like every later start.
bool warmed_up(benchmark::State &state)
{
    static std::string error = [] {
        for (const char *program : {our_program(), REFERENCE_PROGRAM, CENSUS_PROGRAM}) {
            run_outcome r = first_draw_once(program);
            if (!r.seconds)
                return r.error;
        }
        return std::string();
    }();
    if (!error.empty())
        state.SkipWithError(error.c_str());
    return error.empty();
}

void first_draw(benchmark::State &state, const char *program)
{
    if (std::strcmp(program, DORVANEFE_PROGRAM) == 0)
        program = our_program();
    if (!warmed_up(state))
        return;
    for (auto _ : state) {
        run_outcome r = first_draw_once(program);
        if (!r.seconds) {
            state.SkipWithError(r.error.c_str());
            break;
        }
        state.SetIterationTime(*r.seconds);
    }
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    return n == 0 ? 0.0 : n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// The programs of the ratio benchmark: the front end, its yardstick, and the window of the same
// widgets without the program (what those widgets cost any GTK+ 2 program).
struct timed_program {
    const char *counter; // counter name stem
    const char *path;
};

// The three programs in turn, the order rotating: the medians of each and the ratio of the front
// end's to the one-label program's.
void first_draw_ratio(benchmark::State &state)
{
    if (!warmed_up(state))
        return;
    const timed_program programs[] = {{"dorvanefe", our_program()},
                                      {"one_label", REFERENCE_PROGRAM},
                                      {"widget_census", CENSUS_PROGRAM}};
    constexpr std::size_t count = std::size(programs);
    std::vector<double> times[count], cpu[count];
    std::size_t first = 0;
    for (auto _ : state) {
        for (std::size_t i = 0; i < count; ++i) {
            const std::size_t p = (first + i) % count;
            run_outcome r = first_draw_once(programs[p].path);
            if (!r.seconds) {
                state.SkipWithError(r.error.c_str());
                return;
            }
            times[p].push_back(*r.seconds);
            cpu[p].push_back(r.cpu_seconds);
        }
        state.SetIterationTime(times[0].back());
        first = (first + 1) % count;
    }
    for (std::size_t p = 0; p < count; ++p) {
        state.counters[std::string(programs[p].counter) + "_ms"] = median(times[p]) * 1e3;
        // Processor time of the process to its end (just after the first draw): less at the
        // mercy of a busy machine than the time on the clock.
        state.counters[std::string(programs[p].counter) + "_cpu_ms"] = median(cpu[p]) * 1e3;
    }
    const double reference = median(times[1]);
    state.counters["ratio"] = reference > 0 ? median(times[0]) / reference : 0.0;
    state.counters["widget_census_ratio"] = reference > 0 ? median(times[2]) / reference : 0.0;
}

// Each start timed on its own, the runs of each program reported as their aggregates.
void separate_starts(benchmark::internal::Benchmark *b)
{
    b->UseManualTime()
        ->Unit(benchmark::kMillisecond)
        ->Iterations(1)
        ->Repetitions(runs_per_program)
        ->ReportAggregatesOnly(true);
}

} // namespace

BENCHMARK_CAPTURE(first_draw, dorvanefe, DORVANEFE_PROGRAM)->Apply(separate_starts);
BENCHMARK_CAPTURE(first_draw, gtk2_one_label, REFERENCE_PROGRAM)->Apply(separate_starts);
BENCHMARK_CAPTURE(first_draw, gtk2_widget_census, CENSUS_PROGRAM)->Apply(separate_starts);
BENCHMARK(first_draw_ratio)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(runs_per_program);
