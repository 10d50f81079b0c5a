// Small helpers every part uses to reach the user interface (main thread only).
#pragma once

#include <gtk/gtk.h>

#include <array>
#include <string>

#include "common/shell_logic.h"  // the control masks controls_set_sensitive takes

// The five text views that share one font and one line spacing, in the order they get it.
inline constexpr std::array<const char *, 5> text_view_names = {
    "textview_report", "textview_log", "textview_prgfiles_hex", "textview_prgfiles_dasm", "textview_prgfiles_basic"};

// Registers widget under name on its top-level; the reference is released with the top-level.
void widget_register(GtkWidget *toplevel, const char *name, gpointer widget);
// Finds the widget registered under name in the top-level containing root; warns "Widget not found: %s".
GtkWidget *find_widget(GtkWidget *root, const char *name);
void status_set(const std::string &text);
void log_append(const std::string &text);
void progress_set(double fraction);
void info_dialog(const std::string &title, const std::string &text);
void error_dialog(GtkWidget *parent, const std::string &text);
// Asks a question in a modal window titled title, with Cancel and accept_label as its buttons;
// true when the user chose accept_label.
bool question_dialog(const std::string &title, const std::string &text, const std::string &accept_label);
// The first row selected in view (in any selection mode), with its model; false when none is.
bool tree_view_first_selected(GtkTreeView *view, GtkTreeModel **model, GtkTreeIter *iter);
void controls_set_sensitive(unsigned mask);
void controls_enable_all();
void controls_disable_all();
void font_apply(const std::string &name);
void font_choose();
