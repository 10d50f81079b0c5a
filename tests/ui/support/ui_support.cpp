// Helpers for the UI tests (see ui_support.h).
#include "ui_support.h"

#include "shell/app_state.h"
#include "shell/startup.h"
#include "shell/ui_helpers.h"

#include <glib/gstdio.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace ui {

namespace {

// Set by the first start_app and never cleared, so the application starts at most once in a
// process.
bool started = false;
gchar **environment_before_start = nullptr; // what a test re-run in its own process starts from

// No value removes the variable, while an empty string sets it to empty.
void set_env(const std::string &name, const std::optional<std::string> &value)
{
    if (value)
        g_setenv(name.c_str(), value->c_str(), TRUE);
    else
        g_unsetenv(name.c_str());
}

// A name listed without a value counts as given too: start_app then skips its default, and set_env
// removes the variable.
bool env_given(const start_options &options, const char *name)
{
    for (const auto &[key, value] : options.env)
        if (key == name)
            return true;
    return false;
}

// Allocated by when_window_appears and owned by the timeout, which deletes it once the action has
// run.
struct pending_action {
    std::string title;
    std::function<void(GtkWidget *)> action;
};

// TRUE keeps the timeout polling and FALSE ends it. GLib does not dispatch a source again while
// its callback is running, so an action that spins the main loop still runs once.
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

} // namespace

GtkWidget *start_app(const start_options &options)
{
    // Later calls ignore their options and get the window that already exists.
    if (started)
        return app_state.main_window;
    started = true;
    // Taken before the first g_setenv below, so a test re-run in a child process does not inherit
    // this test's HOME or other settings.
    environment_before_start = g_get_environ();
    std::string home = make_temp_dir("dorvanefe-home");
    g_mkdir_with_parents((home + "/.local/share").c_str(), 0700); // GTK keeps its recent files there
    if (!env_given(options, "HOME"))
        g_setenv("HOME", home.c_str(), TRUE);
    if (!env_given(options, "XDG_CONFIG_HOME"))
        g_setenv("XDG_CONFIG_HOME", (home + "/.config").c_str(), TRUE);
    // Applied after the defaults so that the caller's values win, and before app_startup so that
    // the application starts with them.
    for (const auto &[name, value] : options.env)
        set_env(name, value);
    std::string dir = options.console_dir.empty() ? make_temp_dir("dorvanefe-console") : options.console_dir;
    if (chdir(dir.c_str()) != 0)
        ADD_FAILURE() << "cannot enter " << dir;

    // Static storage keeps the argument strings valid after this function returns, and the array
    // makes them writable, unlike a literal.
    static char program[] = "ui_test";
    static char *args[] = {program, nullptr};
    int argc = 1;
    char **argv = args;
    app_startup(&argc, &argv);
    if (options.show_window) {
        gtk_widget_show(app_state.main_window);
        pump_until([] { return gtk_widget_get_mapped(app_state.main_window) != FALSE; });
        pump_for(100);
    }
    return app_state.main_window;
}

// True tells the caller to run the test body here. False means a child process has already run it,
// and the caller must return without repeating it. In the child, started is false again, so the
// same call takes the first branch and the re-run goes no deeper.
bool start_app_for_test(const start_options &options)
{
    if (!started) {
        start_app(options);
        return true;
    }
    const ::testing::TestInfo *test = ::testing::UnitTest::GetInstance()->current_test_info();
    // Selects just the current test: suite Menu and test Opens give "--gtest_filter=Menu.Opens".
    std::string filter = std::string("--gtest_filter=") + test->test_suite_name() + "." + test->name();
    gchar *exe = g_file_read_link("/proc/self/exe", nullptr);
    gchar *argv[] = {exe, const_cast<gchar *>(filter.c_str()), nullptr};
    gchar *out = nullptr, *err = nullptr;
    gint status = 0;
    GError *error = nullptr;
    // A child that could not be started and a child that failed are reported apart; the captured
    // output is shown only for the second.
    if (!g_spawn_sync(nullptr, argv, environment_before_start, G_SPAWN_DEFAULT, nullptr, nullptr, &out, &err, &status, &error)) {
        ADD_FAILURE() << "cannot run the test in its own process: " << error->message;
        g_error_free(error);
    } else if (!g_spawn_check_wait_status(status, nullptr)) {
        ADD_FAILURE() << "the test failed in its own process:\n" << out << err;
    }
    g_free(out);
    g_free(err);
    g_free(exe);
    return false;
}

bool app_started()
{
    return started;
}

GtkWidget *w(const char *name)
{
    return find_widget(app_state.main_window, name);
}

// Reads the object data of the given toplevel itself, so it also serves menus, which w does not
// search from. Gives null if nothing is stored under the name.
GtkWidget *registered(GtkWidget *toplevel, const char *name)
{
    return static_cast<GtkWidget *>(g_object_get_data(G_OBJECT(toplevel), name));
}

bool pump_until(const std::function<bool()> &pred, int timeout_ms)
{
    // The monotonic clock counts microseconds, so 50 ms becomes 50000, and changes of the system
    // time do not move the deadline.
    gint64 deadline = g_get_monotonic_time() + gint64(timeout_ms) * 1000;
    // The condition is tested before the deadline, so one that already holds succeeds without
    // running any event, even with a timeout of 0.
    while (!pred()) {
        if (g_get_monotonic_time() > deadline)
            return false;
        // The iteration does not block, or an idle loop could sleep past the deadline. The short
        // sleep keeps the wait from using a full processor core.
        if (!g_main_context_iteration(nullptr, FALSE))
            g_usleep(2000);
    }
    return true;
}

void pump_for(int ms)
{
    // The condition never holds, so events are handled for the whole time and the false result is
    // expected.
    pump_until([] { return false; }, ms);
}

void pump_pending()
{
    // Stops as soon as nothing is ready; unlike pump_for, it does not wait for timeouts that are
    // still to come.
    while (gtk_events_pending())
        gtk_main_iteration();
}

std::string text_view_text(GtkWidget *text_view)
{
    GtkTextBuffer *buffer = gtk_text_view_get_buffer(GTK_TEXT_VIEW(text_view));
    GtkTextIter start, end;
    gtk_text_buffer_get_bounds(buffer, &start, &end);
    // TRUE includes text hidden by a tag, so the result is the whole buffer and not just what is
    // displayed.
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

void click(GtkWidget *widget)
{
    // A GtkToolButton is a tool item that contains a button, not a GtkButton itself, so it needs
    // its own branch. An unsupported type fails the test but does not stop it.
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
    // Climbs to the toplevel and switches each notebook on the way, so nested pages are all
    // brought to the front. child trails one step behind parent because gtk_notebook_page_num
    // expects the page itself, not a widget deeper inside it.
    for (GtkWidget *child = widget, *parent = gtk_widget_get_parent(widget); parent;
         child = parent, parent = gtk_widget_get_parent(parent)) {
        if (GTK_IS_NOTEBOOK(parent))
            gtk_notebook_set_current_page(GTK_NOTEBOOK(parent), gtk_notebook_page_num(GTK_NOTEBOOK(parent), child));
    }
    pump_until([widget] { return gtk_widget_get_mapped(widget) != FALSE; });
    pump_pending();
}

bool send_button_press(GtkWidget *widget, guint button, double x, double y, GdkEventType type)
{
    // A tree view takes clicks on its rows only from its bin window, so x and y count from there,
    // below the column headers.
    GdkWindow *target = GTK_IS_TREE_VIEW(widget) ? gtk_tree_view_get_bin_window(GTK_TREE_VIEW(widget))
                                                 : gtk_widget_get_window(widget);
    GdkEvent *event = gdk_event_new(type);
    // gdk_event_free drops a reference to the window, so the event must hold one of its own.
    event->button.window = GDK_WINDOW(g_object_ref(target));
    event->button.send_event = TRUE;
    event->button.time = GDK_CURRENT_TIME;
    event->button.x = x;
    event->button.y = y;
    event->button.button = button;
    event->button.device = gdk_device_get_core_pointer();
    gint ox = 0, oy = 0;
    gdk_window_get_origin(target, &ox, &oy);
    // Root coordinates are the window's origin plus the local position: origin 100 and x 10 give
    // 110.
    event->button.x_root = ox + x;
    event->button.y_root = oy + y;
    gboolean handled = gtk_widget_event(widget, event);
    // Only a plain press gets a release; a double-click event is sent alone. The result reports
    // whether the press was handled, not the release.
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

GtkWidget *popup_menu_shown()
{
    GtkWidget *found = nullptr;
    GList *windows = gtk_window_list_toplevels();
    for (GList *l = windows; l; l = l->next) {
        GtkWidget *window = GTK_WIDGET(l->data);
        // GTK shows a popup menu as the child of a toplevel window of its own, so the search goes
        // through the toplevels. If several are open, the last in the list is returned.
        GtkWidget *child = GTK_IS_BIN(window) ? gtk_bin_get_child(GTK_BIN(window)) : nullptr;
        if (child && GTK_IS_MENU(child) && gtk_widget_get_visible(window) && gtk_widget_get_mapped(child))
            found = child;
    }
    // Frees the list only; the windows in it are not owned here.
    g_list_free(windows);
    return found;
}

void close_popup_menus()
{
    // Searches afresh after each popdown, since closing one menu can close others with it.
    while (GtkWidget *menu = popup_menu_shown()) {
        gtk_menu_popdown(GTK_MENU(menu));
        pump_pending();
    }
}

// Calls open again until a menu shows, so open must bear repeating. An attempt waits up to 100 ms
// and then pauses 20 ms: with a timeout of 1000 ms and an instant open, that makes about nine
// attempts. The deadline is checked after the attempt, so open runs at least once, and the result
// is null if no menu came up.
GtkWidget *open_menu_with(const std::function<void()> &open, int timeout_ms)
{
    gint64 deadline = g_get_monotonic_time() + gint64(timeout_ms) * 1000;
    for (;;) {
        open();
        if (pump_until([] { return popup_menu_shown() != nullptr; }, 100) || g_get_monotonic_time() > deadline)
            return popup_menu_shown();
        pump_for(20);
    }
}

GtkWidget *window_titled(const std::string &title)
{
    GtkWidget *found = nullptr;
    GList *windows = gtk_window_list_toplevels();
    for (GList *l = windows; l; l = l->next) {
        GtkWindow *window = GTK_WINDOW(l->data);
        const gchar *t = gtk_window_get_title(window);
        // The title must match exactly, and hidden windows are passed over, so a dialog that is
        // kept but not shown is not found.
        if (t && title == t && gtk_widget_get_visible(GTK_WIDGET(window)))
            found = GTK_WIDGET(window);
    }
    g_list_free(windows);
    return found;
}

// Returns at once. Call it before the step that opens a modal dialog: that step blocks in a main
// loop of its own, which then dispatches this timeout.
void when_window_appears(const std::string &title, std::function<void(GtkWidget *)> action)
{
    g_timeout_add(20, run_when_window_appears, new pending_action{title, std::move(action)});
}

namespace {

gboolean answer_folder_chooser_tick(gpointer data)
{
    auto *answer = static_cast<folder_answer *>(data);
    GList *windows = gtk_window_list_toplevels();
    GtkWidget *dialog = nullptr;
    for (GList *l = windows; l; l = l->next)
        if (GTK_IS_FILE_CHOOSER_DIALOG(l->data) && gtk_widget_get_visible(GTK_WIDGET(l->data)))
            dialog = GTK_WIDGET(l->data);
    g_list_free(windows);
    if (!dialog)
        return TRUE;
    // An empty folder stands for a user who cancels.
    if (answer->folder.empty()) {
        gtk_dialog_response(GTK_DIALOG(dialog), GTK_RESPONSE_CANCEL);
        answer->answered = true;
        return FALSE;
    }
    // The chooser changes folder asynchronously: press OK only once it shows the folder.
    gtk_file_chooser_set_current_folder(GTK_FILE_CHOOSER(dialog), answer->folder.c_str());
    gchar *current = gtk_file_chooser_get_current_folder(GTK_FILE_CHOOSER(dialog));
    // Compared as text, so the folder must be spelled as the chooser returns it. Until they match,
    // the next tick sets the folder and looks again.
    const bool there = current && answer->folder == current;
    g_free(current);
    if (!there)
        return TRUE;
    gtk_dialog_response(GTK_DIALOG(dialog), GTK_RESPONSE_OK);
    answer->answered = true;
    return FALSE;
}

} // namespace

void answer_folder_chooser(folder_answer *answer)
{
    // The answer stays the caller's and must live until the timeout has finished with it.
    g_timeout_add(50, answer_folder_chooser_tick, answer);
}

std::vector<std::string> column_texts(const char *view_name, int column)
{
    std::vector<std::string> rows;
    GtkTreeModel *model = gtk_tree_view_get_model(GTK_TREE_VIEW(w(view_name)));
    GtkTreeIter iter;
    // A view without a model, or with an empty one, yields no rows. Only the top level is walked,
    // not child rows.
    for (gboolean ok = model && gtk_tree_model_get_iter_first(model, &iter); ok;
         ok = gtk_tree_model_iter_next(model, &iter)) {
        gchar *text = nullptr;
        gtk_tree_model_get(model, &iter, column, &text, -1);
        // A null cell becomes an empty string, so indexes in the result still match the rows. The
        // column must hold strings.
        rows.push_back(text ? text : "");
        g_free(text);
    }
    return rows;
}

std::string make_temp_dir(const char *prefix)
{
    std::string pattern = std::string(prefix) + "-XXXXXX";
    gchar *dir = g_dir_make_tmp(pattern.c_str(), nullptr);
    // An empty result means that the folder could not be made.
    std::string result = dir ? dir : "";
    g_free(dir);
    return result;
}

void write_file(const std::string &path, const std::string &contents)
{
    // Binary mode keeps the bytes as given, and trunc drops what an existing file held.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << contents;
}

std::string read_file(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::string write_fake_console(const std::string &dir, const std::string &body)
{
    std::string path = dir + "/dorvane";
    // The folder may hold quotes or shell characters: quote it for the shell.
    gchar *quoted = g_shell_quote((dir + "/args.txt").c_str());
    const std::string args = quoted;
    g_free(quoted);
    // The script empties args.txt at each start, so the file describes the latest run only. It
    // then writes one argument per line: the arguments a and "b c" give two lines. The body runs
    // after that, and the exit status is 0 unless the body exits by itself.
    std::string script = "#!/bin/sh\n"
                         ": > " + args + "\n"
                         "for a in \"$@\"; do printf '%s\\n' \"$a\" >> " + args + "; done\n" +
                         body + "\nexit 0\n";
    write_file(path, script);
    g_chmod(path.c_str(), 0755);
    return path;
}

bool save_screenshot(GtkWidget *widget, const std::string &png_path)
{
    GtkWidget *toplevel = gtk_widget_get_toplevel(widget);
    // A pointer resting on the window would light up a widget and open its tooltip in the picture.
    gdk_display_warp_pointer(gdk_display_get_default(), gdk_screen_get_default(), 0, 0);
    // The redraw is queued first, then pending events are handled and the updates forced out, so
    // the picture shows the current state and not an earlier drawing.
    gtk_widget_queue_draw(toplevel);
    pump_pending();
    gdk_window_process_all_updates();
    pump_for(50);
    GtkAllocation alloc;
    gtk_widget_get_allocation(widget, &alloc);
    GdkWindow *window = gtk_widget_get_window(widget);
    // A widget that draws on its parent's window has its allocation as an offset in that window. A
    // toplevel is taken from its own corner, at the size of its window.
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

std::optional<std::uint32_t> pixel_at(GdkDrawable *drawable, int x, int y)
{
    GdkColormap *colormap = gdk_drawable_get_colormap(drawable);
    // A pixmap may have no colormap of its own, and the conversion needs one to turn pixel values
    // into colours.
    if (!colormap)
        colormap = gdk_colormap_get_system();
    GdkPixbuf *pixbuf = gdk_pixbuf_get_from_drawable(nullptr, drawable, colormap, x, y, 0, 0, 1, 1);
    if (!pixbuf)
        return std::nullopt;
    const guchar *p = gdk_pixbuf_get_pixels(pixbuf);
    // Packs the colour as 0xRRGGBB: red 255, green 128 and blue 0 give 0xFF8000. p points into the
    // pixbuf, so it is read before the unref.
    std::uint32_t rgb = (std::uint32_t(p[0]) << 16) | (std::uint32_t(p[1]) << 8) | p[2];
    g_object_unref(pixbuf);
    return rgb;
}

log_capture::log_capture()
{
    // GLib keeps a pointer to this object until the destructor puts the previous handler back, so
    // the object must stay at its address meanwhile. Log domains with a handler of their own do
    // not arrive here.
    previous_ = g_log_set_default_handler(handler, this);
    previous_data_ = nullptr;
}

log_capture::~log_capture()
{
    g_log_set_default_handler(previous_, previous_data_);
}

bool log_capture::contains(const std::string &text) const
{
    for (const std::string &m : messages_)
        if (m.find(text) != std::string::npos)
            return true;
    return false;
}

void log_capture::handler(const gchar *, GLogLevelFlags, const gchar *message, gpointer self)
{
    // Messages are stored whatever their domain or level, and are not passed on to the previous
    // handler.
    static_cast<log_capture *>(self)->messages_.push_back(message ? message : "");
}

} // namespace ui
