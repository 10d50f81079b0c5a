// Start-up as the user meets it: the System Log's TAPHOME lines, the message catalogue, and
// leaving the program from File > Quit or by closing its window (in this process and as the
// real dorvanefe program).
#include "ui_support.h"

#include "shell/about.h"
#include "common/app_state.h"
#include "common/signal_handlers.h"
#include "shell/startup.h"
#include "common/ui_helpers.h"

#include <gtest/gtest.h>
// After gtest: Xlib's macros (None, Bool, Status) would clash with its names.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/keysym.h>
#include <dlfcn.h>
#include <gdk/gdkx.h>
#include <signal.h>
#include <sys/wait.h>

#include <string>

namespace {

// A pair whose value is std::nullopt asks for a variable that is not set: the tests below expect
// TAPHOME to be logged as "[none]" for it.
ui::start_options with_env(std::vector<std::pair<std::string, std::optional<std::string>>> env)
{
    ui::start_options options;
    options.env = std::move(env);
    return options;
}

ui::start_options hidden_window()
{
    ui::start_options options;
    options.show_window = false;
    return options;
}

// Compared byte for byte with the start of the System Log, so the nine spaces and the line break
// count. The setting and a newline are added to it by the tests.
const char *const environment_lines = "Dorvane Front End environment options:\n         TAPHOME: ";

// One run of the test below: kind chooses what TAPHOME is set to, name ends up in the name of the
// run.
struct taphome_case {
    const char *name;
    enum { unset, folder, missing } kind;
};

class ShellTaphome : public ::testing::TestWithParam<taphome_case> {};

TEST_P(ShellTaphome, LogsTheSettingAndKeepsOnlyAnExistingFolder)
{
    // Only the temporary folder is made. The second path lies inside it and is never created, so
    // it is sure not to exist.
    std::string folder = ui::make_temp_dir("dorvanefe-tapes");
    std::string missing = folder + "/not-there";
    std::optional<std::string> value;
    if (GetParam().kind == taphome_case::folder)
        value = folder;
    else if (GetParam().kind == taphome_case::missing)
        value = missing;
    if (!ui::start_app_for_test(with_env({{"TAPHOME", value}})))
        return;
    std::string log = ui::text_view_text("textview_log");
    // The value is logged whether or not the folder exists: for a missing /tmp/x/not-there the
    // line ends in that path, and without a value it ends in "[none]".
    std::string expected = std::string(environment_lines) + (value ? *value + "\n" : "[none]\n");
    // Just the beginning is compared, so further log lines after these two do no harm.
    EXPECT_EQ(log.substr(0, expected.size()), expected);
    // Here the missing folder parts from the existing one: it was logged above, yet last_folder
    // stays empty, as it does with TAPHOME unset.
    EXPECT_EQ(app_state.last_folder, GetParam().kind == taphome_case::folder ? folder : "");
}

// The lambda puts the case's name at the end of the test's name in place of a number. GoogleTest
// wants such names to be unique and made of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Taphome, ShellTaphome,
                         ::testing::Values(taphome_case{"unset", taphome_case::unset},
                                           taphome_case{"folder", taphome_case::folder},
                                           taphome_case{"missing", taphome_case::missing}),
                         [](const auto &info) { return std::string(info.param.name); });

// GTK 2 has two places for a tooltip: the widget's own text and the older GtkTooltips data. The
// widget's text is asked for first, and a widget with neither gives an empty string.
std::string tooltip_of(GtkWidget *widget)
{
    gchar *text = gtk_widget_get_tooltip_text(widget);
    if (!text) {
        GtkTooltipsData *data = gtk_tooltips_data_get(widget);
        // tip_text belongs to the tooltips data and is not freed, unlike the copy handled below.
        return data && data->tip_text ? data->tip_text : "";
    }
    // gtk_widget_get_tooltip_text returns a new string that the caller must free, so it is copied
    // before g_free.
    std::string result = text;
    g_free(text);
    return result;
}

// The texts of every label inside widget, one per line.
std::string label_texts(GtkWidget *widget)
{
    std::string text;
    if (GTK_IS_LABEL(widget))
        text = std::string(gtk_label_get_text(GTK_LABEL(widget))) + "\n";
    // A container is searched by recursion, which brings the labels out in the order of the
    // children. The list's cells belong to the caller, the widgets in it do not, hence the plain
    // g_list_free.
    if (GTK_IS_CONTAINER(widget)) {
        GList *children = gtk_container_get_children(GTK_CONTAINER(widget));
        for (GList *l = children; l; l = l->next)
            text += label_texts(GTK_WIDGET(l->data));
        g_list_free(children);
    }
    return text;
}

// gettext ignores LANGUAGE in the plain "C" locale, which is why LC_ALL names another one along
// with it. Translated texts show the "[xx] " mark, so a text without it did not come from the
// catalogue.
TEST(ShellCatalogue, TranslatedTextsShowTranslatedAndFixedTextsStayAsTheyAre)
{
    // "xx" is the tests' own catalogue, compiled into the build tree's catalogue folder.
    if (!ui::start_app_for_test(with_env({{"LANGUAGE", "xx"}, {"LC_ALL", "C.UTF-8"}, {"TAPHOME", std::nullopt}})))
        return;
    EXPECT_STREQ(gtk_window_get_title(GTK_WINDOW(app_state.main_window)), "[xx] Dorvane Front End");
    EXPECT_STREQ(gtk_label_get_text(GTK_LABEL(ui::w("label_tab_report"))), "[xx] Report");
    EXPECT_STREQ(gtk_label_get_text(GTK_LABEL(ui::w("label_tab_options"))), "[xx] Options");
    EXPECT_EQ(tooltip_of(ui::w("button_options_font")), "[xx] Change font used in text areas");
    EXPECT_EQ(ui::text_view_text("textview_prgfiles_hex"), "[xx] Nothing yet to show here...");

    // These two labels stay unmarked although the same catalogue is in use.
    EXPECT_STREQ(gtk_label_get_text(GTK_LABEL(ui::w("label_options_font"))), "Font...");
    EXPECT_STREQ(gtk_label_get_text(GTK_LABEL(ui::w("label_options_save_config"))), "Save");
    std::string log = ui::text_view_text("textview_log");
    std::string expected = std::string(environment_lines) + "[none]\n";
    EXPECT_EQ(log.substr(0, expected.size()), expected);

    // "Clear log" is offered translated and still empties the log.
    GtkWidget *menu = gtk_menu_new();
    // A new menu has a floating reference. Sinking it makes the test the owner, and the
    // g_object_unref further down releases the menu.
    g_object_ref_sink(menu);
    // Emitting the signal by hand runs the handlers that fill the log's context menu, with no
    // mouse click needed.
    g_signal_emit_by_name(ui::w("textview_log"), "populate_popup", menu);
    GList *items = gtk_container_get_children(GTK_CONTAINER(menu));
    ASSERT_NE(items, nullptr);
    // "Clear log" is expected as the first item. The menu still holds it after the list is freed.
    GtkWidget *clear = GTK_WIDGET(items->data);
    g_list_free(items);
    EXPECT_STREQ(gtk_label_get_text(GTK_LABEL(gtk_bin_get_child(GTK_BIN(clear)))), "[xx] Clear log");
    gtk_menu_item_activate(GTK_MENU_ITEM(clear));
    EXPECT_EQ(ui::text_view_text("textview_log"), "");
    g_object_unref(menu);

    // The About box's name and version line is looked up too.
    GtkWidget *about = about_box_show(1);
    // label_texts ends each label with a newline, so the "\n" in the searched text also proves
    // that nothing follows the version on its line.
    EXPECT_NE(label_texts(about).find("[xx] Dorvane Front End 0.40\n"), std::string::npos) << label_texts(about);
    gtk_widget_destroy(about);

    std::string title;
    // The watcher is set up before error_dialog is called, because the box has to be answered
    // while that call is still running; title is checked straight after it.
    ui::when_window_appears("[xx] Error", [&](GtkWidget *dialog) {
        title = gtk_window_get_title(GTK_WINDOW(dialog));
        gtk_dialog_response(GTK_DIALOG(dialog), GTK_RESPONSE_CLOSE);
    });
    error_dialog(app_state.main_window, "broken");
    EXPECT_EQ(title, "[xx] Error");
}

// Run from a timer inside the main loop. Returning FALSE removes the timer, so Quit is chosen
// once.
gboolean quit_from_file_menu(gpointer)
{
    gtk_menu_item_activate(GTK_MENU_ITEM(ui::w("menuitem_file_quit")));
    return FALSE;
}

gboolean close_main_window(gpointer)
{
    ui::close_window(app_state.main_window);
    return FALSE;
}

TEST(ShellQuit, FileQuitEndsTheMainLoopWithStatusZero)
{
    if (!ui::start_app_for_test(hidden_window()))
        return;
    // The timer is set before app_run, which does not return until the main loop has ended.
    g_timeout_add(100, quit_from_file_menu, nullptr);
    EXPECT_EQ(app_run(), 0);
}

TEST(ShellQuit, ClosingTheWindowEndsTheMainLoopAndDestroysIt)
{
    if (!ui::start_app_for_test(hidden_window()))
        return;
    GtkWidget *window = app_state.main_window;
    // GObject sets the local variable to null when the window is disposed of. The copy is needed
    // because the test wants to see the object go, whatever app_state holds by then.
    g_object_add_weak_pointer(G_OBJECT(window), reinterpret_cast<gpointer *>(&window));
    g_timeout_add(100, close_main_window, nullptr);
    EXPECT_EQ(app_run(), 0);
    // Lets work still queued when the loop ended run before the window is checked.
    ui::pump_pending();
    EXPECT_EQ(window, nullptr);
}

// Xlib is loaded with GDK; its functions are looked up rather than linked.
template <typename F>
F xlib(const char *name)
{
    // RTLD_DEFAULT searches the libraries already loaded. The cast checks nothing, so F must
    // repeat the C signature of the function exactly.
    return reinterpret_cast<F>(dlsym(RTLD_DEFAULT, name));
}

// Declared ahead because program_window, which wraps it in an error trap, comes first.
Window find_program_window(Display *display, pid_t pid);

// The top-level X window of process pid titled "Dorvane Front End" (0 while there is none).
// Windows of other programs on the display may vanish while they are looked at: such errors are
// trapped instead of ending this program.
Window program_window(Display *display, pid_t pid)
{
    gdk_error_trap_push();
    Window found = find_program_window(display, pid);
    // X errors arrive later than the requests that cause them. The flush waits for the server to
    // work through them, so that they are caught before the trap is taken off.
    gdk_flush();
    gdk_error_trap_pop();
    return found;
}

// Whether the window is mapped on the server. The program maps its window once every widget in
// it is mapped, so its menu accelerators then work: keys sent afterwards are taken.
bool viewable(Display *display, Window window)
{
    auto get_attributes = xlib<Status (*)(Display *, Window, XWindowAttributes *)>("XGetWindowAttributes");
    XWindowAttributes attributes{};
    gdk_error_trap_push();
    const bool got = get_attributes(display, window, &attributes) != 0;
    gdk_flush();
    gdk_error_trap_pop();
    // IsViewable means that the window and all its ancestors are mapped; a mapped window inside an
    // unmapped one does not pass.
    return got && attributes.map_state == IsViewable;
}

// Goes through the direct children of the root window and stops at the first that has both the
// title and the process id. It must be called with an error trap in place.
Window find_program_window(Display *display, pid_t pid)
{
    auto query_tree = xlib<Status (*)(Display *, Window, Window *, Window *, Window **, unsigned *)>("XQueryTree");
    auto fetch_name = xlib<Status (*)(Display *, Window, char **)>("XFetchName");
    auto intern_atom = xlib<Atom (*)(Display *, const char *, Bool)>("XInternAtom");
    auto get_property = xlib<int (*)(Display *, Window, Atom, long, long, Bool, Atom, Atom *, int *, unsigned long *,
                                     unsigned long *, unsigned char **)>("XGetWindowProperty");
    auto x_free = xlib<int (*)(void *)>("XFree");
    Window root = DefaultRootWindow(display), parent = 0, *children = nullptr, found = 0;
    unsigned count = 0;
    if (!query_tree(display, root, &root, &parent, &children, &count))
        return 0;
    Atom pid_atom = intern_atom(display, "_NET_WM_PID", False);
    for (unsigned i = 0; i < count && !found; ++i) {
        char *name = nullptr;
        // Windows without a name are passed over, and so are those that vanished since the list
        // was taken.
        if (!fetch_name(display, children[i], &name) || !name)
            continue;
        bool titled = std::string(name).find("Dorvane Front End") != std::string::npos;
        x_free(name);
        Atom type;
        int format;
        unsigned long items, after;
        unsigned char *data = nullptr;
        // Asks for one 32-bit item of _NET_WM_PID from offset 0 and leaves the property on the
        // window. The title is tested first, which saves this request for other windows.
        if (titled && get_property(display, children[i], pid_atom, 0, 1, False, XA_CARDINAL, &type, &format, &items,
                                   &after, &data) == Success && data) {
            // Xlib hands over 32-bit items as an array of long, even where long has 64 bits, hence
            // the unsigned long.
            if (items == 1 && static_cast<pid_t>(*reinterpret_cast<unsigned long *>(data)) == pid)
                found = children[i];
            x_free(data);
        }
    }
    if (children)
        x_free(children);
    return found;
}

// Sends the message a window manager sends for its close button: WM_PROTOCOLS with
// WM_DELETE_WINDOW as the first item. The program can then answer as it would to the user, which
// destroying the window from outside would not allow.
void send_close(Display *display, Window window)
{
    auto intern_atom = xlib<Atom (*)(Display *, const char *, Bool)>("XInternAtom");
    auto send_event = xlib<Status (*)(Display *, Window, Bool, long, XEvent *)>("XSendEvent");
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = intern_atom(display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(intern_atom(display, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    // With an empty event mask the server delivers the event to the client that created the
    // window.
    send_event(display, window, False, NoEventMask, &event);
}

// Ctrl+Q, the File menu's Quit accelerator.
void send_quit_keys(Display *display, Window window)
{
    auto keysym_to_keycode = xlib<KeyCode (*)(Display *, KeySym)>("XKeysymToKeycode");
    auto send_event = xlib<Status (*)(Display *, Window, Bool, long, XEvent *)>("XSendEvent");
    for (int type : {KeyPress, KeyRelease}) {
        XEvent event{};
        event.xkey.type = type;
        event.xkey.display = display;
        event.xkey.window = window;
        event.xkey.root = DefaultRootWindow(display);
        event.xkey.time = CurrentTime;
        // The Control key is given as state of the Q key, so no separate press of Control is sent.
        event.xkey.state = ControlMask;
        // The key code depends on the server's keyboard map and is looked up rather than fixed.
        event.xkey.keycode = keysym_to_keycode(display, XK_q);
        event.xkey.same_screen = True;
        send_event(display, window, True, type == KeyPress ? KeyPressMask : KeyReleaseMask, &event);
    }
}

// Starts the real program, does leave() to its window and returns its exit status (-1: it did not end).
int run_program_and(void (*leave)(Display *, Window))
{
    // When no earlier test has started the application in this process, GTK is initialised here,
    // since the display is needed below.
    if (!ui::app_started()) {
        int argc = 0;
        char **argv = nullptr;
        gtk_init(&argc, &argv);
    }
    Display *display = gdk_x11_get_default_xdisplay();
    std::string dir = ui::make_temp_dir("dorvanefe-run");
    g_mkdir_with_parents((dir + "/.local/share").c_str(), 0700); // GTK keeps its recent files there
    std::string program = std::string(TEST_BINARY_DIR) + "/dorvanefe";
    // Spawned with everything prepared here: after fork() this threaded process may only exec.
    gchar **envp = g_get_environ();
    // g_environ_setenv may move the array, so its result has to be taken back each time. The fresh
    // HOME keeps the user's own settings out of the run.
    envp = g_environ_setenv(envp, "HOME", dir.c_str(), TRUE);
    envp = g_environ_setenv(envp, "XDG_CONFIG_HOME", (dir + "/.config").c_str(), TRUE);
    envp = g_environ_unsetenv(envp, "LANGUAGE"); // an earlier in-process test may have set them
    envp = g_environ_unsetenv(envp, "LC_ALL");
    gchar *argv[] = {const_cast<gchar *>(program.c_str()), nullptr};
    GPid pid = 0;
    GError *error = nullptr;
    // Without DO_NOT_REAP_CHILD GLib would collect the child itself and waitpid below could not
    // get its exit status.
    bool spawned = g_spawn_async(dir.c_str(), argv, envp, G_SPAWN_DO_NOT_REAP_CHILD, nullptr, nullptr, &pid, &error);
    g_strfreev(envp);
    if (!spawned) {
        ADD_FAILURE() << "cannot start " << program << ": " << error->message;
        g_error_free(error);
        return -1;
    }
    Window window = 0;
    // The assignment inside the condition keeps the window found by the last try; it stays 0 when
    // the time runs out.
    ui::pump_until([&] { return (window = program_window(display, pid)) != 0; }, 20000);
    EXPECT_NE(window, 0u) << "no window from " << program;
    if (window) {
        EXPECT_TRUE(ui::pump_until([&] { return viewable(display, window); }, 20000)) << "the window never showed";
        // The window may go away while leave is still talking to it, so X errors are trapped here
        // too.
        gdk_error_trap_push();
        leave(display, window);
        gdk_flush();
        gdk_error_trap_pop();
    }
    int status = 0;
    // With WNOHANG waitpid returns 0 while the program runs and the pid once it has ended, so the
    // wait can be repeated without blocking.
    bool ended = ui::pump_until([&] { return waitpid(pid, &status, WNOHANG) == pid; }, 20000);
    if (!ended) {
        // A program that does not end is killed and then collected, so that no process is left
        // behind for later tests.
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
        return -1;
    }
    // An exit with status 0 gives 0, while death by a signal gives -1 and so cannot pass for a
    // normal exit.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(ShellQuit, ProgramExitsWithStatusZeroFromFileQuit)
{
    EXPECT_EQ(run_program_and(send_quit_keys), 0);
}

TEST(ShellQuit, ProgramExitsWithStatusZeroWhenItsWindowIsClosed)
{
    EXPECT_EQ(run_program_and(send_close), 0);
}

} // namespace
