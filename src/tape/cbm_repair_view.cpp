// The CBM File Repair page: analysis, the review of each faulty region, Repair All, and the
// region list's context menu.
#include "tape/cbm_repair_view.h"

#include <gtk/gtk.h>

#include <optional>

#include "report/report_rows.h"
#include "common/app_state.h"
#include "common/i18n.h"
#include "common/menus.h"
#include "common/ui_helpers.h"
#include "tape/tape_tools_io.h"
#include "tape/tape_tools_view.h"

// Builds one GTK tool page, fills it from repair_state and turns its buttons into calls on the
// analysis and the writer. Analyze has repair_analyze rebuild the state, and region_show copies
// the region at current_region into the labels and the chain list. Ticks go into that region first
// and are drawn again from it, so the list is only a display and repair_write is given the state.
// The page has to be built before cbm_repair_startup, which finds the widgets by name and gives
// the list its model.
repair_state_record repair_state;

namespace {

// Columns of the chain view's model: the chain rows of the region shown.
enum chain_column : int {
    // The values are the model's column numbers, so their order has to match the types given to
    // gtk_list_store_new in cbm_repair_startup; a new column needs a value here, a type there and
    // a value in chain_fill.
    chain_col_include = 0,
    chain_col_index = 1,
    chain_col_pulses = 2,
    chain_col_file_id = 3,
    chain_col_type = 4,
    chain_col_data_start = 5,
    chain_col_end_offset = 6,
    chain_col_data_pulses = 7,
    chain_col_offset = 8,  // the entry's offset: where "Show in graphical tape analysis tool" jumps to
    chain_column_count = 9
};

GtkWidget *widget(const char *name)
{
    return find_widget(app_state.main_window, name);
}

void label_set(const char *name, const std::string &text)
{
    GtkWidget *label = widget(name);
    if (label)
        gtk_label_set_text(GTK_LABEL(label), text.c_str());
}

GtkListStore *chain_store()
{
    GtkWidget *view = widget("treeview_cbm_file_repair_faulty_files");
    GtkTreeModel *model = view ? gtk_tree_view_get_model(GTK_TREE_VIEW(view)) : nullptr;
    return model && GTK_IS_LIST_STORE(model) ? GTK_LIST_STORE(model) : nullptr;
}

// The pointer goes into repair_state.regions, so it holds only until the vector is rebuilt or
// emptied; each handler asks for it anew.
repair_region *current_region()
{
    // The vector can be shorter than fixable_count, so the position is checked against both: with
    // fixable_count 3 and two regions made, position 2 gives null.
    if (repair_state.fixable_count == 0 || repair_state.current_region < 0 ||
        repair_state.current_region >= static_cast<int>(repair_state.regions.size()))
        return nullptr;
    return &repair_state.regions[static_cast<std::size_t>(repair_state.current_region)];
}

// Fills the list in chain order; on_include_toggled relies on that, since it takes the clicked
// row's number as an index into chain_rows.
void chain_fill(const repair_region *region)
{
    GtkListStore *store = chain_store();
    if (!store)
        return;
    // Cleared before region is tested, so a null region leaves an empty list and not the rows
    // shown before.
    gtk_list_store_clear(store);
    if (!region)
        return;
    // The variadic call reads each value by its column's type, so the long fields have to be cast
    // to gint. The position -1 appends, and the last -1 ends the column and value pairs.
    for (const repair_chain_row &row : region->chain_rows)
        gtk_list_store_insert_with_values(
            store, nullptr, -1, chain_col_include, row.include ? TRUE : FALSE, chain_col_index, row.index,
            chain_col_pulses, static_cast<gint>(row.pulses), chain_col_file_id, row.file_id.c_str(), chain_col_type,
            row.type_descriptor.c_str(), chain_col_data_start, static_cast<gint>(row.data_start),
            chain_col_end_offset, static_cast<gint>(row.end_offset), chain_col_data_pulses,
            static_cast<gint>(row.data_pulses), chain_col_offset, static_cast<gint>(row.offset), -1);
}

// Brings the ticks of the chain view in line with the region after a change.
void chain_ticks_refresh(const repair_region &region)
{
    GtkListStore *store = chain_store();
    if (!store)
        return;
    GtkTreeIter iter;
    std::size_t i = 0;
    // List and chain are walked side by side, which pairs them rightly because chain_fill appended
    // one row per chain entry. Only the tick is written, so the rows themselves stay and the
    // selection is kept.
    for (gboolean ok = gtk_tree_model_get_iter_first(GTK_TREE_MODEL(store), &iter);
         ok && i < region.chain_rows.size(); ok = gtk_tree_model_iter_next(GTK_TREE_MODEL(store), &iter), ++i)
        gtk_list_store_set(store, &iter, chain_col_include, region.chain_rows[i].include ? TRUE : FALSE, -1);
    label_set("label_cbm_file_repair_faulty_size_current", text_printf("%ld", region.chain_size));
}

void healthy_labels_show(int healthy_index)
{
    const std::optional<report_entry> row = report_row(healthy_index);
    if (!row)
        return;
    const report_entry &healthy = *row;
    label_set("label_cbm_file_repair_healthy_index", text_printf("%d", healthy.index));
    label_set("label_cbm_file_repair_healthy_pulses", text_printf("%ld", healthy.pulses));
    // The added 20 is the pulse count of one ROM-format byte (cbm_pulses_per_byte), in line with
    // the caption (data+checkbyte) under this figure: data_start 1000 and data_end 4840 show 3860.
    label_set("label_cbm_file_repair_healthy_data_pulses",
              text_printf("%ld", healthy.data_end - healthy.data_start + 20));
    label_set("label_cbm_file_repair_healthy_id", healthy.first_copy ? _("FIRST") : _("REPEAT"));
    label_set("label_cbm_file_repair_healthy_type", healthy.type_descriptor.value_or(""));
}

// The page as it is before any analysis.
void page_labels_clear()
{
    for (const char *name :
         {"label_cbm_file_repair_faulty_current", "label_cbm_file_repair_faulty_total",
          "label_cbm_file_repair_faulty_size_current", "label_cbm_file_repair_healthy_index",
          "label_cbm_file_repair_healthy_pulses", "label_cbm_file_repair_healthy_data_pulses",
          "label_cbm_file_repair_healthy_id", "label_cbm_file_repair_healthy_type"})
        label_set(name, "-");
    chain_fill(nullptr);
}

// Redraws what depends on current_region, so callers change that first. The total is not included;
// Analyze sets it once, since paging does not alter it.
void region_show()
{
    label_set("label_cbm_file_repair_faulty_current", text_printf("%d", repair_state.current_region + 1));
    repair_region *region = current_region();
    chain_fill(region);
    if (!region) {
        // a region that could not be made: its position shows nothing
        label_set("label_cbm_file_repair_faulty_size_current", "-");
        return;
    }
    label_set("label_cbm_file_repair_faulty_size_current", text_printf("%ld", region->chain_size));
    // If this changes the button, GTK emits toggled at once and the handler writes the value back
    // through current_region. That leaves fix unchanged only because current_region already names
    // the region shown; moving it later would put the flag into the wrong region.
    GtkWidget *fix = widget("checkbutton_cbm_file_repair_fix_region");
    if (fix)
        gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(fix), region->fix);
    // Set here as well, because toggled is not emitted when the button already has the new
    // region's value.
    GtkWidget *view = widget("treeview_cbm_file_repair_faulty_files");
    if (view)
        gtk_widget_set_sensitive(view, region->fix);
    healthy_labels_show(region->healthy_index);
}

void log_show(const std::string &text)
{
    GtkWidget *view = widget("textview_cbm_file_repair");
    if (view)
        gtk_text_buffer_set_text(gtk_text_view_get_buffer(GTK_TEXT_VIEW(view)), text.c_str(), -1);
}

// The cell renderer reports the click without altering the model, so the tick is changed in the
// region and drawn from there. repair_chain_toggle can alter other ticks too, to keep the ticked
// rows at the top, hence the refresh of the whole list.
void on_include_toggled(GtkCellRendererToggle *, gchar *path, gpointer)
{
    repair_region *region = current_region();
    GtkTreePath *tree_path = gtk_tree_path_new_from_string(path);
    if (!region || !tree_path || gtk_tree_path_get_depth(tree_path) < 1) {
        if (tree_path)
            gtk_tree_path_free(tree_path);
        return;
    }
    // The index array belongs to the path, so the number is copied out before the path is freed.
    // The list is flat, so the first index is the row: path "3" is chain_rows[3].
    std::size_t row = static_cast<std::size_t>(gtk_tree_path_get_indices(tree_path)[0]);
    gtk_tree_path_free(tree_path);
    if (row >= region->chain_rows.size())
        return;
    repair_chain_toggle(*region, row, !region->chain_rows[row].include);
    chain_ticks_refresh(*region);
}

}  // namespace

void cbm_repair_startup()
{
    repair_state_clear(repair_state);
    GtkWidget *reconstruct = widget("radiobutton_cbm_file_repair_radio_reconstruct");
    if (reconstruct)
        gtk_widget_set_sensitive(reconstruct, FALSE);  // only overwriting is offered
    GtkWidget *view_widget = widget("treeview_cbm_file_repair_faulty_files");
    if (!view_widget)
        return;
    GtkTreeView *view = GTK_TREE_VIEW(view_widget);
    tools_toggle_column(view, _(" Include "), chain_col_include, G_CALLBACK(on_include_toggled));
    tools_text_column(view, _(" Index "), chain_col_index);
    tools_text_column(view, _(" Pulses "), chain_col_pulses);
    tools_text_column(view, _(" File ID "), chain_col_file_id);
    tools_text_column(view, _(" Type descriptor "), chain_col_type);
    GtkListStore *store = gtk_list_store_new(chain_column_count, G_TYPE_BOOLEAN, G_TYPE_INT, G_TYPE_INT, G_TYPE_STRING,
                                             G_TYPE_STRING, G_TYPE_INT, G_TYPE_INT, G_TYPE_INT, G_TYPE_INT);
    gtk_tree_view_set_model(view, GTK_TREE_MODEL(store));
    // The view holds its own reference to the model; dropping the one from creation leaves the
    // store to live as long as the view uses it.
    g_object_unref(store);
}

// Old regions must not outlive the report they came from: they name entries by index, and in a new
// report the same index can be another file.
void cbm_repair_run_start()
{
    repair_state_clear(repair_state);
    log_show("");
    page_labels_clear();
}

namespace {

void on_button_cbm_file_repair_analyze_clicked(GtkButton *, gpointer)
{
    if (!report_rows_loaded() ||
        !tools_tape_is_tap(_("CBM File Repair"), _("You can only analyze and repair TAP files.")))
        return;
    // Reset first, so an analysis that finds nothing to fix leaves dashes and its log, not the
    // figures of the one before.
    page_labels_clear();
    log_show(repair_analyze(report_rows(), repair_state));
    if (repair_state.fixable_count == 0)
        return;
    label_set("label_cbm_file_repair_faulty_total", text_printf("%d", repair_state.fixable_count));
    region_show();
}

void on_button_cbm_file_repair_previous_region_clicked(GtkButton *, gpointer)
{
    if (repair_state.fixable_count == 0 || repair_state.current_region <= 0)
        return;
    --repair_state.current_region;
    region_show();
}

void on_button_cbm_file_repair_next_region_clicked(GtkButton *, gpointer)
{
    // The last position is fixable_count - 1: with 3 fixable copies Next works at 0 and 1 and does
    // nothing at 2. The bound is the count, not the vector's size, so a position whose region
    // could not be made can still be reached.
    if (repair_state.fixable_count == 0 || repair_state.current_region >= repair_state.fixable_count - 1)
        return;
    ++repair_state.current_region;
    region_show();
}

// Runs for clicks and for the change region_show makes in code. Unticking greys the list but keeps
// the chain's ticks, so ticking again brings back the earlier choice.
void on_checkbutton_cbm_file_repair_fix_region_toggled(GtkToggleButton *button, gpointer)
{
    repair_region *region = current_region();
    if (!region)
        return;
    region->fix = gtk_toggle_button_get_active(button);
    GtkWidget *view = widget("treeview_cbm_file_repair_faulty_files");
    if (view)
        gtk_widget_set_sensitive(view, region->fix);
}

void on_button_cbm_file_repair_select_all_clicked(GtkButton *, gpointer)
{
    repair_region *region = current_region();
    if (!region)
        return;
    repair_chain_select_all(*region);
    chain_ticks_refresh(*region);
}

// Refusals come first, then the question about an existing file, then the write. repair_check and
// repair_write put their outcome into the same result, so one switch reports both.
void on_button_cbm_file_repair_fix_all_clicked(GtkButton *, gpointer)
{
    const char *title = _("CBM File Repair");
    if (!report_rows_loaded() || !tools_tape_is_tap(title, _("You can only repair TAP files.")))
        return;
    if (repair_state.fixable_count == 0) {
        info_dialog(title, _("No file to repair."));
        return;
    }
    const std::vector<report_entry> rows = report_rows();
    const std::string &tape = app_state.report_tape_file;
    if (!tools_report_fits(title, _("Could not open source TAP."), rows))
        return;
    // Refused before the question: the user is not asked to replace a file nothing would replace.
    repair_result result = repair_check(rows, repair_state, tape);
    if (result.status == repair_status::done) {
        // repair_check sets output_name when it gives done, so the path asked about is the one
        // repair_write will use.
        if (!tools_may_replace(title, {tape_output_path(app_state.report_dir, result.output_name)}))
            return;
        // The last parameter stays at its default, existing_output::replace, because the question
        // above has settled what happens to an existing file.
        result = repair_write(rows, repair_state, tape, app_state.report_dir);
    }
    switch (result.status) {
    case repair_status::no_file:
        info_dialog(title, _("No file to repair."));
        break;
    case repair_status::cannot_open_source:
        tools_failed(title, _("Could not open source TAP."), result.message);
        break;
    case repair_status::not_a_tap:
        info_dialog(title, _("You can only repair TAP files."));
        break;
    case repair_status::report_refused:
        tools_report_refused(title, result.message);
        break;
    case repair_status::output_exists:  // the window replaces what the user agreed to replace
    case repair_status::cannot_create_output:
        tools_failed(title, _("Could not create destination TAP."), result.message);
        break;
    case repair_status::done:
        // The prefix sits inside the translated text, so it has to stay in step with
        // repair_output_name; a tape with the base name game.tap is reported as repaired_game.tap.
        info_dialog(title, tools_shown(text_printf(_("Operation finished. Check file:\nrepaired_%s"),
                                                   tape_base_name(tape).c_str())));
        break;
    }
}

constexpr analysis_menu repair_menu = {"popupmenu_cbm_file_repair",
                                       "popupmenu_cbm_file_repair_show_in_graphical_tape_analysis_tool", "image75",
                                       "treeview_cbm_file_repair_faulty_files", chain_col_offset,
                                       chain_col_end_offset};

// Puts a label into a single cell. GTK counts cells by their edges, so column 3, row 0 is attached
// from 3 to 4 and from 0 to 1.
GtkWidget *table_label(widget_builder &b, GtkWidget *table, const char *name, const char *text, guint column,
                       guint row)
{
    GtkWidget *l = b.label_left(name, text);
    gtk_table_attach(GTK_TABLE(table), l, column, column + 1, row, row + 1, GTK_FILL, GTK_FILL, 0, 0);
    return l;
}

}  // namespace

// The names registered here are the ones the handlers and cbm_repair_startup look up at run time,
// so a renamed widget has to be changed in both places; the compiler does not catch a mismatch.
GtkWidget *cbm_repair_page_build(widget_builder &b)
{
    GtkWidget *page = b.vbox("vbox_tools_cbm_file_repair");
    GtkWidget *upper = b.hbox("hbox_tools_cbm_file_repair");
    b.pack(page, upper, true, true, 0);
    GtkWidget *expander = b.reg("expander_region_breakdown", gtk_expander_new(nullptr));
    gtk_expander_set_label_widget(
        GTK_EXPANDER(expander),
        b.label("label_cbm_file_repair_breakdown",
                _("Region breakdown (autopopulated - only review if you know what you're doing)")));
    b.pack(page, expander, true, true, 0);

    b.scrolled("scrolledwindow_cbm_file_repair", upper, b.text_view("textview_cbm_file_repair", false, nullptr));
    GtkWidget *buttons = tools_buttons_box(b, "vbox_cbm_file_repair_buttons");
    b.pack(upper, buttons, false, true, 0);
    b.pack(buttons, b.mnemonic_button("button_cbm_file_repair_analyze", _("_Analyze"), _("Analyze the list of files")),
           false, false, 0);
    b.pack(buttons,
           b.button_with_image("button_cbm_file_repair_fix_all", "cbm_file_repair_repair_all", GTK_STOCK_APPLY,
                               _("_Repair All"), _("Repair CBM Files that can be repaired")),
           false, false, 0);

    GtkWidget *align = b.reg("alignment_cbm_file_repair_region_controls", gtk_alignment_new(0.5f, 0.5f, 1.0f, 1.0f));
    gtk_container_set_border_width(GTK_CONTAINER(align), 4);
    gtk_container_add(GTK_CONTAINER(expander), align);
    GtkWidget *controls = b.vbox("vbox_cbm_file_repair_region_controls");
    gtk_container_add(GTK_CONTAINER(align), controls);

    GtkWidget *region = b.hbox("hbox_cbm_file_repair_region_controls", 4);
    b.pack(controls, region, false, false, 3);
    b.pack(region, b.label("label_cbm_file_repair_faulty_region", _("Currently showing faulty region: ")), false,
           false, 4);
    b.pack(region, b.reg("button_cbm_file_repair_previous_region", gtk_button_new_from_stock(GTK_STOCK_MEDIA_PREVIOUS)),
           false, false, 0);
    GtkWidget *current = b.label("label_cbm_file_repair_faulty_current", "-");
    gtk_label_set_justify(GTK_LABEL(current), GTK_JUSTIFY_CENTER);
    b.pack(region, current, false, false, 8);
    b.pack(region, b.label("label_cbm_file_repair_faulty_of", _("of")), false, false, 0);
    b.pack(region, b.label("label_cbm_file_repair_faulty_total", "-"), false, false, 8);
    b.pack(region, b.reg("button_cbm_file_repair_next_region", gtk_button_new_from_stock(GTK_STOCK_MEDIA_NEXT)), false,
           false, 0);
    // Starts ticked like repair_region::fix, whose default is true. Its signal is connected only
    // further down, so building the page does not run the handler.
    b.pack_end(region, b.check("checkbutton_cbm_file_repair_fix_region", _("Fi_x this region"), nullptr, true), false,
               false, 0);

    GtkWidget *chain = b.hbox("hbox_cbm_file_repair_faulty_file_chain_controls");
    b.pack(controls, chain, true, true, 0);
    GtkWidget *chain_box = b.vbox("vbox_cbm_file_repair_faulty_file_chain_controls");
    gtk_container_set_border_width(GTK_CONTAINER(chain_box), 3);
    b.pack(chain, chain_box, false, true, 0);
    b.pack(chain_box, b.label_left("label_cbm_file_repair_faulty_files", _("Faulty file chain:")), false, false, 4);
    // Children packed from the end are laid out from the edge inwards, so this button is at the
    // bottom and the data row packed next sits above it.
    b.pack_end(chain_box,
               b.button_with_image("button_cbm_file_repair_select_all", "cbm_file_repair_select_all",
                                   GTK_STOCK_SELECT_ALL, _("Select A_ll"), nullptr),
               false, false, 0);
    GtkWidget *data = b.hbox("hbox_cbm_file_repair_faulty_file_chain_data");
    b.pack_end(chain_box, data, false, false, 0);
    b.pack(data, b.label("label_cbm_file_repair_faulty_size", _("Data: ")), false, false, 0);
    b.pack(data, b.label("label_cbm_file_repair_faulty_size_current", "-"), false, false, 0);
    b.scrolled("scrolledwindow_cbm_file_repair_faulty_files", chain,
               b.tree_view("treeview_cbm_file_repair_faulty_files"));

    GtkWidget *healthy = b.hbox("hbox_cbm_file_repair_healthy_file_controls", 4);
    b.pack(controls, healthy, false, false, 3);
    b.pack(healthy, b.label("label_cbm_file_repair_healthy_file", _("Healthy file: ")), false, false, 4);
    GtkWidget *table = b.reg("table_cbm_file_repair_healthy_file_info", gtk_table_new(2, 6, FALSE));
    gtk_table_set_col_spacings(GTK_TABLE(table), 10);
    b.pack(healthy, table, false, false, 0);
    table_label(b, table, "label_cbm_file_repair_healthy_index_static", _("Index: "), 0, 0);
    table_label(b, table, "label_cbm_file_repair_healthy_index", "-", 1, 0);
    table_label(b, table, "label_cbm_file_repair_healthy_pulses_static", _("Pulses: "), 2, 0);
    table_label(b, table, "label_cbm_file_repair_healthy_pulses", "-", 3, 0);
    table_label(b, table, "label_cbm_file_repair_healthy_data_pulses_static", _("Data pulses: "), 4, 0);
    table_label(b, table, "label_cbm_file_repair_healthy_data_pulses", "-", 5, 0);
    table_label(b, table, "label_cbm_file_repair_healthy_id_static", _("File ID: "), 0, 1);
    table_label(b, table, "label_cbm_file_repair_healthy_id", "-", 1, 1);
    table_label(b, table, "label_cbm_file_repair_healthy_type_static", _("Type descriptor: "), 2, 1);
    table_label(b, table, "label_cbm_file_repair_healthy_type", "-", 3, 1);
    // Row 1 leaves column 4 empty so that this note stands in column 5, right under the data
    // pulses value it explains.
    table_label(b, table, "label_cbm_file_repair_healthy_data_plus_checkbyte_static", _("(data+checkbyte)"), 5, 1);

    GtkWidget *method = b.hbox("hbox_cbm_file_repair_repair_method", 4);
    b.pack(controls, method, false, false, 0);
    GtkWidget *overwrite = b.reg("radiobutton_cbm_file_repair_radio_overwrite",
                                 gtk_radio_button_new_with_mnemonic(
                                     nullptr, _("Use healthy file to _overwrite faulty file chain")));
    GtkWidget *reconstruct =
        b.reg("radiobutton_cbm_file_repair_radio_reconstruct",
              gtk_radio_button_new_with_mnemonic_from_widget(
                  GTK_RADIO_BUTTON(overwrite), _("Attempt a re_construction of the damaged area(s) only")));
    gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(overwrite), TRUE);
    b.pack(method, overwrite, false, false, 0);
    b.pack(method, reconstruct, false, false, 0);

    b.connect("button_cbm_file_repair_analyze", "clicked", G_CALLBACK(on_button_cbm_file_repair_analyze_clicked));
    b.connect("button_cbm_file_repair_fix_all", "clicked", G_CALLBACK(on_button_cbm_file_repair_fix_all_clicked));
    b.connect("button_cbm_file_repair_previous_region", "clicked",
              G_CALLBACK(on_button_cbm_file_repair_previous_region_clicked));
    b.connect("button_cbm_file_repair_next_region", "clicked",
              G_CALLBACK(on_button_cbm_file_repair_next_region_clicked));
    b.connect("checkbutton_cbm_file_repair_fix_region", "toggled",
              G_CALLBACK(on_checkbutton_cbm_file_repair_fix_region_toggled));
    b.connect("button_cbm_file_repair_select_all", "clicked", G_CALLBACK(on_button_cbm_file_repair_select_all_clicked));
    // GLib treats underscores and hyphens in signal names alike, so this is GTK's popup-menu
    // signal, sent for the keyboard's menu request.
    b.connect("treeview_cbm_file_repair_faulty_files", "popup_menu",
              G_CALLBACK(on_treeview_cbm_file_repair_faulty_files_popup_menu));
    b.connect("treeview_cbm_file_repair_faulty_files", "button_press_event",
              G_CALLBACK(on_treeview_cbm_file_repair_faulty_files_button_press_event));
    return page;
}

GtkWidget *popupmenu_cbm_file_repair_build()
{
    return analysis_menu_build(repair_menu);
}

// The result tells GTK whether the click was dealt with: TRUE stops further handling, FALSE lets
// the list handle it as usual.
gboolean on_treeview_cbm_file_repair_faulty_files_button_press_event(GtkWidget *w, GdkEventButton *e, gpointer)
{
    return context_menu_right_click(w, e, popupmenu_cbm_file_repair_build);
}

gboolean on_treeview_cbm_file_repair_faulty_files_popup_menu(GtkWidget *w, gpointer)
{
    return context_menu_keyboard(w, popupmenu_cbm_file_repair_build);
}
