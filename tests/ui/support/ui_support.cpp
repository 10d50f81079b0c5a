// Helpers for the UI tests (see ui_support.h).
#include "ui_support.h"

#include "common/app_state.h"
#include "shell/startup.h"
#include "common/ui_helpers.h"
#include "folder_files.h"

#include <glib/gstdio.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <system_error>

namespace ui {

namespace {

// Runs the program once inside the test process, with its own home and console folder, and works
// its widgets from the main loop. The program cannot be started twice, so a test that needs a
// fresh start is run again in a child process with the environment saved before the first one.
// Waiting is done by pumping the main loop until a condition holds, which lets the program go on
// meanwhile. Dialogs that block in a loop of their own are answered by timers set up before they
// open. Problems met on the way are recorded as test failures.
bool started = false;
gchar **environment_before_start = nullptr; // what a test re-run in its own process starts from

// Folders made by make_temp_dir in this process, removed when the program ends.
struct made_folders {
    std::vector<std::string> folders;
    ~made_folders()
    {
        for (const std::string &folder : folders)
            folder_remove_tree(folder);
    }
};

// The list is made at the first call, so it is ready whenever a folder is, and its destructor runs
// at normal program exit.
made_folders &made()
{
    static made_folders folders;
    return folders;
}

void set_env(const std::string &name, const std::optional<std::string> &value)
{
    if (value)
        g_setenv(name.c_str(), value->c_str(), TRUE);
    else
        g_unsetenv(name.c_str());
}

// An entry without a value counts as given too: start_app then sets no default, and set_env
// removes the variable.
bool env_given(const start_options &options, const char *name)
{
    for (const auto &[key, value] : options.env)
        if (key == name)
            return true;
    return false;
}

// Belongs to the timer that polls for the window; freed once the action has run.
struct pending_action {
    std::string title;
    std::function<void(GtkWidget *)> action;
};

// Polls by returning TRUE until a visible window has the title, then runs the action once. The
// action may pump the main loop itself, as the chooser helpers do: GLib does not dispatch a source
// again while its callback is still running, so the action is not entered twice.
gboolean run_when_window_appears(gpointer data)
{
    auto *pending = static_cast<pending_action *>(data);
    GtkWidget *window = window_titled(pending->title);
    if (!window)
        return TRUE;
    pending->action(window);
    delete pending;
    return FALSE;
}

// Searches depth first, starting with the widget itself, and gives the first match or null. Unlike
// a walk over gtk_container_get_children it also reaches the internal parts of composite widgets.
GtkWidget *descendant(GtkWidget *widget, const std::function<bool(GtkWidget *)> &match)
{
    if (match(widget))
        return widget;
    if (!GTK_IS_CONTAINER(widget))
        return nullptr;
    struct search {
        const std::function<bool(GtkWidget *)> &match;
        GtkWidget *found;
    } s{match, nullptr};
    // forall: the chooser's parts are internal children.
    gtk_container_forall(
        GTK_CONTAINER(widget),
        [](GtkWidget *child, gpointer data) {
            auto *s = static_cast<search *>(data);
            // gtk_container_forall cannot be stopped early, so once something is found the
            // remaining children are passed over.
            if (!s->found)
                s->found = descendant(child, s->match);
        },
        &s);
    return s.found;
}

// GTK selects the shortcut of a folder a file chooser arrives in (the program's own folder is
// one), and selecting a shortcut sends the chooser to that folder once more, a moment later: a
// folder set by the test in between is then undone. The dialogs of the tests keep their
// shortcut selection from moving them (nothing else of the dialog changes).
void keep_shortcuts_from_moving(GtkWidget *dialog)
{
    // A dialog can be shown more than once; the mark left on it keeps the handlers from being
    // blocked again each time.
    if (g_object_get_data(G_OBJECT(dialog), "ui-shortcuts-kept"))
        return;
    // GTK keeps this class private, without a type macro, so it is recognised by its type name.
    GtkWidget *chooser = descendant(dialog, [](GtkWidget *w) {
        return g_str_equal(G_OBJECT_TYPE_NAME(w), "GtkFileChooserDefault") != FALSE;
    });
    // The shortcut pane is told from the file list by its model, which is a filter over another
    // model.
    GtkWidget *shortcuts = descendant(dialog, [](GtkWidget *w) {
        return GTK_IS_TREE_VIEW(w) && GTK_IS_TREE_MODEL_FILTER(gtk_tree_view_get_model(GTK_TREE_VIEW(w)));
    });
    if (!chooser || !shortcuts) {
        ADD_FAILURE() << "no shortcut pane in the file dialog: it may move on its own";
        return;
    }
    // Matches by user data alone: the handlers on this selection that were connected with the
    // chooser as their data are blocked, while the selection itself still works.
    g_signal_handlers_block_matched(gtk_tree_view_get_selection(GTK_TREE_VIEW(shortcuts)), G_SIGNAL_MATCH_DATA, 0, 0,
                                    nullptr, nullptr, chooser);
    g_object_set_data(G_OBJECT(dialog), "ui-shortcuts-kept", GINT_TO_POINTER(1));
}

// Runs as every widget is shown, before the dialog's own loop can deliver its first folder.
gboolean on_widget_show(GSignalInvocationHint *, guint, const GValue *params, gpointer)
{
    // The first parameter of a signal emission is the object it is emitted on.
    GObject *object = G_OBJECT(g_value_peek_pointer(&params[0]));
    if (GTK_IS_FILE_CHOOSER_DIALOG(object))
        keep_shortcuts_from_moving(GTK_WIDGET(object));
    // TRUE keeps the hook installed; FALSE would remove it after the first widget shown.
    return TRUE;
}

} // namespace

// The signal can be looked up only after the GtkWidget class has been initialised, so this has to
// come after GTK has made a widget; start_app calls it after app_startup. A second call does
// nothing, as a second hook would repeat the work for each widget.
void watch_file_dialogs()
{
    static bool watching = false;
    if (watching)
        return;
    watching = true;
    g_signal_add_emission_hook(g_signal_lookup("show", GTK_TYPE_WIDGET), 0, on_widget_show, nullptr, nullptr);
}

// Sets the environment and the working folder first and starts the program after that, because
// GLib and GTK read HOME and the XDG folders early and keep what they found. A later call returns
// the window already there and ignores its options.
GtkWidget *start_app(const start_options &options)
{
    if (started)
        return app_state.main_window;
    started = true;
    // Taken before the changes below, so that a child process does not inherit this test's HOME or
    // its env entries.
    environment_before_start = g_get_environ();
    std::string home = make_temp_dir("dorvanefe-home");
    g_mkdir_with_parents((home + "/.local/share").c_str(), 0700); // GTK keeps its recent files there
    if (!env_given(options, "HOME"))
        g_setenv("HOME", home.c_str(), TRUE);
    if (!env_given(options, "XDG_CONFIG_HOME"))
        g_setenv("XDG_CONFIG_HOME", (home + "/.config").c_str(), TRUE);
    // Applied after the defaults, in the order given: the last entry for a name wins.
    for (const auto &[name, value] : options.env)
        set_env(name, value);
    std::string dir = options.console_dir.empty() ? make_temp_dir("dorvanefe-console") : options.console_dir;
    if (chdir(dir.c_str()) != 0)
        ADD_FAILURE() << "cannot enter " << dir;

    // GTK and the program keep pointers into the command line: it lives as long as the process.
    static std::vector<std::string> words;
    static std::vector<char *> pointers;
    // The list has to be complete before pointers into it are taken, since inserting a word can
    // move the strings. With args {"a.tap"} the words are "ui_test" and "a.tap", argc is 2, and
    // pointers holds three entries, the last one null as argv requires.
    words = options.args;
    words.insert(words.begin(), "ui_test");
    for (std::string &word : words)
        pointers.push_back(word.data());
    pointers.push_back(nullptr);
    int argc = static_cast<int>(words.size());
    char **argv = pointers.data();
    if (const std::optional<int> status = app_command_line(&argc, &argv))
        ADD_FAILURE() << "the command line would make the program exit with status " << *status;
    app_startup(&argc, &argv);
    watch_file_dialogs();
    if (options.show_window) {
        gtk_widget_show(app_state.main_window);
        // Showing the window only asks for it to be mapped; tests that send events or read pixels
        // need it to be there.
        pump_until([] { return gtk_widget_get_mapped(app_state.main_window) != FALSE; });
        pump_display();
    }
    return app_state.main_window;
}

// True means that the program was started here and the test goes on. False means that the whole
// test has already run in a child process, with any failure recorded, so the caller should return
// at once. In the child nothing has been started yet, so the same call takes the first branch
// there.
bool start_app_for_test(const start_options &options)
{
    if (!started) {
        start_app(options);
        return true;
    }
    run_test_in_own_process();
    return false;
}

bool run_test_in_own_process()
{
    const ::testing::TestInfo *test = ::testing::UnitTest::GetInstance()->current_test_info();
    // The suite and test name together select just the current test, as in
    // --gtest_filter=Suite.Name.
    std::string filter = std::string("--gtest_filter=") + test->test_suite_name() + "." + test->name();
    // The link gives an absolute path, which still holds after start_app has changed the working
    // folder.
    gchar *exe = g_file_read_link("/proc/self/exe", nullptr);
    gchar *argv[] = {exe, const_cast<gchar *>(filter.c_str()), nullptr};
    gchar *out = nullptr, *err = nullptr;
    gint status = 0;
    GError *error = nullptr;
    bool passed = false;
    // Blocks until the child ends, and its output is kept back to be shown only on failure. Before
    // any start in this process the saved environment is null, which makes the child inherit the
    // current one.
    if (!g_spawn_sync(nullptr, argv, environment_before_start, G_SPAWN_DEFAULT, nullptr, nullptr, &out, &err, &status, &error)) {
        ADD_FAILURE() << "cannot run the test in its own process: " << error->message;
        g_error_free(error);
    } else if (!(passed = g_spawn_check_wait_status(status, nullptr))) {
        ADD_FAILURE() << "the test failed in its own process:\n" << (out ? out : "") << (err ? err : "");
    }
    g_free(out);
    g_free(err);
    g_free(exe);
    return passed;
}

bool app_started()
{
    return started;
}

GtkWidget *w(const char *name)
{
    return find_widget(app_state.main_window, name);
}

GtkWidget *registered(GtkWidget *toplevel, const char *name)
{
    return static_cast<GtkWidget *>(g_object_get_data(G_OBJECT(toplevel), name));
}

int wait_scale()
{
#ifdef UI_TEST_WAIT_SCALE
    return UI_TEST_WAIT_SCALE;
#else
    return 1;
#endif
}

namespace {

// Tests the condition before the deadline, so one that already holds succeeds even with a timeout
// of 0. The deadline is in microseconds: 20000 ms becomes 20000000.
bool pump_until_unscaled(const std::function<bool()> &pred, int timeout_ms)
{
    gint64 deadline = g_get_monotonic_time() + gint64(timeout_ms) * 1000;
    while (!pred()) {
        if (g_get_monotonic_time() > deadline)
            return false;
        // The iteration does not block, so that the condition and the deadline are looked at
        // again; the 2 ms sleep keeps an idle wait from taking a whole processor.
        if (!g_main_context_iteration(nullptr, FALSE))
            g_usleep(2000);
    }
    return true;
}

} // namespace

// The scale stretches how long a wait may last, not how long it takes: at a scale of 3, 20000 ms
// allows up to 60000 ms, yet the wait still ends as soon as the condition holds.
bool pump_until(const std::function<bool()> &pred, int timeout_ms)
{
    return pump_until_unscaled(pred, timeout_ms * wait_scale());
}

void pump_pending()
{
    while (gtk_events_pending())
        gtk_main_iteration();
}

// Sets a timer of its own and pumps until it fires; timers of at most ms set earlier have come due
// by then. The wait is not scaled, because a timer's interval does not change with the scale.
void pump_past_timers(int ms)
{
    bool fired = false;
    const guint source = g_timeout_add(static_cast<guint>(ms), [](gpointer flag) -> gboolean {
        *static_cast<bool *>(flag) = true;
        return FALSE;
    }, &fired);
    // Bounded only against a main loop that never comes back to this one.
    if (!pump_until_unscaled([&] { return fired; }, ms + 60000)) {
        // The timer holds a pointer to the local flag; left running, it would write there after
        // this function has returned.
        g_source_remove(source);
        ADD_FAILURE() << "a timer of " << ms << " ms never fired";
    }
}

// Draws what is invalid without waiting for an idle moment, then waits until the display server
// has handled the requests. The second round is for the events that the first one brought back,
// such as exposures, and for the drawing they cause.
void pump_display()
{
    pump_pending();
    gdk_window_process_all_updates();
    gdk_display_sync(gdk_display_get_default());
    pump_pending();
    gdk_window_process_all_updates();
    gdk_display_sync(gdk_display_get_default());
}

std::string text_view_text(GtkWidget *text_view)
{
    GtkTextBuffer *buffer = gtk_text_view_get_buffer(GTK_TEXT_VIEW(text_view));
    GtkTextIter start, end;
    gtk_text_buffer_get_bounds(buffer, &start, &end);
    // TRUE includes text that a tag makes invisible.
    gchar *text = gtk_text_buffer_get_text(buffer, &start, &end, TRUE);
    std::string result = text;
    g_free(text);
    return result;
}

std::string text_view_text(const char *name)
{
    return text_view_text(w(name));
}

void text_view_set_text(const char *name, const std::string &text)
{
    gtk_text_buffer_set_text(gtk_text_view_get_buffer(GTK_TEXT_VIEW(w(name))), text.c_str(), -1);
}

// Goes by the widget's type, because a tool button is not a GtkButton but a container around one.
// Emitting its signal does not look at sensitivity: a test that cares checks that first, as
// e2e::run does.
void click(GtkWidget *widget)
{
    if (GTK_IS_TOOL_BUTTON(widget))
        g_signal_emit_by_name(widget, "clicked");
    else if (GTK_IS_MENU_ITEM(widget))
        gtk_menu_item_activate(GTK_MENU_ITEM(widget));
    else if (GTK_IS_BUTTON(widget))
        gtk_button_clicked(GTK_BUTTON(widget));
    else
        ADD_FAILURE() << "cannot click a " << G_OBJECT_TYPE_NAME(widget);
}

void click(const char *name)
{
    click(w(name));
}

void show_page_of(GtkWidget *widget)
{
    // Climbs to the toplevel with child as the direct child of parent at each step, which is what
    // gtk_notebook_page_num expects. A widget inside nested notebooks thus gets its page chosen in
    // each of them, from the inside out.
    for (GtkWidget *child = widget, *parent = gtk_widget_get_parent(widget); parent;
         child = parent, parent = gtk_widget_get_parent(parent)) {
        if (GTK_IS_NOTEBOOK(parent))
            gtk_notebook_set_current_page(GTK_NOTEBOOK(parent), gtk_notebook_page_num(GTK_NOTEBOOK(parent), child));
    }
    pump_until([widget] { return gtk_widget_get_mapped(widget) != FALSE; });
    pump_pending();
}

// Sends a delete event through GTK's own dispatch, as the window manager's close button would
// cause, so the window's delete-event handlers decide what happens. The window must be realized.
void close_window(GtkWidget *window)
{
    GdkEvent *event = gdk_event_new(GDK_DELETE);
    // Freeing the event drops a reference to its window, so the event has to be given one of its
    // own.
    event->any.window = GDK_WINDOW(g_object_ref(gtk_widget_get_window(window)));
    event->any.send_event = TRUE;
    gtk_main_do_event(event);
    gdk_event_free(event);
}

// Delivers the event straight to the widget, with x and y relative to the window it is sent to.
// The result tells whether the press was handled; that of the release is not reported.
bool send_button_press(GtkWidget *widget, guint button, double x, double y, GdkEventType type)
{
    // A tree view takes clicks on rows from its bin window, which begins below the column headers,
    // so there y = 0 is the top of the rows and not of the widget.
    GdkWindow *target = GTK_IS_TREE_VIEW(widget) ? gtk_tree_view_get_bin_window(GTK_TREE_VIEW(widget))
                                                 : gtk_widget_get_window(widget);
    GdkEvent *event = gdk_event_new(type);
    event->button.window = GDK_WINDOW(g_object_ref(target));
    event->button.send_event = TRUE;
    event->button.time = GDK_CURRENT_TIME;
    event->button.x = x;
    event->button.y = y;
    event->button.button = button;
    event->button.device = gdk_device_get_core_pointer();
    gint ox = 0, oy = 0;
    gdk_window_get_origin(target, &ox, &oy);
    // Root coordinates are the window's origin plus the position: an origin of 100 and an x of 5
    // give 105.
    event->button.x_root = ox + x;
    event->button.y_root = oy + y;
    gboolean handled = gtk_widget_event(widget, event);
    if (type == GDK_BUTTON_PRESS) {
        // Finish the click as a real one would, so no widget is left waiting for the release.
        GdkEvent *release = gdk_event_copy(event);
        release->type = GDK_BUTTON_RELEASE;
        gtk_widget_event(widget, release);
        gdk_event_free(release);
    }
    gdk_event_free(event);
    return handled != FALSE;
}

// An open menu sits in a toplevel window of its own as that window's child, so it is looked for
// among the toplevels. With several open, the last one in GTK's list is given; with none, null.
GtkWidget *popup_menu_shown()
{
    GtkWidget *found = nullptr;
    GList *windows = gtk_window_list_toplevels();
    for (GList *l = windows; l; l = l->next) {
        GtkWidget *window = GTK_WIDGET(l->data);
        GtkWidget *child = GTK_IS_BIN(window) ? gtk_bin_get_child(GTK_BIN(window)) : nullptr;
        if (child && GTK_IS_MENU(child) && gtk_widget_get_visible(window) && gtk_widget_get_mapped(child))
            found = child;
    }
    g_list_free(windows);
    return found;
}

void close_popup_menus()
{
    // Looks again after each one, since closing a menu can close others along with it.
    while (GtkWidget *menu = popup_menu_shown()) {
        gtk_menu_popdown(GTK_MENU(menu));
        pump_pending();
    }
}

// Calls open at least once, even with a timeout of 0, and again for each try that shows no menu,
// so open must bear being repeated. A timeout of 1000 ms allows about ten tries. Null when the
// last one shows nothing either.
GtkWidget *open_menu_with(const std::function<void()> &open, int timeout_ms)
{
    gint64 deadline = g_get_monotonic_time() + gint64(timeout_ms) * 1000;
    // Each try waits a tenth of a second for the menu before it tries again (a retry interval,
    // not a wait for the menu: the whole wait ends as soon as one is shown).
    for (;;) {
        open();
        if (pump_until_unscaled([] { return popup_menu_shown() != nullptr; }, 100) ||
            g_get_monotonic_time() > deadline)
            return popup_menu_shown();
    }
}

// Hidden windows are passed over, because a program may keep a dialog and show it again later. If
// several visible windows share the title, the last in GTK's list is given.
GtkWidget *window_titled(const std::string &title)
{
    GtkWidget *found = nullptr;
    GList *windows = gtk_window_list_toplevels();
    for (GList *l = windows; l; l = l->next) {
        GtkWindow *window = GTK_WINDOW(l->data);
        const gchar *t = gtk_window_get_title(window);
        if (t && title == t && gtk_widget_get_visible(GTK_WIDGET(window)))
            found = GTK_WIDGET(window);
    }
    // The list belongs to the caller but holds no references to the windows, so just the list is
    // freed.
    g_list_free(windows);
    return found;
}

// Returns at once; the action runs later from the main loop, also from the loop of a modal dialog.
// Call it before the step that opens the window, and keep alive whatever the action points to
// until it has run.
void when_window_appears(const std::string &title, std::function<void(GtkWidget *)> action)
{
    g_timeout_add(20, run_when_window_appears, new pending_action{title, std::move(action)});
}

std::string message_text(GtkWidget *dialog)
{
    if (!GTK_IS_MESSAGE_DIALOG(dialog))
        return "";
    gchar *message = nullptr;
    g_object_get(dialog, "text", &message, nullptr);
    std::string text = message ? message : "";
    g_free(message);
    return text;
}

// Here text must not be null, unlike in question_answer, and has to outlive the wait for the
// window.
void message_window_answer(const std::string &title, std::string *text)
{
    when_window_appears(title, [text](GtkWidget *window) {
        *text = message_text(window);
        gtk_dialog_response(GTK_DIALOG(window), GTK_RESPONSE_CLOSE);
    });
}

void question_answer(const std::string &title, bool accept, std::string *text)
{
    when_window_appears(title, [accept, text](GtkWidget *window) {
        // Read before the response, after which the program may destroy the dialog.
        if (text)
            *text = message_text(window);
        gtk_dialog_response(GTK_DIALOG(window), accept ? GTK_RESPONSE_ACCEPT : GTK_RESPONSE_CANCEL);
    });
}

// Empty when no visible window has the title. Otherwise the window is destroyed after reading, so
// that the next call cannot take the same message again.
std::string info_window_take(const std::string &title)
{
    pump_pending();
    GtkWidget *window = window_titled(title);
    if (!window)
        return "";
    // The message is the first label: the buttons come after it.
    std::string text;
    std::function<void(GtkWidget *)> visit = [&](GtkWidget *widget) {
        // Labels without text are passed over: the first one in depth-first order that has some is
        // taken.
        if (GTK_IS_LABEL(widget) && text.empty())
            text = gtk_label_get_text(GTK_LABEL(widget));
        else if (GTK_IS_CONTAINER(widget)) {
            GList *children = gtk_container_get_children(GTK_CONTAINER(widget));
            for (GList *l = children; l; l = l->next)
                visit(GTK_WIDGET(l->data));
            g_list_free(children);
        }
    };
    visit(gtk_dialog_get_content_area(GTK_DIALOG(window)));
    gtk_widget_destroy(window);
    pump_pending();
    return text;
}

std::string status_text()
{
    GtkWidget *area = gtk_statusbar_get_message_area(GTK_STATUSBAR(w("statusbar_mainwin")));
    GList *children = gtk_container_get_children(GTK_CONTAINER(area));
    std::string text;
    for (GList *l = children; l; l = l->next)
        if (GTK_IS_LABEL(l->data))
            text = gtk_label_get_text(GTK_LABEL(l->data));
    g_list_free(children);
    return text;
}

namespace {

// Takes over a string allocated by GLib and frees it. Null becomes empty, so a chooser that has no
// folder or file yet simply compares unequal to the path waited for.
std::string owned(gchar *text)
{
    std::string result = text ? text : "";
    g_free(text);
    return result;
}

std::string current_folder(GtkWidget *dialog)
{
    return owned(gtk_file_chooser_get_current_folder(GTK_FILE_CHOOSER(dialog)));
}

std::string current_file(GtkWidget *dialog)
{
    return owned(gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(dialog)));
}

std::string path_in(const std::string &folder, const std::string &name)
{
    return owned(g_build_filename(folder.c_str(), name.c_str(), nullptr));
}

// How long a file dialog may take to arrive somewhere before the test gives up on it.
constexpr int chooser_wait_ms = 10000;

// Presses OK once there holds, or Cancel (with a test failure naming what) when it never does.
bool respond_when(GtkWidget *dialog, const std::function<bool()> &there, const std::string &what)
{
    // The program may destroy the dialog while the loop is pumped or in answer to the response;
    // the reference keeps the object valid until the end of this function.
    g_object_ref(dialog);
    const bool arrived = pump_until(there, chooser_wait_ms);
    if (!arrived)
        ADD_FAILURE() << "the file dialog never showed " << what << "; it shows the folder \""
                      << current_folder(dialog) << "\" and the file \"" << current_file(dialog) << "\"";
    gtk_dialog_response(GTK_DIALOG(dialog), arrived ? GTK_RESPONSE_OK : GTK_RESPONSE_CANCEL);
    g_object_unref(dialog);
    return arrived;
}

// The files selected in a dialog, sorted.
std::vector<std::string> chooser_selection(GtkWidget *dialog)
{
    std::vector<std::string> selected;
    GSList *names = gtk_file_chooser_get_filenames(GTK_FILE_CHOOSER(dialog));
    // Each name is freed by owned, so only the list cells remain to be freed.
    for (GSList *n = names; n; n = n->next)
        selected.push_back(owned(static_cast<gchar *>(n->data)));
    g_slist_free(names);
    std::sort(selected.begin(), selected.end());
    return selected;
}

} // namespace

// Emits the signal a drop ends in, without a drag context, so the program's handler is exercised
// but not GTK's negotiation before it. The result says that the data could be made, not that the
// handler accepted it.
bool drop_files(GtkWidget *target, const std::vector<std::string> &paths)
{
    GtkSelectionData *data = g_slice_new0(GtkSelectionData); // gtk_selection_data_free takes a slice
    // gtk_selection_data_set_uris looks at the target to decide on the format, so it must be set
    // before that call.
    data->target = gdk_atom_intern_static_string("text/uri-list");
    data->display = gdk_display_get_default();
    std::vector<std::string> uris;
    for (const std::string &p : paths)
        uris.push_back(owned(g_filename_to_uri(p.c_str(), nullptr, nullptr)));
    // Pointers are taken once all the strings are in place: growing uris afterwards could leave
    // them dangling. The null ends the list.
    std::vector<gchar *> list;
    for (std::string &u : uris)
        list.push_back(u.data());
    list.push_back(nullptr);
    const bool set = gtk_selection_data_set_uris(data, list.data());
    if (set)
        g_signal_emit_by_name(target, "drag-data-received", nullptr, 5, 5, data, 0u, GDK_CURRENT_TIME);
    else
        ADD_FAILURE() << "cannot make the data of a drop";
    gtk_selection_data_free(data);
    return set;
}

GtkWidget *file_dialog_shown()
{
    GList *windows = gtk_window_list_toplevels();
    GtkWidget *dialog = nullptr;
    for (GList *l = windows; l; l = l->next)
        if (GTK_IS_FILE_CHOOSER_DIALOG(l->data) && gtk_widget_get_visible(GTK_WIDGET(l->data)))
            dialog = GTK_WIDGET(l->data);
    g_list_free(windows);
    return dialog;
}

// A chooser just opened may report no folder until it has loaded one, hence the wait.
std::string chooser_folder(GtkWidget *dialog)
{
    if (!pump_until([dialog] { return !current_folder(dialog).empty(); }, chooser_wait_ms))
        ADD_FAILURE() << "the file dialog shows no folder";
    return current_folder(dialog);
}

std::string chooser_proposal(GtkWidget *dialog)
{
    // The full path is made from the folder and the typed name, so the folder has to be there
    // first.
    chooser_folder(dialog);
    return current_file(dialog);
}

// The paths are compared as text, so folder must be written as the chooser reports it: with
// /tmp/a/ the wait would not end, as the dialog says /tmp/a. For /tmp/a and b.tap it waits until
// the file reads /tmp/a/b.tap.
bool chooser_save_as(GtkWidget *dialog, const std::string &folder, const std::string &name)
{
    // The name is typed into the entry at once; the folder it goes into is the dialog's folder,
    // which is only right once the change below has arrived.
    gtk_file_chooser_set_current_folder(GTK_FILE_CHOOSER(dialog), folder.c_str());
    gtk_file_chooser_set_current_name(GTK_FILE_CHOOSER(dialog), name.c_str());
    const std::string file = path_in(folder, name);
    return respond_when(
        dialog, [&] { return current_folder(dialog) == folder && current_file(dialog) == file; }, file);
}

bool chooser_choose_folder(GtkWidget *dialog, const std::string &folder)
{
    gtk_file_chooser_set_current_folder(GTK_FILE_CHOOSER(dialog), folder.c_str());
    return chooser_confirm_folder(dialog, folder);
}

// Sets no folder itself: it waits for the one the dialog is already heading for and then accepts
// it.
bool chooser_confirm_folder(GtkWidget *dialog, const std::string &folder)
{
    return respond_when(dialog, [&] { return current_folder(dialog) == folder; }, "the folder " + folder);
}

// The files must be distinct and lie in one folder, that of the first: a selection with a
// duplicate or a file from elsewhere cannot come about, and the dialog is cancelled after the
// wait.
bool chooser_choose_files(GtkWidget *dialog, const std::vector<std::string> &files)
{
    if (files.empty()) {
        ADD_FAILURE() << "no files to choose";
        gtk_dialog_response(GTK_DIALOG(dialog), GTK_RESPONSE_CANCEL);
        return false;
    }
    std::vector<std::string> wanted = files;
    // Sorted for the comparison with chooser_selection, which sorts too, and for the binary search
    // below.
    std::sort(wanted.begin(), wanted.end());
    const std::string folder = owned(g_path_get_dirname(files.front().c_str()));
    GtkFileChooser *chooser = GTK_FILE_CHOOSER(dialog);
    gtk_file_chooser_set_current_folder(chooser, folder.c_str());
    // The folder is listed in the background: select its files again until they are all there.
    // Selecting one file moves the cursor to it, which drops the others from the selection, so
    // the dialog selects everything and the test takes back what it does not want.
    return respond_when(
        dialog,
        [&] {
            // Until the dialog has arrived, its list may still be that of the folder before.
            if (current_folder(dialog) != folder)
                return false;
            if (chooser_selection(dialog) == wanted)
                return true;
            // With a.tap, b.tap and c.tap listed and a.tap and c.tap wanted, all three are
            // selected and b.tap is taken out again. If c.tap is not listed yet, the comparison
            // fails and the next round of the wait starts over.
            gtk_file_chooser_select_all(chooser);
            for (const std::string &file : chooser_selection(dialog))
                if (!std::binary_search(wanted.begin(), wanted.end(), file))
                    gtk_file_chooser_unselect_filename(chooser, file.c_str());
            return chooser_selection(dialog) == wanted;
        },
        std::to_string(wanted.size()) + " files of the folder " + folder + " selected");
}

// Gives the text of the first visible entry that has some, without waiting, and an empty string
// when there is none.
std::string chooser_typed_name(GtkWidget *dialog)
{
    GtkWidget *entry = descendant(dialog, [](GtkWidget *widget) {
        return GTK_IS_ENTRY(widget) && gtk_widget_get_visible(widget) && *gtk_entry_get_text(GTK_ENTRY(widget));
    });
    return entry ? gtk_entry_get_text(GTK_ENTRY(entry)) : "";
}

// The timer keeps a pointer to this object, so the object must stay where it is until the dialog
// has been answered or it is destroyed.
file_dialog_answer::file_dialog_answer(std::function<bool(GtkWidget *)> answer) : answer_(std::move(answer))
{
    source_ = g_timeout_add(20, tick, this);
}

file_dialog_answer::~file_dialog_answer()
{
    // Without this a dialog that was not shown would leave a timer calling into a destroyed
    // object.
    if (source_)
        g_source_remove(source_);
}

gboolean file_dialog_answer::tick(gpointer data)
{
    auto *self = static_cast<file_dialog_answer *>(data);
    GtkWidget *dialog = file_dialog_shown();
    if (!dialog)
        return TRUE;
    // The source ends with the FALSE returned below, so the destructor must not remove it any
    // more. Cleared before the answer, which pumps the main loop.
    self->source_ = 0;
    self->answered_ = self->answer_(dialog);
    return FALSE;
}

folder_answer::folder_answer(std::string folder)
    : file_dialog_answer([folder = std::move(folder)](GtkWidget *dialog) {
          // An empty folder stands for a user who cancels; that counts as answered.
          if (!folder.empty())
              return chooser_choose_folder(dialog, folder);
          gtk_dialog_response(GTK_DIALOG(dialog), GTK_RESPONSE_CANCEL);
          return true;
      })
{
}

// The dialog answers only once the whole object is made: the timer runs in the main loop.
files_answer::files_answer(std::vector<std::string> files)
    : file_dialog_answer([this, files = std::move(files)](GtkWidget *dialog) {
          // Read before choosing, since the dialog may be gone once it has its response.
          multiple_ = gtk_file_chooser_get_select_multiple(GTK_FILE_CHOOSER(dialog));
          return chooser_choose_files(dialog, files);
      })
{
}

// Here column is an index into the model, not the position in the view, and must hold strings.
// Top-level rows are read in model order; a null text gives an empty string, a view without a
// model no rows.
std::vector<std::string> column_texts(const char *view_name, int column)
{
    std::vector<std::string> rows;
    GtkTreeModel *model = gtk_tree_view_get_model(GTK_TREE_VIEW(w(view_name)));
    GtkTreeIter iter;
    for (gboolean ok = model && gtk_tree_model_get_iter_first(model, &iter); ok;
         ok = gtk_tree_model_iter_next(model, &iter)) {
        gchar *text = nullptr;
        gtk_tree_model_get(model, &iter, column, &text, -1);
        rows.push_back(text ? text : "");
        g_free(text);
    }
    return rows;
}

// In the order of the view, which can differ from that of the model's columns; hidden columns are
// included.
std::vector<std::string> column_titles(const char *view_name)
{
    std::vector<std::string> titles;
    GList *columns = gtk_tree_view_get_columns(GTK_TREE_VIEW(w(view_name)));
    for (GList *l = columns; l; l = l->next)
        titles.push_back(gtk_tree_view_column_get_title(GTK_TREE_VIEW_COLUMN(l->data)));
    g_list_free(columns);
    return titles;
}

std::string make_temp_dir(const char *prefix)
{
    std::string pattern = std::string(prefix) + "-XXXXXX";
    gchar *dir = g_dir_make_tmp(pattern.c_str(), nullptr);
    std::string result = dir ? dir : "";
    g_free(dir);
    // A folder that could not be made is not recorded, so the clean-up at the end is not handed an
    // empty path.
    if (result.empty())
        ADD_FAILURE() << "cannot make a temp folder " << pattern;
    else
        made().folders.push_back(result);
    return result;
}

// Writes a shell script that stands for the console. It empties args.txt at each start and writes
// one argument per line, so the file holds those of the latest run: "x" and "a b.tap" give two
// lines. Then body runs; unless it exits with a status of its own, the script ends with 0.
std::string write_fake_console(const std::string &dir, const std::string &body)
{
    std::string path = dir + "/dorvane";
    // The folder may hold quotes or shell characters: quote it for the shell.
    gchar *quoted = g_shell_quote((dir + "/args.txt").c_str());
    const std::string args = quoted;
    g_free(quoted);
    std::string script = "#!/bin/sh\n"
                         ": > " + args + "\n"
                         "for a in \"$@\"; do printf '%s\\n' \"$a\" >> " + args + "; done\n" +
                         body + "\nexit 0\n";
    write_program(path, script);
    return path;
}

bool save_screenshot(GtkWidget *widget, const std::string &png_path)
{
    GtkWidget *toplevel = gtk_widget_get_toplevel(widget);
    // A pointer resting on the window would light up a widget and open its tooltip in the picture.
    gdk_display_warp_pointer(gdk_display_get_default(), gdk_screen_get_default(), 0, 0);
    pump_until([toplevel] { return gtk_widget_get_mapped(toplevel) != FALSE; });
    pump_display(); // the pointer has left every widget, and the window is on the server
    gtk_widget_queue_draw(toplevel);
    pump_display(); // and drawn anew, before the picture is read back
    GtkAllocation alloc;
    gtk_widget_get_allocation(widget, &alloc);
    GdkWindow *window = gtk_widget_get_window(widget);
    // A widget without a window of its own is drawn in its parent's, at the place its allocation
    // gives; a toplevel is read from its own corner instead.
    int x = alloc.x, y = alloc.y;
    if (GTK_IS_WINDOW(widget)) {
        x = 0;
        y = 0;
        gdk_drawable_get_size(window, &alloc.width, &alloc.height);
    }
    GdkPixbuf *pixbuf = gdk_pixbuf_get_from_drawable(nullptr, window, gdk_drawable_get_colormap(window), x, y, 0, 0,
                                                     alloc.width, alloc.height);
    if (!pixbuf)
        return false;
    gboolean saved = gdk_pixbuf_save(pixbuf, png_path.c_str(), "png", nullptr, nullptr);
    g_object_unref(pixbuf);
    return saved != FALSE;
}

// Gives the colour as 0xRRGGBB, so red 255, green 128 and blue 0 make 0xFF8000, or nothing when
// the pixel cannot be read.
std::optional<std::uint32_t> pixel_at(GdkDrawable *drawable, int x, int y)
{
    GdkColormap *colormap = gdk_drawable_get_colormap(drawable);
    // A pixmap may have no colormap, and without one its pixel values cannot be turned into
    // colours.
    if (!colormap)
        colormap = gdk_colormap_get_system();
    GdkPixbuf *pixbuf = gdk_pixbuf_get_from_drawable(nullptr, drawable, colormap, x, y, 0, 0, 1, 1);
    if (!pixbuf)
        return std::nullopt;
    const guchar *p = gdk_pixbuf_get_pixels(pixbuf);
    std::uint32_t rgb = (std::uint32_t(p[0]) << 16) | (std::uint32_t(p[1]) << 8) | p[2];
    g_object_unref(pixbuf);
    return rgb;
}

bool family_installed(const std::string &family)
{
    PangoFontFamily **families = nullptr;
    int count = 0;
    pango_context_list_families(gtk_widget_get_pango_context(app_state.main_window), &families, &count);
    bool installed = false;
    // Family names are compared without regard to ASCII case.
    for (int i = 0; i < count; ++i)
        installed = installed || g_ascii_strcasecmp(pango_font_family_get_name(families[i]), family.c_str()) == 0;
    // The array is the caller's to free, the families in it are Pango's.
    g_free(families);
    return installed;
}

// While this object lives, messages that reach GLib's default handler are collected here instead
// of printed; a domain with a handler of its own is not seen. The handler holds a pointer to the
// object, which therefore must not move.
log_capture::log_capture()
{
    previous_ = g_log_set_default_handler(handler, this);
    previous_data_ = nullptr;
}

log_capture::~log_capture()
{
    g_log_set_default_handler(previous_, previous_data_);
}

// Looks for the text within each single message, so a text spread over two messages is not found.
bool log_capture::contains(const std::string &text) const
{
    for (const std::string &m : messages_)
        if (m.find(text) != std::string::npos)
            return true;
    return false;
}

void log_capture::handler(const gchar *, GLogLevelFlags, const gchar *message, gpointer self)
{
    static_cast<log_capture *>(self)->messages_.push_back(message ? message : "");
}

} // namespace ui
