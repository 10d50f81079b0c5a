// The report's models on the GTK side: file_list_store, the file types list and the summary
// widgets under the interactive list, rebuilt after every console run. A large report is read on
// a worker and put into the store in steps between which the window goes on, its views detached
// meanwhile; it counts as loaded once all of it is in.
#include "report/report_model.h"

#include <glib/gstdio.h>

#include <algorithm>
#include <atomic>
#include <climits>
#include <functional>
#include <memory>
#include <thread>

#include "report/report_columns.h"
#include "report/report_rows.h"
#include "report/report_table.h"
#include "report/report_view.h"
#include "common/app_state.h"
#include "common/i18n.h"
#include "common/navigation.h"
#include "common/ui_helpers.h"

// Turns a parsed report into the models the GTK views show, and turns rows back into plain entries
// for callers. report_views_init creates both stores and has to run before report_rebuild, which
// uses them without a null check. A rebuild empties the store, fills summary and the entries, and
// then derives the type counts, layout bar, summary widgets and file types list from those. All of
// this state is file-wide, so whatever the accessors return by reference changes in place at the
// next rebuild.
GtkListStore *file_list_store = nullptr;

namespace {

GtkListStore *file_types_store = nullptr;
report_summary summary;
// Entries per type descriptor of the newest report (first appearance order).
std::vector<std::pair<std::string, int>> type_counts;

// Has to stay in step with the order of file_list_column, as the position alone ties a type to its
// column. Not const because gtk_list_store_newv takes a plain GType pointer.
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

// gtk_tree_model_get hands out a fresh copy of the string, which is freed here once copied. NULL
// gives nullopt, while an empty text stays an empty string.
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

    // The columns up to the last one whose value is not the column's empty value: a new row
    // needs no more, the store gives the empty value for a column it was not given, and each
    // column given takes room in every row.
    int used = file_list_column_count;

    // Row i of table (the marks of the tools start false).
    void set(const report_table &table, std::size_t i)
    {
        int last = -1;
        for (std::size_t n = 0; n < std::size(entry_number_columns); ++n) {
            const int value = table.number(i, n);
            g_value_set_int(&values[entry_number_columns[n].column], value);
            if (value != 0)
                last = std::max<int>(last, entry_number_columns[n].column);
        }
        for (std::size_t t = 0; t < std::size(entry_text_columns); ++t) {
            const char *text = table.text(i, t);
            g_value_set_static_string(&values[entry_text_columns[t].column], text);
            if (text)
                last = std::max<int>(last, entry_text_columns[t].column);
        }
        g_value_set_double(&values[col_start_fraction], table.start_fraction(i));
        g_value_set_double(&values[col_end_fraction], table.end_fraction(i));
        if (table.start_fraction(i) != 0.0)
            last = std::max<int>(last, col_start_fraction);
        if (table.end_fraction(i) != 0.0)
            last = std::max<int>(last, col_end_fraction);
        g_value_set_boolean(&values[col_cut_before], FALSE);
        g_value_set_boolean(&values[col_first_copy], table.first_copy(i) ? TRUE : FALSE);
        if (table.first_copy(i))
            last = std::max<int>(last, col_first_copy);
        g_value_set_boolean(&values[col_exclude], FALSE);
        used = last + 1;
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

// Expects type_counts to be up to date. The view is detached meanwhile so that it does not follow
// each row change, and the extra reference holds the store until it is attached again.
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

// Without data the bar stands at 0 and reads "N/A", which also avoids dividing by zero. With 150
// recognised of 200 the fraction is 0.75 and the text "75.000000%"; with 250 of 200 the bar is
// full but the text reads "125.000000%".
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

// A report this large or smaller is read at once, on the main thread: a few milliseconds.
constexpr std::uint64_t read_at_once_bytes = 4u << 20;
// A fill that puts in and takes out this many rows or fewer is done at once too.
constexpr std::size_t fill_at_once_rows = 20000;
// One step of a larger fill takes at most this long and this many rows; the window redraws and
// takes input between steps.
constexpr gint64 step_budget_us = 40000;
constexpr std::size_t step_rows = 16384;
// How often the reading on the worker is looked at.
constexpr guint reading_poll_ms = 30;

// The views are detached from file_list_store from the start of a load until it is complete;
// the load holds a reference to the store meanwhile.
bool views_detached = false;

// After a load in steps, a view that is not on screen gets the store back when it is first
// shown: a view keeps a node for every row, which for a million rows is 80 MB and a quarter of
// a second, and the tools' pages are seldom opened.
constexpr const char *waits_key = "report_view_waits_for_store";

void views_detach()
{
    if (!views_detached) {
        g_object_ref(file_list_store);
        views_detached = true;
    }
    for (const char *name : detached_views)
        if (GtkWidget *view = find_widget(app_state.main_window, name)) {
            g_object_set_data(G_OBJECT(view), waits_key, nullptr);
            if (gtk_tree_view_get_model(GTK_TREE_VIEW(view)))
                gtk_tree_view_set_model(GTK_TREE_VIEW(view), nullptr);
        }
}

void on_entry_view_map(GtkWidget *view, gpointer)
{
    if (!g_object_get_data(G_OBJECT(view), waits_key))
        return;
    g_object_set_data(G_OBJECT(view), waits_key, nullptr);
    gtk_tree_view_set_model(GTK_TREE_VIEW(view), GTK_TREE_MODEL(file_list_store));
}

std::vector<GtkTreeView *> views_present()
{
    std::vector<GtkTreeView *> views;
    for (const char *name : detached_views)
        if (GtkWidget *view = find_widget(app_state.main_window, name))
            views.push_back(GTK_TREE_VIEW(view));
    return views;
}

enum class load_phase {
    reading,    // the worker reads the file
    clearing,   // the rows there are go before the new ones come (in steps, or sorted by another column)
    filling,    // the entries go in (at once in report order: over the rows there are)
    removing,   // rows beyond the new ones go
    finishing,  // type counts, file types list, layout bar
    fitting,    // the columns' widest texts, one a step (before the views take their room)
    attaching,  // the views get the store back, one a step
};

// One load of a report into the store, from its start to the moment it counts as loaded.
struct report_load_job {
    load_phase phase = load_phase::reading;
    guint source = 0;
    // A report on its way in; a new console run makes it pointless.
    bool stops_for_run = false;

    // The reading, on the worker until read_done.
    std::thread worker;
    std::atomic<bool> stop{false};
    std::atomic<bool> read_done{false};
    std::atomic<std::uint64_t> bytes_read{0};
    std::atomic<std::uint64_t> bytes_total{0};
    report_load_result result;

    // The filling.
    gint sort_column = 0;
    GtkSortType order = GTK_SORT_ASCENDING;
    bool has_sort = false;
    bool in_order = false;  // sorted by index: entries go in as they come (or the other way round)
    bool reversed = false;
    bool at_once = false;   // no step: the report is small
    std::size_t next = 0;   // entries put in so far
    bool cursor_valid = false;
    GtkTreeIter cursor{};   // the row the next entry goes over, while in order
    std::size_t attached = 0;

    report_load_job() = default;
    report_load_job(const report_load_job &) = delete;
    report_load_job &operator=(const report_load_job &) = delete;
    ~report_load_job()
    {
        stop.store(true);
        if (worker.joinable())
            worker.join();
        if (source)
            g_source_remove(source);
    }
};

std::unique_ptr<report_load_job> load;

gboolean load_reading_poll(gpointer);
gboolean load_step_idle(gpointer);

// The sort the store has now.
void sort_now(gint &column, GtkSortType &order, bool &has)
{
    has = gtk_tree_sortable_get_sort_column_id(GTK_TREE_SORTABLE(file_list_store), &column, &order);
}

// Starts putting the read entries into the store, in the order it sorts them now. A fill done
// at once in the order of the report puts the entries over the rows there are (no row to free
// or make for them); one in steps frees the rows first and makes new rows that take only the
// room their values need.
void fill_begin(report_load_job &job)
{
    sort_now(job.sort_column, job.order, job.has_sort);
    // The report numbers its entries from 1 up: sorted by index they go in as they come, or
    // the other way round.
    job.in_order = job.has_sort && job.sort_column == col_index;
    job.reversed = job.in_order && job.order == GTK_SORT_DESCENDING;
    job.next = 0;
    job.cursor_valid = job.in_order && job.at_once &&
                       gtk_tree_model_get_iter_first(GTK_TREE_MODEL(file_list_store), &job.cursor);
    job.phase = job.in_order && job.at_once ? load_phase::filling : load_phase::clearing;
}

bool sort_changed(const report_load_job &job)
{
    gint column = 0;
    GtkSortType order = GTK_SORT_ASCENDING;
    bool has = false;
    sort_now(column, order, has);
    return has != job.has_sort || (has && (column != job.sort_column || order != job.order));
}

void show_progress(double fraction)
{
    GtkWidget *bar = find_widget(app_state.main_window, "progressbar_recognition");
    if (!bar)
        return;
    fraction = std::clamp(fraction, 0.0, 1.0);
    gtk_progress_bar_set_fraction(GTK_PROGRESS_BAR(bar), fraction);
    gchar *text = g_strdup_printf(_("Loading the report: %d%%"), static_cast<int>(fraction * 100.0));
    gtk_progress_bar_set_text(GTK_PROGRESS_BAR(bar), text);
    g_free(text);
}

// The share of the load done, for the progress bar: the reading counts for the first two
// fifths, the rows for the next two, the views for the rest.
double progress_of(const report_load_job &job)
{
    switch (job.phase) {
    case load_phase::reading: {
        const std::uint64_t total = job.bytes_total.load();
        return total ? 0.4 * static_cast<double>(job.bytes_read.load()) / static_cast<double>(total) : 0.0;
    }
    case load_phase::clearing: return 0.4;
    case load_phase::filling: {
        const std::size_t n = job.result.table.size();
        return n ? 0.4 + 0.4 * static_cast<double>(job.next) / static_cast<double>(n) : 0.8;
    }
    case load_phase::removing:
    case load_phase::finishing: return 0.8;
    case load_phase::fitting:
    case load_phase::attaching: return 0.9;
    }
    return 1.0;
}

// Does the part of job's work that fits before deadline (G_MAXINT64 for a fill done at once);
// true once the report is loaded.
bool load_work(report_load_job &job, gint64 deadline)
{
    GtkTreeModel *model = GTK_TREE_MODEL(file_list_store);
    std::size_t rows = 0;
    // Checked every so many rows: the clock costs more than a row.
    auto more_time = [&] {
        ++rows;
        if (deadline == G_MAXINT64)
            return true;
        return rows < step_rows && ((rows & 255) != 0 || g_get_monotonic_time() < deadline);
    };
    auto in_time = [&] { return deadline == G_MAXINT64 || g_get_monotonic_time() < deadline; };
    // Sorted by another column now than when the fill began: it begins again.
    if (job.phase >= load_phase::clearing && job.phase <= load_phase::removing && sort_changed(job))
        fill_begin(job);
    for (;;) {
        switch (job.phase) {
        case load_phase::reading:
            return false;
        case load_phase::clearing: {
            GtkTreeIter iter;
            bool more = gtk_tree_model_get_iter_first(model, &iter);
            while (more && more_time())
                more = gtk_list_store_remove(file_list_store, &iter);
            if (more)
                return false;
            job.phase = load_phase::filling;
            break;
        }
        case load_phase::filling: {
            const report_table &table = job.result.table;
            const std::size_t n = table.size();
            row_values row;
            appending_in_order = job.in_order;
            while (job.next < n && more_time()) {
                row.set(table, job.reversed ? n - 1 - job.next : job.next);
                if (job.cursor_valid) {
                    gtk_list_store_set_valuesv(file_list_store, &job.cursor, row.columns, row.values,
                                               file_list_column_count);
                    job.cursor_valid = gtk_tree_model_iter_next(model, &job.cursor);
                } else {
                    GtkTreeIter iter;
                    gtk_list_store_insert_with_valuesv(file_list_store, &iter, -1, row.columns, row.values,
                                                       row.used);
                }
                ++job.next;
            }
            appending_in_order = false;
            if (job.next < n)
                return false;
            job.phase = load_phase::removing;
            break;
        }
        case load_phase::removing:
            while (job.cursor_valid && more_time())
                job.cursor_valid = gtk_list_store_remove(file_list_store, &job.cursor);
            if (job.cursor_valid)
                return false;
            job.phase = load_phase::finishing;
            break;
        case load_phase::finishing:
            if (!in_time())
                return false;
            type_counts = std::move(job.result.type_counts);
            refill_file_types();
            layout_bar_items_set(std::move(job.result.bar_items));
            // The rows are in the store now; what sizes the columns is kept apart.
            job.result.table = report_table();
            job.phase = load_phase::fitting;
            break;
        case load_phase::fitting: {
            // Done at once, the views measure what they show when GTK first sizes them, as for
            // any report; in steps the work is done here, a column a step.
            if (!job.at_once)
                while (!entry_views_columns_fit_step(views_present(), job.result.column_texts))
                    if (!in_time())
                        return false;
            job.phase = load_phase::attaching;
            break;
        }
        case load_phase::attaching: {
            const std::vector<GtkTreeView *> views = views_present();
            while (job.attached < views.size() && in_time()) {
                GtkTreeView *view = views[job.attached++];
                if (job.at_once || gtk_widget_get_mapped(GTK_WIDGET(view)))
                    gtk_tree_view_set_model(view, GTK_TREE_MODEL(file_list_store));
                else
                    g_object_set_data(G_OBJECT(view), waits_key, GINT_TO_POINTER(1));
            }
            if (job.attached < views.size())
                return false;
            summary = job.result.summary;
            layout_bar_paint(GTK_TREE_MODEL(file_list_store));
            layout_bar_redraw();
            show_summary();
            // With the store back, the headers show their sort arrows and have their final widths.
            entry_views_columns_fit(views, job.result.column_texts);
            views_detached = false;
            g_object_unref(file_list_store);
            return true;
        }
        }
    }
}

// Ends a load that a new console run has made pointless: the list is emptied as after a report
// that could not be read. True when it did (job is gone then).
bool load_stopped_for_run(const report_load_job &job);

// Runs the load until it is done or the window should go on; false when it goes on later.
bool load_continue(report_load_job &job)
{
    if (load_stopped_for_run(job))
        return false;
    if (load_work(job, g_get_monotonic_time() + step_budget_us)) {
        job.source = 0;
        load.reset();
        return false;
    }
    show_progress(progress_of(job));
    return true;
}

gboolean load_step_idle(gpointer data)
{
    report_load_job &job = *static_cast<report_load_job *>(data);
    if (!load_continue(job))
        return FALSE;
    return TRUE;
}

gboolean load_reading_poll(gpointer data)
{
    report_load_job &job = *static_cast<report_load_job *>(data);
    if (load_stopped_for_run(job))
        return FALSE;
    if (!job.read_done.load(std::memory_order_acquire)) {
        show_progress(progress_of(job));
        return TRUE;
    }
    job.worker.join();
    fill_begin(job);
    job.source = g_idle_add(load_step_idle, &job);
    return FALSE;
}

// Starts a load whose entries are read already: done at once when it is small, else in steps.
void load_start_filling(std::unique_ptr<report_load_job> job)
{
    const std::size_t rows_now =
        static_cast<std::size_t>(gtk_tree_model_iter_n_children(GTK_TREE_MODEL(file_list_store), nullptr));
    job->at_once = job->result.table.size() <= fill_at_once_rows && rows_now <= fill_at_once_rows;
    fill_begin(*job);
    if (job->at_once) {
        load_work(*job, G_MAXINT64);
        return;
    }
    load = std::move(job);
    show_progress(progress_of(*load));
    load->source = g_idle_add(load_step_idle, load.get());
}

// The list emptied as after a report that could not be read.
void load_nothing() { load_start_filling(std::make_unique<report_load_job>()); }

bool load_stopped_for_run(const report_load_job &job)
{
    if (!job.stops_for_run || !app_state.console_running)
        return false;
    load.reset();
    load_nothing();
    return true;
}

// The size of the file at path, or 0 when it is no regular file.
std::uint64_t file_size(const std::string &path)
{
    GStatBuf about;
    if (g_stat(path.c_str(), &about) != 0 || !S_ISREG(about.st_mode))
        return 0;
    return static_cast<std::uint64_t>(about.st_size);
}

}  // namespace

void report_rebuild(bool batch)
{
    // A load not finished yet gives way to this one.
    load.reset();
    views_detach();
    type_counts.clear();
    refill_file_types();
    // Not loaded until the whole report is in; the tape name and the test flags stay until the
    // report's own lines replace them.
    report_summary earlier = summary;
    summary.data_size = 0;
    summary.recognised_total = 0;

    if (batch) {
        log_append(_("NOTE: in batch mode the interactive report is not applicable\n"));
        load_nothing();
        return;
    }
    const std::string path = report_path(app_state.console_dir);
    auto job = std::make_unique<report_load_job>();
    if (file_size(path) <= read_at_once_bytes) {
        job->result = report_load(path, earlier);
        load_start_filling(std::move(job));
        return;
    }
    load = std::move(job);
    report_load_job *reading = load.get();
    reading->stops_for_run = true;
    reading->worker = std::thread([reading, path, earlier] {
        reading->result = report_load(path, earlier, [reading](std::uint64_t done, std::uint64_t total) {
            reading->bytes_read.store(done);
            reading->bytes_total.store(total);
            return !reading->stop.load();
        });
        reading->read_done.store(true, std::memory_order_release);
    });
    layout_bar_paint(GTK_TREE_MODEL(file_list_store));
    layout_bar_redraw();
    show_progress(0.0);
    reading->source = g_timeout_add(reading_poll_ms, load_reading_poll, reading);
}

bool report_load_pending() { return load != nullptr; }

namespace {

// The tools' lists show the report's entries too: each gets the store, its columns (added as
// the tool built its page) fixed and fitted as the interactive list's are.
void tool_views_attach()
{
    for (const char *name : {"treeview_tape_editor", "treeview_file_split"}) {
        GtkWidget *widget = find_widget(app_state.main_window, name);
        if (!widget)
            continue;
        GtkTreeView *view = GTK_TREE_VIEW(widget);
        gtk_tree_view_set_model(view, GTK_TREE_MODEL(file_list_store));
        entry_view_columns_fix(view);
        entry_views_columns_fit({view}, std::make_shared<const std::vector<report_entry>>(report_entries_collect()));
    }
}

std::optional<report_entry> report_entry_at(int index)
{
    GtkTreeIter iter;
    if (!report_find_row(index, &iter))
        return std::nullopt;
    return report_entry_from_row(GTK_TREE_MODEL(file_list_store), &iter);
}

void report_flags_set(int column, const std::function<bool(int index, bool current)> &value)
{
    if (!file_list_store)
        return;
    GtkTreeModel *model = GTK_TREE_MODEL(file_list_store);
    GtkTreeIter iter;
    for (gboolean ok = gtk_tree_model_get_iter_first(model, &iter); ok; ok = gtk_tree_model_iter_next(model, &iter)) {
        gint index = 0;
        gboolean current = FALSE;
        gtk_tree_model_get(model, &iter, col_index, &index, column, &current, -1);
        gboolean wanted = value(index, current) ? TRUE : FALSE;
        if (wanted != current)
            gtk_list_store_set(file_list_store, &iter, column, wanted, -1);
    }
}

}  // namespace


void report_startup()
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
    for (const char *name : detached_views)
        if (GtkWidget *view = find_widget(app_state.main_window, name))
            g_signal_connect(view, "map", G_CALLBACK(on_entry_view_map), nullptr);

    report_view_columns_init();
    tool_views_attach();
    report_rows_provide({report_entries_collect, report_entry_at, report_data_size, report_flags_set});
}

void report_run_end(const run_end_info &run)
{
    if (!run.report_written)
        return;
    report_rebuild(run.batch);
    if (run.batch)
        report_show_page(report_page::plain);
}

const report_summary &report_current_summary() { return summary; }
long report_data_size() { return summary.data_size; }
const std::optional<std::string> &report_tape_name() { return summary.tape_name; }
bool report_loaded() { return summary.data_size > 0; }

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

// Gives an empty list before the store exists.
std::vector<report_entry> report_entries_collect()
{
    std::vector<report_entry> rows;
    if (!file_list_store)
        return rows;
    GtkTreeModel *model = GTK_TREE_MODEL(file_list_store);
    GtkTreeIter iter;
    for (gboolean ok = gtk_tree_model_get_iter_first(model, &iter); ok; ok = gtk_tree_model_iter_next(model, &iter))
        rows.push_back(report_entry_from_row(model, &iter));
    // The store itself may be sorted by another column, so the copy is ordered and the views stay
    // untouched.
    std::stable_sort(rows.begin(), rows.end(),
                     [](const report_entry &a, const report_entry &b) { return a.index < b.index; });
    return rows;
}

// A linear search in the store's current order. On success iter points at the match in
// file_list_store; on false it must not be used. A later rebuild clears the rows and makes the
// iterator invalid.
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
