// The dialogs and menus of the program, the right-click rule of the report and tool views,
// and the "Clear log" entry of the System Log's own menu.
#include "shell/menus.h"

#include "shell/app_state.h"
#include "shell/i18n.h"
#include "shell/shell_logic.h"
#include "shell/signal_handlers.h"
#include "shell/ui_helpers.h"

namespace {

// Settings every dialog of the program shares; affirmative is the button made the default.
void dialog_setup(GtkWidget *dialog, GtkWidget *affirmative)
{
    gtk_container_set_border_width(GTK_CONTAINER(dialog), 5);
    gtk_window_set_position(GTK_WINDOW(dialog), GTK_WIN_POS_CENTER);
    gtk_window_set_type_hint(GTK_WINDOW(dialog), GDK_WINDOW_TYPE_HINT_DIALOG);
    gtk_button_box_set_layout(GTK_BUTTON_BOX(gtk_dialog_get_action_area(GTK_DIALOG(dialog))), GTK_BUTTONBOX_END);
    // GTK accepts a grab of the default only from a widget that can be the default and already
    // sits in a window. So this flag comes before the grab, and callers add or fetch the button
    // from the dialog before they call here.
    gtk_widget_set_can_default(affirmative, TRUE);
    gtk_widget_grab_default(affirmative);
}

// Lookup names for one file dialog and its parts. The builders fill it by position, so a change in
// the order of the fields would register widgets under each other's names without a compile error.
struct chooser_names {
    const char *dialog, *vbox, *action_area, *cancel, *affirmative;
};

// Shared by the three file dialogs. The Cancel button and the affirmative one answer with the same
// two response codes whatever stock label is shown, so the result can be tested the same way for
// open, folder and save. A null tooltip means no tip and no "tooltips" entry on the dialog.
GtkWidget *file_chooser_build(const chooser_names &names, const char *title, GtkFileChooserAction action,
                              const char *affirmative_stock, bool modal, const char *tooltip)
{
    // The first null after the action ends the button list at once. The buttons are added
    // separately below because gtk_dialog_add_button returns the widget, which is needed for
    // registration and for the default.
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

// A context menu under construction: the menu and the tooltips object its items use.
struct menu_builder {
    // A plain pointer with no destructor behind it: the menu outlives the builder, which is why
    // callers can return m.menu from a local builder.
    GtkWidget *menu;
    GtkTooltips *tooltips;

    explicit menu_builder(const char *name) : menu(gtk_menu_new()), tooltips(gtk_tooltips_new())
    {
        widget_register(menu, name, menu);
        widget_register(menu, "tooltips", tooltips);
    }

    // Appends one entry, so entries appear in the order of the calls. The item and its image are
    // registered separately on the menu. The text is parsed for mnemonics, so an underscore in a
    // label or its translation marks the access key instead of being drawn. The new item stays
    // hidden until context_menu_popup shows the whole menu.
    void item(const char *name, const char *text, const char *stock, const char *image_name, const char *tooltip,
              GCallback handler)
    {
        GtkWidget *item = gtk_image_menu_item_new_with_mnemonic(text);
        GtkWidget *image = gtk_image_new_from_stock(stock, GTK_ICON_SIZE_MENU);
        gtk_image_menu_item_set_image(GTK_IMAGE_MENU_ITEM(item), image);
        widget_register(menu, name, item);
        widget_register(menu, image_name, image);
        if (tooltip)
            gtk_tooltips_set_tip(tooltips, item, tooltip, nullptr);
        gtk_container_add(GTK_CONTAINER(menu), item);
        // The handler receives no user data, so it has to find the selected row or file by itself.
        g_signal_connect(item, "activate", handler, nullptr);
    }

    // Draws a dividing line between groups of entries. It is insensitive and has no handler, so it
    // can't be chosen.
    void separator(const char *name)
    {
        GtkWidget *item = gtk_separator_menu_item_new();
        gtk_widget_set_sensitive(item, FALSE);
        widget_register(menu, name, item);
        gtk_container_add(GTK_CONTAINER(menu), item);
    }
};

// Five builders share this one-entry menu. They differ only in the registered names and in the
// handler, which is what ties each menu to its own view.
GtkWidget *show_in_analysis_menu(const char *menu_name, const char *item_name, const char *image_name,
                                 GCallback handler)
{
    menu_builder m(menu_name);
    m.item(item_name, _("Show in graphical tape analysis tool"), GTK_STOCK_JUMP_TO, image_name,
           _("Show the selected file in the graphical analysis tool"), handler);
    return m.menu;
}

// The Convert and Record choices: the item's data says which value it stands for.
void on_convert_item_activate(GtkMenuItem *item, gpointer value)
{
    // Picking one radio item also emits "activate" on the item that loses the mark. Without this
    // test the outgoing item could overwrite the choice. Going from v 1 to v 0, the v 1 item is
    // inactive and ignored, while the v 0 item stores 0.
    if (gtk_check_menu_item_get_active(GTK_CHECK_MENU_ITEM(item)))
        app_state.convert_version = GPOINTER_TO_INT(value);
}

void on_record_item_activate(GtkMenuItem *item, gpointer value)
{
    // The same filter as for Convert: of the two signals sent on a change, only the one from the
    // newly marked item is stored, 0 for Sun AU or 1 for Microsoft WAV.
    if (gtk_check_menu_item_get_active(GTK_CHECK_MENU_ITEM(item)))
        app_state.record_format = GPOINTER_TO_INT(value);
}

// Builds a two-way choice in which the first item stands for 0 and the second for 1. The mark
// starts on the second item without reading app_state, so a changed default has to be kept in step
// in both places.
GtkWidget *radio_menu_build(const char *menu_name, const char *first_name, const char *first_text,
                            const char *second_name, const char *second_text, GCallback handler)
{
    GtkWidget *menu = gtk_menu_new();
    widget_register(menu, menu_name, menu);
    // A null group starts a new radio group. The second item joins it through the first, which is
    // what makes the two exclude each other.
    GtkWidget *first = gtk_radio_menu_item_new_with_mnemonic(nullptr, first_text);
    GtkWidget *second =
        gtk_radio_menu_item_new_with_mnemonic_from_widget(GTK_RADIO_MENU_ITEM(first), second_text);
    widget_register(menu, first_name, first);
    widget_register(menu, second_name, second);
    gtk_container_add(GTK_CONTAINER(menu), first);
    gtk_container_add(GTK_CONTAINER(menu), second);
    // Made active before the handlers are connected, so building the menu changes no setting.
    gtk_check_menu_item_set_active(GTK_CHECK_MENU_ITEM(second), TRUE);
    // The value travels inside the user data pointer itself, so nothing is allocated or freed. The
    // handler turns it back with GPOINTER_TO_INT.
    g_signal_connect(first, "activate", handler, GINT_TO_POINTER(0));
    g_signal_connect(second, "activate", handler, GINT_TO_POINTER(1));
    // For a GtkMenu this shows the items but doesn't pop the menu up.
    gtk_widget_show_all(menu);
    return menu;
}

// Counting works in every selection mode, whereas gtk_tree_selection_get_selected can't be used
// when several rows may be selected.
gint selected_row_count(GtkWidget *tree_view)
{
    return gtk_tree_selection_count_selected_rows(gtk_tree_view_get_selection(GTK_TREE_VIEW(tree_view)));
}

// A quick second click also arrives as a GDK_2BUTTON_PRESS event, which fails the type test, so a
// double click doesn't count as another single press. A null event gives false.
bool is_right_single_press(const GdkEventButton *event)
{
    return event && event->type == GDK_BUTTON_PRESS && event->button == 3;
}

// Looks at the rows already selected, not at the row under the pointer: with row 2 selected, a
// right-click over row 5 opens the menu for row 2. The event is null when the keyboard asked for
// the menu.
void popup_if_tape_tool_allowed(GtkWidget *tree_view, GdkEventButton *event, GtkWidget *(*build)())
{
    // Both tests come before build is called, so a refused request creates no menu that would then
    // need destroying. With "game.tap" and one row the menu opens; with two rows, or with
    // "game.wav", nothing happens.
    if (selected_row_count(tree_view) != 1 || !is_tap_file_name(app_state.report_tape_file))
        return;
    context_menu_popup(build(), event);
}

void on_clear_log_activate(GtkMenuItem *, gpointer)
{
    // The log is reached through the main window, so neither the menu item nor user data is
    // needed. The length 0 replaces the whole buffer with nothing.
    gtk_text_buffer_set_text(
        gtk_text_view_get_buffer(GTK_TEXT_VIEW(find_widget(app_state.main_window, "textview_log"))), "", 0);
}

} // namespace

GtkWidget *filechooserdialog_open_file_build()
{
    // The braces create a temporary that lasts only for this call, which is enough because
    // file_chooser_build uses the names before it returns.
    return file_chooser_build({"filechooserdialog_open_file", "dialog_vbox1", "dialog_action_area1",
                               "button_open_file_cancel", "button_open_file_open"},
                              _("Select a file"), GTK_FILE_CHOOSER_ACTION_OPEN, GTK_STOCK_OPEN, true,
                              _("Select a tape image"));
}

GtkWidget *filechooserdialog_open_batch_location_build()
{
    // The SELECT_FOLDER action makes the dialog return a directory instead of a file; the response
    // codes stay the same as in the file dialogs.
    return file_chooser_build({"filechooserdialog_open_batch_location", "dialog_vbox2", "dialog_action_area2",
                               "button_open_batch_cancel", "button_open_batch_open"},
                              _("Select a folder for batch scan"), GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER,
                              GTK_STOCK_OPEN, true, _("Select a folder for batch scan"));
}

GtkWidget *filechooserdialog_save_generic_build()
{
    // Unlike the two open dialogs, this one is not modal, starts with an empty title and has no
    // tooltip. The registered button names mention PNG, but nothing set here ties the dialog to
    // one file type.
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
    // The font dialog creates its own buttons, so they are fetched here rather than added.
    // Registering them below lets them be found by name like those of the file dialogs.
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

// These entries act on the scanner list as a whole, which is why the handlers that open this menu
// check no selection.
GtkWidget *popupmenu_scanners_build()
{
    menu_builder m("popupmenu_scanners");
    m.item("popupmenuitem_manually_add_a_scanner", _("Manually add a scanner"), GTK_STOCK_ADD, "image30",
           _("Add a scanner definition"), G_CALLBACK(on_popupmenuitem_manually_add_a_scanner_activate));
    m.item("popupmenuitem_save_current_list", _("Save current list"), GTK_STOCK_SAVE, "image31",
           _("Save the list of known scanners in the folder from where this program was actually executed (i.e. "
             "multiple lists can be defined and used based on the execution folder)"),
           G_CALLBACK(on_popupmenuitem_save_current_list_activate));
    return m.menu;
}

// The entries act on the selected file, so the handlers below open this menu only when exactly one
// row is selected. The separator sets the three ways of viewing apart from saving a copy.
GtkWidget *popupmenu_prg_handlers_build()
{
    menu_builder m("popupmenu_prg_handlers");
    m.item("popupmenuitem_view_as_hex", _("View as Hex"), GTK_STOCK_JUSTIFY_FILL, "image84",
           _("Display the selected file as hex values"), G_CALLBACK(on_popupmenuitem_view_as_hex_activate));
    m.item("popupmenuitem_view_in_dasm", _("View in DASM"), GTK_STOCK_JUSTIFY_LEFT, "image85",
           _("Disassemble the selected file"), G_CALLBACK(on_popupmenuitem_view_in_dasm_activate));
    m.item("popupmenuitem_view_as_basic_listing", _("View as BASIC listing"), GTK_STOCK_SORT_ASCENDING, "image86",
           _("Display the selected file as CBM BASIC listing"),
           G_CALLBACK(on_popupmenuitem_view_as_basic_listing_activate));
    m.separator("separator1");
    m.item("popupmenuitem_save_a_copy", _("Save a copy as..."), GTK_STOCK_SAVE_AS, "image87",
           _("Save a copy of the selected file"), G_CALLBACK(on_popupmenuitem_save_a_copy_activate));
    return m.menu;
}

GtkWidget *menu_convert_build()
{
    // The order of the arguments fixes the stored values: v 0 is first and gives 0, v 1 is second,
    // gives 1 and is marked at the start. Swapping them would swap the meaning of convert_version.
    return radio_menu_build("menu_convert", "menuitem_convert_to_tap_v_0", _("Convert to TAP v 0"),
                            "menuitem_convert_to_tap_v_1", _("Convert to TAP v 1"),
                            G_CALLBACK(on_convert_item_activate));
}

GtkWidget *menu_record_build()
{
    // Sun AU is stored as 0 and Microsoft WAV as 1 in record_format, with WAV marked at the start.
    return radio_menu_build("menu_record", "menuitem_record_as_sun_au", _("Record as Sun AU"),
                            "menuitem_record_as_microsoft_wav", _("Record as Microsoft WAV"),
                            G_CALLBACK(on_record_item_activate));
}

GtkWidget *popupmenu_report_file_build()
{
    return show_in_analysis_menu("popupmenu_report_file", "popupmenu_report_show_in_graphical_tape_analysis_tool",
                                 "image72", G_CALLBACK(on_popupmenu_report_show_in_analysis_activate));
}

GtkWidget *popupmenu_drawing_area_tape_contents_build()
{
    return show_in_analysis_menu("popupmenu_drawing_area_tape_contents",
                                 "popupmenu_drawing_area_show_in_graphical_tape_analysis_tool", "image80",
                                 G_CALLBACK(on_popupmenu_drawing_area_show_in_analysis_activate));
}

GtkWidget *popupmenu_tape_editor_build()
{
    return show_in_analysis_menu("popupmenu_tape_editor", "popupmenu_editor_show_in_graphical_tape_analysis_tool",
                                 "image73", G_CALLBACK(on_popupmenu_editor_show_in_analysis_activate));
}

GtkWidget *popupmenu_file_split_build()
{
    return show_in_analysis_menu("popupmenu_file_split", "popupmenu_file_split_show_in_graphical_tape_analysis_tool",
                                 "image74", G_CALLBACK(on_popupmenu_file_split_show_in_analysis_activate));
}

GtkWidget *popupmenu_cbm_file_repair_build()
{
    return show_in_analysis_menu("popupmenu_cbm_file_repair",
                                 "popupmenu_cbm_file_repair_show_in_graphical_tape_analysis_tool", "image75",
                                 G_CALLBACK(on_popupmenu_cbm_file_repair_show_in_analysis_activate));
}

GtkWidget *popupmenu_drawing_area_tape_analysis_build()
{
    menu_builder m("popupmenu_drawing_area_tape_analysis");
    // The null here is the tooltip: this entry gets none.
    m.item("popupmenuitem_save_tape_analysis_as_png", _("Save snapshot"), GTK_STOCK_SAVE_AS, "image70", nullptr,
           G_CALLBACK(on_popupmenuitem_save_tape_analysis_as_png_activate));
    return m.menu;
}

void context_menu_popup(GtkWidget *menu, GdkEventButton *event)
{
    // Items made by menu_builder are still hidden at this point, and without this call the menu
    // would open with nothing in it.
    gtk_widget_show_all(menu);
    // A press passes its own button and time, so GTK can match the later release of that button
    // and settle competing grabs. From the keyboard no button is held, hence 0.
    gtk_menu_popup(GTK_MENU(menu), nullptr, nullptr, nullptr, nullptr, event ? event->button : 0,
                   event ? event->time : gtk_get_current_event_time());
}

gboolean context_menu_right_click(GtkWidget *tree_view, GdkEventButton *event, GtkWidget *(*build)())
{
    if (!is_right_single_press(event))
        return FALSE;
    popup_if_tape_tool_allowed(tree_view, event, build);
    return TRUE; // a right-click never changes the selection
}

// Passes a null event down, which context_menu_popup turns into button 0 and the current event
// time.
gboolean context_menu_keyboard(GtkWidget *tree_view, GtkWidget *(*build)())
{
    popup_if_tape_tool_allowed(tree_view, nullptr, build);
    return TRUE;
}

gboolean on_treeview_file_list_button_press_event(GtkWidget *w, GdkEventButton *e, gpointer)
{
    return context_menu_right_click(w, e, popupmenu_report_file_build);
}

// GTK emits "popup_menu" for the keyboard's menu request, usually the Menu key or Shift+F10. It
// must use the same builder as the button handler above, so that both ways open the same menu.
gboolean on_treeview_file_list_popup_menu(GtkWidget *w, gpointer)
{
    return context_menu_keyboard(w, popupmenu_report_file_build);
}

gboolean on_treeview_tape_editor_button_press_event(GtkWidget *w, GdkEventButton *e, gpointer)
{
    return context_menu_right_click(w, e, popupmenu_tape_editor_build);
}

gboolean on_treeview_tape_editor_popup_menu(GtkWidget *w, gpointer)
{
    return context_menu_keyboard(w, popupmenu_tape_editor_build);
}

gboolean on_treeview_file_split_button_press_event(GtkWidget *w, GdkEventButton *e, gpointer)
{
    return context_menu_right_click(w, e, popupmenu_file_split_build);
}

gboolean on_treeview_file_split_popup_menu(GtkWidget *w, gpointer)
{
    return context_menu_keyboard(w, popupmenu_file_split_build);
}

gboolean on_treeview_cbm_file_repair_faulty_files_button_press_event(GtkWidget *w, GdkEventButton *e, gpointer)
{
    return context_menu_right_click(w, e, popupmenu_cbm_file_repair_build);
}

gboolean on_treeview_cbm_file_repair_faulty_files_popup_menu(GtkWidget *w, gpointer)
{
    return context_menu_keyboard(w, popupmenu_cbm_file_repair_build);
}

// Skips the shared rule on purpose: the menu opens with no row selected and whatever the report's
// tape image is called, so a scanner can be added even to an empty list.
gboolean on_treeview_scanners_button_press_event(GtkWidget *, GdkEventButton *e, gpointer)
{
    if (!is_right_single_press(e))
        return FALSE;
    context_menu_popup(popupmenu_scanners_build(), e);
    return TRUE;
}

gboolean on_treeview_scanners_popup_menu(GtkWidget *, gpointer)
{
    context_menu_popup(popupmenu_scanners_build(), nullptr);
    return TRUE;
}

// Needs exactly one selected row, as the shared rule does, but doesn't test the name of the tape
// image.
gboolean on_treeview_prgfiles_button_press_event(GtkWidget *w, GdkEventButton *e, gpointer)
{
    if (!is_right_single_press(e))
        return FALSE;
    // Taken even without a menu, so a right-click never changes which file is shown.
    if (selected_row_count(w) == 1)
        context_menu_popup(popupmenu_prg_handlers_build(), e);
    return TRUE;
}

gboolean on_treeview_prgfiles_popup_menu(GtkWidget *w, gpointer)
{
    if (selected_row_count(w) == 1)
        context_menu_popup(popupmenu_prg_handlers_build(), nullptr);
    // The request counts as handled even when no row, or more than one, is selected and no menu
    // appeared.
    return TRUE;
}

// Adds to the menu that the text view has just built for itself, so the standard entries stay. GTK
// emits this signal each time the menu is about to open, and the two items are created anew each
// time.
void on_textview_log_populate_popup(GtkTextView *, GtkMenu *menu, gpointer)
{
    GtkWidget *separator = gtk_separator_menu_item_new();
    gtk_widget_show(separator);
    // Prepending reverses the order: the separator goes in first and "Clear log" is then put above
    // it, giving "Clear log", the separator and the standard entries.
    gtk_menu_shell_prepend(GTK_MENU_SHELL(menu), separator);
    GtkWidget *clear = gtk_image_menu_item_new_with_label(_("Clear log"));
    gtk_image_menu_item_set_image(GTK_IMAGE_MENU_ITEM(clear), gtk_image_new_from_stock(GTK_STOCK_NEW, GTK_ICON_SIZE_MENU));
    // The menu's own items are already shown by now, so additions have to be shown here or they
    // would stay invisible.
    gtk_widget_show_all(clear);
    gtk_menu_shell_prepend(GTK_MENU_SHELL(menu), clear);
    g_signal_connect(clear, "activate", G_CALLBACK(on_clear_log_activate), nullptr);
}
