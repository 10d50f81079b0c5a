// Attaching a tape image: the open dialog with its information strip, and dropping a file.
#pragma once

#include <gtk/gtk.h>

#include <string>

// The three value labels of the open dialog's information strip.
struct attach_preview_labels {
    GtkWidget *kind = nullptr;
    GtkWidget *platform = nullptr;
    GtkWidget *video = nullptr;
};

// Lets the user pick a tape image; attaches it and enables the operations on OK.
void attach_dialog_run();
// "selection-changed" of the open dialog: shows the selected file's kind, platform and video.
void attach_preview_update(GtkFileChooser *dialog, attach_preview_labels *labels);
// A drop on the main window: attaches the first dropped file and tests it unless a run is on.
// context may be null (nothing to finish then).
void attach_drop(GdkDragContext *context, GtkSelectionData *data, guint time);
// A FILE or FOLDER named on the command line: a file is attached as the open dialog attaches
// one (whether or not it can be read), a folder becomes the one the Batch dialog opens in.
// Nothing is run.
void attach_from_command_line(const std::string &argument);

// The signals of the window (a drop), of File > Open and of the Open tool button.
void on_mainwindow_drag_data_received(GtkWidget *w, GdkDragContext *ctx, gint x, gint y, GtkSelectionData *sel,
                                      guint info, guint time, gpointer data);
void on_menuitem_file_open_activate(GtkMenuItem *item, gpointer data);
void on_toolbutton_open_file_clicked(GtkToolButton *b, gpointer data);
