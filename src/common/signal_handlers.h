// The shell's own signal handlers and start-up hook; every other subsystem declares its
// handlers and hooks in its own headers.
#pragma once

#include <gtk/gtk.h>

// Start-up hook: the release notes in the plain report, called last.
void release_notes_show();

// The window's close, File > Quit, Help > About and Help > Release notes.
gboolean on_mainwindow_delete_event(GtkWidget *w, GdkEvent *e, gpointer data);
void on_menuitem_file_quit_activate(GtkMenuItem *item, gpointer data);
void on_menuitem_help_about_activate(GtkMenuItem *item, gpointer data);
void on_menuitem_help_release_notes_activate(GtkMenuItem *item, gpointer data);
// The System Log's own text menu gains "Clear log".
void on_textview_log_populate_popup(GtkTextView *v, GtkMenu *menu, gpointer data);
