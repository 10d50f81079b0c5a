// Program start-up: message catalogue, GTK, the main window and every part's start-up hook,
// then the main loop and the two ways of leaving it.
#include "shell/startup.h"

#include "console/attach_ui.h"
#include "console/console_run_ui.h"
#include "options/options_file.h"
#include "options/options_ui.h"
#include "options/scanner_list_ui.h"
#include "prg/prg_list_ui.h"
#include "report/report_model.h"
#include "shell/app_state.h"
#include "shell/cli_output.h"
#include "shell/command_line.h"
#include "shell/fd_write.h"
#include "shell/i18n.h"
#include "shell/main_window.h"
#include "shell/shell_logic.h"
#include "shell/signal_handlers.h"
#include "shell/ui_helpers.h"
#include "tape/analysis_view.h"
#include "tape/cbm_repair_view.h"
#include "tape/merge_dumps_view.h"
#include "tape/tape_editor_view.h"
#include "tape/tape_split_view.h"

#include <locale.h>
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

    options_init();
    options_dependents_update();

    gtk_menu_tool_button_set_menu(GTK_MENU_TOOL_BUTTON(find_widget(window, "menutoolbutton_convert")),
                                  menu_convert_build());
    gtk_menu_tool_button_set_menu(GTK_MENU_TOOL_BUTTON(find_widget(window, "menutoolbutton_recordaudio")),
                                  menu_record_build());

    controls_set_sensitive(controls_mask_nothing_attached);

    scanner_list_init();
    prg_list_setup();
    report_views_init();
    editor_view_init();
    split_view_init();
    analysis_init();
    repair_init();
    merge_dumps_init();
    release_notes_show();

    status_set(_(" No TAP/DMP file or folder attached for operation or batch scan"));

    const command_line_request request = command_line_read(*argc, *argv);
    if (request.action == command_line_action::start && request.file)
        attach_from_command_line(*request.file);
}

int app_run()
{
    gtk_widget_show(app_state.main_window);
    gtk_main();
    return 0;
}

gboolean on_mainwindow_delete_event(GtkWidget *, GdkEvent *, gpointer)
{
    gtk_main_quit();
    return FALSE; // let the window be destroyed as usual
}

void on_menuitem_file_quit_activate(GtkMenuItem *, gpointer)
{
    gtk_main_quit();
}
