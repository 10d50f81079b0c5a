// The System Log page, and the "Clear log" entry of the log view's own menu.
#include "common/system_log.h"

#include "common/app_state.h"
#include "common/i18n.h"
#include "common/menus.h"
#include "common/signal_handlers.h"
#include "common/ui_helpers.h"

namespace {

// Builds the System Log page and adds an entry to the log view's context menu that empties it. The
// page builder registers the view as textview_log and connects the populate handler to it by that
// name. When the menu opens, that handler prepends the entry, whose activation finds the view
// again from the main window and replaces its text.
void on_clear_log_activate(GtkMenuItem *, gpointer)
{
    gtk_text_buffer_set_text(
        gtk_text_view_get_buffer(GTK_TEXT_VIEW(find_widget(app_state.main_window, "textview_log"))), "", 0);
}

} // namespace

GtkWidget *system_log_page_build(widget_builder &b)
{
    GtkWidget *page = b.vbox("vbox_syslog_contents");
    GtkWidget *log = b.text_view("textview_log", true, _("Right click to interact with this control"));
    // Tab moves the focus on instead of being typed into this editable view.
    gtk_text_view_set_accepts_tab(GTK_TEXT_VIEW(log), FALSE);
    b.scrolled("scrolledwindow_syslog", page, log);
    GtkWidget *redirect = b.reg("checkbutton_redirect_console_output", gtk_check_button_new());
    b.image_and_label(redirect, "redirect_console_output", GTK_STOCK_GO_FORWARD,
                      _("_Redirect console command output to log window"));
    b.tip(redirect, _("If this option is enabled then the output from the console program will be redirected to "
                      "the log window"));
    b.pack(page, redirect, false, false, 0);

    // The connection goes by name, so the view must be registered first.
    b.connect("textview_log", "populate_popup", G_CALLBACK(on_textview_log_populate_popup));
    return page;
}

void on_textview_log_populate_popup(GtkTextView *, GtkMenu *menu, gpointer)
{
    text_menu_prepend(menu, gtk_image_menu_item_new_with_label(_("Clear log")), GTK_STOCK_NEW,
                      G_CALLBACK(on_clear_log_activate), nullptr);
}
