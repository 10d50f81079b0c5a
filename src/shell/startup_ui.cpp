// Program start-up: message catalogue, GTK, the main window and every page's start-up hook,
// then the main loop and the two ways of leaving it.
#include "shell/startup.h"

#include "console/attach_ui.h"
#include "console/console_run_ui.h"
#include "options/options_file.h"
#include "common/app_state.h"
#include "common/cli_output.h"
#include "shell/command_line.h"
#include "common/fd_write.h"
#include "common/file_writer.h"
#include "common/i18n.h"
#include "shell/main_window.h"
#include "shell/pages.h"
#include "common/shell_logic.h"
#include "common/signal_handlers.h"
#include "common/ui_helpers.h"

#include <glib-unix.h>
#include <locale.h>
#include <signal.h>
#include <unistd.h>

#include <string>
#include <vector>

namespace {

void log_environment()
{
    const char *taphome = g_getenv("TAPHOME");
    log_append(taphome_log_text(taphome ? std::optional<std::string>(taphome) : std::nullopt));
    if (taphome && g_file_test(taphome, G_FILE_TEST_IS_DIR))
        app_state.last_folder = taphome;
}

// The program's own arguments: what GTK left of the command line, after the program name.
command_line_request command_line_read(int argc, char **argv)
{
    std::vector<std::string> args;
    for (int i = 1; i < argc && argv && argv[i]; ++i)
        args.emplace_back(argv[i]);
    return command_line_parse(args);
}

// Set once leaving is decided: the program only waits for the run going on to be stopped.
bool quitting = false;

void main_loop_quit()
{
    gtk_main_quit();
}

// Leaves the program; a run going on is stopped first (after asking when ask is set). False
// when the user chose to stay.
bool quit_stopping_the_run(bool ask)
{
    if (quitting)
        return true;
    if (console_run_going() && ask &&
        !question_dialog(_("Quit"), _("A console run is still going. Stop it and quit?"), _("_Stop and Quit")))
        return false;
    quitting = true;
    console_run_stop(main_loop_quit);
    return true;
}

// Every dialog open on the window is answered Cancel, so that its loop returns and the main
// loop can end.
void dialogs_cancel()
{
    GList *windows = gtk_window_list_toplevels();
    for (GList *l = windows; l; l = l->next)
        if (GTK_IS_DIALOG(l->data) && gtk_widget_get_visible(GTK_WIDGET(l->data)))
            gtk_dialog_response(GTK_DIALOG(l->data), GTK_RESPONSE_CANCEL);
    g_list_free(windows);
}

// SIGTERM, SIGINT and SIGHUP: no question, a run going on is stopped, half-written files go.
gboolean on_termination_signal(gpointer)
{
    file_writer_remove_pending();
    if (!quitting) {
        dialogs_cancel();
        quit_stopping_the_run(false);
    }
    return G_SOURCE_CONTINUE;
}

void termination_signals_watch()
{
    static bool watched = false;
    if (watched)
        return;
    watched = true;
    for (int signal_number : {SIGTERM, SIGINT, SIGHUP})
        g_unix_signal_add(signal_number, on_termination_signal, nullptr);
}

} // namespace

std::optional<int> app_command_line(int *argc, char ***argv)
{
    cli_bind_catalogue();
    // Takes GTK's own options out and sets the locale, without opening the display.
    gtk_parse_args(argc, argv);
    const command_line_request request = command_line_read(*argc, *argv);
    switch (request.action) {
    case command_line_action::help:
    case command_line_action::version: {
        const std::string text = request.action == command_line_action::help ? command_line_help_text()
                                                                               : command_line_version_text();
        return fd_write_whole(STDOUT_FILENO, text.data(), text.size()) == 0 ? cli_ok : cli_failed;
    }
    case command_line_action::usage_error:
        return cli_usage_error(command_line_error_text(request));
    case command_line_action::start:
        break;
    }
    return std::nullopt;
}

void app_startup(int *argc, char ***argv)
{
    cli_bind_catalogue();
    gtk_init(argc, argv); // also sets the locale from the environment

    app_state.main_window = mainwindow_build();
    GtkWidget *window = app_state.main_window;

    static const GtkTargetEntry drop_targets[] = {{const_cast<gchar *>("text/uri-list"), 0, 0}};
    gtk_drag_dest_set(window, static_cast<GtkDestDefaults>(GTK_DEST_DEFAULT_MOTION | GTK_DEST_DEFAULT_DROP),
                      drop_targets, 1, static_cast<GdkDragAction>(GDK_ACTION_COPY | GDK_ACTION_MOVE));

    // Text views and entries take drops of their own (the report would refuse a tape, the log
    // and the entries would paste its address): let a dropped tape reach the window anywhere.
    for (const char *name : text_view_names) {
        GtkTextView *view = GTK_TEXT_VIEW(find_widget(window, name));
        gtk_text_view_set_pixels_above_lines(view, 2);
        gtk_text_view_set_pixels_below_lines(view, 2);
        gtk_drag_dest_unset(GTK_WIDGET(view));
    }
    for (const char *name :
         {"textentry_prg_hexview_filename", "textentry_prg_dasm_filename", "textentry_prg_basic_filename"})
        gtk_drag_dest_unset(find_widget(window, name));
    gtk_drag_dest_unset(gtk_bin_get_child(GTK_BIN(find_widget(window, "comboboxentry_additional_params"))));
    font_apply(std::string(options_text::default_font));

    gchar *cwd = g_get_current_dir();
    app_state.console_dir = cwd;
    g_free(cwd);

    log_environment();

    gtk_menu_tool_button_set_menu(GTK_MENU_TOOL_BUTTON(find_widget(window, "menutoolbutton_convert")),
                                  menu_convert_build());
    gtk_menu_tool_button_set_menu(GTK_MENU_TOOL_BUTTON(find_widget(window, "menutoolbutton_recordaudio")),
                                  menu_record_build());

    controls_set_sensitive(controls_mask_nothing_attached);

    pages_startup();
    release_notes_show();

    status_set(_(" No TAP/DMP file or folder attached for operation or batch scan"));

    const command_line_request request = command_line_read(*argc, *argv);
    if (request.action == command_line_action::start && request.file)
        attach_from_command_line(*request.file);
}

int app_run()
{
    termination_signals_watch();
    gtk_widget_show(app_state.main_window);
    gtk_main();
    return 0;
}

gboolean on_mainwindow_delete_event(GtkWidget *, GdkEvent *, gpointer)
{
    if (!quitting && !console_run_going()) {
        gtk_main_quit();
        return FALSE; // let the window be destroyed as usual
    }
    // A run is going: the window stays until it has been stopped, or the user stays.
    quit_stopping_the_run(true);
    return TRUE;
}

void on_menuitem_file_quit_activate(GtkMenuItem *, gpointer)
{
    quit_stopping_the_run(true);
}
