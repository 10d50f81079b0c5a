// The Merge Dumps page: the dumps list with its buttons, drop target and context menu, the
// merge run in a worker thread while the page shows its progress, and the table and log it fills.
#include "tape/merge_dumps_view.h"

#include <algorithm>
#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "report/layout_bar.h"
#include "common/app_state.h"
#include "common/i18n.h"
#include "common/menus.h"
#include "common/text_encoding.h"
#include "common/text_printf.h"
#include "common/ui_helpers.h"
#include "tape/merge_dumps_write.h"
#include "tape/tape_tools_io.h"
#include "tape/tape_tools_view.h"

namespace {

// Colours of the file table: a sound block as the report paints a sound file, an unrecoverable
// one as it paints a faulty file, and a block the merge recovered in a colour of its own.
constexpr bar_rgb merge_healthy_rgb = bar_green;
constexpr bar_rgb merge_unrecoverable_rgb = bar_yellow;
constexpr bar_rgb merge_recovered_rgb{0, 255, 255}; // cyan

// How often the page looks at a running merge.
constexpr guint poll_interval_ms = 100;

// Columns of the dumps list's model.
enum dumps_column : int {
    dumps_col_number = 0, // "dump N" of the log
    dumps_col_name = 1,   // base name, as shown
    dumps_col_folder = 2, // folder, as shown
    dumps_col_path = 3,   // the path as the file system names it
    dumps_column_count = 4
};

// Columns of the file table's model.
enum files_column : int {
    files_col_file = 0,
    files_col_header = 1, // where the header's bytes came from
    files_col_data = 2,   // where the data's bytes came from
    files_col_file_colour = 3,
    files_col_header_colour = 4,
    files_col_data_colour = 5,
    files_column_count = 6
};

// The buttons and list that a running merge turns off.
constexpr const char *busy_widgets[] = {"treeview_merge_dumps_list", "button_merge_dumps_add",
                                        "button_merge_dumps_remove", "button_merge_dumps_analyze",
                                        "button_merge_dumps_write"};

const char *page_title()
{
    return _("Merge Dumps");
}

GtkWidget *widget(const char *name)
{
    return find_widget(app_state.main_window, name);
}

GtkListStore *store_of(const char *view_name)
{
    GtkWidget *view = widget(view_name);
    GtkTreeModel *model = view ? gtk_tree_view_get_model(GTK_TREE_VIEW(view)) : nullptr;
    return model && GTK_IS_LIST_STORE(model) ? GTK_LIST_STORE(model) : nullptr;
}

std::string colour_text(merge_health health)
{
    const bar_rgb c = health == merge_health::healthy     ? merge_healthy_rgb
                      : health == merge_health::recovered ? merge_recovered_rgb
                                                          : merge_unrecoverable_rgb;
    return text_printf("#%02X%02X%02X", c.r, c.g, c.b);
}

// File names need not be UTF-8; the page shows such a name as ISO-8859-1, as the status bar does.
std::string shown(const std::string &text)
{
    return text_latin1_to_utf8(text);
}

// A merge running in the worker thread. The thread reads request and writes outcome, then sets
// finished; the main thread touches outcome only after that.
struct merge_job {
    merge_request request;
    std::atomic<std::uint64_t> done{0};
    std::atomic<std::uint64_t> total{0};
    std::atomic<bool> finished{false};
    merge_outcome outcome;
    GThread *thread = nullptr;
};

// The merge running, if one is. Leaving the program waits for it, so that the thread never
// outlives its job and a tape being written is finished.
struct running_job {
    std::unique_ptr<merge_job> job;
    ~running_job()
    {
        if (job && job->thread)
            g_thread_join(job->thread);
    }
    explicit operator bool() const { return job != nullptr; }
    merge_job *operator->() const { return job.get(); }
};

running_job running;

// The attached tape the list was last brought up to date with.
std::string attached_seen;

std::vector<std::string> dump_paths()
{
    std::vector<std::string> paths;
    GtkListStore *store = store_of("treeview_merge_dumps_list");
    if (!store)
        return paths;
    GtkTreeModel *model = GTK_TREE_MODEL(store);
    GtkTreeIter iter;
    for (gboolean ok = gtk_tree_model_get_iter_first(model, &iter); ok; ok = gtk_tree_model_iter_next(model, &iter)) {
        gchar *path = nullptr;
        gtk_tree_model_get(model, &iter, dumps_col_path, &path, -1);
        paths.emplace_back(path ? path : "");
        g_free(path);
    }
    return paths;
}

// The log holds the files' names as UTF-8 already and the paths as the system gave them: each
// line is shown on its own, so that one path in ISO-8859-1 does not convert the names again.
void log_show(const std::string &text)
{
    GtkWidget *view = widget("textview_merge_dumps_log");
    if (!view)
        return;
    std::string lines;
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t end = std::min(text.find('\n', at), text.size());
        lines += shown(text.substr(at, end - at));
        if (end < text.size())
            lines += '\n';
        at = end + 1;
    }
    gtk_text_buffer_set_text(gtk_text_view_get_buffer(GTK_TEXT_VIEW(view)), lines.c_str(), -1);
}

// An analysis stands for the list it was made of: any change of the list clears it.
void results_clear()
{
    if (GtkListStore *files = store_of("treeview_merge_dumps_files"))
        gtk_list_store_clear(files);
    log_show("");
}

void dumps_set(const std::vector<std::string> &paths)
{
    GtkListStore *store = store_of("treeview_merge_dumps_list");
    if (!store)
        return;
    gtk_list_store_clear(store);
    int number = 0;
    for (const std::string &path : paths) {
        gchar *folder = g_path_get_dirname(path.c_str());
        gtk_list_store_insert_with_values(store, nullptr, -1, dumps_col_number, ++number, dumps_col_name,
                                          shown(tape_base_name(path)).c_str(), dumps_col_folder, shown(folder).c_str(),
                                          dumps_col_path, path.c_str(), -1);
        g_free(folder);
    }
    results_clear();
}

bool same_dump(const std::string &a, const std::string &b)
{
    return a == b || tape_same_file(a, b);
}

// Puts a newly attached tape at the top of the list: the base, unless the user picks another.
void attached_sync()
{
    if (app_state.attached_file.empty() || app_state.attached_file == attached_seen)
        return;
    attached_seen = app_state.attached_file;
    std::vector<std::string> paths = {attached_seen};
    for (const std::string &p : dump_paths())
        if (!same_dump(p, attached_seen))
            paths.push_back(p);
    dumps_set(paths);
}

void dumps_add(const std::vector<std::string> &files)
{
    attached_sync();
    std::vector<std::string> paths = dump_paths();
    const std::size_t before = paths.size();
    for (const std::string &file : files) {
        bool known = false;
        for (const std::string &p : paths)
            known = known || same_dump(p, file);
        if (known) {
            status_set(text_printf(_(" %s is in the list of dumps already"), shown(tape_base_name(file)).c_str()));
            continue;
        }
        if (!g_file_test(file.c_str(), G_FILE_TEST_IS_REGULAR)) {
            status_set(text_printf(_(" %s is not a file"), shown(file).c_str()));
            continue;
        }
        paths.push_back(file);
    }
    if (paths.size() != before)
        dumps_set(paths);
}

// The position of the selected dump, or -1.
int selected_dump()
{
    GtkWidget *view = widget("treeview_merge_dumps_list");
    GtkTreeModel *model = nullptr;
    GtkTreeIter iter;
    if (!view || !gtk_tree_selection_get_selected(gtk_tree_view_get_selection(GTK_TREE_VIEW(view)), &model, &iter))
        return -1;
    GtkTreePath *path = gtk_tree_model_get_path(model, &iter);
    const int row = gtk_tree_path_get_indices(path)[0];
    gtk_tree_path_free(path);
    return row;
}

void dump_remove_selected()
{
    const int row = selected_dump();
    if (running || row < 0)
        return;
    std::vector<std::string> paths = dump_paths();
    paths.erase(paths.begin() + row);
    dumps_set(paths);
}

void dump_make_base()
{
    const int row = selected_dump();
    if (running || row <= 0)
        return;
    std::vector<std::string> paths = dump_paths();
    const std::string chosen = paths[static_cast<std::size_t>(row)];
    paths.erase(paths.begin() + row);
    paths.insert(paths.begin(), chosen);
    dumps_set(paths);
}

void dumps_add_dialog()
{
    if (running)
        return;
    GtkWidget *dialog = filechooserdialog_open_file_build();
    GtkFileChooser *chooser = GTK_FILE_CHOOSER(dialog);
    gtk_window_set_title(GTK_WINDOW(dialog), _("Add dumps"));
    gtk_file_chooser_set_select_multiple(chooser, TRUE);
    tape_file_filters_add(chooser);
    if (!app_state.last_folder.empty() && g_file_test(app_state.last_folder.c_str(), G_FILE_TEST_IS_DIR))
        gtk_file_chooser_set_current_folder(chooser, app_state.last_folder.c_str());
    std::vector<std::string> files;
    const gint answer = gtk_dialog_run(GTK_DIALOG(dialog));
    if (answer == GTK_RESPONSE_OK || answer == GTK_RESPONSE_ACCEPT) {
        GSList *names = gtk_file_chooser_get_filenames(chooser);
        for (GSList *n = names; n; n = n->next) {
            files.emplace_back(static_cast<const gchar *>(n->data));
            g_free(n->data);
        }
        g_slist_free(names);
    }
    gtk_widget_destroy(dialog);
    dumps_add(files);
}

void controls_busy(bool busy)
{
    for (const char *name : busy_widgets)
        if (GtkWidget *w = widget(name))
            gtk_widget_set_sensitive(w, !busy);
}

void progress_show(double fraction, const char *text)
{
    GtkWidget *bar = widget("progressbar_merge_dumps");
    if (!bar)
        return;
    gtk_progress_bar_set_fraction(GTK_PROGRESS_BAR(bar), fraction);
    gtk_progress_bar_set_text(GTK_PROGRESS_BAR(bar), text);
}

void table_fill(const merge_plan &plan)
{
    GtkListStore *store = store_of("treeview_merge_dumps_files");
    if (!store)
        return;
    gtk_list_store_clear(store);
    for (const merge_file &file : plan.files) {
        const std::string name = merge_file_text(file);
        gtk_list_store_insert_with_values(
            store, nullptr, -1, files_col_file, name.c_str(), files_col_header,
            merge_source_text(file.header).c_str(), files_col_data, merge_source_text(file.data).c_str(),
            files_col_file_colour, colour_text(merge_file_health(file)).c_str(), files_col_header_colour,
            colour_text(merge_block_health(file.header)).c_str(), files_col_data_colour,
            colour_text(merge_block_health(file.data)).c_str(), -1);
    }
}

void outcome_show(const merge_job &job)
{
    const merge_outcome &outcome = job.outcome;
    table_fill(outcome.plan);
    if (outcome.status != merge_status::done) {
        log_show(outcome.log + outcome.message + "\n");
        info_dialog(page_title(), shown(outcome.message));
        return;
    }
    log_show(outcome.log);
    if (job.request.write)
        info_dialog(page_title(), text_printf(_("Operation finished. Check file:\n%s"),
                                              shown(tape_base_name(outcome.output)).c_str()));
}

gpointer job_work(gpointer data)
{
    auto *job = static_cast<merge_job *>(data);
    job->outcome = merge_run(job->request, [job](std::uint64_t done, std::uint64_t total) {
        job->total.store(total, std::memory_order_relaxed);
        job->done.store(done, std::memory_order_relaxed);
    });
    job->finished.store(true, std::memory_order_release);
    return nullptr;
}

gboolean job_poll(gpointer)
{
    if (!running)
        return FALSE;
    if (!running->finished.load(std::memory_order_acquire)) {
        const std::uint64_t total = running->total.load(std::memory_order_relaxed);
        const std::uint64_t done = running->done.load(std::memory_order_relaxed);
        progress_show(total ? static_cast<double>(done) / static_cast<double>(total) : 0.0, _("Reading the dumps..."));
        return TRUE;
    }
    g_thread_join(running->thread);
    running->thread = nullptr;
    const std::unique_ptr<merge_job> ended = std::move(running.job);
    progress_show(0.0, "");
    controls_busy(false);
    outcome_show(*ended);
    return FALSE;
}

void job_start(bool write)
{
    if (running || !tools_console_idle(page_title()))
        return;
    attached_sync();
    const std::vector<std::string> dumps = dump_paths();
    if (write && dumps.size() >= 2) {
        // An earlier merged tape is replaced only when the user says so; one that is itself a
        // dump is refused by the merge, unasked.
        const std::string output = merge_output_path(dumps.front());
        const bool is_dump = std::any_of(dumps.begin(), dumps.end(),
                                         [&output](const std::string &dump) { return same_dump(dump, output); });
        if (!is_dump && !tools_may_replace(page_title(), {output}))
            return;
    }
    running.job = std::make_unique<merge_job>();
    running->request.dumps = dumps;
    running->request.write = write;
    results_clear();
    controls_busy(true);
    progress_show(0.0, _("Reading the dumps..."));
    running->thread = g_thread_new("merge-dumps", job_work, running.job.get());
    g_timeout_add(poll_interval_ms, job_poll, nullptr);
}

void on_button_merge_dumps_add_clicked(GtkButton *, gpointer) { dumps_add_dialog(); }
void on_button_merge_dumps_remove_clicked(GtkButton *, gpointer) { dump_remove_selected(); }
void on_button_merge_dumps_analyze_clicked(GtkButton *, gpointer) { job_start(false); }
void on_button_merge_dumps_write_clicked(GtkButton *, gpointer) { job_start(true); }
void on_popupmenu_merge_dumps_add_activate(GtkMenuItem *, gpointer) { dumps_add_dialog(); }
void on_popupmenu_merge_dumps_remove_activate(GtkMenuItem *, gpointer) { dump_remove_selected(); }
void on_popupmenu_merge_dumps_use_as_base_activate(GtkMenuItem *, gpointer) { dump_make_base(); }

void on_vbox_tools_merge_dumps_map(GtkWidget *, gpointer) { attached_sync(); }

// A tape dropped on the list joins the dumps; the window's own drop (attach and test) is not
// reached, as the list is the drop site under the pointer.
void on_treeview_merge_dumps_list_drag_data_received(GtkWidget *view, GdkDragContext *, gint, gint,
                                                     GtkSelectionData *data, guint, guint, gpointer)
{
    // The tree view's own handling is for rows dragged within it.
    g_signal_stop_emission_by_name(view, "drag-data-received");
    gchar **uris = nullptr;
    if (data && gtk_selection_data_get_length(data) >= 0 && gtk_selection_data_get_format(data) == 8)
        uris = gtk_selection_data_get_uris(data);
    std::vector<std::string> files;
    for (gchar **uri = uris; uri && *uri; ++uri)
        if (gchar *file = g_filename_from_uri(*uri, nullptr, nullptr)) {
            files.emplace_back(file);
            g_free(file);
        }
    g_strfreev(uris);
    if (!running)
        dumps_add(files);
}

gboolean on_treeview_merge_dumps_list_button_press_event(GtkWidget *view, GdkEventButton *event, gpointer)
{
    if (!context_menu_is_right_single_press(event))
        return FALSE;
    // The menu acts on the row under the pointer.
    GtkTreePath *path = nullptr;
    if (gtk_tree_view_get_path_at_pos(GTK_TREE_VIEW(view), static_cast<gint>(event->x), static_cast<gint>(event->y),
                                      &path, nullptr, nullptr, nullptr)) {
        gtk_tree_selection_select_path(gtk_tree_view_get_selection(GTK_TREE_VIEW(view)), path);
        gtk_tree_path_free(path);
    }
    context_menu_popup(popupmenu_merge_dumps_build(), event);
    return TRUE;
}

gboolean on_treeview_merge_dumps_list_popup_menu(GtkWidget *, gpointer)
{
    context_menu_popup(popupmenu_merge_dumps_build(), nullptr);
    return TRUE;
}

void text_column(GtkTreeView *view, const char *title, int column, int colour_column = -1)
{
    GtkCellRenderer *renderer = gtk_cell_renderer_text_new();
    GtkTreeViewColumn *c = tree_view_column_add(view, title, renderer, "text", column);
    if (colour_column >= 0)
        gtk_tree_view_column_add_attribute(c, renderer, "cell-background", colour_column);
}

} // namespace

GtkWidget *merge_dumps_page_build(widget_builder &b)
{
    GtkWidget *page = b.vbox("vbox_tools_merge_dumps", 3);
    gtk_container_set_border_width(GTK_CONTAINER(page), 2);
    GtkWidget *upper = b.hbox("hbox_merge_dumps_list");
    b.pack(page, upper, false, true, 0);
    GtkWidget *list_view = b.tree_view("treeview_merge_dumps_list");
    GtkWidget *list = b.scrolled("scrolledwindow_merge_dumps_list", upper, list_view);
    gtk_widget_set_size_request(list, -1, 110);
    GtkWidget *buttons = tools_buttons_box(b, "vbox_merge_dumps_buttons");
    b.pack(upper, buttons, false, true, 0);
    b.pack(buttons,
           b.button_with_image("button_merge_dumps_add", "merge_dumps_add", GTK_STOCK_ADD, _("_Add dumps..."),
                               _("Add dumps of the same cassette to the list")),
           false, false, 0);
    b.pack(buttons,
           b.button_with_image("button_merge_dumps_remove", "merge_dumps_remove", GTK_STOCK_REMOVE, _("_Remove"),
                               _("Take the selected dump out of the list")),
           false, false, 0);
    b.pack(buttons,
           b.mnemonic_button("button_merge_dumps_analyze", _("A_nalyze"),
                             _("Find where each file's header and data can come from")),
           false, false, 0);
    b.pack(buttons,
           b.button_with_image("button_merge_dumps_write", "merge_dumps_write", GTK_STOCK_SAVE,
                               _("_Write merged tape"), _("Write the merged tape beside the base dump")),
           false, false, 0);

    // The table over the log; the user moves the line between them.
    GtkWidget *lower = b.reg("vpaned_merge_dumps_results", gtk_vpaned_new());
    b.pack(page, lower, true, true, 0);
    GtkWidget *table =
        b.scrolled("scrolledwindow_merge_dumps_files", nullptr, b.tree_view("treeview_merge_dumps_files", false));
    gtk_widget_set_size_request(table, -1, 100);
    gtk_paned_pack1(GTK_PANED(lower), table, TRUE, FALSE);
    GtkWidget *log_view = b.text_view("textview_merge_dumps_log", false, nullptr);
    gtk_text_view_set_wrap_mode(GTK_TEXT_VIEW(log_view), GTK_WRAP_WORD);
    GtkWidget *log = b.scrolled("scrolledwindow_merge_dumps_log", nullptr, log_view);
    gtk_widget_set_size_request(log, -1, 80);
    gtk_paned_pack2(GTK_PANED(lower), log, FALSE, FALSE);
    b.pack(page, b.reg("progressbar_merge_dumps", gtk_progress_bar_new()), false, false, 0);

    static const GtkTargetEntry drop_targets[] = {{const_cast<gchar *>("text/uri-list"), 0, 0}};
    gtk_drag_dest_set(list_view, GTK_DEST_DEFAULT_ALL,
                      drop_targets, 1, static_cast<GdkDragAction>(GDK_ACTION_COPY | GDK_ACTION_MOVE));

    b.connect("button_merge_dumps_add", "clicked", G_CALLBACK(on_button_merge_dumps_add_clicked));
    b.connect("button_merge_dumps_remove", "clicked", G_CALLBACK(on_button_merge_dumps_remove_clicked));
    b.connect("button_merge_dumps_analyze", "clicked", G_CALLBACK(on_button_merge_dumps_analyze_clicked));
    b.connect("button_merge_dumps_write", "clicked", G_CALLBACK(on_button_merge_dumps_write_clicked));
    b.connect("treeview_merge_dumps_list", "drag-data-received",
              G_CALLBACK(on_treeview_merge_dumps_list_drag_data_received));
    b.connect("treeview_merge_dumps_list", "button_press_event",
              G_CALLBACK(on_treeview_merge_dumps_list_button_press_event));
    b.connect("treeview_merge_dumps_list", "popup_menu", G_CALLBACK(on_treeview_merge_dumps_list_popup_menu));
    b.connect("vbox_tools_merge_dumps", "map", G_CALLBACK(on_vbox_tools_merge_dumps_map));
    return page;
}

void merge_dumps_startup()
{
    GtkWidget *list = widget("treeview_merge_dumps_list");
    GtkWidget *files = widget("treeview_merge_dumps_files");
    GtkWidget *log = widget("textview_merge_dumps_log");
    if (!list || !files || !log)
        return;
    // A text view takes drops of its own and would refuse a tape: a tape dropped on the log
    // reaches the window, which attaches it.
    gtk_drag_dest_unset(log);
    GtkTreeView *list_view = GTK_TREE_VIEW(list);
    text_column(list_view, _(" Dump "), dumps_col_number);
    text_column(list_view, _(" File name "), dumps_col_name);
    text_column(list_view, _(" Folder "), dumps_col_folder);
    GtkListStore *dumps = gtk_list_store_new(dumps_column_count, G_TYPE_INT, G_TYPE_STRING, G_TYPE_STRING, G_TYPE_STRING);
    gtk_tree_view_set_model(list_view, GTK_TREE_MODEL(dumps));
    g_object_unref(dumps);

    GtkTreeView *files_view = GTK_TREE_VIEW(files);
    text_column(files_view, _(" File "), files_col_file, files_col_file_colour);
    text_column(files_view, _(" Header "), files_col_header, files_col_header_colour);
    text_column(files_view, _(" Data "), files_col_data, files_col_data_colour);
    GtkListStore *table = gtk_list_store_new(files_column_count, G_TYPE_STRING, G_TYPE_STRING, G_TYPE_STRING,
                                             G_TYPE_STRING, G_TYPE_STRING, G_TYPE_STRING);
    gtk_tree_view_set_model(files_view, GTK_TREE_MODEL(table));
    g_object_unref(table);
}

GtkWidget *popupmenu_merge_dumps_build()
{
    menu_builder m("popupmenu_merge_dumps");
    m.item("popupmenu_merge_dumps_add", _("_Add dumps..."), GTK_STOCK_ADD, "image_popupmenu_merge_dumps_add", nullptr,
           G_CALLBACK(on_popupmenu_merge_dumps_add_activate));
    m.item("popupmenu_merge_dumps_remove", _("_Remove"), GTK_STOCK_REMOVE, "image_popupmenu_merge_dumps_remove",
           nullptr, G_CALLBACK(on_popupmenu_merge_dumps_remove_activate));
    m.item("popupmenu_merge_dumps_use_as_base", _("Use as _base"), GTK_STOCK_GOTO_TOP,
           "image_popupmenu_merge_dumps_use_as_base", _("Make the selected dump the base of the merged tape"),
           G_CALLBACK(on_popupmenu_merge_dumps_use_as_base_activate));
    // What needs a dump chosen, or no merge running, is offered only then.
    const int row = selected_dump();
    const struct {
        const char *name;
        bool offered;
    } items[] = {{"popupmenu_merge_dumps_add", !running},
                 {"popupmenu_merge_dumps_remove", !running && row >= 0},
                 {"popupmenu_merge_dumps_use_as_base", !running && row > 0}};
    for (const auto &item : items)
        gtk_widget_set_sensitive(GTK_WIDGET(g_object_get_data(G_OBJECT(m.menu()), item.name)), item.offered);
    return m.menu();
}
