// The small builder API every page and menu uses: each widget is registered by name on the
// top-level being built and shown as it is made, and the shapes the pages share are made once.
#pragma once

#include <gtk/gtk.h>

// Builds widgets onto one top-level (the main window): registers them there, sets their tooltips
// through its tooltips object and connects their signals by name.
class widget_builder {
public:
    widget_builder(GtkWidget *toplevel, GtkTooltips *tooltips) : toplevel_(toplevel), tooltips_(tooltips) {}

    GtkWidget *toplevel() const { return toplevel_; }
    GtkTooltips *tooltips() const { return tooltips_; }

    // Registers w under name on the top-level and shows it (the top-level shows itself later).
    GtkWidget *reg(const char *name, GtkWidget *w);
    void tip(GtkWidget *w, const char *text);
    // Connects handler to signal of the widget registered under name.
    void connect(const char *name, const char *signal, GCallback handler, gpointer data = nullptr);

    static void pack(GtkWidget *box, GtkWidget *child, bool expand, bool fill, guint padding);
    static void pack_end(GtkWidget *box, GtkWidget *child, bool expand, bool fill, guint padding);

    GtkWidget *hbox(const char *name, gint spacing = 0);
    GtkWidget *vbox(const char *name, gint spacing = 0);
    GtkWidget *label(const char *name, const char *text);
    // A label aligned left and centred vertically.
    GtkWidget *label_left(const char *name, const char *text);
    GtkWidget *image(const char *name, const char *stock, GtkIconSize size = GTK_ICON_SIZE_BUTTON);
    // An alignment filling its space, with left padding.
    GtkWidget *alignment_padded(const char *name, guint left);
    // A frame whose label widget (registered as label_name) shows text with markup.
    GtkWidget *labelled_frame(const char *name, const char *label_name, const char *text);
    // A scrolled window holding child, packed with expand and fill into box (when given).
    GtkWidget *scrolled(const char *name, GtkWidget *box, GtkWidget *child);
    // A tree view with the rules hint; list_tooltip adds "Right click to interact with this list".
    GtkWidget *tree_view(const char *name, bool list_tooltip = true);
    // A text view with margins 3; a view that is not editable hides its cursor.
    GtkWidget *text_view(const char *name, bool editable, const char *tooltip);

    // Fills button with a centred alignment > box (spacing 2) > stock image and mnemonic label,
    // registered as alignment_<stem>, hbox_<stem>, image_<stem> and label_<stem>.
    GtkWidget *image_and_label(GtkWidget *button, const char *stem, const char *stock, const char *text,
                               guint label_padding = 0);
    GtkWidget *button_with_image(const char *name, const char *stem, const char *stock, const char *text,
                                 const char *tooltip, guint label_padding = 0);
    GtkWidget *mnemonic_button(const char *name, const char *text, const char *tooltip);
    GtkWidget *check(const char *name, const char *text, const char *tooltip, bool active);
    // A notebook tab: a box with a stock image (expand, fill) and a label.
    GtkWidget *tab(const char *box_name, const char *image_name, const char *stock, const char *label_name,
                   const char *text, guint label_padding);

    GtkWidget *image_menu_item(const char *name, const char *text, const char *image_name, const char *stock,
                               const char *tooltip);
    GtkWidget *stock_menu_item(const char *name, const char *stock, GtkAccelGroup *accel, const char *tooltip);
    // A tool button (or menu tool button) with a stock icon at the toolbar's size, appended to toolbar.
    GtkToolItem *tool_button(GtkWidget *toolbar, const char *name, bool menu_button, const char *text,
                             const char *stock, const char *tooltip);
    void tool_separator(GtkWidget *toolbar, const char *name);

    // For a widget that costs much to build and is not seen at start: packs placeholder (of the
    // same size) into box where the widget goes, and builds it with build (which registers it
    // under name and connects it) once the window has been drawn on screen, in its place. A
    // lookup of name before then (find_widget) builds it at once: to every handler it is there
    // from the start.
    void pack_later(GtkWidget *box, GtkWidget *placeholder, const char *name, GtkWidget *(*build)(widget_builder &),
                    bool expand, bool fill, guint padding);

private:
    GtkWidget *toplevel_;
    GtkTooltips *tooltips_;
};

// Builds the widget that pack_later promised under name on toplevel now, if one is still to
// come; false when none is.
bool widget_build_promised(GtkWidget *toplevel, const char *name);

// What a cell renderer carries its model column under, for handlers and the column fitter.
inline constexpr const char *renderer_column_key = "column_index";

// Appends a column showing model_column through renderer's attribute, sortable by sort_column
// (-1: not sortable); the renderer carries its model column under renderer_column_key.
GtkTreeViewColumn *tree_view_column_add(GtkTreeView *view, const char *title, GtkCellRenderer *renderer,
                                        const char *attribute, int model_column, int sort_column = -1);

// A context menu under construction: registered on itself with a tooltips object of its own,
// its items connected to "activate".
class menu_builder {
public:
    explicit menu_builder(const char *name);

    GtkWidget *menu() const { return menu_; }
    // An image menu item with a mnemonic label and a stock image at menu size; handler gets data.
    void item(const char *name, const char *text, const char *stock, const char *image_name, const char *tooltip,
              GCallback handler, gpointer data = nullptr);
    // An insensitive separator.
    void separator(const char *name);

private:
    GtkWidget *menu_;
    GtkTooltips *tooltips_;
};
