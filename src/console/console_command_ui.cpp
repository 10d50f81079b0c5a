// Reading the option widgets and the scanner list for the console command line.
#include "console/console_command_ui.h"

#include <gtk/gtk.h>

#include "options/scanner_list.h"
#include "common/app_state.h"
#include "common/ui_helpers.h"

namespace {

// Missing buttons keep the value that adds no switch.
void read_check(const char *name, bool &value)
{
    // The lookup may give null or another kind of widget; value then keeps what the caller put in
    // it.
    GtkWidget *w = find_widget(app_state.main_window, name);
    if (w && GTK_IS_TOGGLE_BUTTON(w))
        value = gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(w)) != FALSE;
}

}  // namespace

void console_command_read_widgets(console_command_options &options, std::vector<scanner_row> &scanners)
{
    // Clears whatever the caller passed in, so a missing tolerance scale leaves the default.
    options = console_command_options{};
    options.console_dir = app_state.console_dir;

    GtkWidget *tolerance = find_widget(app_state.main_window, "hscale_tolerance");
    if (tolerance && GTK_IS_RANGE(tolerance))
        options.tolerance = gtk_range_get_value(GTK_RANGE(tolerance));

    for (const console_option &option : console_options) {
        // The silent value goes in first: console_command_compose writes a switch only for a value
        // that differs from switch_when_cleared, so a missing button adds none.
        options.*option.value = option.switch_when_cleared;
        read_check(console_option_widget_name(option).c_str(), options.*option.value);
    }
    // Read by its own name because console_command_compose tests it apart from the option table.
    read_check("checkbutton_excludeall", options.excludeall);

    scanners = scanner_rows_current();
}

// The widgets are read anew on each call, so the line matches the settings at that moment and
// later changes do not reach it.
std::string console_command_compose_from_widgets(console_op op)
{
    console_command_options options;
    std::vector<scanner_row> scanners;
    console_command_read_widgets(options, scanners);
    return console_command_compose(options, scanners, op);
}

std::string console_command_compose_from_widgets(bool batch, bool sine)
{
    console_command_options options;
    std::vector<scanner_row> scanners;
    console_command_read_widgets(options, scanners);
    return console_command_compose(options, scanners, batch, sine);
}
