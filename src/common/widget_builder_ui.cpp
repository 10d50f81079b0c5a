// The builder API of the pages and menus.
#include "common/widget_builder.h"

#include "common/i18n.h"
#include "common/ui_helpers.h"

#include <string>
#include <vector>

namespace {

// The widgets pack_later promised on one top-level, in the order they were promised.
struct later_widget {
    std::string name;
    GtkWidget *placeholder;
    GtkWidget *(*build)(widget_builder &);
    bool expand, fill;
    guint padding;
};
// One record per top-level, created by the first pack_later and kept as object data under
// later_widgets_key. The two handler ids stay set until the first drawing that counts, and idle is
// non-zero only while build_all_later is queued.
struct later_widgets {
    GtkWidget *toplevel = nullptr;
    GtkTooltips *tooltips = nullptr; // the promising builder's, for the widgets built later
    std::vector<later_widget> pending;
    bool on_screen = false;
    gulong map_handler = 0, expose_handler = 0;
    guint idle = 0;
};
constexpr const char *later_widgets_key = "widgets-built-later";

// Null means that pack_later has not yet been called for this top-level.
later_widgets *later_of(GtkWidget *toplevel)
{
    return static_cast<later_widgets *>(g_object_get_data(G_OBJECT(toplevel), later_widgets_key));
}

// The destroy notify of the object data, so it runs when the top-level lets go of its data.
void later_widgets_free(gpointer data)
{
    auto *later = static_cast<later_widgets *>(data);
    // The queued callback holds this same pointer and would otherwise run on a deleted record.
    if (later->idle)
        g_source_remove(later->idle);
    delete later;
}

// Swaps one placeholder for the real widget in the same box and place. With the placeholder at
// position 2 of five children, the new widget is packed as the last child and then moved back to
// 2.
void build_now(later_widgets &later, std::size_t index)
{
    // A copy, because the erase below destroys the element. The promise leaves the list before its
    // build function runs, so a widget_build_promised call made from there cannot build it a
    // second time.
    const later_widget promised = later.pending[index];
    later.pending.erase(later.pending.begin() + static_cast<std::ptrdiff_t>(index));
    GtkWidget *box = gtk_widget_get_parent(promised.placeholder);
    gint position = 0;
    // The position has to be read while the placeholder is still a child of the box.
    gtk_container_child_get(GTK_CONTAINER(box), promised.placeholder, "position", &position, nullptr);
    // The same top-level and tooltips as at the promise, so names registered by the build function
    // are found like those of widgets built at once.
    widget_builder b(later.toplevel, later.tooltips);
    GtkWidget *widget = promised.build(b);
    gtk_container_remove(GTK_CONTAINER(box), promised.placeholder);
    widget_builder::pack(box, widget, promised.expand, promised.fill, promised.padding);
    gtk_box_reorder_child(GTK_BOX(box), widget, position);
}

gboolean build_all_later(gpointer data)
{
    auto *later = static_cast<later_widgets *>(data);
    // Returning FALSE removes this source, so its id is cleared first; later_widgets_free would
    // otherwise try to remove a source that is gone.
    later->idle = 0;
    // The picture just drawn goes to the display before the building starts.
    gdk_display_flush(gtk_widget_get_display(later->toplevel));
    // build_now erases the entry it builds, so index 0 is the next one each time. The list is
    // tested afresh on each turn because a build function may itself change it.
    while (!later->pending.empty())
        build_now(*later, 0);
    return FALSE;
}

gboolean on_later_toplevel_map_event(GtkWidget *, GdkEvent *, gpointer data)
{
    // Only notes the fact; the building waits for the expose handler.
    static_cast<later_widgets *>(data)->on_screen = true;
    return FALSE;
}

// The first drawing after the window came on screen is the one the user sees (an earlier one may
// go to a window a window manager has not shown yet): once it is done, the promised widgets come.
gboolean on_later_toplevel_expose_event(GtkWidget *toplevel, GdkEventExpose *, gpointer data)
{
    auto *later = static_cast<later_widgets *>(data);
    // A drawing before the map event is passed over with both handlers left connected, so a later
    // one can still start the building.
    if (!later->on_screen || later->idle)
        return FALSE;
    // One drawing is enough: both handlers go, and their ids are cleared with them.
    g_signal_handler_disconnect(toplevel, later->map_handler);
    g_signal_handler_disconnect(toplevel, later->expose_handler);
    later->map_handler = later->expose_handler = 0;
    // The list may already be empty if widget_build_promised has built everything on demand. An
    // idle source has a lower priority than GTK's own resizing and redrawing, so those go first.
    if (!later->pending.empty())
        later->idle = g_idle_add(build_all_later, later);
    return FALSE;
}

} // namespace

// The common path of the widgets made here: the name makes a widget available to find_widget, and
// showing it at once spares callers a show call. The top-level itself is left hidden, so that a
// half-built window does not appear.
GtkWidget *widget_builder::reg(const char *name, GtkWidget *w)
{
    widget_register(toplevel_, name, w);
    if (w != toplevel_)
        gtk_widget_show(w);
    return w;
}

void widget_builder::tip(GtkWidget *w, const char *text)
{
    gtk_tooltips_set_tip(tooltips_, w, text, nullptr);
}

// The name must have been registered on this top-level beforehand, since the result of the lookup
// goes straight to g_signal_connect.
void widget_builder::connect(const char *name, const char *signal, GCallback handler, gpointer data)
{
    g_signal_connect(find_widget(toplevel_, name), signal, handler, data);
}

void widget_builder::pack(GtkWidget *box, GtkWidget *child, bool expand, bool fill, guint padding)
{
    gtk_box_pack_start(GTK_BOX(box), child, expand, fill, padding);
}

// Children packed from the end run inwards: the first one packed sits outermost.
void widget_builder::pack_end(GtkWidget *box, GtkWidget *child, bool expand, bool fill, guint padding)
{
    gtk_box_pack_end(GTK_BOX(box), child, expand, fill, padding);
}

GtkWidget *widget_builder::hbox(const char *name, gint spacing)
{
    return reg(name, gtk_hbox_new(FALSE, spacing));
}

GtkWidget *widget_builder::vbox(const char *name, gint spacing)
{
    return reg(name, gtk_vbox_new(FALSE, spacing));
}

GtkWidget *widget_builder::label(const char *name, const char *text)
{
    return reg(name, gtk_label_new(text));
}

GtkWidget *widget_builder::label_left(const char *name, const char *text)
{
    GtkWidget *l = label(name, text);
    // 0.0 is the left edge and 0.5 the vertical middle; it shows only where the label gets more
    // room than its text needs.
    gtk_misc_set_alignment(GTK_MISC(l), 0.0f, 0.5f);
    return l;
}

GtkWidget *widget_builder::image(const char *name, const char *stock, GtkIconSize size)
{
    return reg(name, gtk_image_new_from_stock(stock, size));
}

GtkWidget *widget_builder::alignment_padded(const char *name, guint left)
{
    GtkWidget *a = reg(name, gtk_alignment_new(0.5f, 0.5f, 1.0f, 1.0f));
    // The order is top, bottom, left, right, so only the left side is indented. The scales of 1.0
    // above let the child fill all the remaining space.
    gtk_alignment_set_padding(GTK_ALIGNMENT(a), 0, 0, left, 0);
    return a;
}

GtkWidget *widget_builder::labelled_frame(const char *name, const char *label_name, const char *text)
{
    GtkWidget *frame = reg(name, gtk_frame_new(nullptr));
    GtkWidget *frame_label = label(label_name, text);
    // The text is read again as Pango markup, so a literal ampersand or angle bracket in it has to
    // be escaped.
    gtk_label_set_use_markup(GTK_LABEL(frame_label), TRUE);
    gtk_frame_set_label_widget(GTK_FRAME(frame), frame_label);
    return frame;
}

// With a null box the scrolled window is returned unpacked and the caller places it. The child is
// added without a viewport, so it must be a widget that scrolls natively, such as a tree view or
// text view.
GtkWidget *widget_builder::scrolled(const char *name, GtkWidget *box, GtkWidget *child)
{
    GtkWidget *s = reg(name, gtk_scrolled_window_new(nullptr, nullptr));
    gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(s), GTK_POLICY_AUTOMATIC, GTK_POLICY_AUTOMATIC);
    gtk_scrolled_window_set_shadow_type(GTK_SCROLLED_WINDOW(s), GTK_SHADOW_IN);
    gtk_container_add(GTK_CONTAINER(s), child);
    if (box)
        pack(box, s, true, true, 0);
    return s;
}

GtkWidget *widget_builder::tree_view(const char *name, bool list_tooltip)
{
    GtkWidget *t = reg(name, gtk_tree_view_new());
    gtk_tree_view_set_rules_hint(GTK_TREE_VIEW(t), TRUE);
    if (list_tooltip)
        tip(t, _("Right click to interact with this list"));
    return t;
}

GtkWidget *widget_builder::text_view(const char *name, bool editable, const char *tooltip)
{
    GtkWidget *t = reg(name, gtk_text_view_new());
    GtkTextView *view = GTK_TEXT_VIEW(t);
    gtk_text_view_set_editable(view, editable);
    // A read-only view still takes the focus, and a blinking cursor would suggest that typing
    // works.
    if (!editable)
        gtk_text_view_set_cursor_visible(view, FALSE);
    gtk_text_view_set_left_margin(view, 3);
    gtk_text_view_set_right_margin(view, 3);
    if (tooltip)
        tip(t, tooltip);
    return t;
}

// Nests alignment, hbox, then image and label inside the button. The stem names all four: "play"
// gives alignment_play, hbox_play, image_play and label_play. The button must still be empty, as
// it holds a single child.
GtkWidget *widget_builder::image_and_label(GtkWidget *button, const char *stem, const char *stock, const char *text,
                                           guint label_padding)
{
    gchar *names[4] = {g_strconcat("alignment_", stem, nullptr), g_strconcat("hbox_", stem, nullptr),
                       g_strconcat("image_", stem, nullptr), g_strconcat("label_", stem, nullptr)};
    // Scales of 0.0 keep image and text together at their natural size in the middle of a wider
    // button.
    GtkWidget *align = reg(names[0], gtk_alignment_new(0.5f, 0.5f, 0.0f, 0.0f));
    gtk_container_add(GTK_CONTAINER(button), align);
    GtkWidget *box = hbox(names[1], 2);
    gtk_container_add(GTK_CONTAINER(align), box);
    pack(box, image(names[2], stock), false, false, 0);
    // Not label(), which would show the underscore of a mnemonic as text. Inside a button the
    // mnemonic activates that button.
    pack(box, reg(names[3], gtk_label_new_with_mnemonic(text)), false, false, label_padding);
    for (gchar *n : names)
        g_free(n);
    return button;
}

GtkWidget *widget_builder::button_with_image(const char *name, const char *stem, const char *stock, const char *text,
                                             const char *tooltip, guint label_padding)
{
    GtkWidget *b = reg(name, gtk_button_new());
    image_and_label(b, stem, stock, text, label_padding);
    if (tooltip)
        tip(b, tooltip);
    return b;
}

GtkWidget *widget_builder::mnemonic_button(const char *name, const char *text, const char *tooltip)
{
    GtkWidget *b = reg(name, gtk_button_new_with_mnemonic(text));
    tip(b, tooltip);
    return b;
}

GtkWidget *widget_builder::check(const char *name, const char *text, const char *tooltip, bool active)
{
    GtkWidget *c = reg(name, gtk_check_button_new_with_mnemonic(text));
    if (tooltip)
        tip(c, tooltip);
    // Set before the caller gets the widget, so a "toggled" handler connected afterwards does not
    // see this initial change.
    gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(c), active);
    return c;
}

GtkWidget *widget_builder::tab(const char *box_name, const char *image_name, const char *stock,
                               const char *label_name, const char *text, guint label_padding)
{
    GtkWidget *box = hbox(box_name);
    // The image takes the spare width of the tab, while the label keeps its own.
    pack(box, image(image_name, stock), true, true, 0);
    pack(box, label(label_name, text), false, false, label_padding);
    return box;
}

GtkWidget *widget_builder::image_menu_item(const char *name, const char *text, const char *image_name,
                                           const char *stock, const char *tooltip)
{
    GtkWidget *item = reg(name, gtk_image_menu_item_new_with_mnemonic(text));
    gtk_image_menu_item_set_image(GTK_IMAGE_MENU_ITEM(item), image(image_name, stock, GTK_ICON_SIZE_MENU));
    if (tooltip)
        tip(item, tooltip);
    return item;
}

GtkWidget *widget_builder::stock_menu_item(const char *name, const char *stock, GtkAccelGroup *accel,
                                           const char *tooltip)
{
    // GTK adds the stock item's accelerator to accel; the group works only once it is attached to
    // a window.
    GtkWidget *item = reg(name, gtk_image_menu_item_new_from_stock(stock, accel));
    tip(item, tooltip);
    return item;
}

GtkToolItem *widget_builder::tool_button(GtkWidget *toolbar, const char *name, bool menu_button, const char *text,
                                         const char *stock, const char *tooltip)
{
    // The size comes from the toolbar so that the icons match. This image has no name and bypasses
    // reg, hence the explicit show.
    GtkWidget *icon = gtk_image_new_from_stock(stock, gtk_toolbar_get_icon_size(GTK_TOOLBAR(toolbar)));
    gtk_widget_show(icon);
    GtkToolItem *item = menu_button ? gtk_menu_tool_button_new(icon, text) : gtk_tool_button_new(icon, text);
    reg(name, GTK_WIDGET(item));
    // The arrow makes this item wider; a homogeneous item would force that width on the other
    // homogeneous ones.
    if (menu_button)
        gtk_tool_item_set_homogeneous(item, FALSE);
    gtk_tool_item_set_tooltip(item, tooltips_, tooltip, nullptr);
    gtk_toolbar_insert(GTK_TOOLBAR(toolbar), item, -1);
    return item;
}

void widget_builder::tool_separator(GtkWidget *toolbar, const char *name)
{
    GtkToolItem *item = gtk_separator_tool_item_new();
    reg(name, GTK_WIDGET(item));
    gtk_toolbar_insert(GTK_TOOLBAR(toolbar), item, -1);
}

// Puts the placeholder in the box now and queues the build function. It runs after the first
// visible drawing, or earlier if widget_build_promised asks for the name.
void widget_builder::pack_later(GtkWidget *box, GtkWidget *placeholder, const char *name,
                                GtkWidget *(*build)(widget_builder &), bool expand, bool fill, guint padding)
{
    later_widgets *later = later_of(toplevel_);
    if (!later) {
        later = new later_widgets;
        later->toplevel = toplevel_;
        later->tooltips = tooltips_;
        // From here the top-level owns the record and frees it through later_widgets_free.
        g_object_set_data_full(G_OBJECT(toplevel_), later_widgets_key, later, later_widgets_free);
        later->map_handler =
            g_signal_connect(toplevel_, "map_event", G_CALLBACK(on_later_toplevel_map_event), later);
        // Connected after the default handler, so the window's own drawing comes first.
        later->expose_handler =
            g_signal_connect_after(toplevel_, "expose_event", G_CALLBACK(on_later_toplevel_expose_event), later);
    }
    gtk_widget_show(placeholder);
    pack(box, placeholder, expand, fill, padding);
    later->pending.push_back({name, placeholder, build, expand, fill, padding});
}

// True only if the widget was still pending and has been built by this call; false if it was never
// promised or is already built.
bool widget_build_promised(GtkWidget *toplevel, const char *name)
{
    later_widgets *later = later_of(toplevel);
    if (!later)
        return false;
    for (std::size_t i = 0; i < later->pending.size(); ++i)
        if (later->pending[i].name == name) {
            // The erase in build_now shifts the later entries, so the loop must not go on after
            // it.
            build_now(*later, i);
            return true;
        }
    return false;
}

GtkTreeViewColumn *tree_view_column_add(GtkTreeView *view, const char *title, GtkCellRenderer *renderer,
                                        const char *attribute, int model_column, int sort_column)
{
    // Lets code that holds only the renderer find its model column. Column 0 is stored as a null
    // pointer and so reads the same as no data.
    g_object_set_data(G_OBJECT(renderer), renderer_column_key, GINT_TO_POINTER(model_column));
    GtkTreeViewColumn *column =
        gtk_tree_view_column_new_with_attributes(title, renderer, attribute, model_column, nullptr);
    // A negative sort_column leaves the column without sorting by its header.
    if (sort_column >= 0)
        gtk_tree_view_column_set_sort_column_id(column, sort_column);
    gtk_tree_view_append_column(view, column);
    return column;
}

// The menu is registered as its own top-level, so its items are looked up through the menu and not
// through a window.
menu_builder::menu_builder(const char *name) : menu_(gtk_menu_new()), tooltips_(gtk_tooltips_new())
{
    widget_register(menu_, name, menu_);
    widget_register(menu_, "tooltips", tooltips_);
}

// Items appear in the order of the calls. Unlike widget_builder::reg this makes no show call, so
// showing the item and its image is left to the code that uses the menu.
void menu_builder::item(const char *name, const char *text, const char *stock, const char *image_name,
                        const char *tooltip, GCallback handler, gpointer data)
{
    GtkWidget *item = gtk_image_menu_item_new_with_mnemonic(text);
    GtkWidget *image = gtk_image_new_from_stock(stock, GTK_ICON_SIZE_MENU);
    gtk_image_menu_item_set_image(GTK_IMAGE_MENU_ITEM(item), image);
    widget_register(menu_, name, item);
    widget_register(menu_, image_name, image);
    if (tooltip)
        gtk_tooltips_set_tip(tooltips_, item, tooltip, nullptr);
    gtk_container_add(GTK_CONTAINER(menu_), item);
    g_signal_connect(item, "activate", handler, data);
}

void menu_builder::separator(const char *name)
{
    GtkWidget *item = gtk_separator_menu_item_new();
    gtk_widget_set_sensitive(item, FALSE);
    widget_register(menu_, name, item);
    gtk_container_add(GTK_CONTAINER(menu_), item);
}
