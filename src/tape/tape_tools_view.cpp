// The Tools notebook and the GTK pieces shared by the tape tools' pages.
#include "tape/tape_tools_view.h"

#include <array>

#include "report/report_entry.h"
#include "report/report_rows.h"
#include "common/app_state.h"
#include "common/i18n.h"
#include "common/main_page.h"
#include "common/shell_logic.h"
#include "common/table_order.h"
#include "common/text_encoding.h"
#include "common/ui_helpers.h"
#include "tape/analysis_view.h"
#include "tape/cbm_repair_view.h"
#include "tape/merge_dumps_view.h"
#include "tape/tape_editor_view.h"
#include "tape/tape_split_view.h"
#include "tape/tape_report_check.h"
#include "tape/tape_tools_io.h"

namespace {

// A question names at most this many files; the rest are counted.
constexpr std::size_t question_names_max = 12;

// A page of notebook_tools: the tool's builder of its page, the page's tab, and its hooks
// (nullptr where the tool has none), called as the Tools page's own hooks are.
struct tool_notebook_page {
    // Must equal the row's index in tool_pages, because tools_page_show uses the enum value as the
    // notebook's page number.
    tools_page page;
    GtkWidget *(*build)(widget_builder &);
    const char *tab_box, *tab_image, *stock, *tab_label, *title;
    // Defaults to nullptr, so a row may stop after its title; a row that needs only run_start must
    // still write nullptr here.
    void (*startup)() = nullptr;
    void (*run_start)() = nullptr;
};

// The titles are only marked with N_ here, since a constexpr table cannot hold text looked up at
// run time; tools_page_build translates them with _().
constexpr std::array<tool_notebook_page, 5> tool_pages = {{
    {tools_page::tape_editor, tape_editor_page_build, "hbox_tools_tab_tape_editor", "image_tools_tab_tape_editor",
     GTK_STOCK_EDIT, "label_tools_tab_tape_editor", N_("Tape Editor")},
    {tools_page::tape_split, tape_split_page_build, "hbox_tools_tab_tape_split", "image_tools_tab_tape_split",
     GTK_STOCK_CUT, "label_tools_tab_tape_split", N_("Tape Split")},
    {tools_page::cbm_file_repair, cbm_repair_page_build, "hbox_tools_tab_cbm_file_repair",
     "image_tools_tab_cbm_file_repair", GTK_STOCK_HELP, "label_tools_tab_cbm_file_repair", N_("CBM File Repair"),
     cbm_repair_startup, cbm_repair_run_start},
    {tools_page::tape_analysis, analysis_page_build, "hbox_tools_tab_tape_analysis", "image_tools_tab_tape_analysis",
     GTK_STOCK_FIND, "label_tools_tab_tape_analysis", N_("Tape Analysis"), analysis_startup},
    {tools_page::merge_dumps, merge_dumps_page_build, "hbox_tools_tab_merge_dumps", "image_tools_tab_merge_dumps",
     GTK_STOCK_COPY, "label_tools_tab_merge_dumps", N_("Merge Dumps"), merge_dumps_startup},
}};

// Pages are appended in table order, so a row out of place would make tools_page_show open the
// wrong tool; this stops the build instead.
static_assert(rows_in_enum_order(tool_pages, &tool_notebook_page::page), "tool_pages is indexed by tools_page");

}  // namespace

GtkWidget *tools_page_build(widget_builder &b)
{
    GtkWidget *notebook = b.reg("notebook_tools", gtk_notebook_new());
    gtk_notebook_set_tab_pos(GTK_NOTEBOOK(notebook), GTK_POS_BOTTOM);
    // The page and its tab are built as arguments of one call, and C++ does not fix which comes
    // first: a page's builder must not count on its tab being there.
    for (const tool_notebook_page &p : tool_pages)
        gtk_notebook_append_page(GTK_NOTEBOOK(notebook), p.build(b),
                                 b.tab(p.tab_box, p.tab_image, p.stock, p.tab_label, _(p.title), 0));
    return notebook;
}

void tools_startup()
{
    for (const tool_notebook_page &p : tool_pages)
        if (p.startup)
            p.startup();
}

void tools_run_start()
{
    for (const tool_notebook_page &p : tool_pages)
        if (p.run_start)
            p.run_start();
}

void tools_page_show(tools_page page)
{
    main_page_show(main_page::tools);
    // The enum value is the page number, counted from 0: cbm_file_repair gives 2, the third page
    // appended.
    gtk_notebook_set_current_page(GTK_NOTEBOOK(find_widget(app_state.main_window, "notebook_tools")),
                                  static_cast<gint>(page));
}

GtkWidget *tools_buttons_box(widget_builder &b, const char *name)
{
    GtkWidget *box = b.vbox(name, 3);
    gtk_container_set_border_width(GTK_CONTAINER(box), 4);
    return box;
}

void tools_text_column(GtkTreeView *view, const char *title, int column, float xalign)
{
    GtkCellRenderer *renderer = gtk_cell_renderer_text_new();
    // xalign runs from 0.0 (left) to 1.0 (right); the nullptr ends the property list and must
    // stay.
    g_object_set(renderer, "xalign", xalign, nullptr);
    tree_view_column_add(view, title, renderer, "text", column);
}

void tools_toggle_column(GtkTreeView *view, const char *title, int column, GCallback on_toggled)
{
    GtkCellRenderer *renderer = gtk_cell_renderer_toggle_new();
    g_object_set(renderer, "activatable", TRUE, nullptr);
    // GTK's toggle renderer does not change the model on a click, it only emits the signal: the
    // tick moves only if on_toggled writes the column, for which tools_store_flip takes the same
    // view and path text.
    g_signal_connect(renderer, "toggled", on_toggled, view);
    tree_view_column_add(view, title, renderer, "active", column);
}

void tools_store_set_flags(int column, const std::function<bool(int index, bool current)> &value)
{
    report_rows_flags_set(column, value);
}

void tools_store_flip(GtkTreeView *view, const char *path_text, int column)
{
    GtkTreeModel *model = gtk_tree_view_get_model(view);
    GtkTreeIter iter;
    // A view without a model, or a path that no longer names a row, changes nothing.
    if (!model || !gtk_tree_model_get_iter_from_string(model, &iter, path_text))
        return;
    gint index = 0;
    // The path gives the row's place in this view's model; the entry's own number is read from
    // col_index, so the two need not agree.
    gtk_tree_model_get(model, &iter, col_index, &index, -1);
    // The setter asks for a value for every entry, so the others must hand back their current
    // flag: with index 3, only entry 3 is inverted.
    tools_store_set_flags(column, [index](int row, bool current) { return row == index ? !current : current; });
}

bool tools_console_idle(const char *title)
{
    if (!app_state.console_running)
        return true;
    info_dialog(title, _("The console is still working on a tape. Try again when it has finished."));
    return false;
}

bool tools_tape_is_tap(const char *title, const char *refusal)
{
    // A run names its tape as it starts, while the list still holds the last report's entries:
    // cutting the new tape at the old offsets would write a wrong tape.
    if (!tools_console_idle(title))
        return false;
    // The refusal text is shown for this test alone; a busy console has already been reported
    // above, so the user sees one message, not two.
    if (is_tap_file_name(app_state.report_tape_file))
        return true;
    info_dialog(title, refusal);
    return false;
}

std::string tools_shown(const std::string &text) { return text_latin1_to_utf8(text); }

void tools_failed(const char *title, const char *text, const std::string &why)
{
    // The parts are joined before tools_shown, so that a path inside why is converted along with
    // the rest.
    info_dialog(title, tools_shown(std::string(text) + "\n" + why));
}

void tools_report_refused(const char *title, const std::string &why)
{
    info_dialog(title, tools_shown(text_printf(_("The report does not describe the tape %s."),
                                               tape_base_name(app_state.report_tape_file).c_str()) +
                                   "\n" + why + "\n" + _("Nothing was written.")));
}

bool tools_report_fits(const char *title, const char *cannot_read, const std::vector<report_entry> &rows)
{
    const std::string &tape = app_state.report_tape_file;
    const report_tape_fit fit = report_tape_check(tape, report_rows_data_size(), rows);
    // Each refusal shows one window before returning false, so a caller can just stop without a
    // message of its own.
    switch (fit.status) {
    case report_tape_status::fits:
        return true;
    case report_tape_status::cannot_read:
        tools_failed(title, cannot_read, tape + ": " + fit.reason);
        return false;
    case report_tape_status::not_a_tape:
        info_dialog(title, tools_shown(report_tape_refusal_text(tape, fit)));
        return false;
    case report_tape_status::other_tape:
        tools_report_refused(title, fit.reason);
        return false;
    }
    // Reached only if status holds none of the listed values; such a result counts as a refusal.
    return false;
}

bool tools_may_replace(const char *title, const std::vector<std::string> &paths)
{
    // The taken paths are gathered first so that one answer covers them all; a path passed twice
    // would be named and counted twice.
    std::vector<std::string> taken;
    for (const std::string &path : paths)
        if (tape_output_exists(path))
            taken.push_back(path);
    // Also the way out for an empty list of paths: nothing is asked.
    if (taken.empty())
        return true;
    std::string text;
    if (taken.size() == 1) {
        text = text_printf(_("%s exists already.\nReplace it?"), tape_base_name(taken.front()).c_str());
    } else {
        std::string names;
        // With 15 names taken, 12 are listed and the line below says "and 3 more files"; with
        // exactly 12 there is no such line.
        for (std::size_t i = 0; i < taken.size() && i < question_names_max; ++i)
            names += tape_base_name(taken[i]) + "\n";
        if (taken.size() > question_names_max) {
            const std::size_t more = taken.size() - question_names_max;
            // more is passed twice: ngettext picks the singular or plural form by it, then
            // text_printf prints it.
            names += text_printf(ngettext("and %zu more file\n", "and %zu more files\n", more), more);
        }
        // Only the first taken path's folder is shown, so the question is right only when the
        // paths share one folder. The string belongs to this function and is freed once text holds
        // its copy.
        gchar *folder = g_path_get_dirname(taken.front().c_str());
        text = text_printf(_("These files exist already in %s:\n%sReplace them?"), folder, names.c_str());
        g_free(folder);
    }
    // Nothing is removed here: the answer only tells the caller whether it may go on to write.
    return question_dialog(title, tools_shown(text), _("_Replace"));
}
