// Attaching a tape image: the open dialog with its information strip, and dropping a file.
#pragma once

#include <gtk/gtk.h>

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
