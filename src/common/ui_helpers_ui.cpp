// Widget lookup by name, status bar, System Log, progress bar, message windows,
// operation controls and the shared font of the text views.
#include "common/ui_helpers.h"

#include "common/app_state.h"
#include "common/font_family.h"
#include "common/i18n.h"
#include "common/main_page.h"
#include "common/menus.h"
#include "common/shell_logic.h"
#include "common/widget_builder.h"

#include <array>
#include <string>
#include <vector>

namespace {


// The widgets of each 2-bit field of a control mask, Open first.
struct control_group {
    std::array<const char *, 2> widgets;
};
constexpr std::array<control_group, control_group_count> control_groups = {{
    {{"toolbutton_open_file", "menuitem_file_open"}},
    {{"toolbutton_batch", nullptr}},
    {{"toolbutton_test", nullptr}},
    {{"toolbutton_clean", nullptr}},
    {{"menutoolbutton_convert", nullptr}},
    {{"menutoolbutton_recordaudio", nullptr}},
}};

void group_set_sensitive(const control_group &group, bool sensitive)
{
    for (const char *name : group.widgets)
        if (name)
            gtk_widget_set_sensitive(find_widget(app_state.main_window, name), sensitive);
}

std::vector<std::string> installed_font_families()
{
    PangoFontFamily **families = nullptr;
    int count = 0;
    pango_context_list_families(gtk_widget_get_pango_context(app_state.main_window), &families, &count);
    std::vector<std::string> names;
    for (int i = 0; i < count; ++i)
        names.emplace_back(pango_font_family_get_name(families[i]));
    g_free(families);
    return names;
}

// The chosen font as the views draw it: a family that is not installed gives way to the
// system's fixed-width one at the same size and style, so the views' columns stay in line.
// app_state.font_name (and so user.ini) keeps the choice as it was made.
void apply_font_to_views(const std::string &name)
{
    PangoFontDescription *desc = pango_font_description_from_string(name.c_str());
    const char *family = pango_font_description_get_family(desc);
    const std::string configured = family ? family : "";
    const std::string drawn = font_family_to_draw(configured, installed_font_families());
    if (drawn != configured)
        pango_font_description_set_family(desc, drawn.c_str());
    for (const char *view : text_view_names)
        gtk_widget_modify_font(find_widget(app_state.main_window, view), desc);
    pango_font_description_free(desc);
}

} // namespace

void widget_register(GtkWidget *toplevel, const char *name, gpointer widget)
{
    if (widget == toplevel) {
        // A reference of the window on itself would keep it alive for ever.
        g_object_set_data(G_OBJECT(toplevel), name, widget);
        return;
    }
    g_object_set_data_full(G_OBJECT(toplevel), name, g_object_ref_sink(widget), g_object_unref);
}

GtkWidget *find_widget(GtkWidget *root, const char *name)
{
    GtkWidget *widget = root;
    while (widget) {
        GtkWidget *parent = GTK_IS_MENU(widget) ? gtk_menu_get_attach_widget(GTK_MENU(widget))
                                                : gtk_widget_get_parent(widget);
        if (!parent)
            break;
        widget = parent;
    }
    GtkWidget *found = widget ? static_cast<GtkWidget *>(g_object_get_data(G_OBJECT(widget), name)) : nullptr;
    // A widget whose building waits for the window's first drawing is built when it is asked for.
    if (!found && widget && widget_build_promised(widget, name))
        found = static_cast<GtkWidget *>(g_object_get_data(G_OBJECT(widget), name));
    if (!found)
        g_warning("Widget not found: %s", name);
    return found;
}

void status_set(const std::string &text)
{
    GtkStatusbar *bar = GTK_STATUSBAR(find_widget(app_state.main_window, "statusbar_mainwin"));
    gtk_statusbar_pop(bar, 0);
    gtk_statusbar_push(bar, 0, text.c_str());
}

void log_append(const std::string &text)
{
    GtkTextBuffer *buffer =
        gtk_text_view_get_buffer(GTK_TEXT_VIEW(find_widget(app_state.main_window, "textview_log")));
    GtkTextIter end;
    gtk_text_buffer_get_end_iter(buffer, &end);
    gtk_text_buffer_insert(buffer, &end, text.c_str(), static_cast<gint>(text.size()));
}

void progress_set(double fraction)
{
    gtk_progress_bar_set_fraction(
        GTK_PROGRESS_BAR(find_widget(app_state.main_window, "progressbar_prg_files_processing")), fraction);
    // Long decodes call this often: let the window repaint and take input meanwhile.
    while (gtk_events_pending())
        gtk_main_iteration();
}

void info_dialog(const std::string &title, const std::string &text)
{
    GtkWidget *dialog = gtk_dialog_new_with_buttons(
        title.c_str(), GTK_WINDOW(app_state.main_window),
        static_cast<GtkDialogFlags>(GTK_DIALOG_MODAL | GTK_DIALOG_DESTROY_WITH_PARENT), GTK_STOCK_OK,
        GTK_RESPONSE_NONE, nullptr);
    gtk_window_set_type_hint(GTK_WINDOW(dialog), GDK_WINDOW_TYPE_HINT_DIALOG);
    gtk_window_set_position(GTK_WINDOW(dialog), GTK_WIN_POS_CENTER);
    gtk_window_set_resizable(GTK_WINDOW(dialog), FALSE);
    GtkWidget *label = gtk_label_new(text.c_str());
    gtk_misc_set_padding(GTK_MISC(label), 10, 10);
    gtk_box_pack_start(GTK_BOX(gtk_dialog_get_content_area(GTK_DIALOG(dialog))), label, FALSE, FALSE, 0);
    g_signal_connect_swapped(dialog, "response", G_CALLBACK(gtk_widget_destroy), dialog);
    gtk_widget_show_all(dialog);
}

void error_dialog(GtkWidget *parent, const std::string &text)
{
    // The text goes in as an argument, never as the format, so "%d" shows as "%d".
    GtkWidget *dialog = gtk_message_dialog_new(GTK_WINDOW(parent), GTK_DIALOG_DESTROY_WITH_PARENT,
                                               GTK_MESSAGE_ERROR, GTK_BUTTONS_CLOSE, "%s", text.c_str());
    gtk_window_set_title(GTK_WINDOW(dialog), _("Error"));
    gtk_window_set_position(GTK_WINDOW(dialog), GTK_WIN_POS_CENTER);
    gtk_window_set_resizable(GTK_WINDOW(dialog), FALSE);
    gtk_dialog_run(GTK_DIALOG(dialog));
    gtk_widget_destroy(dialog);
}

bool question_dialog(const std::string &title, const std::string &text, const std::string &accept_label)
{
    GtkWidget *dialog = gtk_message_dialog_new(GTK_WINDOW(app_state.main_window), GTK_DIALOG_MODAL,
                                               GTK_MESSAGE_QUESTION, GTK_BUTTONS_NONE, "%s", text.c_str());
    gtk_dialog_add_buttons(GTK_DIALOG(dialog), GTK_STOCK_CANCEL, GTK_RESPONSE_CANCEL, accept_label.c_str(),
                           GTK_RESPONSE_ACCEPT, nullptr);
    // Enter or a stray click must not replace a file or stop a run: Cancel is the default.
    gtk_dialog_set_default_response(GTK_DIALOG(dialog), GTK_RESPONSE_CANCEL);
    gtk_window_set_title(GTK_WINDOW(dialog), title.c_str());
    gtk_window_set_position(GTK_WINDOW(dialog), GTK_WIN_POS_CENTER);
    gtk_window_set_resizable(GTK_WINDOW(dialog), FALSE);
    const gint answer = gtk_dialog_run(GTK_DIALOG(dialog));
    gtk_widget_destroy(dialog);
    return answer == GTK_RESPONSE_ACCEPT;
}

bool tree_view_first_selected(GtkTreeView *view, GtkTreeModel **model, GtkTreeIter *iter)
{
    GList *rows = gtk_tree_selection_get_selected_rows(gtk_tree_view_get_selection(view), model);
    const bool found = rows && gtk_tree_model_get_iter(*model, iter, static_cast<GtkTreePath *>(rows->data));
    g_list_free_full(rows, [](gpointer row) { gtk_tree_path_free(static_cast<GtkTreePath *>(row)); });
    return found;
}

void controls_set_sensitive(unsigned mask)
{
    for (std::size_t group = 0; group < control_groups.size(); ++group) {
        control_change change = control_mask_field(mask, group);
        if (change != control_change::keep)
            group_set_sensitive(control_groups[group], change == control_change::sensitive);
    }
}

void controls_enable_all()
{
    for (const control_group &group : control_groups)
        group_set_sensitive(group, true);
}

void controls_disable_all()
{
    for (const control_group &group : control_groups)
        group_set_sensitive(group, false);
}

void font_apply(const std::string &name)
{
    app_state.font_name = name;
    apply_font_to_views(name);
}

void font_choose()
{
    GtkWidget *dialog = fontselectiondialog_select_font_build();
    gtk_font_selection_dialog_set_font_name(GTK_FONT_SELECTION_DIALOG(dialog), app_state.font_name.c_str());
    for (;;) {
        gint response = gtk_dialog_run(GTK_DIALOG(dialog));
        if (response != GTK_RESPONSE_OK && response != GTK_RESPONSE_APPLY)
            break;
        gchar *chosen = gtk_font_selection_dialog_get_font_name(GTK_FONT_SELECTION_DIALOG(dialog));
        if (chosen) {
            font_apply(chosen);
            g_free(chosen);
        }
        if (response == GTK_RESPONSE_OK)
            break;
    }
    gtk_widget_destroy(dialog);
}

void main_page_show(main_page page)
{
    gtk_notebook_set_current_page(GTK_NOTEBOOK(find_widget(app_state.main_window, "notebook_main")),
                                  static_cast<gint>(page));
}
