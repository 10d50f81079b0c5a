// Helpers for the UI tests: start the program in this process with its real start-up, find its
// widgets by name, iterate the main loop until something holds, drive widgets, take pictures.
#pragma once

#include <gtk/gtk.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace ui {

struct start_options {
    // Folder made the working folder (so app_state.console_dir) before start-up; empty: a new temp folder.
    std::string console_dir;
    // Environment set before start-up; nullopt removes the variable. HOME and XDG_CONFIG_HOME
    // always point at a new temp folder unless given here, so user.ini never touches the real home.
    std::vector<std::pair<std::string, std::optional<std::string>>> env;
    // Show the main window and wait until it is on screen (as app_run would show it).
    bool show_window = true;
};

// Runs the program's start-up once per process; later calls do nothing. Returns the main window.
GtkWidget *start_app(const start_options &options = {});
// For a test that needs a fresh program: starts it here when this process has not started it
// yet and returns true. Otherwise runs the current test alone in a new process of this test
// program, records a failure when that run fails, and returns false: the test then returns.
bool start_app_for_test(const start_options &options = {});
bool app_started();

// find_widget on the main window.
GtkWidget *w(const char *name);
// The object registered under name on a top-level (a dialog or menu), without the lookup warning.
GtkWidget *registered(GtkWidget *toplevel, const char *name);

// Iterates the main loop until pred holds or timeout_ms passes; returns whether pred held.
bool pump_until(const std::function<bool()> &pred, int timeout_ms = 5000);
// Iterates the main loop for ms milliseconds.
void pump_for(int ms);
// Runs every pending event.
void pump_pending();

std::string text_view_text(GtkWidget *text_view);
std::string text_view_text(const char *name);
void text_view_set_text(const char *name, const std::string &text);

// Clicks a button or tool button, or activates a menu item, as the user would.
void click(GtkWidget *widget);
void click(const char *name);

// Brings forward every notebook page on the way from the window down to widget and waits
// until widget is on screen.
void show_page_of(GtkWidget *widget);

// Sends a synthetic button event to widget (for a tree view: to its row area) at (x, y);
// returns whether a handler consumed it (a widget's own handling counts too). A single press
// is followed by its release.
bool send_button_press(GtkWidget *widget, guint button, double x = 5, double y = 5,
                       GdkEventType type = GDK_BUTTON_PRESS);

// The context menu currently popped up (null when none), and closing every open one.
GtkWidget *popup_menu_shown();
void close_popup_menus();
// Runs open (which should pop a menu up) until a menu is shown or timeout_ms passes, and returns
// that menu (null when none). A menu stays closed when another program on the same display holds
// the pointer grab (UI tests run in parallel on one X server), so a single try can miss.
GtkWidget *open_menu_with(const std::function<void()> &open, int timeout_ms = 5000);

// A shown top-level window with this title (null when none).
GtkWidget *window_titled(const std::string &title);
// Runs action on the first shown top-level window titled title once it appears (also inside
// a modal dialog's own loop). Used to answer dialogs that block the caller.
void when_window_appears(const std::string &title, std::function<void(GtkWidget *)> action);

// How a folder chooser was answered by answer_folder_chooser.
struct folder_answer {
    std::string folder;   // the folder to choose; empty: press Cancel
    bool answered = false;
};
// Answers the next file chooser dialog that opens (also inside its own modal loop): moves it to
// answer->folder and presses OK once it is there, or presses Cancel for an empty folder.
// answer must live until answered is set.
void answer_folder_chooser(folder_answer *answer);

// Texts of a string column of a tree view's model, in model order.
std::vector<std::string> column_texts(const char *view_name, int column);

// New folder under the system temp folder.
std::string make_temp_dir(const char *prefix = "dorvanefe-ui");
void write_file(const std::string &path, const std::string &contents);
std::string read_file(const std::string &path);
// Writes an executable fake console "dorvane" into dir. It records its arguments one per line
// in dir/args.txt, then runs body (shell commands, run in the folder it was started from).
std::string write_fake_console(const std::string &dir, const std::string &body = "");

// Saves what widget shows (a whole window when given one) as a PNG file.
bool save_screenshot(GtkWidget *widget, const std::string &png_path);
// RGB value (0xRRGGBB) of a pixel of a drawable such as a drawing area's backing pixmap.
std::optional<std::uint32_t> pixel_at(GdkDrawable *drawable, int x, int y);

// Records GLib log messages while alive (warnings and criticals included).
class log_capture {
public:
    log_capture();
    ~log_capture();
    log_capture(const log_capture &) = delete;
    log_capture &operator=(const log_capture &) = delete;
    const std::vector<std::string> &messages() const { return messages_; }
    bool contains(const std::string &text) const;

private:
    static void handler(const gchar *domain, GLogLevelFlags level, const gchar *message, gpointer self);
    std::vector<std::string> messages_;
    GLogFunc previous_;
    gpointer previous_data_;
};

} // namespace ui
