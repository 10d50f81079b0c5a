// The main window, built in code: every widget registered on the window under its name,
// in its initial state, and the window's signal table.
#include "shell/app_state.h"
#include "shell/i18n.h"
#include "shell/menus.h"
#include "shell/signal_handlers.h"
#include "shell/ui_helpers.h"

namespace {

// The window and tooltips being built; only valid inside mainwindow_build().
GtkWidget *window;
// Shared by tip and tool_button, so it has to exist before the first builder runs.
GtkTooltips *tooltips;

// Registers w under name on the window and shows it (the window shows itself later).
GtkWidget *reg(const char *name, GtkWidget *w)
{
    // The names given here are the ones connect and find_widget look up, so a renamed widget also
    // needs its entry in connect_signals changed. The static window has to be set before the first
    // call.
    widget_register(window, name, w);
    // Showing the window itself here would put it on screen while it is still empty.
    if (w != window)
        gtk_widget_show(w);
    return w;
}

// The last argument is the private help text, which is not used. A tool item needs
// gtk_tool_item_set_tooltip instead and does not go through here.
void tip(GtkWidget *w, const char *text)
{
    gtk_tooltips_set_tip(tooltips, w, text, nullptr);
}

// Children appear from the left or the top in the order of the calls. With expand the child gets a
// share of the spare room; with fill it grows into that share instead of being centred in it.
void pack(GtkWidget *box, GtkWidget *child, bool expand, bool fill, guint padding)
{
    gtk_box_pack_start(GTK_BOX(box), child, expand, fill, padding);
}

// The first child packed this way sits at the far right or bottom and each later one goes before
// it, so such calls read in the reverse of the order on screen.
void pack_end(GtkWidget *box, GtkWidget *child, bool expand, bool fill, guint padding)
{
    gtk_box_pack_end(GTK_BOX(box), child, expand, fill, padding);
}

// Not homogeneous: children keep their own widths instead of all taking the width of the widest.
GtkWidget *hbox(const char *name, gint spacing = 0)
{
    return reg(name, gtk_hbox_new(FALSE, spacing));
}

GtkWidget *vbox(const char *name, gint spacing = 0)
{
    return reg(name, gtk_vbox_new(FALSE, spacing));
}

// The text is taken literally: an underscore is shown and does not mark a shortcut key.
GtkWidget *label(const char *name, const char *text)
{
    return reg(name, gtk_label_new(text));
}

// Alignment 0 puts the text at the left and 0.5 keeps it vertically centred. The difference shows
// only where the label is given more room than its text needs.
GtkWidget *label_left(const char *name, const char *text)
{
    GtkWidget *l = label(name, text);
    gtk_misc_set_alignment(GTK_MISC(l), 0.0f, 0.5f);
    return l;
}

// The default size suits buttons and tabs. Menu items pass the smaller menu size.
GtkWidget *image(const char *name, const char *stock, GtkIconSize size = GTK_ICON_SIZE_BUTTON)
{
    return reg(name, gtk_image_new_from_stock(stock, size));
}

// A scrolled window holding child, packed with expand and fill into box.
GtkWidget *scrolled(const char *name, GtkWidget *box, GtkWidget *child)
{
    // The children passed in are tree views and text views, which scroll by themselves and can be
    // added directly. A widget without that ability would need a viewport around it.
    GtkWidget *s = reg(name, gtk_scrolled_window_new(nullptr, nullptr));
    gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(s), GTK_POLICY_AUTOMATIC, GTK_POLICY_AUTOMATIC);
    gtk_scrolled_window_set_shadow_type(GTK_SCROLLED_WINDOW(s), GTK_SHADOW_IN);
    gtk_container_add(GTK_CONTAINER(s), child);
    // Without a box the scrolled window is returned unparented, for the caller to use as a
    // notebook page.
    if (box)
        pack(box, s, true, true, 0);
    return s;
}

// Creates an empty view: the columns and the model are not set here. Pass false for a list that
// has no context menu, so that the tooltip does not promise one.
GtkWidget *tree_view(const char *name, bool list_tooltip = true)
{
    GtkWidget *t = reg(name, gtk_tree_view_new());
    gtk_tree_view_set_rules_hint(GTK_TREE_VIEW(t), TRUE);
    if (list_tooltip)
        tip(t, _("Right click to interact with this list"));
    return t;
}

GtkWidget *text_view(const char *name, bool editable, const char *tooltip)
{
    GtkWidget *t = reg(name, gtk_text_view_new());
    GtkTextView *view = GTK_TEXT_VIEW(t);
    gtk_text_view_set_editable(view, editable);
    // A blinking cursor would suggest that a read-only text can be typed into. Selecting and
    // copying still work without it.
    if (!editable)
        gtk_text_view_set_cursor_visible(view, FALSE);
    gtk_text_view_set_left_margin(view, 3);
    gtk_text_view_set_right_margin(view, 3);
    if (tooltip)
        tip(t, tooltip);
    return t;
}

// Fills button with a centred alignment > box (spacing 2) > stock image and mnemonic label,
// registered as alignment_<stem>, hbox_<stem>, image_<stem> and label_<stem>.
GtkWidget *image_and_label(GtkWidget *button, const char *stem, const char *stock, const char *text,
                           guint label_padding = 0)
{
    // For the stem "options_font" this gives alignment_options_font, hbox_options_font,
    // image_options_font and label_options_font. The strings are freed before the function
    // returns, so widget_register must not keep the pointers.
    gchar *names[4] = {g_strconcat("alignment_", stem, nullptr), g_strconcat("hbox_", stem, nullptr),
                       g_strconcat("image_", stem, nullptr), g_strconcat("label_", stem, nullptr)};
    // A scale of 0 in both directions keeps the content at its natural size, centred in the button
    // however far the button is stretched.
    GtkWidget *align = reg(names[0], gtk_alignment_new(0.5f, 0.5f, 0.0f, 0.0f));
    gtk_container_add(GTK_CONTAINER(button), align);
    GtkWidget *box = hbox(names[1], 2);
    gtk_container_add(GTK_CONTAINER(align), box);
    pack(box, image(names[2], stock), false, false, 0);
    // The label has no mnemonic widget of its own; GTK then activates the button around it when
    // the underlined key is pressed. That also works for the check buttons filled this way.
    pack(box, reg(names[3], gtk_label_new_with_mnemonic(text)), false, false, label_padding);
    for (gchar *n : names)
        g_free(n);
    return button;
}

// The name and the stem are separate because they do not match everywhere:
// button_cbm_file_repair_fix_all has the stem cbm_file_repair_repair_all. A null tooltip leaves
// the button without one.
GtkWidget *button_with_image(const char *name, const char *stem, const char *stock, const char *text,
                             const char *tooltip, guint label_padding = 0)
{
    GtkWidget *b = reg(name, gtk_button_new());
    image_and_label(b, stem, stock, text, label_padding);
    if (tooltip)
        tip(b, tooltip);
    return b;
}

GtkWidget *mnemonic_button(const char *name, const char *text, const char *tooltip)
{
    GtkWidget *b = reg(name, gtk_button_new_with_mnemonic(text));
    tip(b, tooltip);
    return b;
}

// The starting state is set here, before connect_signals has run, so no toggled handler is called
// for it.
GtkWidget *check(const char *name, const char *text, const char *tooltip, bool active)
{
    GtkWidget *c = reg(name, gtk_check_button_new_with_mnemonic(text));
    if (tooltip)
        tip(c, tooltip);
    gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(c), active);
    return c;
}

// A notebook tab: a box with a stock image (expand, fill) and a label.
GtkWidget *tab(const char *box_name, const char *image_name, const char *stock, const char *label_name,
               const char *text, guint label_padding)
{
    // A tab label is not shown along with its page, so each part has to be shown separately; reg
    // does that. The image takes the spare room and the text keeps its own width.
    GtkWidget *box = hbox(box_name);
    pack(box, image(image_name, stock), true, true, 0);
    pack(box, label(label_name, text), false, false, label_padding);
    return box;
}

// The child fills the whole area apart from the left padding, which indents it under a heading or
// under the option it depends on.
GtkWidget *alignment_padded(const char *name, guint left)
{
    GtkWidget *a = reg(name, gtk_alignment_new(0.5f, 0.5f, 1.0f, 1.0f));
    gtk_alignment_set_padding(GTK_ALIGNMENT(a), 0, 0, left, 0);
    return a;
}

// For entries that have no fitting stock text: the label comes from the catalogue and a stock icon
// is added to it. Whether menus show icons at all is a GTK setting of the user.
GtkWidget *image_menu_item(const char *name, const char *text, const char *image_name, const char *stock,
                           const char *tooltip)
{
    GtkWidget *item = reg(name, gtk_image_menu_item_new_with_mnemonic(text));
    gtk_image_menu_item_set_image(GTK_IMAGE_MENU_ITEM(item), image(image_name, stock, GTK_ICON_SIZE_MENU));
    if (tooltip)
        tip(item, tooltip);
    return item;
}

// Label, icon and shortcut key all come from the stock item. The shortcut works only when accel is
// attached to the window, which mainwindow_build does beforehand.
GtkWidget *stock_menu_item(const char *name, const char *stock, GtkAccelGroup *accel, const char *tooltip)
{
    GtkWidget *item = reg(name, gtk_image_menu_item_new_from_stock(stock, accel));
    tip(item, tooltip);
    return item;
}

GtkToolItem *tool_button(GtkWidget *toolbar, const char *name, bool menu_button, const char *text,
                         const char *stock, const char *tooltip)
{
    // The icon size is asked of the toolbar, so it follows the user's toolbar setting. The icon is
    // not registered, so it has to be shown by hand.
    GtkWidget *icon = gtk_image_new_from_stock(stock, gtk_toolbar_get_icon_size(GTK_TOOLBAR(toolbar)));
    gtk_widget_show(icon);
    GtkToolItem *item = menu_button ? gtk_menu_tool_button_new(icon, text) : gtk_tool_button_new(icon, text);
    reg(name, GTK_WIDGET(item));
    // The arrow makes these items wider. Taking them out of the homogeneous group keeps the plain
    // buttons from being stretched to the same width.
    if (menu_button)
        gtk_tool_item_set_homogeneous(item, FALSE);
    // Tool items take their tooltip through their own function, because the item itself is only a
    // container around the real button.
    gtk_tool_item_set_tooltip(item, tooltips, tooltip, nullptr);
    // Position -1 appends, so the toolbar shows the items in the order of the calls.
    gtk_toolbar_insert(GTK_TOOLBAR(toolbar), item, -1);
    return item;
}

void tool_separator(GtkWidget *toolbar, const char *name)
{
    GtkToolItem *item = gtk_separator_tool_item_new();
    reg(name, GTK_WIDGET(item));
    gtk_toolbar_insert(GTK_TOOLBAR(toolbar), item, -1);
}

// Finds the widget by name on the static window, so the widget has to be registered first and
// window still set. User data is null for every signal, so handlers reach the program's state by
// other means. GLib treats an underscore and a dash in a signal name as the same.
void connect(const char *name, const char *signal, GCallback handler)
{
    g_signal_connect(find_widget(window, name), signal, handler, nullptr);
}

GtkWidget *build_menubar(GtkAccelGroup *accel)
{
    GtkWidget *bar = reg("menubar_main", gtk_menu_bar_new());

    GtkWidget *file = image_menu_item("menuitem_file", _("_File"), "image_menuitem_file", GTK_STOCK_FLOPPY, nullptr);
    gtk_container_add(GTK_CONTAINER(bar), file);
    // reg calls gtk_widget_show on the menu, but that does not pop it up; GTK opens it when its
    // item is activated.
    GtkWidget *file_menu = reg("menuitem_file_menu", gtk_menu_new());
    gtk_menu_item_set_submenu(GTK_MENU_ITEM(file), file_menu);
    // These two take their shortcut keys from accel. The items of the help menu have only
    // mnemonics, which work while the menu is open.
    gtk_container_add(GTK_CONTAINER(file_menu),
                      stock_menu_item("menuitem_file_open", GTK_STOCK_OPEN, accel,
                                      _("Attach a file to test, clean, convert, or record")));
    gtk_container_add(GTK_CONTAINER(file_menu),
                      stock_menu_item("menuitem_file_quit", GTK_STOCK_QUIT, accel, _("Leave program")));

    GtkWidget *help = image_menu_item("menuitem_help", _("_Help"), "image_menuitem_help", GTK_STOCK_HELP, nullptr);
    gtk_container_add(GTK_CONTAINER(bar), help);
    GtkWidget *help_menu = reg("menuitem_help_menu", gtk_menu_new());
    gtk_menu_item_set_submenu(GTK_MENU_ITEM(help), help_menu);
    gtk_container_add(GTK_CONTAINER(help_menu),
                      image_menu_item("menuitem_help_about", _("_About"), "image_menuitem_help_about",
                                      GTK_STOCK_INFO, _("Show program credits")));
    gtk_container_add(GTK_CONTAINER(help_menu),
                      image_menu_item("menuitem_help_release_notes", _("_Release notes"),
                                      "image_menuitem_help_release_notes", GTK_STOCK_ABOUT,
                                      _("Show release notes")));
    return bar;
}

// The icons have their text below them. Convert and Record are split buttons: the main part emits
// clicked and the arrow opens a menu. No menu is set here, and GTK keeps the arrow insensitive
// until one is.
GtkWidget *build_toolbar()
{
    GtkWidget *bar = reg("toolbar_main", gtk_toolbar_new());
    gtk_toolbar_set_style(GTK_TOOLBAR(bar), GTK_TOOLBAR_BOTH);
    tool_button(bar, "toolbutton_open_file", false, _("Open"), GTK_STOCK_OPEN,
                _("Attach a file to test, clean, convert, or record"));
    tool_separator(bar, "separatortoolitem1");
    tool_button(bar, "toolbutton_batch", false, _("Batch"), GTK_STOCK_OPEN, _("Select a folder for batch scanning"));
    tool_separator(bar, "separatortoolitem2");
    tool_button(bar, "toolbutton_test", false, _("Test"), GTK_STOCK_PROPERTIES, _("Test the attached file"));
    tool_button(bar, "toolbutton_clean", false, _("Clean"), GTK_STOCK_CLEAR, _("Clean the attached file"));
    tool_button(bar, "menutoolbutton_convert", true, _("Convert"), GTK_STOCK_CONVERT,
                _("Test and convert the attached file to TAP v 0 or v 1"));
    tool_button(bar, "menutoolbutton_recordaudio", true, _("Record"), GTK_STOCK_MEDIA_RECORD,
                _("Save the attached file to an audio file"));
    return bar;
}

// Builds the three report tabs: plain text, the interactive list with its layout bar, and the file
// types. The order of the append calls fixes their page numbers, and release_notes_show relies on
// the plain text being page 0.
GtkWidget *build_report_page()
{
    GtkWidget *notebook = reg("notebook_report", gtk_notebook_new());
    gtk_notebook_set_tab_pos(GTK_NOTEBOOK(notebook), GTK_POS_BOTTOM);

    GtkWidget *report = text_view("textview_report", false, _("This is the report area for Dorvane"));
    // Tab then moves the focus onwards instead of being taken by the text view.
    gtk_text_view_set_accepts_tab(GTK_TEXT_VIEW(report), FALSE);
    gtk_notebook_append_page(GTK_NOTEBOOK(notebook), scrolled("scrolledwindow_report_plain", nullptr, report),
                             label("label_report_tab_plain", _("Plain")));

    // The list is the one row here that expands, so it takes the extra height while the bar and
    // the summary keep theirs.
    GtkWidget *interactive = vbox("vbox_report_interactive");
    scrolled("scrolledwindow_report_interactive", interactive, tree_view("treeview_file_list"));
    GtkWidget *bar = reg("drawingarea_tape_contents", gtk_drawing_area_new());
    // The width of -1 leaves that to the layout; the bar asks for a height of 16 pixels.
    gtk_widget_set_size_request(bar, -1, 16);
    // A drawing area does not ask for button presses by itself, so without this mask clicks would
    // not reach on_drawingarea_tape_contents_button_press_event. The mask has to be set before the
    // widget is realized.
    gtk_widget_set_events(bar, GDK_EXPOSURE_MASK | GDK_POINTER_MOTION_MASK | GDK_POINTER_MOTION_HINT_MASK |
                                   GDK_BUTTON_PRESS_MASK | GDK_LEAVE_NOTIFY_MASK);
    pack(interactive, bar, false, true, 2);
    GtkWidget *summary = hbox("hbox_report_interactive_summary");
    pack(interactive, summary, false, true, 1);
    // The bar shows N/A in place of a percentage until a value is set.
    GtkWidget *recognition = reg("progressbar_recognition", gtk_progress_bar_new());
    gtk_progress_bar_set_text(GTK_PROGRESS_BAR(recognition), _("N/A"));
    // These are packed from the right edge inwards, each value before its caption. On screen the
    // row reads: checkbyte caption and icon, read test caption and icon, separator, recognition
    // caption and bar.
    pack_end(summary, recognition, false, false, 3);
    pack_end(summary, label("label_report_recognition", _("Recognition:")), false, false, 3);
    pack_end(summary, reg("vseparator_report_summary", gtk_vseparator_new()), false, false, 3);
    // Both test icons start out as the "no" picture, so neither test looks passed before there is
    // a result.
    pack_end(summary, image("image_read_test", GTK_STOCK_NO), false, false, 3);
    pack_end(summary, label("label_report_read_test", _("Read test:")), false, false, 3);
    pack_end(summary, image("image_checkbyte_test", GTK_STOCK_NO), false, false, 3);
    pack_end(summary, label("label_report_checkbyte_test", _("Checkbyte test:")), false, false, 3);
    // Packed from the start, so the button stands at the left edge, apart from the results at the
    // right.
    pack(summary,
         button_with_image("button_report_save_summary", "report_save_summary", GTK_STOCK_SAVE_AS,
                           _("S_ave summary"), _("Export summary to HTML file")),
         false, false, 0);
    GtkWidget *interactive_tab = label_left("label_report_tab_interactive", _("Interactive"));
    gtk_notebook_append_page(GTK_NOTEBOOK(notebook), interactive, interactive_tab);

    // This list gets no right-click tooltip, and connect_signals attaches no context menu to it.
    GtkWidget *types = scrolled("scrolledwindow_report_file_types", nullptr, tree_view("treeview_file_types", false));
    gtk_notebook_append_page(GTK_NOTEBOOK(notebook), types, label_left("label_report_tab_file_types", _("File types")));
    return notebook;
}

GtkWidget *build_scanners_page()
{
    GtkWidget *page = vbox("vbox_scanners");
    GtkWidget *upper = hbox("hbox_scanners_upper");
    pack(page, upper, true, true, 0);
    GtkWidget *lower = hbox("hbox_scanners_lower");
    pack(page, lower, false, false, 0);

    scrolled("scrolledwindow_treeview_scanners", upper, tree_view("treeview_scanners"));
    // The three captions stand in a column beside the scale and name its ends: the top one belongs
    // to the highest value and the bottom one to zero.
    GtkWidget *labels = vbox("vbox_scanners_frequency_labels");
    pack(upper, labels, false, true, 0);
    GtkWidget *max = label("label_frequency_max", _("(most frequent only)"));
    GtkWidget *threshold = label("label_frequency_threshold", _("Frequency threshold"));
    GtkWidget *min = label("label_frequency_min", _("(all scanners)"));
    // Turned by 90 degrees the texts read upwards, which keeps the column narrow.
    for (GtkWidget *l : {max, threshold, min})
        gtk_label_set_angle(GTK_LABEL(l), 90);
    pack(labels, max, false, false, 0);
    // The middle caption expands without filling. It takes all the spare height and is centred in
    // it, which pushes the other two to the ends.
    pack(labels, threshold, true, false, 0);
    pack(labels, min, false, false, 0);
    // The arguments are value, lower, upper, step, page step and page size: it starts at 0, runs
    // to 10, and moves by 1 or 2. With a page size of 0 the slider can reach 10 itself; a page
    // size of 1 would stop it at 9.
    GtkObject *adj = gtk_adjustment_new(0, 0, 10, 1, 2, 0);
    GtkWidget *scale = reg("vscale_frequency_threshold", gtk_vscale_new(GTK_ADJUSTMENT(adj)));
    gtk_scale_set_value_pos(GTK_SCALE(scale), GTK_POS_BOTTOM);
    // Without digits the scale rounds to whole numbers, so a drag cannot leave it at a value such
    // as 3.4.
    gtk_scale_set_digits(GTK_SCALE(scale), 0);
    // A vertical scale normally has its lowest value at the top. Inverting it puts 10 at the top,
    // next to the matching caption.
    gtk_range_set_inverted(GTK_RANGE(scale), TRUE);
    pack(upper, scale, false, true, 0);

    // Created without a text of its own, because image_and_label fills it with an icon and a
    // mnemonic label.
    GtkWidget *exclude = reg("checkbutton_excludeall", gtk_check_button_new());
    image_and_label(exclude, "scanners_exclude_all", GTK_STOCK_DELETE, _("_Exclude all scanners but CBM ROM (doc64)"));
    tip(exclude, _("If this option is enabled the above settings are ignored and only the CBM ROM scanner is used"));
    // The check button takes the spare width, which moves the two select buttons to the right.
    pack(lower, exclude, true, true, 0);
    pack(lower,
         button_with_image("button_scanners_select_all", "scanners_select_all", GTK_STOCK_APPLY, _("Select _All"),
                           _("Enable all scanners"), 10),
         false, false, 0);
    pack(lower,
         button_with_image("button_scanners_select_none", "scanners_select_none", GTK_STOCK_CANCEL,
                           _("Select _None"),
                           _("If just a tiny subset of scanners needs to be enabled, start with disabling them all "
                             "and then just select the ones required"),
                           10),
         false, false, 0);
    return page;
}

// Two parts above each other: the option boxes with a column of buttons at the right, and below
// the separator the row with the console folder and the extra parameters. Boxes start in the state
// given by the last argument of check.
GtkWidget *build_options_page()
{
    GtkWidget *page = vbox("vbox_options_contents");
    GtkWidget *all = hbox("hbox_all_options");
    pack(page, all, true, true, 0);
    pack(page, reg("hseparator_options", gtk_hseparator_new()), false, false, 4);
    // Packed after the separator, so it forms the bottom row. It does not expand, and a taller
    // window gives the room to the options.
    GtkWidget *picker = hbox("hboxexepathpicker");
    pack(page, picker, false, true, 4);

    GtkWidget *checks = vbox("vbox_options_checkboxes", 2);
    gtk_container_set_border_width(GTK_CONTAINER(checks), 2);
    pack(all, checks, true, true, 0);
    GtkWidget *buttons = vbox("vbox_options_buttons", 3);
    gtk_container_set_border_width(GTK_CONTAINER(buttons), 4);
    pack(all, buttons, false, true, 0);

    GtkWidget *frame = reg("frame_dorvane_options", gtk_frame_new(nullptr));
    // A label widget is used instead of the frame's plain title so that the title is registered by
    // name like everything else. With markup on, a translation must escape & and <.
    GtkWidget *frame_label = label("label_options_dorvane_specific", _(" Dorvane specific "));
    gtk_label_set_use_markup(GTK_LABEL(frame_label), TRUE);
    gtk_frame_set_label_widget(GTK_FRAME(frame), frame_label);
    pack(checks, frame, true, true, 0);
    // Indents the options by 12 pixels under the frame's title.
    GtkWidget *align = alignment_padded("alignment_options", 12);
    gtk_container_add(GTK_CONTAINER(frame), align);
    GtkWidget *opts = vbox("vbox_dorvane_options");
    gtk_container_add(GTK_CONTAINER(align), opts);
    // This box goes into the outer column and not into the frame, so it stands below the group of
    // options.
    pack(checks,
         check("checkbutton_move_files_after_clean",
               _("_Move files to their original folder after cleaning them (use with Dorvane 0.24 or older)"),
               _("If this option is enabled then each cleaned file is moved to the folder where the source file is "
                 "(only required for Dorvane 0.24 or older)"),
               false),
         false, false, 0);

    GtkWidget *scale_row = hbox("hbox_hscaleholder");
    pack(opts, scale_row, false, true, 10);
    GtkWidget *tolerance_label = label_left("label_options_read_tolerance", _("Read tolerance:"));
    pack(scale_row, tolerance_label, false, false, 5);
    // The value starts at 10 in a range of 0 to 15 and moves by 1. The page size of 0 lets the
    // slider reach 15 itself.
    GtkObject *adj = gtk_adjustment_new(10, 0, 15, 1, 1, 0);
    GtkWidget *scale = reg("hscale_tolerance", gtk_hscale_new(GTK_ADJUSTMENT(adj)));
    // A horizontal scale has next to no width of its own, and it is packed without expand, so a
    // width is asked for.
    gtk_widget_set_size_request(scale, 200, -1);
    gtk_scale_set_value_pos(GTK_SCALE(scale), GTK_POS_RIGHT);
    gtk_scale_set_digits(GTK_SCALE(scale), 0);
    // With this policy value changes are reported when the drag ends and not at every step on the
    // way.
    gtk_range_set_update_policy(GTK_RANGE(scale), GTK_UPDATE_DISCONTINUOUS);
    pack(scale_row, scale, false, false, 0);
    // Built by hand because the button holds an icon alone, while image_and_label would always add
    // a text.
    GtkWidget *max_button = reg("button_options_max_tolerance", gtk_button_new());
    GtkWidget *max_align = reg("alignment_options_max_tolerance", gtk_alignment_new(0.5f, 0.5f, 0.0f, 0.0f));
    gtk_container_add(GTK_CONTAINER(max_button), max_align);
    gtk_container_add(GTK_CONTAINER(max_align), image("image_options_max_tolerance", GTK_STOCK_GOTO_LAST));
    tip(max_button, _("Set tolerance to its maximum value"));
    pack(scale_row, max_button, false, false, 8);

    pack(opts,
         check("checkbutton_debug", _("Allow detected files to _overlap (Debug mode)"),
               _("This option should only be used when GAPs appear where you expect to find a data file"), false),
         false, false, 0);
    pack(opts,
         check("checkbutton_noid", _("Only scan for the loader whose s_ignature is found in CBM files (Faster scan)"),
               _("If this option is enabled then the set of running scanners is reduced to the one whose signature "
                 "is found in CBM files (including its variants)"),
               true),
         false, false, 0);
    // Ticked means the markers are required, as the label says. Go by the label, not by the
    // widget's name, when reading this box.
    pack(opts,
         check("checkbutton_noc64eof", _("_EOF markers are mandatory for CBM files"),
               _("Disabling this option will improve detection percentage with CBM files that lack those markers"),
               true),
         false, false, 0);
    pack(opts,
         check("checkbutton_docyberfault", _("Ignore Cyberload F3 bad _checksums of $04"),
               _("If this option is enabled then a bad checksum value of $04 in Cyberload F3 files doesn't trigger "
                 "a checksum error"),
               true),
         false, false, 0);
    pack(opts,
         check("checkbutton_boostclean", _("Raise cleaning _tolerance"),
               _("If this option is enabled then the upper limit of the tolerance used for cleaning purposes can "
                 "grow far past the read tolerance value"),
               false),
         false, false, 0);
    // Ticked at the start, and ticked means the silence is added. As above, the label gives the
    // sense of the box.
    pack(opts,
         check("checkbutton_noaddpause", _("_Add a trailing silence at the end of the file after cleaning"),
               _("If this option is enabled then a 5 second trailing silence is added at the end of the file after "
                 "cleaning"),
               true),
         false, false, 0);
    // Keeps the PRG option and the one that depends on it together, with a margin around the pair.
    GtkWidget *doprg_box = vbox("vbox_doprg");
    pack(opts, doprg_box, false, false, 3);
    pack(doprg_box,
         check("checkbutton_doprg", _("C_reate PRG files"),
               _("If this option is enabled then PRG files are created out of recognized files"), true),
         false, false, 0);
    // The indent of 20 pixels marks this option as belonging to the one above. Both start ticked,
    // so they agree before the toggled handler of checkbutton_doprg has ever run.
    GtkWidget *unite_align = alignment_padded("alignment_prgunite", 20);
    pack(doprg_box, unite_align, false, false, 0);
    gtk_container_add(GTK_CONTAINER(unite_align),
                      check("checkbutton_prgunite", _("Connect _neighbouring PRG's into a single file"),
                            _("If this option is enabled then data spanning across mutiple files is joined into a "
                              "single PRG file"),
                            true));
    pack(opts,
         check("checkbutton_extvisipatch", _("Extract _Visiload loader patching files"),
               _("If this option is enabled then Visiload loader patching files are decoded (and PRG files are "
                 "created out of them if PRG creation is enabled too)"),
               false),
         false, false, 3);
    // Groups the two options that concern batch scans. Its own packing adds no margin, so they
    // line up with the other options.
    GtkWidget *batch_box = vbox("vbox_batch_options");
    pack(opts, batch_box, false, false, 0);
    pack(batch_box,
         check("checkbutton_incsubdirs", _("Make _batch scan include subfolders"),
               _("If this option is enabled then the batch scan is performed recursively on subfolders"), false),
         false, false, 0);
    pack(batch_box,
         check("checkbutton_sortbycrc", _("Batch scan _sorts report by CBM CRC values"),
               _("If this option is enabled then the batch scan report will be sorted by CBM CRC values"), false),
         false, false, 0);
    pack(opts,
         check("checkbutton_sine", _("Make audio recorder use sine _waves"),
               _("If this option is enabled then sine waves are used instead of square ones by the audio converter"),
               false),
         false, false, 0);
    pack(opts,
         check("checkbutton_preserve", _("_Preserve loader variables between subsequent test/clean operations"),
               _("If this option is enabled then loader variables are stored and re-used for subsequent test/clean "
                 "operations"),
               false),
         false, false, 0);

    // The button column does not expand, so the buttons keep to the top right and the options take
    // the extra width.
    pack(buttons,
         button_with_image("button_options_restore_defaults", "options_restore_defaults", GTK_STOCK_UNDO,
                           _("_Defaults"), _("Restore defaults")),
         false, false, 0);
    // "Font..." and "Save" are shown as they are under every message catalogue.
    pack(buttons,
         button_with_image("button_options_font", "options_font", GTK_STOCK_SELECT_FONT, "Font...",
                           _("Change font used in text areas")),
         false, false, 0);
    pack(buttons,
         button_with_image("button_options_save_config", "options_save_config", GTK_STOCK_SAVE, "Save",
                           _("Save options")),
         false, false, 0);

    pack(picker, label("label_dorvane_console_location", _("Dorvane console location: ")), false, false, 3);
    // Picks a folder and not a program file. The chooser and the parameter box both expand, so
    // they share the spare width of the row equally.
    pack(picker,
         reg("filechooserbutton_dorvane_location",
             gtk_file_chooser_button_new(_("Select Dorvane console location"), GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER)),
         true, true, 3);
    pack(picker, label("label_additional_parameters", _("Additional parameters:")), false, false, 3);
    // The two appended values are suggestions in the drop-down; other text can be typed into the
    // entry. None of them is made active, so the field starts empty.
    GtkWidget *params = reg("comboboxentry_additional_params", gtk_combo_box_entry_new_text());
    gtk_combo_box_append_text(GTK_COMBO_BOX(params), "-20");
    gtk_combo_box_append_text(GTK_COMBO_BOX(params), "-16");
    pack(picker, params, true, true, 3);
    return page;
}

// One PRG view page: the text view in its scrolled window, ready for the page's other rows.
GtkWidget *prg_text_view(const char *name, GtkWidget *page, const char *scrolled_name)
{
    GtkWidget *view = text_view(name, false, _("Right click to interact with this control"));
    // The length of -1 makes GTK read up to the terminating zero. The placeholder stays until the
    // buffer is filled with a file's contents.
    gtk_text_buffer_set_text(gtk_text_view_get_buffer(GTK_TEXT_VIEW(view)), _("Nothing yet to show here..."), -1);
    scrolled(scrolled_name, page, view);
    return view;
}

GtkWidget *prg_file_name_row(const char *box_name, const char *label_name, const char *entry_name,
                             const char *tooltip, guint label_padding)
{
    GtkWidget *row = hbox(box_name);
    pack(row, label(label_name, _("Filename:")), false, false, label_padding);
    // An entry that cannot be edited still lets the user select and copy the name and scroll
    // through a long one, which a plain label would not.
    GtkWidget *entry = reg(entry_name, gtk_entry_new());
    gtk_editable_set_editable(GTK_EDITABLE(entry), FALSE);
    gtk_entry_set_text(GTK_ENTRY(entry), _("none yet"));
    tip(entry, tooltip);
    pack(row, entry, true, true, 0);
    return row;
}

// The file list is at the left of a movable divider, and three views of the chosen file are at the
// right: hex, disassembly and BASIC.
GtkWidget *build_prg_page()
{
    GtkWidget *paned = reg("hpaned_prg_files", gtk_hpaned_new());
    // Neither side may shrink below its needed size, so a position of 0 is moved up to the
    // smallest width of the list. The page thus opens with the divider as far left as it can go.
    gtk_paned_set_position(GTK_PANED(paned), 0);

    GtkWidget *list = vbox("vbox_prgfiles_contents");
    // The arguments are resize and shrink: the side grows with the window but is not squeezed
    // below what it asks for. The views at the other side get the same.
    gtk_paned_pack1(GTK_PANED(paned), list, TRUE, FALSE);
    GtkWidget *files = tree_view("treeview_prgfiles");
    // Rows can be dragged to a new place. GTK supports this for its own list and tree stores as
    // long as they are not sorted.
    gtk_tree_view_set_reorderable(GTK_TREE_VIEW(files), TRUE);
    scrolled("scrolledwindow_prgfiles", list, files);
    GtkWidget *progress = reg("progressbar_prg_files_processing", gtk_progress_bar_new());
    tip(progress, _("Indicates a progress of the file processing"));
    // This has to come after reg, which has just shown the bar. A gtk_widget_show_all on the
    // window would also bring it back, so the window must be shown with gtk_widget_show.
    gtk_widget_hide(progress); // shown by the PRG list only while it works
    pack(list, progress, false, false, 0);
    GtkWidget *note = label_left("label_prg_list_bottom_note", _("The above list is populated after a Test/Clean "));
    gtk_label_set_single_line_mode(GTK_LABEL(note), TRUE);
    pack(list, note, false, false, 3);

    GtkWidget *views = reg("notebook_prg_views", gtk_notebook_new());
    gtk_paned_pack2(GTK_PANED(paned), views, TRUE, FALSE);

    // The hex page: the text takes the extra height, with one option and the file name below it.
    // The other two view pages follow the same plan.
    GtkWidget *hex = vbox("vbox_hex_view_contents");
    prg_text_view("textview_prgfiles_hex", hex, "scrolledwindow_prgfiles_hex");
    // Changing the box does not touch the text on display; it counts from the next time a file is
    // loaded into the view.
    pack(hex,
         check("checkbutton_prg_hex_convert", _("_Convert screen codes (changes apply on reload)"),
               _("If this option is enabled the CBM screen codes become printable ASCII (changes apply on reload)"),
               false),
         false, false, 1);
    pack(hex,
         prg_file_name_row("hbox_prg_hexview_filename", "label_prg_hexview_filename", "textentry_prg_hexview_filename",
                           _("Name of the file currently displayed as hex"), 2),
         false, false, 1);
    gtk_notebook_append_page(GTK_NOTEBOOK(views), hex,
                             tab("hbox_notebook_prg_label_hexview", "image_prg_hexview", GTK_STOCK_JUSTIFY_FILL,
                                 "label_prg_hexview", _("Hex View"), 2));

    GtkWidget *dasm = vbox("vbox_dasm_contents");
    prg_text_view("textview_prgfiles_dasm", dasm, "scrolledwindow_prgfiles_dasm");
    // Both disassembly options also wait for a reload. The header is left out at the start, and
    // automatic comments are off.
    pack(dasm,
         check("checkbutton_prg_dasm_exclude", _("E_xclude CBM file header (changes apply on reload)"),
               _("If this option is enabled the CBM file header within the Cassette I/O Buffer area is not "
                 "disassembled (changes apply on reload)"),
               true),
         false, false, 0);
    pack(dasm,
         check("checkbutton_prg_dasm_comment", _("_Auto comment asm code (changes apply on reload)"),
               _("If this option is enabled the asm source code is commented automatically (changes apply on "
                 "reload)"),
               false),
         false, false, 0);
    pack(dasm,
         prg_file_name_row("hbox_prg_dasm_filename", "label_prg_dasm_filename", "textentry_prg_dasm_filename",
                           _("Name of the file currently disassembled"), 0),
         false, false, 0);
    gtk_notebook_append_page(GTK_NOTEBOOK(views), dasm,
                             tab("hbox_notebook_prg_label_dasm", "image_prg_dasm", GTK_STOCK_JUSTIFY_LEFT,
                                 "label_prg_dasm", _("DASM"), 0));

    // This page has no options of its own, just the text and the file name.
    GtkWidget *basic = vbox("vbox_basic_contents");
    prg_text_view("textview_prgfiles_basic", basic, "scrolledwindow_prgfiles_basic");
    pack(basic,
         prg_file_name_row("hbox_prg_BASIC_filename", "label_prg_BASIC_filename", "textentry_prg_basic_filename",
                           _("Name of the file currently listed"), 0),
         false, false, 0);
    gtk_notebook_append_page(GTK_NOTEBOOK(views), basic,
                             tab("hbox_notebook_prg_label_basic", "image_prg_basic", GTK_STOCK_SORT_ASCENDING,
                                 "label_prg_basic", _("BASIC"), 0));
    return paned;
}

// Used for the button columns of three tools, so that spacing and border agree between their
// pages.
GtkWidget *tool_buttons_box(const char *name)
{
    GtkWidget *box = vbox(name, 3);
    gtk_container_set_border_width(GTK_CONTAINER(box), 4);
    return box;
}

// The list is at the left and its buttons at the right; the button column does not expand, so the
// list gets the extra width.
GtkWidget *build_tape_editor()
{
    GtkWidget *page = hbox("hbox_tools_tape_editor");
    scrolled("scrolledwindow_tape_editor", page, tree_view("treeview_tape_editor"));
    GtkWidget *buttons = tool_buttons_box("vbox_tape_editor_buttons");
    pack(page, buttons, false, true, 0);
    pack(buttons,
         button_with_image("button_tape_editor_exclude_unrecognized", "tape_editor_exclude_unrecognized",
                           GTK_STOCK_DELETE, _("Exclude _Unrecognized"), _("Exclude unrecognized files")),
         false, false, 0);
    pack(buttons,
         button_with_image("button_tape_editor_save_tape_as", "tape_editor_save_tape_as", GTK_STOCK_SAVE,
                           _("_Save Tape"), _("Save resulting tape to disk")),
         false, false, 0);
    // Packed from the end, so the button that undoes the exclusions stands at the bottom, away
    // from the two others.
    pack_end(buttons,
             mnemonic_button("button_tape_editor_include_all_files", _("Include _All Files"),
                             _("Include back all files")),
             false, false, 0);
    return page;
}

// Laid out like the tape editor: list at the left, buttons at the right, and the button that
// clears all marks apart at the bottom.
GtkWidget *build_tape_split()
{
    GtkWidget *page = hbox("hbox_tools_file_split");
    scrolled("scrolledwindow_file_split", page, tree_view("treeview_file_split"));
    GtkWidget *buttons = tool_buttons_box("vbox_split_buttons");
    pack(page, buttons, false, true, 0);
    pack(buttons, mnemonic_button("button_split_analyze", _("_Analyze"), _("Analyze the list of files")), false,
         false, 0);
    pack(buttons,
         button_with_image("button_split_split", "split_split", GTK_STOCK_CUT, _("_Split"),
                           _("Split tape based on the split marks")),
         false, false, 0);
    pack_end(buttons,
             button_with_image("button_split_clear_all_split_points", "split_clear_all_split_points",
                               GTK_STOCK_CANCEL, _("_Clear All"), _("Clear all split points")),
             false, false, 0);
    return page;
}

// Puts one label into one cell: the far edges are the near ones plus 1. The cells fill without
// expanding, so a column is as wide as its widest text and captions line up with their values.
GtkWidget *table_label(GtkWidget *table, const char *name, const char *text, guint column, guint row)
{
    GtkWidget *l = label_left(name, text);
    gtk_table_attach(GTK_TABLE(table), l, column, column + 1, row, row + 1, GTK_FILL, GTK_FILL, 0, 0);
    return l;
}

// The upper part is a text area with the two main buttons. Below it, an expander holds the
// controls for the single regions: a region selector, the faulty file chain, facts about the
// healthy file, and the choice of method.
GtkWidget *build_cbm_file_repair()
{
    GtkWidget *page = vbox("vbox_tools_cbm_file_repair");
    GtkWidget *upper = hbox("hbox_tools_cbm_file_repair");
    pack(page, upper, true, true, 0);
    // An expander starts closed, so the details stay out of sight until the user opens them.
    GtkWidget *expander = reg("expander_region_breakdown", gtk_expander_new(nullptr));
    gtk_expander_set_label_widget(
        GTK_EXPANDER(expander),
        label("label_cbm_file_repair_breakdown",
              _("Region breakdown (autopopulated - only review if you know what you're doing)")));
    pack(page, expander, true, true, 0);

    // A null tooltip, because this text view has no context menu connected to it.
    scrolled("scrolledwindow_cbm_file_repair", upper, text_view("textview_cbm_file_repair", false, nullptr));
    GtkWidget *buttons = tool_buttons_box("vbox_cbm_file_repair_buttons");
    pack(upper, buttons, false, true, 0);
    pack(buttons, mnemonic_button("button_cbm_file_repair_analyze", _("_Analyze"), _("Analyze the list of files")),
         false, false, 0);
    // The button is registered with fix_all in its name and its inner parts with repair_all, so
    // both forms are needed when looking them up.
    pack(buttons,
         button_with_image("button_cbm_file_repair_fix_all", "cbm_file_repair_repair_all", GTK_STOCK_APPLY,
                           _("_Repair All"), _("Repair CBM Files that can be repaired")),
         false, false, 0);

    GtkWidget *align = reg("alignment_cbm_file_repair_region_controls", gtk_alignment_new(0.5f, 0.5f, 1.0f, 1.0f));
    gtk_container_set_border_width(GTK_CONTAINER(align), 4);
    gtk_container_add(GTK_CONTAINER(expander), align);
    GtkWidget *controls = vbox("vbox_cbm_file_repair_region_controls");
    gtk_container_add(GTK_CONTAINER(align), controls);

    GtkWidget *region = hbox("hbox_cbm_file_repair_region_controls", 4);
    pack(controls, region, false, false, 3);
    pack(region, label("label_cbm_file_repair_faulty_region", _("Currently showing faulty region: ")), false, false, 4);
    pack(region, reg("button_cbm_file_repair_previous_region", gtk_button_new_from_stock(GTK_STOCK_MEDIA_PREVIOUS)),
         false, false, 0);
    // The dash stands for a region number that is not known yet. Together with the next two labels
    // the row reads "- of -" at the start, and the number parts are replaced by name.
    GtkWidget *current = label("label_cbm_file_repair_faulty_current", "-");
    gtk_label_set_justify(GTK_LABEL(current), GTK_JUSTIFY_CENTER);
    pack(region, current, false, false, 8);
    pack(region, label("label_cbm_file_repair_faulty_of", _("of")), false, false, 0);
    pack(region, label("label_cbm_file_repair_faulty_total", "-"), false, false, 8);
    pack(region, reg("button_cbm_file_repair_next_region", gtk_button_new_from_stock(GTK_STOCK_MEDIA_NEXT)), false,
         false, 0);
    // Packed from the end, so the box stands at the right edge, away from the previous and next
    // buttons. It starts ticked, before its toggled handler is connected.
    pack_end(region, check("checkbutton_cbm_file_repair_fix_region", _("Fi_x this region"), nullptr, true), false,
             false, 0);

    GtkWidget *chain = hbox("hbox_cbm_file_repair_faulty_file_chain_controls");
    pack(controls, chain, true, true, 0);
    GtkWidget *chain_box = vbox("vbox_cbm_file_repair_faulty_file_chain_controls");
    gtk_container_set_border_width(GTK_CONTAINER(chain_box), 3);
    pack(chain, chain_box, false, true, 0);
    pack(chain_box, label_left("label_cbm_file_repair_faulty_files", _("Faulty file chain:")), false, false, 4);
    // Packed from the end first, so the button is at the very bottom and the data row packed after
    // it stands just above. The caption stays at the top of the column.
    pack_end(chain_box,
             button_with_image("button_cbm_file_repair_select_all", "cbm_file_repair_select_all",
                               GTK_STOCK_SELECT_ALL, _("Select A_ll"), nullptr),
             false, false, 0);
    GtkWidget *data = hbox("hbox_cbm_file_repair_faulty_file_chain_data");
    pack_end(chain_box, data, false, false, 0);
    pack(data, label("label_cbm_file_repair_faulty_size", _("Data: ")), false, false, 0);
    pack(data, label("label_cbm_file_repair_faulty_size_current", "-"), false, false, 0);
    // The list takes the rest of the width beside the narrow column with the caption and the
    // button.
    scrolled("scrolledwindow_cbm_file_repair_faulty_files", chain,
             tree_view("treeview_cbm_file_repair_faulty_files"));

    GtkWidget *healthy = hbox("hbox_cbm_file_repair_healthy_file_controls", 4);
    pack(controls, healthy, false, false, 3);
    pack(healthy, label("label_cbm_file_repair_healthy_file", _("Healthy file: ")), false, false, 4);
    // Two rows of six columns, used as caption and value pairs: even columns hold the fixed
    // captions and odd ones the values, which start as a dash. The value labels have the same
    // names as their captions without the _static ending.
    GtkWidget *table = reg("table_cbm_file_repair_healthy_file_info", gtk_table_new(2, 6, FALSE));
    gtk_table_set_col_spacings(GTK_TABLE(table), 10);
    pack(healthy, table, false, false, 0);
    table_label(table, "label_cbm_file_repair_healthy_index_static", _("Index: "), 0, 0);
    table_label(table, "label_cbm_file_repair_healthy_index", "-", 1, 0);
    table_label(table, "label_cbm_file_repair_healthy_pulses_static", _("Pulses: "), 2, 0);
    table_label(table, "label_cbm_file_repair_healthy_pulses", "-", 3, 0);
    table_label(table, "label_cbm_file_repair_healthy_data_pulses_static", _("Data pulses: "), 4, 0);
    table_label(table, "label_cbm_file_repair_healthy_data_pulses", "-", 5, 0);
    table_label(table, "label_cbm_file_repair_healthy_id_static", _("File ID: "), 0, 1);
    table_label(table, "label_cbm_file_repair_healthy_id", "-", 1, 1);
    table_label(table, "label_cbm_file_repair_healthy_type_static", _("Type descriptor: "), 2, 1);
    table_label(table, "label_cbm_file_repair_healthy_type", "-", 3, 1);
    // A note for the data pulses: it stands in column 5 of the second row, right below that value,
    // and the cell to its left stays empty.
    table_label(table, "label_cbm_file_repair_healthy_data_plus_checkbyte_static", _("(data+checkbyte)"), 5, 1);

    GtkWidget *method = hbox("hbox_cbm_file_repair_repair_method", 4);
    pack(controls, method, false, false, 0);
    // A null group starts a new one, and the second button joins it through the first. GTK then
    // keeps exactly one of the two switched on.
    GtkWidget *overwrite = reg("radiobutton_cbm_file_repair_radio_overwrite",
                               gtk_radio_button_new_with_mnemonic(
                                   nullptr, _("Use healthy file to _overwrite faulty file chain")));
    GtkWidget *reconstruct = reg("radiobutton_cbm_file_repair_radio_reconstruct",
                                 gtk_radio_button_new_with_mnemonic_from_widget(
                                     GTK_RADIO_BUTTON(overwrite), _("Attempt a re_construction of the damaged area(s) only")));
    gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(overwrite), TRUE);
    pack(method, overwrite, false, false, 0);
    pack(method, reconstruct, false, false, 0);
    return page;
}

// The plot and its scroll bars are at the left in a table; the parse button and the layout choice
// are at the right.
GtkWidget *build_tape_analysis()
{
    GtkWidget *page = hbox("hbox_tools_tape_analysis");
    // In the two by two table the plot is in the first cell, the vertical bar to its right and the
    // horizontal one below it. The fourth cell, in the corner, stays empty.
    GtkWidget *table = reg("table_tape_analysis", gtk_table_new(2, 2, FALSE));
    gtk_container_set_border_width(GTK_CONTAINER(table), 4);
    pack(page, table, true, true, 0);
    GtkWidget *buttons = vbox("vbox_tape_analysis_buttons");
    gtk_container_set_border_width(GTK_CONTAINER(buttons), 4);
    pack_end(page, buttons, false, false, 0);

    GtkWidget *plot = reg("drawingarea_tape_analysis", gtk_drawing_area_new());
    // This is the smallest size of the plot, and so it also sets a lower limit for the size of the
    // whole window.
    gtk_widget_set_size_request(plot, 512, 396);
    // Adds to the mask the widget already has instead of replacing it. Both the button press
    // handler and the scroll handler of the plot depend on this mask.
    gtk_widget_add_events(plot, GDK_BUTTON_PRESS_MASK);
    // The plot alone gets expand, so it takes all extra room while the scroll bars keep their
    // thickness and just follow its length.
    const auto both = static_cast<GtkAttachOptions>(GTK_EXPAND | GTK_FILL);
    gtk_table_attach(GTK_TABLE(table), plot, 0, 1, 0, 1, both, both, 0, 0);
    // All six numbers are 0, so the bar has an empty range and nothing to scroll until its
    // adjustment is given real limits. The horizontal bar starts the same way.
    GtkWidget *vbar =
        reg("vscrollbar_tape_analysis", gtk_vscrollbar_new(GTK_ADJUSTMENT(gtk_adjustment_new(0, 0, 0, 0, 0, 0))));
    gtk_table_attach(GTK_TABLE(table), vbar, 1, 2, 0, 1, GTK_FILL, GTK_FILL, 0, 0);
    GtkWidget *hbar =
        reg("hscrollbar_tape_analysis", gtk_hscrollbar_new(GTK_ADJUSTMENT(gtk_adjustment_new(0, 0, 0, 0, 0, 0))));
    gtk_table_attach(GTK_TABLE(table), hbar, 0, 1, 1, 2, GTK_FILL, GTK_FILL, 0, 0);

    pack(buttons, mnemonic_button("button_tape_analysis_parse", _("_Parse file"), _("Analyze the currently attached file")),
         false, false, 0);
    GtkWidget *frame = reg("frame_tape_analysis_layout", gtk_frame_new(nullptr));
    GtkWidget *frame_label = label("label_tape_analysis_layout", _(" Layout "));
    gtk_label_set_use_markup(GTK_LABEL(frame_label), TRUE);
    gtk_frame_set_label_widget(GTK_FRAME(frame), frame_label);
    // Packed from the end, so the frame stands at the bottom of the column and the parse button at
    // the top.
    pack_end(buttons, frame, false, false, 0);
    GtkWidget *align = alignment_padded("alignment_tape_analysis_layout", 4);
    gtk_container_add(GTK_CONTAINER(frame), align);
    GtkWidget *radios = vbox("vbox8");
    gtk_container_set_border_width(GTK_CONTAINER(radios), 2);
    gtk_container_add(GTK_CONTAINER(align), radios);
    // Vertical starts a new radio group and is the one chosen at the start. The choice is made
    // before the toggled handlers are connected, so building the page does not call them.
    GtkWidget *vertical = reg("radiobutton_tape_analysis_layout_vertical",
                              gtk_radio_button_new_with_mnemonic(nullptr, _("_vertical")));
    GtkWidget *horizontal = reg("radiobutton_tape_analysis_layout_horizontal",
                                gtk_radio_button_new_with_mnemonic_from_widget(GTK_RADIO_BUTTON(vertical),
                                                                               _("hori_zontal")));
    gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(vertical), TRUE);
    pack(radios, vertical, false, false, 0);
    pack(radios, horizontal, false, false, 0);
    return page;
}

// Each builder returns a finished page without a parent, which the notebook then takes over. The
// order of the calls is the order of the tabs and gives the page numbers.
GtkWidget *build_tools_page()
{
    GtkWidget *notebook = reg("notebook_tools", gtk_notebook_new());
    gtk_notebook_set_tab_pos(GTK_NOTEBOOK(notebook), GTK_POS_BOTTOM);
    GtkNotebook *nb = GTK_NOTEBOOK(notebook);
    gtk_notebook_append_page(nb, build_tape_editor(),
                             tab("hbox_tools_tab_tape_editor", "image_tools_tab_tape_editor", GTK_STOCK_EDIT,
                                 "label_tools_tab_tape_editor", _("Tape Editor"), 0));
    gtk_notebook_append_page(nb, build_tape_split(),
                             tab("hbox_tools_tab_tape_split", "image_tools_tab_tape_split", GTK_STOCK_CUT,
                                 "label_tools_tab_tape_split", _("Tape Split"), 0));
    gtk_notebook_append_page(nb, build_cbm_file_repair(),
                             tab("hbox_tools_tab_cbm_file_repair", "image_tools_tab_cbm_file_repair", GTK_STOCK_HELP,
                                 "label_tools_tab_cbm_file_repair", _("CBM File Repair"), 0));
    gtk_notebook_append_page(nb, build_tape_analysis(),
                             tab("hbox_tools_tab_tape_analysis", "image_tools_tab_tape_analysis", GTK_STOCK_FIND,
                                 "label_tools_tab_tape_analysis", _("Tape Analysis"), 0));
    return notebook;
}

// A text area with one check button below it.
GtkWidget *build_syslog_page()
{
    GtkWidget *page = vbox("vbox_syslog_contents");
    // The log can be edited, so the user may add notes or delete lines; the other text views built
    // here are read-only. Tab still moves the focus, as in the report.
    GtkWidget *log = text_view("textview_log", true, _("Right click to interact with this control"));
    gtk_text_view_set_accepts_tab(GTK_TEXT_VIEW(log), FALSE);
    scrolled("scrolledwindow_syslog", page, log);
    // Left unticked, as a new check button is, so redirecting has to be switched on.
    GtkWidget *redirect = reg("checkbutton_redirect_console_output", gtk_check_button_new());
    image_and_label(redirect, "redirect_console_output", GTK_STOCK_GO_FORWARD,
                    _("_Redirect console command output to log window"));
    tip(redirect, _("If this option is enabled then the output from the console program will be redirected to the "
                    "log window"));
    pack(page, redirect, false, false, 0);
    return page;
}

// The order of these calls fixes the page numbers. The report has to stay first, because
// release_notes_show switches to page 0; a new page is best added after it.
GtkWidget *build_main_notebook()
{
    GtkWidget *notebook = reg("notebook_main", gtk_notebook_new());
    GtkNotebook *nb = GTK_NOTEBOOK(notebook);
    gtk_notebook_append_page(nb, build_report_page(),
                             tab("hbox_notebook_label_tab_report", "image_tab_report", GTK_STOCK_EDIT,
                                 "label_tab_report", _("Report"), 2));
    gtk_notebook_append_page(nb, build_scanners_page(),
                             tab("hbox_notebook_label_tab_scanners", "image_tab_scanners", GTK_STOCK_YES,
                                 "label_tab_scanners", _("Scanners"), 2));
    gtk_notebook_append_page(nb, build_options_page(),
                             tab("hbox_notebook_label_tab_options", "image_tab_options", GTK_STOCK_PREFERENCES,
                                 "label_tab_options", _("Options"), 2));
    gtk_notebook_append_page(nb, build_prg_page(),
                             tab("hbox_notebook_label_tab_prg_files", "image_tab_prg_files", GTK_STOCK_EXECUTE,
                                 "label_tab_prg_files", _("Prg Files"), 0));
    gtk_notebook_append_page(nb, build_tools_page(),
                             tab("hbox_notebook_label_tab_tools", "image_tab_tools", GTK_STOCK_DIALOG_INFO,
                                 "label_tab_tools", _("Tools"), 2));
    gtk_notebook_append_page(nb, build_syslog_page(),
                             tab("hbox_notebook_label_tab_syslog", "image_tab_syslog", GTK_STOCK_INDEX,
                                 "label_tab_syslog", _("System Log"), 2));
    return notebook;
}

// Runs once every page is built, because each name is looked up on the window. Setting the
// starting states earlier keeps the handlers from running during the build.
void connect_signals()
{
    // The handler's return value decides what follows: TRUE keeps the window, FALSE lets GTK
    // destroy it.
    connect("mainwindow", "delete_event", G_CALLBACK(on_mainwindow_delete_event));
    connect("mainwindow", "drag_data_received", G_CALLBACK(on_mainwindow_drag_data_received));
    connect("menuitem_file_open", "activate", G_CALLBACK(on_menuitem_file_open_activate));
    connect("menuitem_file_quit", "activate", G_CALLBACK(on_menuitem_file_quit_activate));
    connect("menuitem_help_about", "activate", G_CALLBACK(on_menuitem_help_about_activate));
    connect("menuitem_help_release_notes", "activate", G_CALLBACK(on_menuitem_help_release_notes_activate));
    connect("toolbutton_open_file", "clicked", G_CALLBACK(on_toolbutton_open_file_clicked));
    connect("toolbutton_batch", "clicked", G_CALLBACK(on_toolbutton_batch_clicked));
    connect("toolbutton_test", "clicked", G_CALLBACK(on_toolbutton_test_clicked));
    connect("toolbutton_clean", "clicked", G_CALLBACK(on_toolbutton_clean_clicked));
    connect("menutoolbutton_convert", "clicked", G_CALLBACK(on_menutoolbutton_convert_clicked));
    connect("menutoolbutton_recordaudio", "clicked", G_CALLBACK(on_menutoolbutton_recordaudio_clicked));
    connect("textview_report", "populate_popup", G_CALLBACK(on_textview_report_populate_popup));
    // This also fires when a click on the layout bar moves the cursor, so both ways of choosing a
    // row end in the same repaint.
    connect("treeview_file_list", "cursor_changed", G_CALLBACK(on_treeview_file_list_cursor_changed));
    // Lists with a context menu have two connections: the button press covers the mouse, and
    // popup_menu covers the keyboard, such as Shift+F10.
    connect("treeview_file_list", "button_press_event", G_CALLBACK(on_treeview_file_list_button_press_event));
    connect("treeview_file_list", "popup_menu", G_CALLBACK(on_treeview_file_list_popup_menu));
    // Configure creates the bar's pixmap and expose copies it to the screen. GTK sends configure
    // when the widget is realized and at each change of size.
    connect("drawingarea_tape_contents", "configure_event", G_CALLBACK(on_drawingarea_tape_contents_configure_event));
    connect("drawingarea_tape_contents", "expose_event", G_CALLBACK(on_drawingarea_tape_contents_expose_event));
    connect("drawingarea_tape_contents", "button_press_event",
            G_CALLBACK(on_drawingarea_tape_contents_button_press_event));
    connect("button_report_save_summary", "clicked", G_CALLBACK(on_button_report_save_summary_clicked));
    connect("treeview_scanners", "button_press_event", G_CALLBACK(on_treeview_scanners_button_press_event));
    connect("treeview_scanners", "popup_menu", G_CALLBACK(on_treeview_scanners_popup_menu));
    connect("vscale_frequency_threshold", "value_changed", G_CALLBACK(on_vscale_frequency_threshold_value_changed));
    connect("checkbutton_excludeall", "toggled", G_CALLBACK(on_checkbutton_excludeall_toggled));
    connect("button_scanners_select_all", "clicked", G_CALLBACK(on_button_scanners_select_all_clicked));
    connect("button_scanners_select_none", "clicked", G_CALLBACK(on_button_scanners_select_none_clicked));
    connect("button_options_max_tolerance", "clicked", G_CALLBACK(on_button_options_max_tolerance_clicked));
    connect("checkbutton_doprg", "toggled", G_CALLBACK(on_checkbutton_doprg_toggled));
    connect("button_options_restore_defaults", "clicked", G_CALLBACK(on_button_options_restore_defaults_clicked));
    connect("button_options_font", "clicked", G_CALLBACK(on_button_options_font_clicked));
    connect("button_options_save_config", "clicked", G_CALLBACK(on_button_options_save_config_clicked));
    connect("filechooserbutton_dorvane_location", "current_folder_changed",
            G_CALLBACK(on_filechooserbutton_dorvane_location_current_folder_changed));
    connect("treeview_prgfiles", "button_press_event", G_CALLBACK(on_treeview_prgfiles_button_press_event));
    connect("treeview_prgfiles", "popup_menu", G_CALLBACK(on_treeview_prgfiles_popup_menu));
    connect("treeview_prgfiles", "cursor_changed", G_CALLBACK(on_treeview_prgfiles_cursor_changed));
    // One handler serves the three views of PRG files; it can tell them apart by the text view
    // passed as its first argument.
    connect("textview_prgfiles_hex", "populate_popup", G_CALLBACK(on_textview_prgfiles_populate_popup));
    connect("textview_prgfiles_dasm", "populate_popup", G_CALLBACK(on_textview_prgfiles_populate_popup));
    connect("textview_prgfiles_basic", "populate_popup", G_CALLBACK(on_textview_prgfiles_populate_popup));
    connect("treeview_tape_editor", "button_press_event", G_CALLBACK(on_treeview_tape_editor_button_press_event));
    connect("treeview_tape_editor", "popup_menu", G_CALLBACK(on_treeview_tape_editor_popup_menu));
    connect("button_tape_editor_exclude_unrecognized", "clicked",
            G_CALLBACK(on_button_tape_editor_exclude_unrecognized_clicked));
    connect("button_tape_editor_save_tape_as", "clicked", G_CALLBACK(on_button_tape_editor_save_tape_as_clicked));
    connect("button_tape_editor_include_all_files", "clicked",
            G_CALLBACK(on_button_tape_editor_include_all_files_clicked));
    connect("treeview_file_split", "button_press_event", G_CALLBACK(on_treeview_file_split_button_press_event));
    connect("treeview_file_split", "popup_menu", G_CALLBACK(on_treeview_file_split_popup_menu));
    connect("button_split_analyze", "clicked", G_CALLBACK(on_button_split_analyze_clicked));
    connect("button_split_split", "clicked", G_CALLBACK(on_button_split_split_clicked));
    connect("button_split_clear_all_split_points", "clicked",
            G_CALLBACK(on_button_split_clear_all_split_points_clicked));
    connect("button_cbm_file_repair_analyze", "clicked", G_CALLBACK(on_button_cbm_file_repair_analyze_clicked));
    connect("button_cbm_file_repair_fix_all", "clicked", G_CALLBACK(on_button_cbm_file_repair_fix_all_clicked));
    connect("button_cbm_file_repair_previous_region", "clicked",
            G_CALLBACK(on_button_cbm_file_repair_previous_region_clicked));
    connect("button_cbm_file_repair_next_region", "clicked", G_CALLBACK(on_button_cbm_file_repair_next_region_clicked));
    connect("checkbutton_cbm_file_repair_fix_region", "toggled",
            G_CALLBACK(on_checkbutton_cbm_file_repair_fix_region_toggled));
    connect("button_cbm_file_repair_select_all", "clicked", G_CALLBACK(on_button_cbm_file_repair_select_all_clicked));
    connect("treeview_cbm_file_repair_faulty_files", "popup_menu",
            G_CALLBACK(on_treeview_cbm_file_repair_faulty_files_popup_menu));
    connect("treeview_cbm_file_repair_faulty_files", "button_press_event",
            G_CALLBACK(on_treeview_cbm_file_repair_faulty_files_button_press_event));
    // The plot has its own set of handlers, separate from those of the layout bar, with scrolling
    // added.
    connect("drawingarea_tape_analysis", "configure_event", G_CALLBACK(on_drawingarea_tape_analysis_configure_event));
    connect("drawingarea_tape_analysis", "expose_event", G_CALLBACK(on_drawingarea_tape_analysis_expose_event));
    connect("drawingarea_tape_analysis", "scroll_event", G_CALLBACK(on_drawingarea_tape_analysis_scroll_event));
    connect("drawingarea_tape_analysis", "button_press_event",
            G_CALLBACK(on_drawingarea_tape_analysis_button_press_event));
    connect("button_tape_analysis_parse", "clicked", G_CALLBACK(on_button_tape_analysis_parse_clicked));
    // Both radio buttons lead to one handler. Switching turns one off and the other on, and each
    // emits toggled, so the handler runs twice per change.
    connect("radiobutton_tape_analysis_layout_vertical", "toggled", G_CALLBACK(on_radiobutton_tape_analysis_layout_toggled));
    connect("radiobutton_tape_analysis_layout_horizontal", "toggled",
            G_CALLBACK(on_radiobutton_tape_analysis_layout_toggled));
    connect("textview_log", "populate_popup", G_CALLBACK(on_textview_log_populate_popup));
}

} // namespace

// Builds the window and returns it without showing it. The static window and tooltips serve one
// build at a time, so calls must not overlap.
GtkWidget *mainwindow_build()
{
    // The window comes first because reg stores every widget on it, and the tooltips come before
    // the builders, which already set tips.
    window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    reg("mainwindow", window);
    tooltips = gtk_tooltips_new();
    widget_register(window, "tooltips", tooltips);
    gtk_window_set_title(GTK_WINDOW(window), _("Dorvane Front End"));
    gtk_window_set_position(GTK_WINDOW(window), GTK_WIN_POS_CENTER);
    // This is the starting size. GTK opens the window larger when the pages need more room, and
    // the user can change it.
    gtk_window_set_default_size(GTK_WINDOW(window), 640, 400);
    GtkAccelGroup *accel = gtk_accel_group_new();
    gtk_window_add_accel_group(GTK_WINDOW(window), accel);
    // The window keeps its own reference, so the group lives as long as the window does and the
    // pointer can still be passed to build_menubar below.
    g_object_unref(accel);

    // From top to bottom: menu bar, toolbar, notebook, status bar. The notebook alone expands, so
    // a taller window gives all its extra height to the pages.
    GtkWidget *top = vbox("vboxtoplovel");
    gtk_container_add(GTK_CONTAINER(window), top);
    pack(top, build_menubar(accel), false, false, 0);
    pack(top, build_toolbar(), false, false, 0);
    pack(top, build_main_notebook(), true, true, 0);
    GtkWidget *status = reg("statusbar_mainwin", gtk_statusbar_new());
    // Asks for a height of 20 pixels and leaves the width to the layout.
    gtk_widget_set_size_request(status, -1, 20);
    pack(top, status, false, false, 0);

    // Has to stand before the static pointer is cleared, since connect looks up every name through
    // it.
    connect_signals();
    GtkWidget *built = window;
    // Cleared so that a helper used outside the build does not quietly work on a window that may
    // have been destroyed since.
    window = nullptr;
    tooltips = nullptr;
    return built;
}
