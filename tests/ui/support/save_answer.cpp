// Answering a save dialog over a name that is already taken (see save_answer.h).
#include "save_answer.h"

#include <gtk/gtk.h>

#include "ui_support.h"

namespace ui {

void save_replacing(const std::string &title, const std::string &folder, const std::string &name, bool *asked)
{
    when_window_appears(title, [folder, name, asked](GtkWidget *dialog) {
        // The chooser asks only when overwrite confirmation is on and something is at the name;
        // a handler that accepts stands for the user's yes.
        g_signal_connect(dialog, "confirm-overwrite",
                         G_CALLBACK(+[](GtkFileChooser *, gpointer data) {
                             *static_cast<bool *>(data) = true;
                             return GTK_FILE_CHOOSER_CONFIRMATION_ACCEPT_FILENAME;
                         }),
                         asked);
        chooser_save_as(dialog, folder, name);
    });
}

} // namespace ui
