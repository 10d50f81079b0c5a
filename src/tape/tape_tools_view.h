// The Tools notebook, which puts the tape tools' pages together, and the GTK pieces the tools share.
#pragma once

#include <gtk/gtk.h>

#include <functional>
#include <string>
#include <vector>

#include "report/report_entry.h"
#include "common/widget_builder.h"

// The pages of notebook_tools, in order.
enum class tools_page : int { tape_editor, tape_split, cbm_file_repair, tape_analysis, merge_dumps };

// Builds notebook_tools: each tool builds its own page, put here in page order with its tab.
GtkWidget *tools_page_build(widget_builder &b);
// Start-up hook of the Tools page: each tool's own, in page order.
void tools_startup();
// Run-start hook of the Tools page: each tool's own, in page order.
void tools_run_start();
// Brings the Tools page and its page `page` to the front.
void tools_page_show(tools_page page);
// The column of buttons at the side of a tool page (spacing 3, border width 4).
GtkWidget *tools_buttons_box(widget_builder &b, const char *name);

// Appends a text column showing model column `column`; its renderer carries the column under renderer_column_key.
void tools_text_column(GtkTreeView *view, const char *title, int column, float xalign = 0.0f);
// Appends a toggle column showing boolean model column `column`; on_toggled gets the row's path.
void tools_toggle_column(GtkTreeView *view, const char *title, int column, GCallback on_toggled);
// Sets boolean column `column` of every entry of the report to value(index of the entry).
void tools_store_set_flags(int column, const std::function<bool(int index, bool current)> &value);
// Flips boolean column `column` of the report entry shown at path_text in view.
void tools_store_flip(GtkTreeView *view, const char *path_text, int column);
// True when no console run is in progress; otherwise tells the user in a window titled title.
bool tools_console_idle(const char *title);
// True when the report's tape image can be written by the tools (a TAP file, no console run in
// progress); otherwise tells the user.
bool tools_tape_is_tap(const char *title, const char *refusal);
// True when the report's tape can be read, is a TAP or DMP image and is the tape the report
// describes (its size and every entry); otherwise tells the user in a window titled title,
// with cannot_read (the tool's own text) before the reason when the tape cannot be read.
bool tools_report_fits(const char *title, const char *cannot_read, const std::vector<report_entry> &rows);
// Tells a failure in a window titled title: the tool's own text, then a line saying what failed
// and why ("<path>: <reason>").
void tools_failed(const char *title, const char *text, const std::string &why);
// Tells that the report does not describe its tape, and why, in a window titled title.
void tools_report_refused(const char *title, const std::string &why);
// True when none of the paths is taken, or the user agrees to replace what is: one question
// for all of them, naming each.
bool tools_may_replace(const char *title, const std::vector<std::string> &paths);
// A message for a window: paths in it need not be UTF-8 (they are shown as ISO-8859-1 then).
std::string tools_shown(const std::string &text);
