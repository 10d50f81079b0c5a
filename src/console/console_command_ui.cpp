// Reading the option widgets and the scanner list for the console command line.
#include "console/console_command_ui.h"

#include <gtk/gtk.h>

#include "options/scanner_list_ui.h"
#include "options/scanner_store.h"
#include "shell/app_state.h"
#include "shell/ui_helpers.h"

namespace {

// Missing buttons keep the value that adds no switch.
void read_check(const char *name, bool &value)
{
    // A name that is missing or isn't a toggle button leaves value untouched, so the caller must
    // have set its fallback before this call.
    GtkWidget *w = find_widget(app_state.main_window, name);
    if (w && GTK_IS_TOGGLE_BUTTON(w))
        value = gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(w)) != FALSE;
}

}  // namespace

void console_command_read_widgets(console_command_options &options, std::vector<scanner_row> &scanners)
{
    // Whatever the caller passed in is dropped first, so no setting from an earlier read survives
    // when a widget is missing.
    options = console_command_options{};
    options.console_dir = app_state.console_dir;
    // These two defaults are true in the struct, and true adds a switch. They are cleared so that
    // a missing button adds none; the other defaults already add nothing.
    options.doprg = false;
    options.prgunite = false;

    // Without the slider the tolerance stays at 10, the one value for which no "-tol" is written.
    GtkWidget *tolerance = find_widget(app_state.main_window, "hscale_tolerance");
    if (tolerance && GTK_IS_RANGE(tolerance))
        options.tolerance = gtk_range_get_value(GTK_RANGE(tolerance));

    read_check("checkbutton_debug", options.debug);
    read_check("checkbutton_noid", options.noid);
    read_check("checkbutton_noc64eof", options.noc64eof);
    read_check("checkbutton_docyberfault", options.docyberfault);
    read_check("checkbutton_boostclean", options.boostclean);
    read_check("checkbutton_noaddpause", options.noaddpause);
    read_check("checkbutton_doprg", options.doprg);
    read_check("checkbutton_prgunite", options.prgunite);
    read_check("checkbutton_extvisipatch", options.extvisipatch);
    // This flag and the next two are read for every operation; the composer drops them unless its
    // batch or sine argument allows them.
    read_check("checkbutton_incsubdirs", options.incsubdirs);
    read_check("checkbutton_sortbycrc", options.sortbycrc);
    read_check("checkbutton_sine", options.sine);
    read_check("checkbutton_preserve", options.preserve);
    read_check("checkbutton_excludeall", options.excludeall);

    scanners = scanner_list_rows(scanner_store);
}

std::string console_command_compose_from_widgets(bool batch, bool sine)
{
    // Widgets and scanner rows are read afresh on each call, so a change made since the last run
    // takes effect.
    console_command_options options;
    std::vector<scanner_row> scanners;
    console_command_read_widgets(options, scanners);
    return console_command_compose(options, scanners, batch, sine);
}
