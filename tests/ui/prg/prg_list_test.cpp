// The Prg Files page after a console run: the list of the console's PRG files, the deferred
// decode into the page in front, the list's and the views' context menus, foreign files.
#include <glib.h>
#include <glib/gstdio.h>
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "prg/basic_listing.h"
#include "prg/dasm_listing.h"
#include "prg/hex_dump.h"
#include "prg/prg_list_ui.h"
#include "common/app_state.h"
#include "common/menus.h"
#include "shell/startup.h"
#include "common/ui_helpers.h"
#include "save_destinations.h"
#include "small_fs.h"
#include "ui_support.h"

namespace
{

// A fake console: records its arguments and leaves the prepared "prg.in" folder as its "prg" folder.
constexpr const char *fake_console = "#!/bin/sh\n"
                                     ": > args.txt\n"
                                     "for a in \"$@\"; do printf '%s\\n' \"$a\" >> args.txt; done\n"
                                     "rm -rf prg\n"
                                     "[ -d prg.in ] && cp -R prg.in prg\n"
                                     "printf 'Report\\n' > dvreport.txt\n"
                                     "exit 0\n";

// The span borrows the string's storage, so the string must outlive every use of the result. The
// callers pass the file-level hello_basic and screen_codes, which live as long as the process.
std::span<const std::uint8_t> as_bytes(const std::string &text)
{
    return {reinterpret_cast<const std::uint8_t *>(text.data()), text.size()};
}

// The lookup starts at the main window, so it works only once prg_environment::SetUp has run
// app_startup. Items of a menu built by a test are outside that window; the tests find those by
// passing the menu itself to find_widget.
GtkWidget *widget(const char *name)
{
    return find_widget(app_state.main_window, name);
}

std::string view_text(const char *name)
{
    GtkTextBuffer *buffer = gtk_text_view_get_buffer(GTK_TEXT_VIEW(widget(name)));
    GtkTextIter start, end;
    gtk_text_buffer_get_bounds(buffer, &start, &end);
    // TRUE includes text hidden by tags, so a comparison sees the whole buffer and not just what
    // is drawn. GTK hands over a newly allocated copy, which is released once result holds the
    // text.
    gchar *text = gtk_text_buffer_get_text(buffer, &start, &end, TRUE);
    std::string result(text);
    g_free(text);
    return result;
}

std::string entry_text(const char *name)
{
    return gtk_entry_get_text(GTK_ENTRY(widget(name)));
}

// Runs the main loop until done() holds or about ten seconds have passed.
bool wait_until(const std::function<bool()> &done) { return ui::pump_until(done, 10000); }

// Walks the top-level rows in model order, so the result also shows the sorting. Column 0 holds
// the file name as raw bytes, not necessarily UTF-8; a null name becomes an empty string.
std::vector<std::string> list_names()
{
    std::vector<std::string> names;
    GtkTreeModel *model = gtk_tree_view_get_model(GTK_TREE_VIEW(widget("treeview_prgfiles")));
    GtkTreeIter iter;
    for (gboolean ok = gtk_tree_model_get_iter_first(model, &iter); ok;
         ok = gtk_tree_model_iter_next(model, &iter)) {
        gchar *name = nullptr;
        gtk_tree_model_get(model, &iter, 0, &name, -1);
        names.push_back(name ? name : "");
        g_free(name);
    }
    return names;
}

// The caller owns the returned path and must free it. An unknown name records a test failure but
// still yields the first row's path, so callers get a usable pointer and the test goes on to its
// own checks. If a name occurs twice, the first row wins.
GtkTreePath *path_of_row(const std::string &name)
{
    std::vector<std::string> names = list_names();
    for (std::size_t i = 0; i < names.size(); ++i)
        if (names[i] == name)
            return gtk_tree_path_new_from_indices(static_cast<gint>(i), -1);
    ADD_FAILURE() << "no row " << name;
    return gtk_tree_path_new_first();
}

// Moves the list's cursor as a click or a key would (emits "cursor_changed").
void move_cursor_to(const std::string &name)
{
    GtkTreePath *path = path_of_row(name);
    gtk_tree_view_set_cursor(GTK_TREE_VIEW(widget("treeview_prgfiles")), path, nullptr, FALSE);
    gtk_tree_path_free(path);
}

std::vector<std::string> selected_names()
{
    std::vector<std::string> names;
    GtkTreeSelection *selection = gtk_tree_view_get_selection(GTK_TREE_VIEW(widget("treeview_prgfiles")));
    GtkTreeModel *model = nullptr;
    // Both the list and the paths in it belong to the caller, hence the full free with a path
    // destructor after the walk. No selection gives a null list and an empty result.
    GList *rows = gtk_tree_selection_get_selected_rows(selection, &model);
    for (GList *r = rows; r; r = r->next) {
        GtkTreeIter iter;
        gtk_tree_model_get_iter(model, &iter, static_cast<GtkTreePath *>(r->data));
        gchar *name = nullptr;
        gtk_tree_model_get(model, &iter, 0, &name, -1);
        names.push_back(name);
        g_free(name);
    }
    g_list_free_full(rows, [](gpointer p) { gtk_tree_path_free(static_cast<GtkTreePath *>(p)); });
    return names;
}

int current_page()
{
    return gtk_notebook_get_current_page(GTK_NOTEBOOK(widget("notebook_prg_views")));
}

// The pages are numbered by view: 0 is the hex dump, 1 the disassembly, 2 the BASIC listing. A
// decode started by a cursor move goes to whichever of them is in front at that time, so tests set
// the page before they move the cursor.
void set_page(int page)
{
    gtk_notebook_set_current_page(GTK_NOTEBOOK(widget("notebook_prg_views")), page);
}

// Counts the decodes (each one makes the list insensitive while it runs), notes what the
// progress bar shows meanwhile and how often it moves.
struct decode_counter {
    int decodes = 0;
    gint64 first_decode_at = 0; // monotonic time of the first decode
    // Starts true and is and-ed with each observation, so one decode with a hidden bar turns it
    // false for good. Without any decode it stays true and proves nothing; check decodes as well.
    bool bar_shown_while_decoding = true;
    std::string bar_text_while_decoding;
    int bar_moves_while_decoding = 0;
    gulong list_handler = 0;
    gulong bar_handler = 0;

    decode_counter()
    {
        // The signal fires on both edges of a decode. The return for a sensitive list drops the
        // closing edge, so each decode counts once. The handler gets a raw pointer to this object,
        // which must therefore stay at the same address until the destructor runs.
        list_handler = g_signal_connect(widget("treeview_prgfiles"), "notify::sensitive",
                                        G_CALLBACK(+[](GObject *list, GParamSpec *, gpointer data) {
                                            auto *self = static_cast<decode_counter *>(data);
                                            if (gtk_widget_get_sensitive(GTK_WIDGET(list)))
                                                return;
                                            if (++self->decodes == 1)
                                                self->first_decode_at = g_get_monotonic_time();
                                            GtkWidget *bar = widget("progressbar_prg_files_processing");
                                            self->bar_shown_while_decoding =
                                                self->bar_shown_while_decoding && gtk_widget_get_visible(bar);
                                            const gchar *text =
                                                gtk_progress_bar_get_text(GTK_PROGRESS_BAR(bar));
                                            self->bar_text_while_decoding = text ? text : "";
                                        }),
                                        this);
        // Moves of the bar while the list is sensitive are not counted, so resetting the bar
        // before or after a decode does not inflate the number.
        bar_handler =
            g_signal_connect(widget("progressbar_prg_files_processing"), "notify::fraction",
                             G_CALLBACK(+[](GObject *, GParamSpec *, gpointer data) {
                                 if (!gtk_widget_get_sensitive(widget("treeview_prgfiles")))
                                     ++static_cast<decode_counter *>(data)->bar_moves_while_decoding;
                             }),
                             this);
    }
    // The widgets outlive the counter, because one main window serves all tests. Handlers left
    // connected would write into a dead stack object at the next decode.
    ~decode_counter()
    {
        g_signal_handler_disconnect(widget("treeview_prgfiles"), list_handler);
        g_signal_handler_disconnect(widget("progressbar_prg_files_processing"), bar_handler);
    }
};

// GTK puts a popped-up menu into a top-level window of its own with the menu as its child, which
// is why the search goes through the windows and tests the child's type. A menu that exists but is
// not popped up has a hidden window and does not count.
bool any_menu_shown()
{
    bool shown = false;
    GList *toplevels = gtk_window_list_toplevels();
    for (GList *t = toplevels; t; t = t->next) {
        GtkWidget *child = gtk_bin_get_child(GTK_BIN(t->data));
        if (child && GTK_IS_MENU(child) && gtk_widget_get_visible(GTK_WIDGET(t->data)))
            shown = true;
    }
    g_list_free(toplevels);
    return shown;
}

// The window list is a snapshot, so hiding menus during the walk does not disturb it. Freeing it
// releases the list nodes and leaves the windows alone.
void close_menus()
{
    GList *toplevels = gtk_window_list_toplevels();
    for (GList *t = toplevels; t; t = t->next) {
        GtkWidget *child = gtk_bin_get_child(GTK_BIN(t->data));
        if (child && GTK_IS_MENU(child) && gtk_widget_get_visible(GTK_WIDGET(t->data)))
            gtk_menu_popdown(GTK_MENU(child));
    }
    g_list_free(toplevels);
}

// Sends a right-button press on the row as the window system would.
void right_click_on_row(const std::string &name)
{
    GtkTreeView *view = GTK_TREE_VIEW(widget("treeview_prgfiles"));
    GtkTreePath *path = path_of_row(name);
    GdkRectangle area;
    // With no column given, GTK fills in the row's y and height and sets x and width to 0. The
    // press therefore lands 5 pixels from the left edge, at half the row's height.
    gtk_tree_view_get_cell_area(view, path, nullptr, &area);
    gtk_tree_path_free(path);
    GdkEvent *event = gdk_event_new(GDK_BUTTON_PRESS);
    // The cell area is in the coordinates of the bin window, so the event has to name that window
    // for x and y to hit the row. gdk_event_free drops a reference to the window, hence the extra
    // one taken here.
    event->button.window = GDK_WINDOW(g_object_ref(gtk_tree_view_get_bin_window(view)));
    event->button.send_event = TRUE;
    event->button.time = GDK_CURRENT_TIME;
    event->button.x = area.x + 5;
    event->button.y = area.y + area.height / 2.0;
    event->button.button = 3;
    event->button.device = gdk_device_get_core_pointer();
    // Delivers the event synchronously: the click handlers have run by the time this returns, and
    // the event can be freed.
    gtk_main_do_event(event);
    gdk_event_free(event);
}

// Answers the next file chooser: notes how it opened, picks path (switching to the
// all-files filter first when asked) and confirms it.
struct chooser_answer {
    std::string path;
    bool use_all_files = false;
    std::string seen_title;
    std::string seen_filter;
    std::string seen_folder;
    std::string seen_filename;
    bool seen_overwrite_confirmation = false;
    // The program opens the chooser in a folder: what it shows is noted once it is there.
    bool opens_in_a_folder = false;
    bool picked = false;
    bool answered = false;
    // The chosen file exists: the chooser asks before it answers, and is told to replace it.
    bool replace_existing = false;
    std::string seen_question;
    int question_polls = 0;
    int polls = 0;

    // Arm this before activating the menu item: the activation does not return until the chooser
    // closes, and the timer fires inside the dialog's own main loop. The timer keeps a raw
    // pointer, so the object must live until the poll has answered or given up.
    void arm() { g_timeout_add(50, &chooser_answer::poll, this); }

    static gboolean answer_question(gpointer data)
    {
        auto *self = static_cast<chooser_answer *>(data);
        // One poll every 50 ms, so 200 polls are about ten seconds, stretched by ui::wait_scale().
        // Returning FALSE ends the timer; seen_question then stays empty, which a test can check.
        if (++self->question_polls > 200 * ui::wait_scale())
            return FALSE;
        GtkWidget *question = nullptr;
        GList *toplevels = gtk_window_list_toplevels();
        for (GList *t = toplevels; t; t = t->next)
            if (GTK_IS_MESSAGE_DIALOG(t->data) && gtk_widget_get_visible(GTK_WIDGET(t->data)))
                question = GTK_WIDGET(t->data);
        g_list_free(toplevels);
        if (!question)
            return TRUE;
        gchar *text = nullptr;
        g_object_get(question, "text", &text, nullptr);
        self->seen_question = text ? text : "";
        g_free(text);
        // ACCEPT is the response of the Replace button in GTK's overwrite question. It lets the
        // response that is still waiting in poll() go on.
        gtk_dialog_response(GTK_DIALOG(question), GTK_RESPONSE_ACCEPT);
        return FALSE;
    }

    // Hidden choosers are passed over, since a dialog object can outlive its time on screen. The
    // result is null while none is open, which makes poll() wait for another tick.
    static GtkWidget *open_chooser()
    {
        GtkWidget *found = nullptr;
        GList *toplevels = gtk_window_list_toplevels();
        for (GList *t = toplevels; t; t = t->next)
            if (GTK_IS_FILE_CHOOSER_DIALOG(t->data) && gtk_widget_get_visible(GTK_WIDGET(t->data)))
                found = GTK_WIDGET(t->data);
        g_list_free(toplevels);
        return found;
    }

    static gboolean poll(gpointer data)
    {
        // The work is spread over several ticks, because the chooser loads folders asynchronously.
        // The first tick that finds the dialog ready notes its state and picks the path; later
        // ticks wait until the chooser reports that path, and then one confirms it.
        auto *self = static_cast<chooser_answer *>(data);
        GtkWidget *dialog = open_chooser();
        // Never leave a test hanging in a dialog: give up after about ten seconds.
        if (++self->polls > 200 * ui::wait_scale()) {
            if (dialog)
                gtk_dialog_response(GTK_DIALOG(dialog), GTK_RESPONSE_CANCEL);
            return FALSE;
        }
        if (!dialog)
            return TRUE;
        GtkFileChooser *chooser = GTK_FILE_CHOOSER(dialog);
        // Until its folder has loaded, the chooser reports none, and seen_folder or seen_filename
        // could be noted too early. Tests that check those values set opens_in_a_folder to wait
        // here; for a chooser that opens without a folder the wait would last until the polls run
        // out.
        if (!self->picked && self->opens_in_a_folder) {
            gchar *shown = gtk_file_chooser_get_current_folder(chooser);
            g_free(shown);
            if (!shown)
                return TRUE;
        }
        if (!self->picked) {
            // Everything is noted before anything is changed. Setting the filter, folder or name
            // first would make the seen_ fields report this helper's own choices instead of what
            // the program proposed.
            self->seen_title = gtk_window_get_title(GTK_WINDOW(dialog));
            GtkFileFilter *filter = gtk_file_chooser_get_filter(chooser);
            self->seen_filter = filter ? gtk_file_filter_get_name(filter) : "";
            gchar *folder = gtk_file_chooser_get_current_folder(chooser);
            self->seen_folder = folder ? folder : "";
            g_free(folder);
            gchar *proposed = gtk_file_chooser_get_filename(chooser);
            self->seen_filename = proposed ? proposed : "";
            g_free(proposed);
            self->seen_overwrite_confirmation = gtk_file_chooser_get_do_overwrite_confirmation(chooser);
            if (self->use_all_files) {
                // The all-files filter is the second in the program's list, hence index 1. The
                // list belongs to the caller, but the filters in it stay with the chooser, so only
                // the nodes are freed.
                GSList *filters = gtk_file_chooser_list_filters(chooser);
                gtk_file_chooser_set_filter(chooser, GTK_FILE_FILTER(g_slist_nth_data(filters, 1)));
                g_slist_free(filters);
            }
            // A save target may not exist yet, so it is given as a folder plus a typed name. An
            // open chooser selects a file that is already there, for which the full path is
            // enough.
            if (gtk_file_chooser_get_action(chooser) == GTK_FILE_CHOOSER_ACTION_SAVE) {
                gchar *folder_of = g_path_get_dirname(self->path.c_str());
                gchar *base = g_path_get_basename(self->path.c_str());
                gtk_file_chooser_set_current_folder(chooser, folder_of);
                gtk_file_chooser_set_current_name(chooser, base);
                g_free(folder_of);
                g_free(base);
            } else {
                gtk_file_chooser_set_filename(chooser, self->path.c_str());
            }
            self->picked = true;
            return TRUE;
        }
        // The chooser must report exactly the wanted path, so path has to be absolute and spelled
        // as the chooser spells it. Confirming before that could return a null or an earlier file
        // name to the program.
        gchar *chosen = gtk_file_chooser_get_filename(chooser);
        bool ready = chosen && self->path == chosen;
        g_free(chosen);
        if (!ready)
            return TRUE;
        self->answered = true;
        // The question runs its own loop inside the response, so it is answered from another timer.
        if (self->replace_existing)
            g_timeout_add(50, &chooser_answer::answer_question, self);
        gtk_dialog_response(GTK_DIALOG(dialog), GTK_RESPONSE_OK);
        return FALSE;
    }
};

// Closes the next error window, noting its title and text.
struct error_answer {
    std::string title;
    std::string text;
    bool answered = false;
    int polls = 0;

    void arm() { g_timeout_add(50, &error_answer::poll, this); }

    static gboolean poll(gpointer data)
    {
        auto *self = static_cast<error_answer *>(data);
        // Same limit as the chooser's: 200 polls of 50 ms, times the wait scale. When no window
        // turns up the timer just ends, and answered stays false for the test to notice.
        if (++self->polls > 200 * ui::wait_scale())
            return FALSE;
        GtkWidget *dialog = nullptr;
        GList *toplevels = gtk_window_list_toplevels();
        // Any visible message dialog matches, including a chooser's overwrite question. Arm this
        // only when no such question is expected, or it will be taken for the error window.
        for (GList *t = toplevels; t; t = t->next)
            if (GTK_IS_MESSAGE_DIALOG(t->data) && gtk_widget_get_visible(GTK_WIDGET(t->data)))
                dialog = GTK_WIDGET(t->data);
        g_list_free(toplevels);
        if (!dialog)
            return TRUE;
        self->title = gtk_window_get_title(GTK_WINDOW(dialog));
        gchar *text = nullptr;
        g_object_get(dialog, "text", &text, nullptr);
        self->text = text ? text : "";
        g_free(text);
        self->answered = true;
        gtk_dialog_response(GTK_DIALOG(dialog), GTK_RESPONSE_CLOSE);
        return FALSE;
    }
};

// The items the PRG text view's own context menu starts with.
std::vector<GtkWidget *> populated_popup(const char *view, GtkWidget *&menu)
{
    // A new menu has a floating reference; sinking it makes the caller the owner, who releases it
    // with g_object_unref. The signal is the one a text view emits before showing its context
    // menu, so the program's handlers add their items to this otherwise empty menu.
    menu = gtk_menu_new();
    g_object_ref_sink(menu);
    g_signal_emit_by_name(widget(view), "populate-popup", menu);
    GList *children = gtk_container_get_children(GTK_CONTAINER(menu));
    // The pointers are borrowed from the menu: use the items before dropping the menu's reference.
    std::vector<GtkWidget *> items;
    for (GList *c = children; c; c = c->next)
        items.push_back(GTK_WIDGET(c->data));
    g_list_free(children);
    return items;
}

// Contents of the two sample programs, loaded once in prg_environment::SetUp. The same bytes are
// written into the console's folder and fed to the decoders for the expected texts, so both sides
// of a comparison have one source.
std::string hello_basic;
std::string screen_codes;

// One program start per process, in a console folder holding the fake console.
struct prg_environment : public ::testing::Environment {
    static std::string root;
    static std::string console_dir;

    // The order matters: the files, environment variables and working directory must be in place
    // before app_startup. GLib reads the XDG folders once and keeps them, so setting them later
    // could have no effect.
    void SetUp() override
    {
        root = ui::make_temp_dir("prg_list");
        console_dir = join(root, "console");
        g_mkdir(console_dir.c_str(), 0700);
        write_program(join(console_dir, "dorvane"), fake_console);
        write_file(join(root, "tape.tap"), "C64-TAPE-RAW\x01");
        hello_basic = read_file(std::string(TEST_DATA_DIR) + "/prg-hello-basic.prg");
        screen_codes = read_file(std::string(TEST_DATA_DIR) + "/prg-screen-codes.prg");
        const std::string in = join(console_dir, "prg.in");
        g_mkdir(in.c_str(), 0700);
        // The files are created in an order other than the alphabetical one of all_rows. The text
        // file and the folder show that entries are listed whatever their kind or extension.
        write_file(join(in, "zeta.prg"), screen_codes);
        write_file(join(in, "alpha.prg"), hello_basic);
        write_file(join(in, "notes.txt"), "not a program\n");
        // A PRG file begins with a two-byte load address, so a single byte is too short even for
        // that.
        write_file(join(in, "one-byte.prg"), "\x01");
        // 65,535 data bytes: the most the disassembler's 16-bit data length takes.
        std::string big(65537, '\xEA');
        // The first two bytes are the load address, low byte first, here 0. The 65,535 data bytes
        // then cover addresses 0 to 65,534 and do not run past the 16-bit range. Together with the
        // address that makes the 65,537 bytes of the string.
        big[0] = '\x00';
        big[1] = '\x00';
        write_file(join(in, "big.prg"), big);
        // A folder is listed like a file but cannot be read as one, which gives the tests a
        // dependable EISDIR failure.
        g_mkdir(join(in, "middle-folder").c_str(), 0700);
        g_unsetenv("TAPHOME");
        // Options and the file chooser's recent files stay inside the test's folder.
        g_setenv("XDG_CONFIG_HOME", join(root, "config").c_str(), TRUE);
        g_setenv("XDG_DATA_HOME", join(root, "data").c_str(), TRUE);
        g_mkdir(join(root, "data").c_str(), 0700);
        // The fake console works with relative names (args.txt, prg.in, prg), so it has to be
        // started from this folder. The assertion stops the setup before the program starts in a
        // wrong place.
        ASSERT_EQ(g_chdir(console_dir.c_str()), 0);
        int argc = 1;
        // The argument array is static and writable, because app_startup gets pointers to it and
        // can change it, and it stays valid after SetUp returns.
        static char name[] = "ui_prg_list";
        static char *args[] = {name, nullptr};
        char **argv = args;
        app_startup(&argc, &argv);
        ui::watch_file_dialogs();
        gtk_widget_show(app_state.main_window);
        // Brings the notebook page with the list to the front. The focus check and the simulated
        // clicks need the list to be on screen.
        gtk_notebook_set_current_page(GTK_NOTEBOOK(widget("notebook_main")), 3);
    }
};
std::string prg_environment::root;
std::string prg_environment::console_dir;
::testing::Environment *const environment = ::testing::AddGlobalTestEnvironment(new prg_environment);

class prg_list : public ::testing::Test
{
  protected:
    // A reference and not a copy: the static string is filled in by the environment's SetUp, which
    // runs before any test object is built.
    const std::string &dir = prg_environment::console_dir;
    // The names in the order the list must show them. Keep this in step with the files created in
    // prg_environment::SetUp: the fixture compares the number of rows before every test.
    const std::vector<std::string> all_rows = {"alpha.prg", "big.prg",      "middle-folder",
                                               "notes.txt", "one-byte.prg", "zeta.prg"};

    // A Test run with the fake console; waits until the list is refilled.
    void run_test(bool create_prg_files)
    {
        gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(widget("checkbutton_doprg")), create_prg_files);
        app_state.attached_file = join(prg_environment::root, "tape.tap");
        controls_set_sensitive(controls_mask_file_attached);
        // The fake console writes args.txt first of all. Removing the old one makes its
        // reappearance proof that this run started, not an earlier one.
        g_remove(join(dir, "args.txt").c_str());
        g_signal_emit_by_name(widget("toolbutton_test"), "clicked");
        // The file alone comes too early, as the console is still copying the folder then; the two
        // state checks wait for the program to finish with the run. A failed assertion here leaves
        // only this helper, so callers carry on and need checks of their own.
        ASSERT_TRUE(wait_until([&] {
            return g_file_test(join(dir, "args.txt").c_str(), G_FILE_TEST_EXISTS) &&
                   !app_state.console_running && app_state.console_command.empty();
        }));
    }

    void SetUp() override
    {
        // Every test starts with a refilled list, since the window and its contents are shared by
        // the whole process. The row count also catches a file that an earlier test left in
        // prg.in.
        run_test(true);
        ASSERT_EQ(list_names().size(), all_rows.size());
    }
};

} // namespace

// Covers the list after a run with PRG creation on and after one with it off. The fake console
// ignores its arguments and copies the prg folder both times, so the empty list in the second case
// is the program's own doing.
TEST_F(prg_list, test_run_lists_every_entry_of_the_prg_folder_sorted_by_name)
{
    EXPECT_EQ(list_names(), all_rows);
    GtkTreeViewColumn *column = gtk_tree_view_get_column(GTK_TREE_VIEW(widget("treeview_prgfiles")), 0);
    ASSERT_NE(column, nullptr);
    EXPECT_STREQ(gtk_tree_view_column_get_title(column), " File name ");
    EXPECT_EQ(gtk_tree_view_column_get_sort_column_id(column), 0);

    // A run started with PRG creation off leaves the list empty, as the run's start left it.
    run_test(false);
    EXPECT_TRUE(list_names().empty());
    EXPECT_EQ(view_text("textview_prgfiles_hex"), "");
    EXPECT_EQ(entry_text("textentry_prg_basic_filename"), "");
}

TEST_F(prg_list, selection_decodes_into_the_page_in_front_after_one_deferred_timer)
{
    set_page(2);
    decode_counter counter;
    // Taken before the first of the three moves, so the lower bound checked below holds whichever
    // move the delay is counted from.
    const gint64 moved_at = g_get_monotonic_time();
    move_cursor_to("zeta.prg");
    move_cursor_to("notes.txt");
    move_cursor_to("alpha.prg");
    // Nothing is decoded inside the click that moved the cursor, nor before the delay is over
    // (150 ms of it at least: timers never fire early, however slow the machine).
    EXPECT_EQ(counter.decodes, 0);
    // The last row reached is the one decoded. The two earlier moves leave no trace: the count is
    // still 1 after the extra wait.
    ASSERT_TRUE(wait_until([] { return entry_text("textentry_prg_basic_filename") == "alpha.prg"; }));
    EXPECT_GE(counter.first_decode_at - moved_at, 150 * G_TIME_SPAN_MILLISECOND);
    ui::pump_past_timers(600); // a second decode would have been due by then
    EXPECT_EQ(counter.decodes, 1);
    std::string listing;
    // The expected text comes from the decoder itself. The test therefore compares the page with
    // the decoder's output and does not pin down the listing's format.
    ASSERT_TRUE(basic_listing(as_bytes(hello_basic), listing));
    EXPECT_EQ(view_text("textview_prgfiles_basic"), listing);
    EXPECT_EQ(current_page(), 2);
    // GTK takes the focus away from a widget that becomes insensitive, as the list does during a
    // decode. Finding it focused here means the focus was given back afterwards.
    EXPECT_TRUE(gtk_widget_is_focus(widget("treeview_prgfiles")));
    EXPECT_TRUE(gtk_widget_get_sensitive(widget("treeview_prgfiles")));
    EXPECT_FALSE(gtk_widget_get_visible(widget("progressbar_prg_files_processing")));
    EXPECT_TRUE(counter.bar_shown_while_decoding);
    EXPECT_EQ(counter.bar_text_while_decoding, "Processing...");

    // The hex page in front decodes the next selection as hex, with the conversion option read now.
    set_page(0);
    gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(widget("checkbutton_prg_hex_convert")), TRUE);
    move_cursor_to("zeta.prg");
    ASSERT_TRUE(wait_until([] { return entry_text("textentry_prg_hexview_filename") == "zeta.prg"; }));
    std::string dump;
    ASSERT_TRUE(hex_dump(as_bytes(screen_codes), true, dump, nullptr));
    EXPECT_EQ(view_text("textview_prgfiles_hex"), dump);
    // Two decodes for two selections: neither bringing the hex page to the front nor toggling the
    // option has started one by itself.
    EXPECT_EQ(counter.decodes, 2);
    // Widget states carry over into the following tests, and those expect a dump made without
    // conversion.
    gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(widget("checkbutton_prg_hex_convert")), FALSE);

    // A cursor change while a decode runs starts no further decode.
    gulong moving = g_signal_connect(widget("treeview_prgfiles"), "notify::sensitive",
                                     G_CALLBACK(+[](GObject *list, GParamSpec *, gpointer) {
                                         if (!gtk_widget_get_sensitive(GTK_WIDGET(list)))
                                             move_cursor_to("notes.txt");
                                     }),
                                     nullptr);
    // The handler above moves the cursor to notes.txt as soon as this decode makes the list
    // insensitive. The decode of alpha.prg still completes, so afterwards the selection and the
    // file shown differ on purpose.
    move_cursor_to("alpha.prg");
    ASSERT_TRUE(wait_until([] { return entry_text("textentry_prg_hexview_filename") == "alpha.prg"; }));
    // Disconnected before the final wait, since the handler would otherwise move the cursor again
    // at every later decode, including those of other tests.
    g_signal_handler_disconnect(widget("treeview_prgfiles"), moving);
    EXPECT_EQ(selected_names(), std::vector<std::string>{"notes.txt"});
    ui::pump_past_timers(600);
    EXPECT_EQ(counter.decodes, 3);
    EXPECT_EQ(entry_text("textentry_prg_hexview_filename"), "alpha.prg");
}

TEST_F(prg_list, view_in_dasm_switches_pages_and_load_foreign_does_not)
{
    set_page(0);
    move_cursor_to("zeta.prg");
    ASSERT_TRUE(wait_until([] { return entry_text("textentry_prg_hexview_filename") == "zeta.prg"; }));

    GtkWidget *menu = popupmenu_prg_handlers_build();
    // Unlike a cursor move, the menu item has no delay: page, name and text are checked directly
    // after the activation, without waiting. The item works on the row selected in the list.
    gtk_menu_item_activate(GTK_MENU_ITEM(find_widget(menu, "popupmenuitem_view_in_dasm")));
    gtk_widget_destroy(menu);
    EXPECT_EQ(current_page(), 1);
    EXPECT_EQ(entry_text("textentry_prg_dasm_filename"), "zeta.prg");
    std::string listing;
    ASSERT_TRUE(dasm_listing(as_bytes(screen_codes), dasm_options{}, listing));
    EXPECT_EQ(view_text("textview_prgfiles_dasm"), listing);

    // The foreign file goes into the view whose menu was used; the page in front stays.
    const std::string foreign_dir = join(prg_environment::root, "elsewhere");
    g_mkdir(foreign_dir.c_str(), 0700);
    // The extension does not match the chooser's PRG filter, so the answer has to switch to the
    // all-files filter to pick this file.
    const std::string foreign = join(foreign_dir, "game.bin");
    write_file(foreign, hello_basic);
    // The disassembly page is in front while the menu of the hex view is used. If the load
    // followed the front page instead of the menu's view, the checks below would fail.
    set_page(1);
    GtkWidget *text_menu = nullptr;
    std::vector<GtkWidget *> items = populated_popup("textview_prgfiles_hex", text_menu);
    ASSERT_EQ(items.size(), 2u);
    EXPECT_STREQ(gtk_menu_item_get_label(GTK_MENU_ITEM(items[0])), "Load foreign PRG file...");
    EXPECT_TRUE(GTK_IS_SEPARATOR_MENU_ITEM(items[1]));
    EXPECT_TRUE(gtk_widget_get_visible(items[0]) && gtk_widget_get_visible(items[1]));
    GtkWidget *image = gtk_image_menu_item_get_image(GTK_IMAGE_MENU_ITEM(items[0]));
    ASSERT_TRUE(image && GTK_IS_IMAGE(image));
    // The stock name belongs to the image and must not be freed, unlike the strings GTK returns
    // elsewhere in these tests.
    gchar *stock = nullptr;
    GtkIconSize size = GTK_ICON_SIZE_INVALID;
    gtk_image_get_stock(GTK_IMAGE(image), &stock, &size);
    EXPECT_STREQ(stock, "gtk-open");
    EXPECT_EQ(size, GTK_ICON_SIZE_MENU);

    chooser_answer answer;
    answer.path = foreign;
    answer.use_all_files = true;
    answer.arm();
    gtk_menu_item_activate(GTK_MENU_ITEM(items[0]));
    // Released as soon as the item has done its work, because the next populated_popup call
    // overwrites the pointer. The entries in items dangle from here until they are assigned again.
    g_object_unref(text_menu);
    ASSERT_TRUE(answer.answered);
    EXPECT_EQ(answer.seen_title, "Select a PRG file");
    EXPECT_EQ(answer.seen_filter, "  PRG files (*.PRG) ");
    EXPECT_EQ(current_page(), 1);
    EXPECT_EQ(entry_text("textentry_prg_hexview_filename"), "game.bin");
    std::string dump;
    ASSERT_TRUE(hex_dump(as_bytes(hello_basic), false, dump, nullptr));
    EXPECT_EQ(view_text("textview_prgfiles_hex"), dump);

    // The next chooser opens where the last one was confirmed, with the filter it had.
    items = populated_popup("textview_prgfiles_basic", text_menu);
    chooser_answer again;
    // Leaves use_all_files off, so the filter noted below is the one the program restored and not
    // one chosen by this helper.
    again.path = foreign;
    again.opens_in_a_folder = true;
    again.arm();
    gtk_menu_item_activate(GTK_MENU_ITEM(items[0]));
    g_object_unref(text_menu);
    ASSERT_TRUE(again.answered);
    EXPECT_EQ(again.seen_filter, "  All files (*.*) ");
    EXPECT_EQ(again.seen_folder, foreign_dir);
    EXPECT_EQ(current_page(), 1);
    EXPECT_EQ(entry_text("textentry_prg_basic_filename"), "game.bin");
}

TEST_F(prg_list, a_64_kib_file_moves_the_progress_bar_while_it_decodes)
{
    set_page(0);
    decode_counter counter;
    move_cursor_to("big.prg");
    ASSERT_TRUE(wait_until([] { return entry_text("textentry_prg_hexview_filename") == "big.prg"; }));
    // Each move also lets the window handle its pending events.
    EXPECT_GE(counter.bar_moves_while_decoding, 63);
    EXPECT_EQ(view_text("textview_prgfiles_hex").size(), 299008u);

    GtkWidget *menu = popupmenu_prg_handlers_build();
    // Cleared so that the second count covers the disassembly alone. That decode runs inside the
    // activation, and its moves can be read straight after it.
    counter.bar_moves_while_decoding = 0;
    gtk_menu_item_activate(GTK_MENU_ITEM(find_widget(menu, "popupmenuitem_view_in_dasm")));
    gtk_widget_destroy(menu);
    EXPECT_GE(counter.bar_moves_while_decoding, 32);
    EXPECT_FALSE(view_text("textview_prgfiles_dasm").empty());
}

TEST_F(prg_list, one_byte_file_shows_empty_views_and_the_not_a_listing_message)
{
    set_page(0);
    move_cursor_to("one-byte.prg");
    ASSERT_TRUE(wait_until([] { return entry_text("textentry_prg_hexview_filename") == "one-byte.prg"; }));
    // Both items act on the same selection, one after the other, and each brings its own page to
    // the front. The BASIC page is therefore the last one shown, which the final check relies on.
    GtkWidget *menu = popupmenu_prg_handlers_build();
    gtk_menu_item_activate(GTK_MENU_ITEM(find_widget(menu, "popupmenuitem_view_in_dasm")));
    gtk_menu_item_activate(GTK_MENU_ITEM(find_widget(menu, "popupmenuitem_view_as_basic_listing")));
    gtk_widget_destroy(menu);
    EXPECT_EQ(view_text("textview_prgfiles_hex"), "");
    EXPECT_EQ(view_text("textview_prgfiles_dasm"), "");
    EXPECT_EQ(view_text("textview_prgfiles_basic"), "\nNot a valid CBM BASIC listing!\n");
    for (const char *entry :
         {"textentry_prg_hexview_filename", "textentry_prg_dasm_filename", "textentry_prg_basic_filename"})
        EXPECT_EQ(entry_text(entry), "one-byte.prg") << entry;
    EXPECT_EQ(current_page(), 2);
}

TEST_F(prg_list, right_click_without_a_selection_shows_no_menu_and_selects_nothing)
{
    // Deselects the row explicitly, so that the click meets a list that has rows but no selection.
    gtk_tree_selection_unselect_all(gtk_tree_view_get_selection(GTK_TREE_VIEW(widget("treeview_prgfiles"))));
    ui::pump_pending();
    // A context menu pops up inside the click that asks for it, or not at all.
    right_click_on_row("notes.txt");
    ui::pump_pending();
    EXPECT_FALSE(any_menu_shown());
    EXPECT_TRUE(selected_names().empty());
    // The keyboard's menu key takes the request too, without a menu.
    gboolean handled = FALSE;
    // Emitted directly, as the menu key would do. TRUE means a handler took the request, so GTK
    // does not look further, even though no menu appears.
    g_signal_emit_by_name(widget("treeview_prgfiles"), "popup-menu", &handled);
    EXPECT_TRUE(handled);
    ui::pump_pending();
    EXPECT_FALSE(any_menu_shown());

    // With a row selected the menu opens, and the row under the pointer does not become selected.
    set_page(2);
    move_cursor_to("alpha.prg");
    // Waits for the decode to finish, because an insensitive list would not react to the click
    // that follows.
    ASSERT_TRUE(wait_until([] { return entry_text("textentry_prg_basic_filename") == "alpha.prg"; }));
    // A menu cannot open while another program on the display holds the pointer; try again then.
    bool shown = false;
    for (int attempt = 0; attempt < 5 && !shown; ++attempt) {
        right_click_on_row("zeta.prg");
        // Each attempt gets one second. The loop does not block: when nothing is pending it sleeps
        // 2 ms and looks at the clock again, so five failed attempts end after about five seconds.
        const gint64 until = g_get_monotonic_time() + G_USEC_PER_SEC;
        while (!(shown = any_menu_shown()) && g_get_monotonic_time() < until)
            if (!g_main_context_iteration(nullptr, FALSE))
                g_usleep(2000);
    }
    EXPECT_TRUE(shown);
    // A tree view normally selects the row under a press. That alpha.prg is still the selection
    // shows that the click on zeta.prg did not reach this default.
    EXPECT_EQ(selected_names(), std::vector<std::string>{"alpha.prg"});
    close_menus();
}

TEST_F(prg_list, save_a_copy_writes_the_selected_file_and_logs_a_failure)
{
    const std::string target_dir = join(prg_environment::root, "copies");
    g_mkdir(target_dir.c_str(), 0700);
    // The save chooser proposes a name in this folder, as the check of seen_filename shows. It is
    // shared state and is cleared at the end of the test.
    app_state.report_dir = target_dir;
    set_page(0);
    move_cursor_to("alpha.prg");
    ASSERT_TRUE(wait_until([] { return entry_text("textentry_prg_hexview_filename") == "alpha.prg"; }));

    // The copy replaces a file of that name (the dialog has asked already).
    chooser_answer answer;
    answer.path = join(target_dir, "kept.prg");
    // The target has to exist already, or the chooser would have nothing to ask about and
    // seen_question would stay empty.
    write_file(answer.path, "older file");
    answer.replace_existing = true;
    answer.opens_in_a_folder = true;
    answer.arm();
    GtkWidget *menu = popupmenu_prg_handlers_build();
    gtk_menu_item_activate(GTK_MENU_ITEM(find_widget(menu, "popupmenuitem_save_a_copy")));
    ASSERT_TRUE(answer.answered);
    EXPECT_EQ(answer.seen_title, "Save a copy of a PRG file");
    EXPECT_EQ(answer.seen_filename, join(target_dir, "alpha.prg"));
    EXPECT_TRUE(answer.seen_overwrite_confirmation);
    EXPECT_NE(answer.seen_question.find("kept.prg"), std::string::npos) << answer.seen_question;
    EXPECT_EQ(read_file(answer.path), hello_basic);

    // A folder in the list cannot be read: the error window, then an empty view with the name.
    error_answer error;
    error.arm();
    move_cursor_to("middle-folder");
    ASSERT_TRUE(wait_until([] { return entry_text("textentry_prg_hexview_filename") == "middle-folder"; }));
    ASSERT_TRUE(error.answered);
    EXPECT_EQ(error.title, "Error");
    const std::string folder = join(join(dir, "prg"), "middle-folder");
    // Searching backwards from position 0 can match only at the start, so this tests for a prefix.
    // The system's reason after the blank line is left unchecked.
    EXPECT_EQ(error.text.rfind("Could not load data from file '" + folder + "':\n\n", 0), 0u) << error.text;
    EXPECT_EQ(view_text("textview_prgfiles_hex"), "");

    // Nor can it be copied: the reason goes to the System Log, nothing else.
    gtk_text_buffer_set_text(gtk_text_view_get_buffer(GTK_TEXT_VIEW(widget("textview_log"))), "", 0);
    // The menu built for alpha.prg is used again, and its item acts on the current selection, now
    // the folder. The target does not exist, so no overwrite question is expected and
    // replace_existing stays off.
    chooser_answer failing;
    failing.path = join(target_dir, "folder-copy");
    failing.arm();
    gtk_menu_item_activate(GTK_MENU_ITEM(find_widget(menu, "popupmenuitem_save_a_copy")));
    gtk_widget_destroy(menu);
    ASSERT_TRUE(failing.answered);
    // The line names the source, since reading it is what failed. The whole log is compared, which
    // works because it was emptied just before.
    EXPECT_EQ(view_text("textview_log"), folder + ": " + g_strerror(EISDIR) + "\n");
    EXPECT_FALSE(g_file_test(failing.path.c_str(), G_FILE_TEST_EXISTS));
    app_state.report_dir.clear();
}

TEST_F(prg_list, save_a_copy_replaces_a_link_refuses_a_fifo_and_keeps_the_old_file_on_a_full_disk)
{
    set_page(0);
    move_cursor_to("alpha.prg");
    ASSERT_TRUE(wait_until([] { return entry_text("textentry_prg_hexview_filename") == "alpha.prg"; }));
    GtkWidget *menu = popupmenu_prg_handlers_build();
    // Saves the selected file over path. Emptying the log first lets the caller compare it
    // exactly, an empty log standing for success. Every path given must exist already, because the
    // check at the end demands that the overwrite question was asked.
    auto save_copy_as = [menu](const std::string &path) {
        gtk_text_buffer_set_text(gtk_text_view_get_buffer(GTK_TEXT_VIEW(widget("textview_log"))), "", 0);
        chooser_answer answer;
        answer.path = path;
        answer.replace_existing = true;
        answer.arm();
        gtk_menu_item_activate(GTK_MENU_ITEM(find_widget(menu, "popupmenuitem_save_a_copy")));
        EXPECT_TRUE(answer.answered) << path;
        EXPECT_NE(answer.seen_question, "") << "the dialog did not ask before replacing " << path;
    };

    for (const save_destination_case &c : save_destination_cases()) {
        if (c.kind == save_destination::folder)
            continue; // the dialog opens a folder whose name is typed in
        // Each case gets a folder of its own, so anything found by writer_leftovers comes from
        // this save.
        const std::string folder = ui::make_temp_dir("prg-copy");
        const std::string path = join(folder, "copy.prg");
        ASSERT_TRUE(save_destination_make(path, c.kind)) << c.what;
        save_copy_as(path);
        // An empty reason marks a destination the save must succeed on: a regular file with the
        // full contents takes its place, even where a link was. Otherwise the log must name the
        // destination with the given reason.
        if (c.reason.empty()) {
            EXPECT_FALSE(g_file_test(path.c_str(), G_FILE_TEST_IS_SYMLINK)) << c.what;
            EXPECT_EQ(read_file(path), hello_basic) << c.what;
            EXPECT_EQ(view_text("textview_log"), "") << c.what;
        } else {
            EXPECT_EQ(view_text("textview_log"), path + ": " + c.reason + "\n");
        }
        EXPECT_TRUE(save_destination_kept(path, c.kind)) << c.what;
        EXPECT_TRUE(writer_leftovers(folder).empty()) << c.what;
    }

    small_fs fs(64 * 1024, "prg-copy-full");
    // Where the small file system cannot be set up, this part is skipped and the test can still
    // pass.
    if (fs.ok()) {
        write_file(fs.file("copy.prg"), "an earlier copy");
        // The earlier copy has to be written before the disk is filled, as there would be no room
        // for it later. That its text survives the failed save shows the old file is not truncated
        // before the new one is complete.
        fs.fill();
        save_copy_as(fs.file("copy.prg"));
        EXPECT_EQ(view_text("textview_log"), fs.file("copy.prg") + ": " + g_strerror(ENOSPC) + "\n");
        EXPECT_EQ(read_file(fs.file("copy.prg")), "an earlier copy");
        EXPECT_TRUE(writer_leftovers(fs.path()).empty());
    }
    gtk_widget_destroy(menu);
}

TEST_F(prg_list, a_file_name_in_iso_8859_1_is_listed_and_named_as_text)
{
    // The console names a file after the tape's program, in ISO-8859-1: "£ZAP.prg".
    const std::string raw = "\xA3ZAP.prg";
    const std::string in = join(dir, "prg.in");
    write_file(join(in, raw), hello_basic);
    run_test(true);
    // The run has copied the file into prg, so the original can go at once. Left in prg.in, it
    // would give later tests seven rows instead of six and fail their setup.
    g_remove(join(in, raw).c_str());

    // The model keeps the name as the folder gave it, so the file is found by it.
    const std::vector<std::string> names = list_names();
    ASSERT_NE(std::find(names.begin(), names.end(), raw), names.end());

    GtkTreeView *view = GTK_TREE_VIEW(widget("treeview_prgfiles"));
    GtkTreeModel *model = gtk_tree_view_get_model(view);
    GtkTreeViewColumn *column = gtk_tree_view_get_column(view, 0);
    GList *cells = gtk_cell_layout_get_cells(GTK_CELL_LAYOUT(column));
    ASSERT_NE(cells, nullptr);
    // The renderer belongs to the column, so it stays usable after the list of cells is freed.
    GtkCellRenderer *renderer = GTK_CELL_RENDERER(cells->data);
    g_list_free(cells);
    std::vector<std::string> shown;
    GtkTreeIter iter;
    for (gboolean ok = gtk_tree_model_get_iter_first(model, &iter); ok; ok = gtk_tree_model_iter_next(model, &iter)) {
        // Loads the row's values into the shared renderer just as drawing would, so its text
        // property afterwards is what the user sees. Reading the model instead would give the raw
        // bytes.
        gtk_tree_view_column_cell_set_cell_data(column, model, &iter, FALSE, FALSE);
        gchar *text = nullptr;
        g_object_get(renderer, "text", &text, nullptr);
        shown.push_back(text ? text : "<none>");
        g_free(text);
    }
    // The pound sign is the single byte A3 in ISO-8859-1 and the two bytes C2 A3 in UTF-8, the
    // encoding GTK needs for text. The plain ASCII name next to it must come through unchanged.
    EXPECT_NE(std::find(shown.begin(), shown.end(), "\xC2\xA3ZAP.prg"), shown.end());
    EXPECT_NE(std::find(shown.begin(), shown.end(), "alpha.prg"), shown.end());
    for (const std::string &text : shown)
        EXPECT_TRUE(g_utf8_validate(text.c_str(), -1, nullptr)) << text;

    set_page(2);
    // The row is found by its raw name while the entry shows the converted one. The matching
    // listing then proves that the file was opened under the raw name, as no file with the UTF-8
    // name exists.
    move_cursor_to(raw);
    ASSERT_TRUE(wait_until([] { return entry_text("textentry_prg_basic_filename") == "\xC2\xA3ZAP.prg"; }));
    std::string listing;
    ASSERT_TRUE(basic_listing(as_bytes(hello_basic), listing));
    EXPECT_EQ(view_text("textview_prgfiles_basic"), listing);
    // A further run without the extra file puts the prg folder and the list back to the usual
    // rows.
    run_test(true);
}
