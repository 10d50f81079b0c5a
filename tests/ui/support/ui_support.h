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

#include "test_files.h"

namespace ui {

struct start_options {
    // Folder made the working folder (so app_state.console_dir) before start-up; empty: a new temp folder.
    std::string console_dir;
    // Environment set before start-up; nullopt removes the variable. HOME and XDG_CONFIG_HOME
    // always point at a new temp folder unless given here, so user.ini never touches the real home.
    std::vector<std::pair<std::string, std::optional<std::string>>> env;
    // Show the main window and wait until it is on screen (as app_run would show it).
    bool show_window = true;
    // The command line after the program's name, read as main reads it: GTK's options taken
    // out, a FILE or FOLDER attached. One that would make the program exit is a test failure.
    std::vector<std::string> args = {};
};

// Keeps the file chooser dialogs of this process from moving on their own (see the file
// chooser helpers below); start_app does it, a test with a start-up of its own calls it.
void watch_file_dialogs();
// Runs the program's start-up once per process; later calls do nothing. Returns the main window.
GtkWidget *start_app(const start_options &options = {});
// For a test that needs a fresh program: starts it here when this process has not started it
// yet and returns true. Otherwise runs the current test alone in a new process of this test
// program, records a failure when that run fails, and returns false: the test then returns.
bool start_app_for_test(const start_options &options = {});
bool app_started();
// Runs the current test alone in a new process of this test program (from the environment
// before start_app changed it, when it did); records a failure and returns false when that run
// fails.
bool run_test_in_own_process();

// find_widget on the main window.
GtkWidget *w(const char *name);
// The object registered under name on a top-level (a dialog or menu), without the lookup warning.
GtkWidget *registered(GtkWidget *toplevel, const char *name);

// Iterates the main loop until pred holds or timeout_ms passes; returns whether pred held.
// The time-out only bounds a wait that fails: a sanitizer build stretches it by wait_scale().
bool pump_until(const std::function<bool()> &pred, int timeout_ms = 5000);
// How much longer than on a plain build a wait may take (sanitizer builds run many times slower).
int wait_scale();
// Runs every pending event.
void pump_pending();
// Runs the main loop until a timer of ms milliseconds, set now, has fired. GLib runs due timers
// in the order they were set, so by then every timer set before for no longer has run: this
// shows that such a timer did nothing, however slowly the machine runs the test.
void pump_past_timers(int ms);
// Runs every pending event, then waits until the X server has handled every request made so far
// and runs the events that answered them: window maps, configures and exposes are then done.
void pump_display();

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

// The seven controls a console run turns off and gives back: opening, the batch scan and the
// five operations, in the order of the toolbar.
inline constexpr const char *run_controls[] = {
    "toolbutton_open_file", "menuitem_file_open", "toolbutton_batch", "toolbutton_test",
    "toolbutton_clean", "menutoolbutton_convert", "menutoolbutton_recordaudio",
};

// Asks window to close as the window manager's close button does (a delete event).
void close_window(GtkWidget *window);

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
// The message of a message window (error_dialog, question_dialog).
std::string message_text(GtkWidget *dialog);
// Closes the message window titled title (an error window) once it appears, keeping its
// message in *text.
void message_window_answer(const std::string &title, std::string *text);
// Answers the question window titled title (question_dialog) once it appears: its accept
// button when accept, else Cancel. The question's text is stored in *text when given.
void question_answer(const std::string &title, bool accept, std::string *text = nullptr);
// The text of the information window titled title (its message), which is then closed; empty
// when no such window is shown.
std::string info_window_take(const std::string &title);

// The text the status bar shows.
std::string status_text();

// Delivers a drop of these files on target, as GTK does once the data has arrived from a file
// manager; returns false (with a test failure) when the data could not be made.
bool drop_files(GtkWidget *target, const std::vector<std::string> &paths);

// File chooser dialogs. GTK's chooser changes folder in the background (it asks the file system
// first): until a change has arrived it still shows, and answers with, the folder before. A
// dialog that arrives in a folder of its shortcut pane (the program's own folder is one) moves
// there once more a moment later, which would undo a folder the test set in between:
// watch_file_dialogs keeps the dialogs from that second move. These helpers act on a dialog
// only once it shows what they wait for.

// The folder the dialog shows, once it shows one: its first folder when called as it opens.
// Empty (and a test failure) when it comes to show none.
std::string chooser_folder(GtkWidget *dialog);
// What a save dialog would answer with now, once it shows a folder (empty when none).
std::string chooser_proposal(GtkWidget *dialog);
// Moves a save dialog to folder with name typed in, and presses OK once it shows exactly that.
// A dialog that does not get there is cancelled, with a test failure; returns whether it got there.
bool chooser_save_as(GtkWidget *dialog, const std::string &folder, const std::string &name);
// Moves a folder chooser to folder, and presses OK once it shows it.
bool chooser_choose_folder(GtkWidget *dialog, const std::string &folder);
// Presses OK once the dialog shows folder by itself (the folder it opened in), without moving
// it there; a dialog that never shows it is cancelled, with a test failure.
bool chooser_confirm_folder(GtkWidget *dialog, const std::string &folder);
// Moves an open dialog to the folder of files (all in one folder), selects them once it shows
// that folder, and presses OK once it holds exactly them.
bool chooser_choose_files(GtkWidget *dialog, const std::vector<std::string> &files);
// The name typed in a save dialog's name entry (GTK 2 has no call that gives the proposed
// name alone); empty when it has none.
std::string chooser_typed_name(GtkWidget *dialog);
// The file chooser dialog shown now (null when none).
GtkWidget *file_dialog_shown();

// Runs answer on the next file chooser dialog that opens (also inside its own modal loop);
// answer tells whether it answered the dialog as asked. Stops watching when destroyed.
class file_dialog_answer {
public:
    explicit file_dialog_answer(std::function<bool(GtkWidget *)> answer);
    ~file_dialog_answer();
    file_dialog_answer(const file_dialog_answer &) = delete;
    file_dialog_answer &operator=(const file_dialog_answer &) = delete;
    // Whether the dialog was answered as asked.
    bool answered() const { return answered_; }

private:
    static gboolean tick(gpointer self);
    std::function<bool(GtkWidget *)> answer_;
    bool answered_ = false;
    guint source_ = 0;
};

// Answers the next file chooser dialog with chooser_choose_folder, or presses Cancel for an
// empty folder (answered as asked).
class folder_answer : public file_dialog_answer {
public:
    explicit folder_answer(std::string folder = {});
};

// Answers the next file chooser dialog with chooser_choose_files.
class files_answer : public file_dialog_answer {
public:
    explicit files_answer(std::vector<std::string> files);
    // Whether the dialog offered to choose several files.
    bool multiple() const { return multiple_; }

private:
    bool multiple_ = false;
};

// Texts of a string column of a tree view's model, in model order.
std::vector<std::string> column_texts(const char *view_name, int column);
// The titles of a tree view's columns, in order.
std::vector<std::string> column_titles(const char *view_name);

// New folder under the system temp folder, removed with everything in it when the test program ends.
std::string make_temp_dir(const char *prefix = "dorvanefe-ui");
// The shared file helpers (test_files.h), under the names the UI tests use.
using ::read_file;
using ::write_file;
// Writes an executable fake console "dorvane" into dir. It records its arguments one per line
// in dir/args.txt, then runs body (shell commands, run in the folder it was started from).
std::string write_fake_console(const std::string &dir, const std::string &body = "");

// Saves what widget shows (a whole window when given one) as a PNG file.
bool save_screenshot(GtkWidget *widget, const std::string &png_path);
// RGB value (0xRRGGBB) of a pixel of a drawable such as a drawing area's backing pixmap.
std::optional<std::uint32_t> pixel_at(GdkDrawable *drawable, int x, int y);

// Whether Pango on the main window lists a font family of this name, case ignored.
bool family_installed(const std::string &family);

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
