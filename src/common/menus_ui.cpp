// The dialogs of the program and the right-click rule of the report and tool views.
#include "common/menus.h"

#include <optional>

#include "common/app_state.h"
#include "common/i18n.h"
#include "common/navigation.h"
#include "common/widget_builder.h"
#include "common/shell_logic.h"
#include "common/ui_helpers.h"

namespace {

// Settings every dialog of the program shares; affirmative is the button made the default.
void dialog_setup(GtkWidget *dialog, GtkWidget *affirmative)
{
    gtk_container_set_border_width(GTK_CONTAINER(dialog), 5);
    gtk_window_set_position(GTK_WINDOW(dialog), GTK_WIN_POS_CENTER);
    gtk_window_set_type_hint(GTK_WINDOW(dialog), GDK_WINDOW_TYPE_HINT_DIALOG);
    gtk_button_box_set_layout(GTK_BUTTON_BOX(gtk_dialog_get_action_area(GTK_DIALOG(dialog))), GTK_BUTTONBOX_END);
    // The order matters: GTK refuses to make a widget the default unless it has been marked as
    // able to be one, and the button must already sit in its window.
    gtk_widget_set_can_default(affirmative, TRUE);
    gtk_widget_grab_default(affirmative);
}

// The names under which file_chooser_build registers the dialog and its parts. The callers fill it
// by position, so the order of the fields counts.
struct chooser_names {
    const char *dialog, *vbox, *action_area, *cancel, *affirmative;
};

// Builds the dialog shared by the three file choosers below. It is created without buttons, and
// these are added one at a time, because gtk_dialog_add_button returns the widget that has to be
// registered and, for the affirmative one, made the default. A null tooltip leaves out the tooltip
// object and its registration.
GtkWidget *file_chooser_build(const chooser_names &names, const char *title, GtkFileChooserAction action,
                              const char *affirmative_stock, bool modal, const char *tooltip)
{
    GtkWidget *dialog = gtk_file_chooser_dialog_new(title, nullptr, action, nullptr, nullptr);
    widget_register(dialog, names.dialog, dialog);
    GtkWidget *cancel = gtk_dialog_add_button(GTK_DIALOG(dialog), GTK_STOCK_CANCEL, GTK_RESPONSE_CANCEL);
    GtkWidget *ok = gtk_dialog_add_button(GTK_DIALOG(dialog), affirmative_stock, GTK_RESPONSE_OK);
    gtk_window_set_modal(GTK_WINDOW(dialog), modal);
    dialog_setup(dialog, ok);
    widget_register(dialog, names.vbox, gtk_dialog_get_content_area(GTK_DIALOG(dialog)));
    widget_register(dialog, names.action_area, gtk_dialog_get_action_area(GTK_DIALOG(dialog)));
    widget_register(dialog, names.cancel, cancel);
    widget_register(dialog, names.affirmative, ok);
    if (tooltip) {
        GtkTooltips *tooltips = gtk_tooltips_new();
        widget_register(dialog, "tooltips", tooltips);
        gtk_tooltips_set_tip(tooltips, dialog, tooltip, nullptr);
    }
    return dialog;
}

// Filter last active when the user confirmed the open dialog: 0 all supported, 1 TAP, 2 DMP, 3 all files.
int open_filter_choice = 0;

// One entry of the filter list; unused pattern places are null and are skipped when the GTK filter
// is made.
struct open_filter {
    const char *name;  // shown as it is, blanks included
    std::array<const char *, 6> patterns;
};

// The index of an entry is the value kept in open_filter_choice, so the order here, the order
// promised in the header and the fallback index 3 in tape_file_filters_add have to change
// together. Patterns are matched with regard to case on Unix, hence three spellings for each
// extension; a name ending in ".tAP" shows up only under the last filter.
constexpr std::array<open_filter, tape_file_filter_count> open_filters = {{
    {"  All supported types (*.TAP, *.DMP) ", {"*.TAP", "*.Tap", "*.tap", "*.DMP", "*.Dmp", "*.dmp"}},
    {"  TAP image files (*.TAP) ", {"*.TAP", "*.Tap", "*.tap", nullptr, nullptr, nullptr}},
    {"  DC2N image files (*.DMP) ", {"*.DMP", "*.Dmp", "*.dmp", nullptr, nullptr, nullptr}},
    {"  All files (*.*) ", {"*", nullptr, nullptr, nullptr, nullptr, nullptr}},
}};

// The offsets of the row selected in view_name (the first of several).
struct selected_entry {
    long offset;
    long end_offset;
};
// Looks the view up by its registered name in the main window and gives nullopt when no row is
// selected. Both columns must exist in the view's model and hold ints.
std::optional<selected_entry> selected_entry_of(const char *view_name, int column, int end_column)
{
    GtkTreeView *view = GTK_TREE_VIEW(find_widget(app_state.main_window, view_name));
    GtkTreeModel *model = nullptr;
    GtkTreeIter iter;
    if (!tree_view_first_selected(view, &model, &iter))
        return std::nullopt;
    // gtk_tree_model_get writes through these pointers in the width of the column's type, an int
    // here. Handing it the long fields of selected_entry would leave part of them unwritten where
    // long is wider, so the values are read as gint and widened afterwards.
    gint offset = 0;
    gint end_offset = 0;
    gtk_tree_model_get(model, &iter, column, &offset, end_column, &end_offset, -1);
    return selected_entry{offset, end_offset};
}

// The user data is the analysis_menu given to analysis_menu_build. The row is looked up when the
// item is activated, not when the menu is built, and without a selected row nothing happens.
void on_show_in_analysis_activate(GtkMenuItem *, gpointer menu)
{
    const analysis_menu &m = *static_cast<const analysis_menu *>(menu);
    if (auto entry = selected_entry_of(m.view, m.column, m.end_column))
        navigate_show_in_analysis(entry->offset, entry->end_offset);
}

// The test shared by the mouse and keyboard forms. build is called only after both conditions
// hold, so no menu is created that would then go unshown. The tape name comes from the report in
// app_state, not from the row. event is null for the keyboard.
void popup_if_tape_tool_allowed(GtkWidget *tree_view, GdkEventButton *event, GtkWidget *(*build)())
{
    if (context_menu_selected_rows(tree_view) != 1 || !is_tap_file_name(app_state.report_tape_file))
        return;
    context_menu_popup(build(), event);
}

} // namespace

GtkWidget *filechooserdialog_open_file_build()
{
    return file_chooser_build({"filechooserdialog_open_file", "dialog_vbox1", "dialog_action_area1",
                               "button_open_file_cancel", "button_open_file_open"},
                              _("Select a file"), GTK_FILE_CHOOSER_ACTION_OPEN, GTK_STOCK_OPEN, true,
                              _("Select a tape image"));
}

GtkWidget *filechooserdialog_open_batch_location_build()
{
    return file_chooser_build({"filechooserdialog_open_batch_location", "dialog_vbox2", "dialog_action_area2",
                               "button_open_batch_cancel", "button_open_batch_open"},
                              _("Select a folder for batch scan"), GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER,
                              GTK_STOCK_OPEN, true, _("Select a folder for batch scan"));
}

// Unlike the two choosers above, this one starts with an empty title, no tooltip and not modal, so
// by itself it does not block the program's other windows.
GtkWidget *filechooserdialog_save_generic_build()
{
    GtkWidget *dialog = file_chooser_build({"filechooserdialog_save_generic", "dialog_vbox3", "dialog_action_area3",
                                            "button_save_as_png_cancel", "button_save_as_png_save"},
                                           "", GTK_FILE_CHOOSER_ACTION_SAVE, GTK_STOCK_SAVE, false, nullptr);
    gtk_window_set_icon_name(GTK_WINDOW(dialog), GTK_STOCK_SAVE_AS);
    return dialog;
}

GtkWidget *fontselectiondialog_select_font_build()
{
    GtkWidget *dialog = gtk_font_selection_dialog_new(_("Select Font"));
    GtkFontSelectionDialog *fsd = GTK_FONT_SELECTION_DIALOG(dialog);
    widget_register(dialog, "fontselectiondialog_select_font", dialog);
    // GTK creates the buttons of this dialog itself, so they are fetched for registering and for
    // dialog_setup instead of being added as in file_chooser_build.
    GtkWidget *ok = gtk_font_selection_dialog_get_ok_button(fsd);
    GtkWidget *apply = gtk_font_selection_dialog_get_apply_button(fsd);
    GtkWidget *selection = gtk_font_selection_dialog_get_font_selection(fsd);
    dialog_setup(dialog, ok);
    gtk_container_set_border_width(GTK_CONTAINER(selection), 5);
    gtk_widget_show(apply); // the dialog hides its Apply button unless asked
    widget_register(dialog, "ok_button1", ok);
    widget_register(dialog, "cancel_button1", gtk_font_selection_dialog_get_cancel_button(fsd));
    widget_register(dialog, "apply_button1", apply);
    widget_register(dialog, "font_selection1", selection);
    return dialog;
}

void context_menu_popup(GtkWidget *menu, GdkEventButton *event)
{
    // Popping up a menu shows the menu but not its items, which the builders may have left hidden.
    gtk_widget_show_all(menu);
    // The four nulls mean no parent shell, no parent item and no position function with its data;
    // without a position function GTK places the menu at the pointer, also when the keyboard asked
    // for it.
    gtk_menu_popup(GTK_MENU(menu), nullptr, nullptr, nullptr, nullptr, event ? event->button : 0,
                   event ? event->time : gtk_get_current_event_time());
}

bool context_menu_is_right_single_press(const GdkEventButton *event)
{
    // GDK reports a double click as two plain presses and an extra GDK_2BUTTON_PRESS; the type
    // test turns that extra event down. A null event gives false.
    return event && event->type == GDK_BUTTON_PRESS && event->button == 3;
}

gint context_menu_selected_rows(GtkWidget *tree_view)
{
    // Counting works in every selection mode, whereas gtk_tree_selection_get_selected may not be
    // used on a view that allows multiple selection.
    return gtk_tree_selection_count_selected_rows(gtk_tree_view_get_selection(GTK_TREE_VIEW(tree_view)));
}

gboolean context_menu_right_click(GtkWidget *tree_view, GdkEventButton *event, GtkWidget *(*build)())
{
    // FALSE lets GTK go on with its own handling, such as selecting a row on a left click.
    if (!context_menu_is_right_single_press(event))
        return FALSE;
    popup_if_tape_tool_allowed(tree_view, event, build);
    return TRUE; // a right-click never changes the selection
}

gboolean context_menu_keyboard(GtkWidget *tree_view, GtkWidget *(*build)())
{
    popup_if_tape_tool_allowed(tree_view, nullptr, build);
    return TRUE;
}

void text_menu_prepend(GtkMenu *menu, GtkWidget *item, const char *stock, GCallback activate, gpointer data)
{
    // Each prepend puts its widget at the very top, so the separator goes in first and the item
    // second: a menu of Cut, Copy becomes separator, Cut, Copy and then item, separator, Cut,
    // Copy.
    GtkWidget *separator = gtk_separator_menu_item_new();
    gtk_widget_show(separator);
    gtk_menu_shell_prepend(GTK_MENU_SHELL(menu), separator);
    // item has to be a GtkImageMenuItem, although the parameter is a plain GtkWidget.
    gtk_image_menu_item_set_image(GTK_IMAGE_MENU_ITEM(item), gtk_image_new_from_stock(stock, GTK_ICON_SIZE_MENU));
    gtk_widget_show_all(item);
    gtk_menu_shell_prepend(GTK_MENU_SHELL(menu), item);
    g_signal_connect(item, "activate", activate, data);
}

tape_file_filters tape_file_filters_add(GtkFileChooser *chooser)
{
    tape_file_filters filters{};
    for (std::size_t i = 0; i < open_filters.size(); ++i) {
        filters[i] = gtk_file_filter_new();
        gtk_file_filter_set_name(filters[i], open_filters[i].name);
        for (const char *pattern : open_filters[i].patterns)
            if (pattern)
                gtk_file_filter_add_pattern(filters[i], pattern);
        // The chooser takes over the new filter's floating reference, so the returned array merely
        // borrows the pointers and should not be used once the chooser is gone.
        gtk_file_chooser_add_filter(chooser, filters[i]);
    }
    // 0 to 2 select their own filter and every other value gives 3, all files, which keeps the
    // index inside the array.
    const int choice = open_filter_choice >= 0 && open_filter_choice <= 2 ? open_filter_choice : 3;
    gtk_file_chooser_set_filter(chooser, filters[choice]);
    return filters;
}

// Finds the active filter by comparing pointers, so filters must be the array that
// tape_file_filters_add returned for this same chooser. When none matches, the earlier choice
// stays.
void tape_file_filters_remember(GtkFileChooser *chooser, const tape_file_filters &filters)
{
    GtkFileFilter *active = gtk_file_chooser_get_filter(chooser);
    for (std::size_t i = 0; i < filters.size(); ++i)
        if (filters[i] == active)
            open_filter_choice = static_cast<int>(i);
}

GtkWidget *analysis_menu_build(const analysis_menu &menu)
{
    menu_builder m(menu.menu);
    // The address of menu is handed on as the handler's data and read when the item is activated,
    // so the struct must outlive the built menu; a temporary would not do. The const_cast only
    // fits it to gpointer, and the handler reads it as const again.
    m.item(menu.item, _("Show in graphical tape analysis tool"), GTK_STOCK_JUMP_TO, menu.image,
           _("Show the selected file in the graphical analysis tool"), G_CALLBACK(on_show_in_analysis_activate),
           const_cast<analysis_menu *>(&menu));
    return m.menu();
}
