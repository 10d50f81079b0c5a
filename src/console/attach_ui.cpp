// Attaching a tape image: the open dialog with its information strip, and dropping a file.
#include "console/attach_ui.h"

#include <array>
#include <string>

#include "console/console_run_ui.h"
#include "console/console_worker.h"
#include "common/app_state.h"
#include "common/i18n.h"
#include "common/menus.h"
#include "common/navigation.h"
#include "common/ui_helpers.h"
#include "codec/tape_format.h"

namespace {

GtkWidget *strip_label(GtkWidget *box, const char *text, float xalign, gboolean expand, guint padding)
{
    GtkWidget *label = gtk_label_new(text);
    gtk_misc_set_alignment(GTK_MISC(label), xalign, 0.5f);
    gtk_box_pack_start(GTK_BOX(box), label, expand, expand, padding);
    gtk_widget_show(label);
    return label;
}

void strip_separator(GtkWidget *box)
{
    GtkWidget *separator = gtk_vseparator_new();
    gtk_box_pack_start(GTK_BOX(box), separator, FALSE, FALSE, 0);
    gtk_widget_show(separator);
}

// The strip under the file list: captions on the left of each pair, values on the right.
GtkWidget *information_strip(attach_preview_labels &labels)
{
    GtkWidget *box = gtk_hbox_new(FALSE, 0);
    strip_label(box, _("File Type:"), 0.0f, TRUE, 4);
    labels.kind = strip_label(box, _("---"), 1.0f, TRUE, 4);
    strip_separator(box);
    strip_label(box, _("Computer Platform:"), 0.0f, TRUE, 2);
    labels.platform = strip_label(box, _("---"), 1.0f, TRUE, 4);
    strip_separator(box);
    strip_label(box, _("Video Standard:"), 0.0f, TRUE, 4);
    labels.video = strip_label(box, _("---"), 1.0f, TRUE, 4);
    gtk_widget_show(box);
    return box;
}

void attached_status()
{
    // File names need not be UTF-8; the status bar shows such a name as ISO-8859-1.
    gchar *base = g_path_get_basename(app_state.attached_file.c_str());
    gchar *text = g_strdup_printf(_(" Attached file: %s"), console_text_for_log(base).c_str());
    status_set(text);
    g_free(text);
    g_free(base);
}

// Attaches path as a drop or the command line does: its own folder becomes the last folder,
// where the tools write and the dialogs open.
void attach_path(const std::string &path)
{
    app_state.attached_file = path;
    gchar *folder = g_path_get_dirname(path.c_str());
    app_state.last_folder = folder;
    g_free(folder);
}

}  // namespace

void attach_preview_update(GtkFileChooser *dialog, attach_preview_labels *labels)
{
    gchar *file = gtk_file_chooser_get_filename(dialog);
    tape_header header;
    const bool readable = file && tape_header_read(file, header);
    g_free(file);
    // Shown as they are: the texts name formats, not sentences.
    const tape_header_texts texts = tape_header_describe(readable ? &header : nullptr);
    gtk_label_set_text(GTK_LABEL(labels->kind), readable ? texts.kind.c_str() : "---");
    gtk_label_set_text(GTK_LABEL(labels->platform), readable ? texts.platform.c_str() : "---");
    gtk_label_set_text(GTK_LABEL(labels->video), readable ? texts.video.c_str() : "---");
}

void attach_dialog_run()
{
    GtkWidget *dialog = filechooserdialog_open_file_build();
    GtkFileChooser *chooser = GTK_FILE_CHOOSER(dialog);
    gtk_window_set_title(GTK_WINDOW(dialog), _("Select a tape image"));
    const tape_file_filters filters = tape_file_filters_add(chooser);

    if (!app_state.last_folder.empty() && g_file_test(app_state.last_folder.c_str(), G_FILE_TEST_IS_DIR))
        gtk_file_chooser_set_current_folder(chooser, app_state.last_folder.c_str());

    attach_preview_labels labels;
    gtk_file_chooser_set_extra_widget(chooser, information_strip(labels));
    const gulong handler = g_signal_connect(dialog, "selection-changed", G_CALLBACK(attach_preview_update), &labels);

    const gint answer = gtk_dialog_run(GTK_DIALOG(dialog));
    gchar *file = nullptr;
    if (answer == GTK_RESPONSE_OK || answer == GTK_RESPONSE_ACCEPT)
        file = gtk_file_chooser_get_filename(chooser);
    const bool attached = file != nullptr;
    if (attached) {
        app_state.attached_file = file;
        // A file picked from "Recently Used" or a search leaves the dialog without a current
        // folder: the file's own folder is then where the user was, and where the tools write.
        gchar *folder = gtk_file_chooser_get_current_folder(chooser);
        if (!folder)
            folder = g_path_get_dirname(file);
        app_state.last_folder = folder;
        g_free(folder);
        tape_file_filters_remember(chooser, filters);
        g_free(file);
    }
    // The labels live on this stack frame; no update may reach them once it is gone.
    g_signal_handler_disconnect(dialog, handler);
    gtk_widget_destroy(dialog);
    if (!attached)
        return;
    controls_set_sensitive(controls_mask_file_attached);
    attached_status();
    navigate_attached();
}

void attach_drop(GdkDragContext *context, GtkSelectionData *data, guint time)
{
    gchar **uris = nullptr;
    if (data && gtk_selection_data_get_length(data) >= 0 && gtk_selection_data_get_format(data) == 8)
        uris = gtk_selection_data_get_uris(data);
    if (!uris || !uris[0]) {
        g_strfreev(uris);
        if (context)
            gtk_drag_finish(context, FALSE, FALSE, time);
        return;
    }

    // Only the first dropped file counts.
    gchar *file = g_filename_from_uri(uris[0], nullptr, nullptr);
    if (file) {
        attach_path(file);
        g_free(file);
        // During a run the controls stay off; the run's completion turns them back on. A run
        // lasts until its completion is shown, which comes a moment after the console's end.
        const bool running = console_run_going();
        if (!running)
            controls_set_sensitive(controls_mask_file_attached);
        attached_status();
        navigate_attached();
        if (!running)
            console_operation_run(console_op::test);
    }
    g_strfreev(uris);
    if (context)
        gtk_drag_finish(context, TRUE, FALSE, time);
}

void attach_from_command_line(const std::string &argument)
{
    // A file manager may pass a file:// address; a relative name is taken from the folder the
    // program was started in, which the console's runs do not share.
    GFile *location = g_file_new_for_commandline_arg(argument.c_str());
    gchar *local = g_file_get_path(location);
    g_object_unref(location);
    const std::string path = local ? local : argument;
    g_free(local);

    if (g_file_test(path.c_str(), G_FILE_TEST_IS_DIR)) {
        app_state.last_folder = path;
        gchar *text = g_strdup_printf(_(" Folder attached for batch scan: %s"), console_text_for_log(path).c_str());
        status_set(text);
        g_free(text);
        return;
    }
    attach_path(path);
    controls_set_sensitive(controls_mask_file_attached);
    attached_status();
    navigate_attached();
}

void on_mainwindow_drag_data_received(GtkWidget *, GdkDragContext *context, gint, gint, GtkSelectionData *data,
                                      guint, guint time, gpointer)
{
    attach_drop(context, data, time);
}

void on_toolbutton_open_file_clicked(GtkToolButton *, gpointer) { attach_dialog_run(); }
void on_menuitem_file_open_activate(GtkMenuItem *, gpointer) { attach_dialog_run(); }
