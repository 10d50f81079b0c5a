// The report's models on the GTK side: file_list_store, the file types list and the summary
// widgets under the interactive list, rebuilt after every console run.
#include "report/report_model.h"

#include <algorithm>
#include <climits>

#include "report/report_columns.h"
#include "report/report_view.h"
#include "shell/app_state.h"
#include "shell/i18n.h"
#include "shell/ui_helpers.h"

GtkListStore *file_list_store = nullptr;

namespace {

GtkListStore *file_types_store = nullptr;
report_summary summary;
// Entries per type descriptor of the newest report (first appearance order).
std::vector<std::pair<std::string, int>> type_counts;

GType file_list_types[file_list_column_count] = {
    G_TYPE_INT,      // col_index
    G_TYPE_INT,      // col_coverage
    G_TYPE_STRING,   // col_type_descriptor
    G_TYPE_STRING,   // col_file_name
    G_TYPE_INT,      // col_offset
    G_TYPE_INT,      // col_data_start
    G_TYPE_INT,      // col_data_end
    G_TYPE_INT,      // col_end_offset
    G_TYPE_INT,      // col_pulses
    G_TYPE_DOUBLE,   // col_start_fraction
    G_TYPE_DOUBLE,   // col_end_fraction
    G_TYPE_STRING,   // col_load_address
    G_TYPE_STRING,   // col_end_address
    G_TYPE_STRING,   // col_crc32
    G_TYPE_STRING,   // col_read_errors
    G_TYPE_STRING,   // col_checkbyte
    G_TYPE_BOOLEAN,  // col_cut_before
    G_TYPE_BOOLEAN,  // col_first_copy
    G_TYPE_BOOLEAN,  // col_exclude
};

const char *text_or_null(const std::optional<std::string> &s) { return s ? s->c_str() : nullptr; }

std::optional<std::string> take_string(GtkTreeModel *model, GtkTreeIter *iter, int column)
{
    gchar *text = nullptr;
    gtk_tree_model_get(model, iter, column, &text, -1);
    if (!text)
        return std::nullopt;
    std::string s(text);
    g_free(text);
    return s;
}

// The columns of one row as values, set up once and refilled for every entry; the store
// copies the texts, so they are handed over without a copy of their own.
struct row_values {
    gint columns[file_list_column_count];
    GValue values[file_list_column_count] = {};

    row_values()
    {
        for (int c = 0; c < file_list_column_count; ++c) {
            columns[c] = c;
            g_value_init(&values[c], file_list_types[c]);
        }
    }
    ~row_values()
    {
        for (GValue &v : values)
            g_value_unset(&v);
    }
    row_values(const row_values &) = delete;
    row_values &operator=(const row_values &) = delete;

    void set(const report_entry &e)
    {
        for (const entry_number_column &n : entry_number_columns)
            g_value_set_int(&values[n.column], n.stored(e));
        for (const entry_text_column &t : entry_text_columns)
            g_value_set_static_string(&values[t.column], text_or_null(e.*t.field));
        g_value_set_double(&values[col_start_fraction], e.start_fraction);
        g_value_set_double(&values[col_end_fraction], e.end_fraction);
        g_value_set_boolean(&values[col_cut_before], FALSE);
        g_value_set_boolean(&values[col_first_copy], e.first_copy ? TRUE : FALSE);
        g_value_set_boolean(&values[col_exclude], FALSE);
    }
};

// While the refill appends rows already in the store's order, all rows compare equal: the
// store then leaves each one where it was appended, and sorts nothing.
bool appending_in_order = false;

gint compare_index(GtkTreeModel *model, GtkTreeIter *a, GtkTreeIter *b, gpointer)
{
    if (appending_in_order)
        return 0;
    gint x = 0, y = 0;
    gtk_tree_model_get(model, a, col_index, &x, -1);
    gtk_tree_model_get(model, b, col_index, &y, -1);
    return x < y ? -1 : x > y ? 1 : 0;
}

// Replaces the store's rows by the entries, in the order the store sorts them.
void refill_entries(const std::vector<report_entry> &entries)
{
    GtkTreeModel *model = GTK_TREE_MODEL(file_list_store);
    gint sort_column = 0;
    GtkSortType order = GTK_SORT_ASCENDING;
    const bool by_index =
        gtk_tree_sortable_get_sort_column_id(GTK_TREE_SORTABLE(file_list_store), &sort_column, &order) &&
        sort_column == col_index;
    // The report numbers its entries from 1 up: sorted by index they go in as they come, or
    // the other way round.
    const bool in_order = by_index && std::adjacent_find(entries.begin(), entries.end(),
                                                         [](const report_entry &a, const report_entry &b) {
                                                             return a.index >= b.index;
                                                         }) == entries.end();
    const bool reversed = in_order && order == GTK_SORT_DESCENDING;
    const std::size_t n = entries.size();
    auto entry = [&](std::size_t i) -> const report_entry & { return entries[reversed ? n - 1 - i : i]; };
    row_values row;
    GtkTreeIter iter;
    std::size_t i = 0;
    if (in_order) {
        // The rows there are already take the first entries: no row to free or make for them.
        appending_in_order = true;
        gboolean more = gtk_tree_model_get_iter_first(model, &iter);
        for (; more && i < n; ++i) {
            row.set(entry(i));
            gtk_list_store_set_valuesv(file_list_store, &iter, row.columns, row.values, file_list_column_count);
            more = gtk_tree_model_iter_next(model, &iter);
        }
        while (more)
            more = gtk_list_store_remove(file_list_store, &iter);
    } else {
        gtk_list_store_clear(file_list_store);
    }
    for (; i < n; ++i) {
        row.set(entry(i));
        gtk_list_store_insert_with_valuesv(file_list_store, &iter, -1, row.columns, row.values,
                                           file_list_column_count);
    }
    appending_in_order = false;
}

void refill_file_types()
{
    GtkWidget *view = find_widget(app_state.main_window, "treeview_file_types");
    g_object_ref(file_types_store);
    if (view)
        gtk_tree_view_set_model(GTK_TREE_VIEW(view), nullptr);
    gtk_list_store_clear(file_types_store);
    for (const auto &[text, count] : type_counts) {
        GtkTreeIter iter;
        gtk_list_store_insert_with_values(file_types_store, &iter, -1, types_col_text, text.c_str(), types_col_count,
                                          count, -1);
    }
    if (view)
        gtk_tree_view_set_model(GTK_TREE_VIEW(view), GTK_TREE_MODEL(file_types_store));
    g_object_unref(file_types_store);
}

void show_summary()
{
    if (GtkWidget *image = find_widget(app_state.main_window, "image_checkbyte_test"))
        gtk_image_set_from_stock(GTK_IMAGE(image), summary.checkbyte_test_passed ? GTK_STOCK_YES : GTK_STOCK_NO,
                                 GTK_ICON_SIZE_BUTTON);
    if (GtkWidget *image = find_widget(app_state.main_window, "image_read_test"))
        gtk_image_set_from_stock(GTK_IMAGE(image), summary.read_test_passed ? GTK_STOCK_YES : GTK_STOCK_NO,
                                 GTK_ICON_SIZE_BUTTON);

    GtkWidget *bar = find_widget(app_state.main_window, "progressbar_recognition");
    if (!bar)
        return;
    double r = 0.0;
    if (summary.data_size != 0)
        r = static_cast<double>(summary.recognised_total) / static_cast<double>(summary.data_size);
    // Overlapping entries can make r exceed 1; the bar shows it full, the text tells the truth.
    gtk_progress_bar_set_fraction(GTK_PROGRESS_BAR(bar), std::clamp(r, 0.0, 1.0));
    if (summary.data_size != 0) {
        gchar *text = g_strdup_printf("%.6f%%", r * 100.0);
        gtk_progress_bar_set_text(GTK_PROGRESS_BAR(bar), text);
        g_free(text);
    } else {
        gtk_progress_bar_set_text(GTK_PROGRESS_BAR(bar), _("N/A"));
    }
}

// The views that show file_list_store, detached while it is refilled: an attached view would
// follow every row as it goes and comes.
constexpr const char *detached_views[] = {"treeview_file_list", "treeview_file_split", "treeview_tape_editor"};

}  // namespace

void report_views_init()
{
    file_types_store = gtk_list_store_new(types_column_count, G_TYPE_STRING, G_TYPE_INT);
    if (GtkWidget *view = find_widget(app_state.main_window, "treeview_file_types"))
        gtk_tree_view_set_model(GTK_TREE_VIEW(view), GTK_TREE_MODEL(file_types_store));
    type_counts.clear();

    file_list_store = gtk_list_store_newv(file_list_column_count, file_list_types);
    gtk_tree_sortable_set_sort_func(GTK_TREE_SORTABLE(file_list_store), col_index, compare_index, nullptr, nullptr);
    gtk_tree_sortable_set_sort_column_id(GTK_TREE_SORTABLE(file_list_store), col_index, GTK_SORT_ASCENDING);
    if (GtkWidget *view = find_widget(app_state.main_window, "treeview_file_list"))
        gtk_tree_view_set_model(GTK_TREE_VIEW(view), GTK_TREE_MODEL(file_list_store));

    report_view_columns_init();
}

const report_summary &report_current_summary() { return summary; }
long report_data_size() { return summary.data_size; }
const std::optional<std::string> &report_tape_name() { return summary.tape_name; }
bool report_loaded() { return summary.data_size > 0; }

void report_rebuild(bool batch)
{
    g_object_ref(file_list_store);
    for (const char *name : detached_views)
        if (GtkWidget *view = find_widget(app_state.main_window, name))
            gtk_tree_view_set_model(GTK_TREE_VIEW(view), nullptr);
    type_counts.clear();

    bool parsed = false;
    std::vector<report_entry> entries;
    if (batch) {
        log_append(_("NOTE: in batch mode the interactive report is not applicable\n"));
    } else {
        parsed = report_parse(app_state.console_dir, entries, summary);
    }
    if (!parsed) {
        summary.tape_name.reset();
        summary.data_size = 0;
        summary.recognised_total = 0;
        summary.checkbyte_test_passed = false;
        summary.read_test_passed = false;
    }
    for (report_entry &e : entries)
        report_entry_texts_to_utf8(e);  // the views take UTF-8 only
    refill_entries(entries);
    type_counts = report_count_types(entries);

    layout_bar_entries_set(entries);
    layout_bar_paint(GTK_TREE_MODEL(file_list_store));
    layout_bar_redraw();
    show_summary();
    refill_file_types();

    std::vector<GtkTreeView *> views;
    for (const char *name : detached_views)
        if (GtkWidget *view = find_widget(app_state.main_window, name)) {
            gtk_tree_view_set_model(GTK_TREE_VIEW(view), GTK_TREE_MODEL(file_list_store));
            views.push_back(GTK_TREE_VIEW(view));
        }
    // With the store back, the headers show their sort arrows and have their final widths.
    entry_views_columns_fit(views, std::make_shared<const std::vector<report_entry>>(std::move(entries)));
    g_object_unref(file_list_store);
}

void report_show_page(report_page page)
{
    if (GtkWidget *notebook = find_widget(app_state.main_window, "notebook_report"))
        gtk_notebook_set_current_page(GTK_NOTEBOOK(notebook), static_cast<gint>(page));
}

report_entry report_entry_from_row(GtkTreeModel *model, GtkTreeIter *iter)
{
    report_entry e;
    gint index = 0, coverage = 0, offset = 0, data_start = 0, data_end = 0, end_offset = 0, pulses = 0;
    gboolean cut_before = FALSE, first_copy = FALSE, exclude = FALSE;
    gtk_tree_model_get(model, iter, col_index, &index, col_coverage, &coverage, col_offset, &offset, col_data_start,
                       &data_start, col_data_end, &data_end, col_end_offset, &end_offset, col_pulses, &pulses,
                       col_start_fraction, &e.start_fraction, col_end_fraction, &e.end_fraction, col_cut_before,
                       &cut_before, col_first_copy, &first_copy, col_exclude, &exclude, -1);
    e.index = index;
    e.coverage = coverage;
    e.offset = offset;
    e.data_start = data_start;
    e.data_end = data_end;
    e.end_offset = end_offset;
    e.pulses = pulses;
    e.cut_before = cut_before;
    e.first_copy = first_copy;
    e.exclude = exclude;
    report_entry_set_type(e, take_string(model, iter, col_type_descriptor));
    e.file_name = take_string(model, iter, col_file_name);
    e.load_address = take_string(model, iter, col_load_address);
    e.end_address = take_string(model, iter, col_end_address);
    e.crc32 = take_string(model, iter, col_crc32);
    e.read_errors = take_string(model, iter, col_read_errors);
    e.checkbyte = take_string(model, iter, col_checkbyte);
    return e;
}

std::vector<report_entry> report_entries_collect()
{
    std::vector<report_entry> rows;
    if (!file_list_store)
        return rows;
    GtkTreeModel *model = GTK_TREE_MODEL(file_list_store);
    GtkTreeIter iter;
    for (gboolean ok = gtk_tree_model_get_iter_first(model, &iter); ok; ok = gtk_tree_model_iter_next(model, &iter))
        rows.push_back(report_entry_from_row(model, &iter));
    std::stable_sort(rows.begin(), rows.end(),
                     [](const report_entry &a, const report_entry &b) { return a.index < b.index; });
    return rows;
}

bool report_find_row(int index, GtkTreeIter *iter)
{
    if (!file_list_store)
        return false;
    GtkTreeModel *model = GTK_TREE_MODEL(file_list_store);
    for (gboolean ok = gtk_tree_model_get_iter_first(model, iter); ok; ok = gtk_tree_model_iter_next(model, iter)) {
        gint row_index = 0;
        gtk_tree_model_get(model, iter, col_index, &row_index, -1);
        if (row_index == index)
            return true;
    }
    return false;
}
