/* A second yardstick of the start-up benchmark: a GTK+ 2 window with as many widgets of each
 * kind as the front end's main window (menu bar, toolbar, six notebook pages with their inner
 * notebooks, 39 list columns, six text views, 40 stock images, 134 labels, tooltips), texts of
 * similar lengths and the plain report's first page of text in a fixed-width font, and nothing
 * else: no options file, no scanner list, no models filled. What it takes is what a window of
 * this size costs any GTK+ 2 program. */
#include <gtk/gtk.h>
#include <stdio.h>

/* Builds a window out of small helpers that each return a finished widget, page functions that
   combine them, and a main that stacks menu bar, toolbar, notebook and status bar before showing
   it all. The seed handed down to the helpers picks the words of labels and tips, so each run
   gives the same texts. Shared state is this tooltips object and the buffer inside text_of. main
   must create the object after gtk_init and before the builders run, because with_tip and tool_bar
   use it. The one signal handler connected ends the main loop when the window is destroyed. */
static GtkTooltips *tips;

/* The number of words matters to text_of: its step of 5 shares no factor with 12, so a text of up
   to 12 words repeats none. A count divisible by 5 would make it return to the same few words. */
static const char *const words[] = {"tape", "scanner", "report", "options", "file", "folder",
                                    "loader", "pulse", "program", "console", "repair", "split"};

/* A text of n words, different for each seed. */
static const char *text_of(int seed, int n)
{
    /* One buffer serves all calls, so a result holds only until the next call. Callers pass it
       straight to GTK or a format function, which copies it; two calls among the arguments of one
       function would both show the later text. */
    static char buf[256];
    buf[0] = '\0';
    for (int i = 0; i < n; ++i) {
        if (i)
            g_strlcat(buf, " ", sizeof buf);
        /* Seed 1 with two words takes index 7, then 12 % 12 = 0, which gives "Pulse tape" once the
           first letter is raised. The start depends on the seed modulo 12, and g_strlcat cuts a
           text too long for the buffer instead of writing past it. */
        g_strlcat(buf, words[(seed * 7 + i * 5) % G_N_ELEMENTS(words)], sizeof buf);
    }
    /* With n of 0 the buffer is empty and stays so. */
    if (buf[0])
        buf[0] = g_ascii_toupper(buf[0]);
    return buf;
}

/* The one flag sets both expand and fill: a child either takes a share of the spare room and fills
   it, or keeps its requested size along the box. */
static void pack(GtkWidget *box, GtkWidget *child, gboolean expand)
{
    gtk_box_pack_start(GTK_BOX(box), child, expand, expand, 2);
}

/* Returns the widget it was given, so that a call can be nested inside pack or scrolled. It reuses
   the text_of buffer, so a label text made before must already have been copied into its widget. */
static GtkWidget *with_tip(GtkWidget *w, int seed)
{
    gtk_tooltips_set_tip(tips, w, text_of(seed, 9), NULL);
    return w;
}

/* A button made as the front end makes its buttons: alignment > box > stock image and label. */
static GtkWidget *image_button(GtkWidget *button, const char *stock, int seed)
{
    /* Scales of 0 keep the image and label at their own size in the middle of the button, however
       far the button is stretched. */
    GtkWidget *align = gtk_alignment_new(0.5f, 0.5f, 0.0f, 0.0f);
    GtkWidget *box = gtk_hbox_new(FALSE, 2);
    gtk_container_add(GTK_CONTAINER(button), align);
    gtk_container_add(GTK_CONTAINER(align), box);
    pack(box, gtk_image_new_from_stock(stock, GTK_ICON_SIZE_BUTTON), FALSE);
    pack(box, gtk_label_new_with_mnemonic(text_of(seed, 2)), FALSE);
    return with_tip(button, seed);
}

/* The child is added without a viewport, so it has to be a widget that scrolls by itself, as the
   tree views and text views passed here do. */
static GtkWidget *scrolled(GtkWidget *child)
{
    GtkWidget *s = gtk_scrolled_window_new(NULL, NULL);
    gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(s), GTK_POLICY_AUTOMATIC, GTK_POLICY_AUTOMATIC);
    gtk_scrolled_window_set_shadow_type(GTK_SCROLLED_WINDOW(s), GTK_SHADOW_IN);
    gtk_container_add(GTK_CONTAINER(s), child);
    return s;
}

static GtkWidget *list(int columns, int seed)
{
    /* A single string column and no rows: however many columns the view shows, they all read and
       sort by model column 0. */
    GtkListStore *store = gtk_list_store_new(1, G_TYPE_STRING);
    GtkWidget *view = gtk_tree_view_new_with_model(GTK_TREE_MODEL(store));
    /* The view holds its own reference, so dropping this one leaves the store to be freed together
       with the view. */
    g_object_unref(store);
    gtk_tree_view_set_rules_hint(GTK_TREE_VIEW(view), TRUE);
    for (int i = 0; i < columns; ++i) {
        /* Titles alternate between one and two words, through 1 + i % 2. */
        GtkTreeViewColumn *column = gtk_tree_view_column_new_with_attributes(
            text_of(seed + i, 1 + i % 2), gtk_cell_renderer_text_new(), "text", 0, NULL);
        gtk_tree_view_column_set_sort_column_id(column, 0);
        gtk_tree_view_append_column(GTK_TREE_VIEW(view), column);
    }
    return scrolled(with_tip(view, seed));
}

static GtkWidget *text_view(const char *text)
{
    GtkWidget *view = gtk_text_view_new();
    gtk_text_view_set_editable(GTK_TEXT_VIEW(view), FALSE);
    gtk_text_view_set_cursor_visible(GTK_TEXT_VIEW(view), FALSE);
    gtk_text_view_set_pixels_above_lines(GTK_TEXT_VIEW(view), 2);
    gtk_text_view_set_pixels_below_lines(GTK_TEXT_VIEW(view), 2);
    PangoFontDescription *font = pango_font_description_from_string("monospace 9");
    gtk_widget_modify_font(view, font);
    /* The widget has copied the description by now, so it is freed here. */
    pango_font_description_free(font);
    /* The length of -1 means text ends at its zero byte. The buffer copies it, which lets
       report_page free its string right afterwards. */
    gtk_text_buffer_set_text(gtk_text_view_get_buffer(GTK_TEXT_VIEW(view)), text, -1);
    return scrolled(view);
}

static GtkWidget *tab(const char *stock, int seed)
{
    GtkWidget *box = gtk_hbox_new(FALSE, 0);
    pack(box, gtk_image_new_from_stock(stock, GTK_ICON_SIZE_BUTTON), TRUE);
    pack(box, gtk_label_new(text_of(seed, 1)), FALSE);
    return box;
}

static GtkWidget *checks(int count, int seed)
{
    GtkWidget *box = gtk_vbox_new(FALSE, 2);
    /* Label lengths run from 6 to 12 words and start again: with 15 boxes, i = 6 gives 12 words
       and i = 7 gives 6 again. */
    for (int i = 0; i < count; ++i)
        pack(box, with_tip(gtk_check_button_new_with_mnemonic(text_of(seed + i, 6 + i % 7)), seed + i), FALSE);
    return box;
}

static GtkWidget *labels_table(int rows, int seed)
{
    GtkWidget *table = gtk_table_new(rows, 2, FALSE);
    for (int i = 0; i < rows; ++i) {
        gtk_table_attach_defaults(GTK_TABLE(table), gtk_label_new(text_of(seed + i, 2)), 0, 1, i, i + 1);
        gtk_table_attach_defaults(GTK_TABLE(table), gtk_label_new("0"), 1, 2, i, i + 1);
    }
    return table;
}

static GtkWidget *report_page(void)
{
    /* Collects 26 lines of ten words; each is formatted into the string before the next text_of
       call overwrites the shared buffer. */
    GString *notes = g_string_new(NULL);
    for (int i = 0; i < 26; ++i)
        g_string_append_printf(notes, " - %s.\n", text_of(i, 10));
    GtkWidget *book = gtk_notebook_new();
    gtk_notebook_set_tab_pos(GTK_NOTEBOOK(book), GTK_POS_BOTTOM);
    gtk_notebook_append_page(GTK_NOTEBOOK(book), text_view(notes->str), gtk_label_new("Plain"));
    g_string_free(notes, TRUE);

    GtkWidget *interactive = gtk_vbox_new(FALSE, 0);
    pack(interactive, list(19, 1), TRUE);
    GtkWidget *bar = gtk_drawing_area_new();
    /* A drawing area asks for almost no room of its own, so the height is fixed at 16 pixels,
       while -1 leaves the width to the box. */
    gtk_widget_set_size_request(bar, -1, 16);
    pack(interactive, bar, FALSE);
    GtkWidget *summary = gtk_hbox_new(FALSE, 0);
    pack(interactive, summary, FALSE);
    pack(summary, image_button(gtk_button_new(), GTK_STOCK_SAVE_AS, 3), FALSE);
    for (int i = 0; i < 3; ++i) {
        pack(summary, gtk_label_new(text_of(i, 2)), FALSE);
        pack(summary, gtk_image_new_from_stock(GTK_STOCK_NO, GTK_ICON_SIZE_BUTTON), FALSE);
    }
    pack(summary, gtk_vseparator_new(), FALSE);
    pack(summary, gtk_progress_bar_new(), FALSE);
    gtk_notebook_append_page(GTK_NOTEBOOK(book), interactive, gtk_label_new("Interactive"));
    gtk_notebook_append_page(GTK_NOTEBOOK(book), list(2, 2), gtk_label_new("File types"));
    return book;
}

static GtkWidget *scanners_page(void)
{
    GtkWidget *page = gtk_vbox_new(FALSE, 0);
    GtkWidget *upper = gtk_hbox_new(FALSE, 0);
    pack(page, upper, TRUE);
    pack(upper, list(4, 4), TRUE);
    GtkWidget *rotated = gtk_vbox_new(FALSE, 0);
    pack(upper, rotated, FALSE);
    /* The labels are turned to read upwards. Only the middle one expands, which holds the first at
       the top and the third at the bottom. */
    for (int i = 0; i < 3; ++i) {
        GtkWidget *l = gtk_label_new(text_of(i + 5, 3));
        gtk_label_set_angle(GTK_LABEL(l), 90);
        pack(rotated, l, i == 1);
    }
    pack(upper, gtk_vscale_new_with_range(0, 10, 1), FALSE);
    GtkWidget *lower = gtk_hbox_new(FALSE, 0);
    pack(page, lower, FALSE);
    /* image_button takes a ready-made button so that a check button can have the same contents as
       a plain one. */
    pack(lower, image_button(gtk_check_button_new(), GTK_STOCK_DELETE, 6), TRUE);
    pack(lower, image_button(gtk_button_new(), GTK_STOCK_APPLY, 7), FALSE);
    pack(lower, image_button(gtk_button_new(), GTK_STOCK_CANCEL, 8), FALSE);
    return page;
}

static GtkWidget *options_page(void)
{
    GtkWidget *page = gtk_vbox_new(FALSE, 0);
    GtkWidget *all = gtk_hbox_new(FALSE, 0);
    pack(page, all, TRUE);
    GtkWidget *frame = gtk_frame_new(NULL);
    /* The frame is made without a title and given this label instead, because gtk_frame_new takes
       plain text and the bold needs markup. */
    GtkWidget *title = gtk_label_new(NULL);
    gtk_label_set_markup(GTK_LABEL(title), "<b> Console options </b>");
    gtk_frame_set_label_widget(GTK_FRAME(frame), title);
    GtkWidget *inside = gtk_vbox_new(FALSE, 0);
    gtk_container_add(GTK_CONTAINER(frame), inside);
    GtkWidget *scale_row = gtk_hbox_new(FALSE, 0);
    pack(inside, scale_row, FALSE);
    pack(scale_row, gtk_label_new("Read tolerance:"), FALSE);
    pack(scale_row, gtk_hscale_new_with_range(0, 15, 1), TRUE);
    pack(scale_row, image_button(gtk_button_new(), GTK_STOCK_GOTO_LAST, 9), FALSE);
    pack(inside, checks(15, 10), FALSE);
    GtkWidget *left = gtk_vbox_new(FALSE, 0);
    pack(left, frame, TRUE);
    pack(left, checks(1, 30), FALSE);
    pack(all, left, TRUE);
    GtkWidget *buttons = gtk_vbox_new(FALSE, 3);
    pack(all, buttons, FALSE);
    pack(buttons, image_button(gtk_button_new(), GTK_STOCK_UNDO, 11), FALSE);
    pack(buttons, image_button(gtk_button_new(), GTK_STOCK_SELECT_FONT, 12), FALSE);
    pack(buttons, image_button(gtk_button_new(), GTK_STOCK_SAVE, 13), FALSE);
    pack(page, gtk_hseparator_new(), FALSE);
    GtkWidget *picker = gtk_hbox_new(FALSE, 0);
    pack(page, picker, FALSE);
    pack(picker, gtk_label_new("Console location:"), FALSE);
    pack(picker, gtk_combo_box_new_text(), TRUE);
    pack(picker, gtk_label_new("Additional parameters:"), FALSE);
    GtkWidget *params = gtk_combo_box_entry_new_text();
    /* This only adds a choice to the drop-down list; the entry itself stays empty, as no item is
       made active. */
    gtk_combo_box_append_text(GTK_COMBO_BOX(params), "-20");
    pack(picker, params, TRUE);
    return page;
}

static GtkWidget *prg_page(void)
{
    GtkWidget *paned = gtk_hpaned_new();
    GtkWidget *left = gtk_vbox_new(FALSE, 0);
    pack(left, list(1, 14), TRUE);
    pack(left, gtk_label_new(text_of(15, 6)), FALSE);
    pack(left, gtk_progress_bar_new(), FALSE);
    /* Both panes share a change in width (resize TRUE), and neither can be dragged smaller than
       its contents ask for (shrink FALSE). */
    gtk_paned_pack1(GTK_PANED(paned), left, TRUE, FALSE);
    GtkWidget *views = gtk_notebook_new();
    const char *stocks[] = {GTK_STOCK_FIND, GTK_STOCK_EXECUTE, GTK_STOCK_EDIT};
    /* The offsets 16, 19 and 22 lie three apart, one for each pass, so headings, check buttons and
       tabs use separate seeds. */
    for (int i = 0; i < 3; ++i) {
        GtkWidget *v = gtk_vbox_new(FALSE, 0);
        GtkWidget *row = gtk_hbox_new(FALSE, 0);
        pack(v, row, FALSE);
        pack(row, gtk_label_new(text_of(16 + i, 2)), FALSE);
        GtkWidget *entry = gtk_entry_new();
        gtk_entry_set_text(GTK_ENTRY(entry), "none yet");
        pack(row, entry, TRUE);
        pack(row, gtk_check_button_new_with_label(text_of(19 + i, 2)), FALSE);
        pack(v, text_view("Nothing yet to show here..."), TRUE);
        gtk_notebook_append_page(GTK_NOTEBOOK(views), v, tab(stocks[i], 22 + i));
    }
    gtk_paned_pack2(GTK_PANED(paned), views, TRUE, FALSE);
    return paned;
}

static GtkWidget *tools_page(void)
{
    GtkWidget *tools = gtk_notebook_new();
    /* Entry 0 is the analysis tab, 1 and 2 are used by the loop over t, and 3 is the repair tab. */
    const char *stocks[] = {GTK_STOCK_ZOOM_FIT, GTK_STOCK_CUT, GTK_STOCK_EDIT, GTK_STOCK_CONVERT};
    /* Analysis: a plot with its scroll bars, layout choices and a table of values. */
    GtkWidget *analysis = gtk_hbox_new(FALSE, 0);
    GtkWidget *plot = gtk_table_new(2, 2, FALSE);
    gtk_table_attach_defaults(GTK_TABLE(plot), gtk_drawing_area_new(), 0, 1, 0, 1);
    /* GTK_FILL without GTK_EXPAND keeps the bars at their own thickness, so the drawing area,
       attached with the defaults, takes the spare room. The NULL adjustments leave the bars
       unconnected to the plot. */
    gtk_table_attach(GTK_TABLE(plot), gtk_vscrollbar_new(NULL), 1, 2, 0, 1, GTK_FILL, GTK_FILL, 0, 0);
    gtk_table_attach(GTK_TABLE(plot), gtk_hscrollbar_new(NULL), 0, 1, 1, 2, GTK_FILL, GTK_FILL, 0, 0);
    pack(analysis, plot, TRUE);
    GtkWidget *side = gtk_vbox_new(FALSE, 0);
    pack(analysis, side, FALSE);
    pack(side, image_button(gtk_button_new(), GTK_STOCK_REFRESH, 26), FALSE);
    /* NULL starts a new group; the second button joins it through this widget, so that choosing
       one releases the other. */
    GtkWidget *radio = gtk_radio_button_new_with_label(NULL, "Horizontal");
    pack(side, radio, FALSE);
    pack(side, gtk_radio_button_new_with_label_from_widget(GTK_RADIO_BUTTON(radio), "Vertical"), FALSE);
    gtk_notebook_append_page(GTK_NOTEBOOK(tools), analysis, tab(stocks[0], 27));
    /* Split and editor: a list of the report's columns and buttons. */
    for (int t = 0; t < 2; ++t) {
        GtkWidget *box = gtk_hbox_new(FALSE, 0);
        pack(box, list(4, 28 + t), TRUE);
        GtkWidget *buttons = gtk_vbox_new(FALSE, 0);
        pack(box, buttons, FALSE);
        /* Seeds run from 30 to 32 in the first box and from 33 to 35 in the second; the tabs
           follow with 36 and 37. */
        for (int i = 0; i < 3; ++i)
            pack(buttons, image_button(gtk_button_new(), GTK_STOCK_APPLY, 30 + t * 3 + i), FALSE);
        gtk_notebook_append_page(GTK_NOTEBOOK(tools), box, tab(stocks[1 + t], 36 + t));
    }
    /* Repair: a list, a table of values, an expander with a text view and radio buttons. */
    GtkWidget *repair = gtk_vbox_new(FALSE, 0);
    GtkWidget *top = gtk_hbox_new(FALSE, 0);
    pack(repair, top, TRUE);
    pack(top, list(1, 38), TRUE);
    pack(top, labels_table(9, 39), FALSE);
    GtkWidget *controls = gtk_hbox_new(FALSE, 0);
    pack(repair, controls, FALSE);
    for (int i = 0; i < 3; ++i)
        pack(controls, image_button(gtk_button_new(), GTK_STOCK_GO_FORWARD, 51 + i), FALSE);
    GtkWidget *method = gtk_radio_button_new_with_label(NULL, "Overwrite");
    pack(controls, method, FALSE);
    pack(controls, gtk_radio_button_new_with_label_from_widget(GTK_RADIO_BUTTON(method), "Reconstruct"), FALSE);
    pack(controls, gtk_check_button_new_with_label(text_of(56, 3)), FALSE);
    for (int i = 0; i < 5; ++i)
        pack(controls, gtk_label_new(text_of(57 + i, 1)), FALSE);
    GtkWidget *expander = gtk_expander_new(text_of(62, 2));
    /* An expander starts closed, so this view exists and is counted but is not on the screen until
       it is opened. */
    gtk_container_add(GTK_CONTAINER(expander), text_view(""));
    pack(repair, expander, FALSE);
    gtk_notebook_append_page(GTK_NOTEBOOK(tools), repair, tab(stocks[3], 63));
    return tools;
}

static GtkWidget *menu_bar(GtkAccelGroup *accel)
{
    GtkWidget *bar = gtk_menu_bar_new();
    /* In each row the first name is the image of the menu title and the other two are its entries,
       which is why the inner loop starts at 1. The stock entries put their shortcut keys into
       accel, which main attaches to the window. */
    const char *stocks[][3] = {{GTK_STOCK_FLOPPY, GTK_STOCK_OPEN, GTK_STOCK_QUIT},
                               {GTK_STOCK_HELP, GTK_STOCK_INFO, GTK_STOCK_ABOUT}};
    for (int m = 0; m < 2; ++m) {
        GtkWidget *item = gtk_image_menu_item_new_with_mnemonic(m ? "_Help" : "_File");
        gtk_image_menu_item_set_image(GTK_IMAGE_MENU_ITEM(item),
                                      gtk_image_new_from_stock(stocks[m][0], GTK_ICON_SIZE_MENU));
        gtk_container_add(GTK_CONTAINER(bar), item);
        GtkWidget *menu = gtk_menu_new();
        gtk_menu_item_set_submenu(GTK_MENU_ITEM(item), menu);
        for (int i = 1; i < 3; ++i)
            gtk_container_add(GTK_CONTAINER(menu), gtk_image_menu_item_new_from_stock(stocks[m][i], accel));
    }
    return bar;
}

static GtkWidget *tool_bar(void)
{
    GtkWidget *bar = gtk_toolbar_new();
    gtk_toolbar_set_style(GTK_TOOLBAR(bar), GTK_TOOLBAR_BOTH);
    const char *stocks[] = {GTK_STOCK_OPEN, GTK_STOCK_DIRECTORY, GTK_STOCK_EXECUTE, GTK_STOCK_CLEAR,
                            GTK_STOCK_CONVERT, GTK_STOCK_MEDIA_RECORD};
    for (int i = 0; i < 6; ++i) {
        /* Separators go before the third and the fifth button, giving three groups of two;
           position -1 appends. */
        if (i == 2 || i == 4)
            gtk_toolbar_insert(GTK_TOOLBAR(bar), gtk_separator_tool_item_new(), -1);
        GtkWidget *icon = gtk_image_new_from_stock(stocks[i], GTK_ICON_SIZE_LARGE_TOOLBAR);
        /* The last two buttons have a drop-down arrow, but no menu is set for them. */
        GtkToolItem *item = i >= 4 ? gtk_menu_tool_button_new(icon, text_of(64 + i, 1))
                                   : gtk_tool_button_new(icon, text_of(64 + i, 1));
        gtk_tool_item_set_tooltip(item, tips, text_of(70 + i, 8), NULL);
        gtk_toolbar_insert(GTK_TOOLBAR(bar), item, -1);
    }
    return bar;
}

/* Walks the tree depth first, starting with the widget given. gtk_container_forall also visits the
   children a container makes for itself, such as the scroll bars of a scrolled window, which
   gtk_container_foreach would skip. */
static void count_widgets(GtkWidget *w, gpointer counts)
{
    const char *name = G_OBJECT_TYPE_NAME(w);
    /* The count is stored in the pointer itself: a missing name looks up as NULL, which reads as
       0, so the first widget of a type stores 1. The key is the type system's own string, so it is
       neither copied nor freed. */
    g_hash_table_insert(counts, (gpointer)name, GINT_TO_POINTER(GPOINTER_TO_INT(g_hash_table_lookup(counts, name)) + 1));
    if (GTK_IS_CONTAINER(w))
        gtk_container_forall(GTK_CONTAINER(w), count_widgets, counts);
}

static void print_count(gpointer name, gpointer count, gpointer unused)
{
    (void)unused;
    printf("%5d %s\n", GPOINTER_TO_INT(count), (const char *)name);
}

int main(int argc, char **argv)
{
    gtk_init(&argc, &argv);
    tips = gtk_tooltips_new();
    GtkWidget *window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_title(GTK_WINDOW(window), "Widget census");
    gtk_window_set_position(GTK_WINDOW(window), GTK_WIN_POS_CENTER);
    gtk_window_set_default_size(GTK_WINDOW(window), 640, 400);
    GtkAccelGroup *accel = gtk_accel_group_new();
    gtk_window_add_accel_group(GTK_WINDOW(window), accel);
    GtkWidget *top = gtk_vbox_new(FALSE, 0);
    gtk_container_add(GTK_CONTAINER(window), top);
    pack(top, menu_bar(accel), FALSE);
    pack(top, tool_bar(), FALSE);
    GtkWidget *book = gtk_notebook_new();
    pack(top, book, TRUE);
    /* Each function matches the stock image at the same index. The sixth image belongs to the text
       page added after the loop, so a page inserted here needs its image at the same place. */
    GtkWidget *(*pages[])(void) = {report_page, scanners_page, options_page, prg_page, tools_page};
    const char *stocks[] = {GTK_STOCK_EDIT, GTK_STOCK_YES, GTK_STOCK_PREFERENCES, GTK_STOCK_EXECUTE,
                            GTK_STOCK_DIALOG_INFO, GTK_STOCK_INDEX};
    for (int i = 0; i < 5; ++i)
        gtk_notebook_append_page(GTK_NOTEBOOK(book), pages[i](), tab(stocks[i], 80 + i));
    gtk_notebook_append_page(GTK_NOTEBOOK(book), text_view("Environment:\n   HOME: /home\n"), tab(stocks[5], 85));
    GtkWidget *status = gtk_statusbar_new();
    gtk_statusbar_push(GTK_STATUSBAR(status), 0, " No file attached");
    pack(top, status, FALSE);
    g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), NULL);
    gtk_widget_show_all(window);
    /* Being set is enough, even to an empty value. The counts are printed in the hash table's
       order, which is not sorted, and the program ends without entering the main loop. */
    if (g_getenv("WIDGET_CENSUS_COUNT")) {
        /* How many widgets of each kind, to hold against the front end's window. */
        GHashTable *counts = g_hash_table_new(g_str_hash, g_str_equal);
        count_widgets(window, counts);
        g_hash_table_foreach(counts, print_count, NULL);
        return 0;
    }
    gtk_main();
    return 0;
}
