// The main window's frame: the window, its menu bar, toolbar, main notebook and status bar,
// the notebook's pages coming from the page table (pages_ui.cpp).
#include "shell/main_window.h"

#include "console/attach_ui.h"
#include "console/console_run_ui.h"
#include "common/app_state.h"
#include "common/i18n.h"
#include "common/signal_handlers.h"
#include "common/ui_helpers.h"
#include "common/widget_builder.h"
#include "shell/pages.h"

namespace {

// Builds the main window from top to bottom: menu bar, toolbar, notebook and status bar, packed
// into one vertical box. A single widget_builder passes through all the steps and registers the
// widgets under names, which frame_connect then uses to attach the handlers, so signals come last.
// The names are therefore shared keys: renaming a menu item here means renaming it in
// frame_connect too. The toolbar's buttons and the notebook's pages are made by other builders,
// called at their place in the order.
GtkWidget *menubar_build(widget_builder &b, GtkAccelGroup *accel)
{
    GtkWidget *bar = b.reg("menubar_main", gtk_menu_bar_new());

    GtkWidget *file = b.image_menu_item("menuitem_file", _("_File"), "image_menuitem_file", GTK_STOCK_FLOPPY, nullptr);
    gtk_container_add(GTK_CONTAINER(bar), file);
    GtkWidget *file_menu = b.reg("menuitem_file_menu", gtk_menu_new());
    gtk_menu_item_set_submenu(GTK_MENU_ITEM(file), file_menu);
    // The stock items get the accelerator group, which mainwindow_build has already added to the
    // window; the image items of the Help menu are built without one.
    gtk_container_add(GTK_CONTAINER(file_menu),
                      b.stock_menu_item("menuitem_file_open", GTK_STOCK_OPEN, accel,
                                        _("Attach a file to test, clean, convert, or record")));
    gtk_container_add(GTK_CONTAINER(file_menu),
                      b.stock_menu_item("menuitem_file_quit", GTK_STOCK_QUIT, accel, _("Leave program")));

    GtkWidget *help = b.image_menu_item("menuitem_help", _("_Help"), "image_menuitem_help", GTK_STOCK_HELP, nullptr);
    gtk_container_add(GTK_CONTAINER(bar), help);
    GtkWidget *help_menu = b.reg("menuitem_help_menu", gtk_menu_new());
    gtk_menu_item_set_submenu(GTK_MENU_ITEM(help), help_menu);
    gtk_container_add(GTK_CONTAINER(help_menu),
                      b.image_menu_item("menuitem_help_about", _("_About"), "image_menuitem_help_about",
                                        GTK_STOCK_INFO, _("Show program credits")));
    gtk_container_add(GTK_CONTAINER(help_menu),
                      b.image_menu_item("menuitem_help_release_notes", _("_Release notes"),
                                        "image_menuitem_help_release_notes", GTK_STOCK_ABOUT,
                                        _("Show release notes")));
    return bar;
}

// The toolbar holds the console's operations.
GtkWidget *toolbar_build(widget_builder &b)
{
    GtkWidget *bar = b.reg("toolbar_main", gtk_toolbar_new());
    gtk_toolbar_set_style(GTK_TOOLBAR(bar), GTK_TOOLBAR_BOTH);
    console_toolbar_build(b, bar);
    return bar;
}

// The frame's own signals; the pages connect theirs as they are built.
void frame_connect(widget_builder &b)
{
    // Widgets are named, not passed, so each must have been registered before this runs.
    b.connect("mainwindow", "delete_event", G_CALLBACK(on_mainwindow_delete_event));
    b.connect("mainwindow", "drag_data_received", G_CALLBACK(on_mainwindow_drag_data_received));
    b.connect("menuitem_file_open", "activate", G_CALLBACK(on_menuitem_file_open_activate));
    b.connect("menuitem_file_quit", "activate", G_CALLBACK(on_menuitem_file_quit_activate));
    b.connect("menuitem_help_about", "activate", G_CALLBACK(on_menuitem_help_about_activate));
    b.connect("menuitem_help_release_notes", "activate", G_CALLBACK(on_menuitem_help_release_notes_activate));
}

} // namespace

GtkWidget *mainwindow_build()
{
    GtkWidget *window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    GtkTooltips *tooltips = gtk_tooltips_new();
    widget_builder b(window, tooltips);
    b.reg("mainwindow", window);
    // The tooltips object is no widget of the layout, so it is registered on the window by hand,
    // where it can be found by name.
    widget_register(window, "tooltips", tooltips);
    gtk_window_set_title(GTK_WINDOW(window), _("Dorvane Front End"));
    gtk_window_set_position(GTK_WINDOW(window), GTK_WIN_POS_CENTER);
    gtk_window_set_default_size(GTK_WINDOW(window), 640, 400);
    GtkAccelGroup *accel = gtk_accel_group_new();
    gtk_window_add_accel_group(GTK_WINDOW(window), accel);
    // The window keeps its own reference, so the group stays valid for menubar_build below after
    // this one is dropped.
    g_object_unref(accel);

    GtkWidget *top = b.vbox("vboxtoplovel");
    gtk_container_add(GTK_CONTAINER(window), top);
    b.pack(top, menubar_build(b, accel), false, false, 0);
    b.pack(top, toolbar_build(b), false, false, 0);
    // The notebook alone expands and fills, so it takes all the height gained when the window
    // grows.
    b.pack(top, pages_notebook_build(b), true, true, 0);
    GtkWidget *status = b.reg("statusbar_mainwin", gtk_statusbar_new());
    // -1 leaves the width to GTK; only a least height of 20 pixels is asked for.
    gtk_widget_set_size_request(status, -1, 20);
    b.pack(top, status, false, false, 0);

    frame_connect(b);
    return window;
}
