// Fixed column widths and row heights for the views of the report's entries: GTK would lay out
// every text of every row to size its columns, after every report.
#include "report/report_columns.h"

#include <algorithm>
#include <array>
#include <map>
#include <memory>
#include <string>

#include "report/report_model.h"
#include "report/report_table.h"
#include "report/text_width.h"
#include "common/widget_builder.h"

namespace {

// The widths of texts in one font, kept until a view's style changes.
struct font_widths {
    PangoLayout *layout = nullptr;
    std::unique_ptr<text_width_finder> finder;
    ~font_widths()
    {
        if (layout)
            g_object_unref(layout);
    }
};

std::map<std::string, std::unique_ptr<font_widths>> fonts;

std::string font_key(GtkWidget *view)
{
    PangoContext *context = gtk_widget_get_pango_context(view);
    gchar *name = pango_font_description_to_string(pango_context_get_font_description(context));
    std::string key = name ? name : "";
    g_free(name);
    return key;
}

font_widths &font_of(GtkWidget *view, const std::string &key)
{
    std::unique_ptr<font_widths> &f = fonts[key];
    if (!f) {
        f = std::make_unique<font_widths>();
        f->layout = gtk_widget_create_pango_layout(view, nullptr);
        PangoLayout *layout = f->layout;
        // As a text cell takes its width: the logical extent, whole pixels later.
        f->finder = std::make_unique<text_width_finder>([layout](std::string_view text) {
            pango_layout_set_text(layout, text.data(), static_cast<int>(text.size()));
            PangoRectangle logical;
            pango_layout_get_extents(layout, nullptr, &logical);
            return logical.x + logical.width;
        });
    }
    return *f;
}

// The work of fitting views to one report's entries, shared by the views: the widest text of
// each model column in each font. A column's texts are made only while its widest is looked for.
struct fit_work {
    std::shared_ptr<const entry_column_texts> texts;
    std::map<std::pair<std::string, int>, std::string> widest;

    explicit fit_work(std::shared_ptr<const entry_column_texts> t) : texts(std::move(t)) {}

    bool has_widest(GtkWidget *view, int column) const { return widest.count({font_key(view), column}) > 0; }

    const std::string &widest_text(GtkWidget *view, int column)
    {
        const std::string key = font_key(view);
        auto [it, added] = widest.try_emplace({key, column});
        if (added) {
            const std::vector<std::string> all = texts->texts(static_cast<file_list_column>(column));
            if (!all.empty())
                it->second = all[font_of(view, key).finder->widest(all).position];
        }
        return it->second;
    }
};

// The newest report's entries, for the views that have not been fitted to them yet.
std::unique_ptr<fit_work> newest;
constexpr const char *pending_key = "entry_view_fit_pending";

// What the column's cells take as GTK sizes them, with the cells' properties as they are now.
int cell_width(GtkTreeViewColumn *column)
{
    gint width = 0;
    gtk_tree_view_column_cell_get_size(column, nullptr, nullptr, nullptr, &width, nullptr);
    return width;
}

// The column's one cell, and the model column it shows (from tree_view_column_add).
GtkCellRenderer *column_cell(GtkTreeViewColumn *column, int &model_column)
{
    GList *cells = gtk_cell_layout_get_cells(GTK_CELL_LAYOUT(column));
    GtkCellRenderer *cell = cells ? GTK_CELL_RENDERER(cells->data) : nullptr;
    g_list_free(cells);
    model_column = cell ? GPOINTER_TO_INT(g_object_get_data(G_OBJECT(cell), renderer_column_key)) : -1;
    return cell;
}

// The widest the column's one cell gets for any of the entries.
int content_width(GtkTreeView *view, GtkTreeViewColumn *column, fit_work &work)
{
    int model_column = -1;
    GtkCellRenderer *cell = column_cell(column, model_column);
    if (!cell)
        return 0;
    if (GTK_IS_CELL_RENDERER_PROGRESS(cell)) {
        // The bar shows its value in percent: the width of each value the entries have.
        int widest = 0;
        for (int value = 0; value <= 100; ++value) {
            if (!work.texts->coverage_shown(value))
                continue;
            g_object_set(cell, "value", value, nullptr);
            widest = std::max(widest, cell_width(column));
        }
        return widest;
    }
    if (GTK_IS_CELL_RENDERER_TEXT(cell) && model_column >= 0 && model_column < file_list_column_count)
        g_object_set(cell, "text", work.widest_text(GTK_WIDGET(view), model_column).c_str(), nullptr);
    // A toggle is as wide whatever it shows.
    return cell_width(column);
}

// Widens (or, after a change of style, sets) view's columns to its headers and the entries.
void fit_view(GtkTreeView *view, fit_work &work, bool grow)
{
    gint separator = 0;
    gtk_widget_style_get(GTK_WIDGET(view), "horizontal-separator", &separator, nullptr);
    const bool headers = gtk_tree_view_get_headers_visible(view);
    GList *columns = gtk_tree_view_get_columns(view);
    for (GList *l = columns; l; l = l->next) {
        GtkTreeViewColumn *column = GTK_TREE_VIEW_COLUMN(l->data);
        int width = 1;
        if (headers && column->button) {
            GtkRequisition header;
            gtk_widget_size_request(column->button, &header);
            width = std::max(width, static_cast<int>(header.width));
        }
        // Without rows GTK leaves a column as wide as its header.
        if (work.texts->rows() > 0)
            width = std::max(width, content_width(view, column, work) + separator);
        if (grow)
            width = std::max(width, gtk_tree_view_column_get_fixed_width(column));
        if (width != gtk_tree_view_column_get_fixed_width(column))
            gtk_tree_view_column_set_fixed_width(column, width);
    }
    g_list_free(columns);
}

// A new style can change the font and the headers: the widths are worked out anew for the
// rows there are, once the headers have the new style too.
gboolean refit_after_style_change(gpointer data)
{
    GtkTreeView *view = GTK_TREE_VIEW(data);
    g_object_steal_data(G_OBJECT(view), "entry_view_refit");
    fonts.clear();
    // The rows are the newest report's, whose texts are kept for this; the tools' marks do not
    // change what a column shows.
    fit_work work(newest ? newest->texts
                         : std::make_shared<const entry_column_texts>(report_entries_collect()));
    fit_view(view, work, false);
    g_object_set_data(G_OBJECT(view), pending_key, nullptr);
    return FALSE;
}

// GTK measures a view's rows when it first sizes or shows it after they came: a view is
// fitted to a report then, so a view not looked at keeps the widths it had.
void fit_if_pending(GtkWidget *view)
{
    if (!g_object_get_data(G_OBJECT(view), pending_key) || !newest)
        return;
    g_object_set_data(G_OBJECT(view), pending_key, nullptr);
    fit_view(GTK_TREE_VIEW(view), *newest, true);
}

void on_entry_view_size_request(GtkWidget *view, GtkRequisition *, gpointer) { fit_if_pending(view); }
void on_entry_view_realize(GtkWidget *view, gpointer) { fit_if_pending(view); }

void on_entry_view_style_set(GtkWidget *view, GtkStyle *, gpointer)
{
    if (g_object_get_data(G_OBJECT(view), "entry_view_refit"))
        return;
    // Before GTK sizes the window anew.
    const guint source = g_idle_add_full(G_PRIORITY_HIGH_IDLE, refit_after_style_change, view, nullptr);
    g_object_set_data_full(G_OBJECT(view), "entry_view_refit", GUINT_TO_POINTER(source),
                           [](gpointer id) { g_source_remove(GPOINTER_TO_UINT(id)); });
}

}  // namespace

void entry_view_columns_fix(GtkTreeView *view)
{
    GList *columns = gtk_tree_view_get_columns(view);
    for (GList *l = columns; l; l = l->next)
        gtk_tree_view_column_set_sizing(GTK_TREE_VIEW_COLUMN(l->data), GTK_TREE_VIEW_COLUMN_FIXED);
    g_list_free(columns);
    fit_work work(std::make_shared<const entry_column_texts>());
    fit_view(view, work, false);
    gtk_tree_view_set_fixed_height_mode(view, TRUE);
    g_signal_connect(view, "style-set", G_CALLBACK(on_entry_view_style_set), nullptr);
    g_signal_connect(view, "size-request", G_CALLBACK(on_entry_view_size_request), nullptr);
    g_signal_connect(view, "realize", G_CALLBACK(on_entry_view_realize), nullptr);
}

void entry_views_columns_fit(const std::vector<GtkTreeView *> &views,
                             std::shared_ptr<const entry_column_texts> texts)
{
    if (!newest || newest->texts != texts)
        newest = std::make_unique<fit_work>(std::move(texts));
    for (GtkTreeView *view : views) {
        g_object_set_data(G_OBJECT(view), pending_key, GINT_TO_POINTER(1));
        if (gtk_widget_get_realized(GTK_WIDGET(view)))
            fit_if_pending(GTK_WIDGET(view));
    }
}

void entry_views_columns_fit(const std::vector<GtkTreeView *> &views,
                             std::shared_ptr<const std::vector<report_entry>> entries)
{
    entry_views_columns_fit(views, std::make_shared<const entry_column_texts>(*entries));
}

bool entry_views_columns_fit_step(const std::vector<GtkTreeView *> &views,
                                  const std::shared_ptr<const entry_column_texts> &texts)
{
    if (!newest || newest->texts != texts)
        newest = std::make_unique<fit_work>(texts);
    if (texts->rows() == 0)
        return true;
    for (GtkTreeView *view : views) {
        GList *columns = gtk_tree_view_get_columns(view);
        int missing = -1;
        for (GList *l = columns; l && missing < 0; l = l->next) {
            int model_column = -1;
            GtkCellRenderer *cell = column_cell(GTK_TREE_VIEW_COLUMN(l->data), model_column);
            if (!cell || !GTK_IS_CELL_RENDERER_TEXT(cell))
                continue;
            if (model_column >= 0 && model_column < file_list_column_count &&
                !newest->has_widest(GTK_WIDGET(view), model_column))
                missing = model_column;
        }
        g_list_free(columns);
        if (missing >= 0) {
            newest->widest_text(GTK_WIDGET(view), missing);
            return false;
        }
    }
    return true;
}
