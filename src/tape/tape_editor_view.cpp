// The Tape Editor page: the exclude marks on the report's entries and the saving of the edited tape.
#include "tape/tape_editor_view.h"

#include <algorithm>
#include <unordered_set>

#include "report/report_rows.h"
#include "common/app_state.h"
#include "common/i18n.h"
#include "common/menus.h"
#include "common/ui_helpers.h"
#include "tape/tape_editor.h"
#include "tape/tape_tools_io.h"
#include "tape/tape_tools_view.h"

namespace {

// GTK's toggle renderer only reports the click and leaves its own state alone, so the tick changes
// because the stored value is flipped here. The user data is cast to the tree view, so the handler
// must be connected with that view.
void on_exclude_toggled(GtkCellRendererToggle *, gchar *path, gpointer view)
{
    tools_store_flip(GTK_TREE_VIEW(view), path, col_exclude);
}

void on_button_tape_editor_exclude_unrecognized_clicked(GtkButton *, gpointer)
{
    // The tape type is looked at only once rows are loaded, because || stops at the first failing
    // test.
    if (!report_rows_loaded() || !tools_tape_is_tap(_("Tape Editor"), _("You can only edit and save TAP files.")))
        return;
    // The indexes are gathered first because the callback below is given a row's index and current
    // mark, not its entry.
    std::unordered_set<int> unrecognized;
    for (const report_entry &row : report_rows())
        if (editor_is_unrecognized(row))
            unrecognized.insert(row.index);
    // earlier ticks made by hand stay
    tools_store_set_flags(col_exclude, [&unrecognized](int index, bool current) {
        // This can set a tick but not clear one: a recognized row ticked by hand gives true ||
        // false and stays ticked, an unticked unrecognized one gives false || true. A second click
        // therefore changes nothing.
        return current || unrecognized.count(index) > 0;
    });
}

void on_button_tape_editor_save_tape_as_clicked(GtkButton *, gpointer)
{
    const char *title = _("Tape Editor");
    if (!report_rows_loaded() || !tools_tape_is_tap(title, _("You can only save TAP files.")))
        return;
    // One local list serves the checks and the save, so they all judge the same marks.
    const std::vector<report_entry> rows = report_rows();
    // An empty list also ends here, since none_of is true when there are no rows.
    if (std::none_of(rows.begin(), rows.end(), [](const report_entry &row) { return row.exclude; })) {
        info_dialog(title, _("No changes to save."));
        return;
    }
    const std::string &tape = app_state.report_tape_file;
    // The fit check runs before the question about replacing, so the user is not asked about a
    // save that is refused anyway. The path asked about is built with editor_output_name.
    if (!tools_report_fits(title, _("Could not open source TAP."), rows) ||
        !tools_may_replace(title, {tape_output_path(app_state.report_dir, editor_output_name(tape))}))
        return;
    // No fourth argument is given, so existing_output::replace applies; the question above must
    // therefore stay ahead of this call.
    const editor_result result = editor_save(rows, tape, app_state.report_dir);
    switch (result.status) {
    // The test on the marks above already catches this case; it stays because the switch names
    // each status and has no default.
    case editor_status::no_changes:
        info_dialog(title, _("No changes to save."));
        break;
    case editor_status::cannot_open_source:
        tools_failed(title, _("Could not open source TAP."), result.message);
        break;
    case editor_status::report_refused:
        tools_report_refused(title, result.message);
        break;
    case editor_status::output_exists:  // the window replaces what the user agreed to replace
    case editor_status::cannot_create_output:
        tools_failed(title, _("Could not create destination TAP."), result.message);
        break;
    case editor_status::done:
        // The prefix is part of the translated text and result.output_name is not used, so a
        // change to the prefix in editor_output_name has to be made here too. For game.tap the
        // text ends in edited_game.tap.
        info_dialog(title, tools_shown(text_printf(_("Operation finished. Check file:\nedited_%s"),
                                                   tape_base_name(tape).c_str())));
        break;
    }
}

void on_button_tape_editor_include_all_files_clicked(GtkButton *, gpointer)
{
    // Ticks made by hand are cleared as well, since the callback ignores the current mark. The
    // tape type does not matter here because nothing is written.
    if (report_rows_loaded())
        tools_store_set_flags(col_exclude, [](int, bool) { return false; });
}

// The end offset has no visible column in the list, yet the model must hold it for this menu.
constexpr analysis_menu editor_menu = {"popupmenu_tape_editor",
                                       "popupmenu_editor_show_in_graphical_tape_analysis_tool", "image73",
                                       "treeview_tape_editor", col_offset, col_end_offset};

// The list's columns; the Report page gives it the report's entries and fits the columns to them.
void columns_add(GtkTreeView *view)
{
    tools_text_column(view, _(" Index "), col_index);
    tools_text_column(view, _(" Offset "), col_offset);
    tools_text_column(view, _(" Pulses "), col_pulses);
    tools_text_column(view, _(" Type descriptor "), col_type_descriptor);
    // This is the one column with a callback; its ticks are what the save handler reads back as
    // row.exclude.
    tools_toggle_column(view, _(" Exclude "), col_exclude, G_CALLBACK(on_exclude_toggled));
    tools_text_column(view, _(" File name "), col_file_name);
}

}  // namespace

GtkWidget *tape_editor_page_build(widget_builder &b)
{
    GtkWidget *page = b.hbox("hbox_tools_tape_editor");
    GtkWidget *list = b.tree_view("treeview_tape_editor");
    columns_add(GTK_TREE_VIEW(list));
    b.scrolled("scrolledwindow_tape_editor", page, list);
    GtkWidget *buttons = tools_buttons_box(b, "vbox_tape_editor_buttons");
    b.pack(page, buttons, false, true, 0);
    b.pack(buttons,
           b.button_with_image("button_tape_editor_exclude_unrecognized", "tape_editor_exclude_unrecognized",
                               GTK_STOCK_DELETE, _("Exclude _Unrecognized"), _("Exclude unrecognized files")),
           false, false, 0);
    b.pack(buttons,
           b.button_with_image("button_tape_editor_save_tape_as", "tape_editor_save_tape_as", GTK_STOCK_SAVE,
                               _("_Save Tape"), _("Save resulting tape to disk")),
           false, false, 0);
    // Packed from the opposite end of the box, which keeps it apart from the two buttons above.
    b.pack_end(buttons,
               b.mnemonic_button("button_tape_editor_include_all_files", _("Include _All Files"),
                                 _("Include back all files")),
               false, false, 0);

    // Signals are tied to widgets by the name strings used above, so renaming a widget means
    // changing both places.
    b.connect("treeview_tape_editor", "button_press_event", G_CALLBACK(on_treeview_tape_editor_button_press_event));
    b.connect("treeview_tape_editor", "popup_menu", G_CALLBACK(on_treeview_tape_editor_popup_menu));
    b.connect("button_tape_editor_exclude_unrecognized", "clicked",
              G_CALLBACK(on_button_tape_editor_exclude_unrecognized_clicked));
    b.connect("button_tape_editor_save_tape_as", "clicked", G_CALLBACK(on_button_tape_editor_save_tape_as_clicked));
    b.connect("button_tape_editor_include_all_files", "clicked",
              G_CALLBACK(on_button_tape_editor_include_all_files_clicked));
    return page;
}

GtkWidget *popupmenu_tape_editor_build()
{
    return analysis_menu_build(editor_menu);
}

// The result goes back to GTK: TRUE ends the handling of the click, FALSE lets the tree view's own
// handling follow.
gboolean on_treeview_tape_editor_button_press_event(GtkWidget *w, GdkEventButton *e, gpointer)
{
    return context_menu_right_click(w, e, popupmenu_tape_editor_build);
}

// This signal carries no button event, so there is no pointer position to pass on.
gboolean on_treeview_tape_editor_popup_menu(GtkWidget *w, gpointer)
{
    return context_menu_keyboard(w, popupmenu_tape_editor_build);
}


