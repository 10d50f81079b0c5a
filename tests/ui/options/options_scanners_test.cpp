// The Scanners page through the real start-up: the list read from scanners.txt, the include
// flags, the threshold, Select All / None, edits, adding, saving, Exclude all and the console
// location, and the command line the flags give.
#include <glib.h>
#include <glib/gstdio.h>
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <string>
#include <vector>

#include "console/console_command_ui.h"
#include "options/scanner_list_ui.h"
#include "options/scanner_store.h"
#include "common/app_state.h"
#include "common/menus.h"
#include "save_destinations.h"
#include "small_fs.h"
#include "ui_support.h"

namespace {

// The form is rating:identifier:name, split at the first two colons. The first test shows the
// outcome: 12 is limited to 9 and -3 to 0, "fast" reads as 0, a carriage return is cut off, and
// "Name: with colon" keeps its own colon. The lines with a missing name, an empty identifier or an
// empty name are dropped, so nine lines give six rows.
const char *const sample_list =
    "10:c64:My ROM\n"
    "12:turbo:Turbo Tape 250\n"
    "-3:x:y\n"
    "4:id:Name: with colon\n"
    "4:short\n"
    "4::name\n"
    "4:id2:\n"
    "5:five:Rated five\r\n"
    "fast:nonum:Not a number\n";

// Starts with a console folder of its own, holding scanners.txt unless list is null, which stands
// for a missing file. The folder is returned because it also becomes the working folder, where a
// save puts the list.
std::string start_with_list(const char *list)
{
    std::string console = ui::make_temp_dir("dorvanefe-console");
    if (list)
        ui::write_file(console + "/scanners.txt", list);
    ui::start_options options;
    options.console_dir = console;
    ui::start_app(options);
    return console;
}

std::vector<scanner_row> rows() { return scanner_list_rows(scanner_store); }

std::vector<bool> includes()
{
    std::vector<bool> flags;
    for (const scanner_row &row : rows())
        flags.push_back(row.include);
    return flags;
}

GtkRange *threshold() { return GTK_RANGE(ui::w("vscale_frequency_threshold")); }

GtkCellRenderer *renderer_of(int view_column)
{
    GtkTreeViewColumn *column = gtk_tree_view_get_column(GTK_TREE_VIEW(ui::w("treeview_scanners")), view_column);
    GList *cells = gtk_tree_view_column_get_cell_renderers(column);
    GtkCellRenderer *cell = cells ? GTK_CELL_RENDERER(cells->data) : nullptr;
    g_list_free(cells);
    return cell;
}

// Emits the signal that a click on the check box would send, so the connected handler runs without
// a pointer event. path counts rows from 0, and row 0 is the CBM ROM loader after a load.
void toggle_row(const char *path) { g_signal_emit_by_name(renderer_of(0), "toggled", path); }
void edit_cell(int view_column, const char *path, const char *text)
{
    g_signal_emit_by_name(renderer_of(view_column), "edited", path, text);
}

void activate_popup_item(const char *name)
{
    GtkWidget *menu = popupmenu_scanners_build();
    gtk_menu_item_activate(GTK_MENU_ITEM(ui::registered(menu, name)));
    gtk_widget_destroy(menu);
}

}  // namespace

TEST(options_scanners, list_is_read_from_the_console_folder)
{
    start_with_list(sample_list);
    std::vector<scanner_row> list = rows();
    struct expected_row {
        int freq;
        const char *loader_id;
        const char *loader_name;
    };
    // The name My ROM from the file's own c64 line does not show up: row 0 carries the fixed name
    // and rating 10, a value the other rows do not reach because their ratings end at 9.
    const expected_row expected[] = {
        {10, "c64", "CBM ROM loader"}, {9, "turbo", "Turbo Tape 250"}, {0, "x", "y"},
        {4, "id", "Name: with colon"}, {5, "five", "Rated five"},      {0, "nonum", "Not a number"},
    };
    ASSERT_EQ(list.size(), std::size(expected));
    for (std::size_t i = 0; i < list.size(); ++i) {
        EXPECT_TRUE(list[i].include) << i;
        EXPECT_EQ(list[i].freq, expected[i].freq) << i;
        EXPECT_EQ(list[i].loader_id, expected[i].loader_id) << i;
        EXPECT_EQ(list[i].loader_name, expected[i].loader_name) << i;
    }

    // The view shows the store itself, with the four columns and their column numbers.
    GtkTreeView *view = GTK_TREE_VIEW(ui::w("treeview_scanners"));
    EXPECT_EQ(gtk_tree_view_get_model(view), GTK_TREE_MODEL(scanner_store));
    const char *titles[] = {" Include ", " Freq ", " Loader ID ", " Loader Name "};
    for (int i = 0; i < 4; ++i) {
        EXPECT_STREQ(gtk_tree_view_column_get_title(gtk_tree_view_get_column(view, i)), titles[i]);
        EXPECT_EQ(GPOINTER_TO_INT(g_object_get_data(G_OBJECT(renderer_of(i)), "column_index")), i);
    }
    ui::show_page_of(ui::w("treeview_scanners"));
    ui::save_screenshot(app_state.main_window, std::string(TEST_BINARY_DIR) + "/options_scanners.png");
}

TEST(options_scanners, missing_list_leaves_only_the_cbm_rom_loader)
{
    start_with_list(nullptr);
    std::vector<scanner_row> list = rows();
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].loader_id, "c64");
    EXPECT_TRUE(list[0].include);
    EXPECT_EQ(list[0].freq, 10);

    // Unreadable (a folder in its place): the same, and nothing there is touched.
    std::string other = ui::make_temp_dir("dorvanefe-other");
    g_mkdir(std::string(other + "/scanners.txt").c_str(), 0700);
    EXPECT_FALSE(scanner_list_load(scanner_store, other));
    EXPECT_EQ(rows().size(), 1u);
    EXPECT_TRUE(g_file_test((other + "/scanners.txt").c_str(), G_FILE_TEST_IS_DIR));
}

TEST(options_scanners, threshold_and_select_all_none)
{
    start_with_list("0:r0:a\n4:r4:b\n5:r5:c\n9:r9:d\n");
    EXPECT_EQ(includes(), (std::vector<bool>{true, true, true, true, true}));

    // A row is included when its rating is at least the threshold: at 5 the ratings 0 and 4 drop
    // out while 5 and 9 stay. The CBM ROM row in front, rated 10, stays ticked even with the
    // slider at 10.
    gtk_range_set_value(threshold(), 5);
    EXPECT_EQ(includes(), (std::vector<bool>{true, false, false, true, true}));

    // Select None moves the slider to 10; at 10 it clears ticks made by hand.
    ui::click("button_scanners_select_none");
    EXPECT_EQ(gtk_range_get_value(threshold()), 10);
    EXPECT_EQ(includes(), (std::vector<bool>{true, false, false, false, false}));
    // The slider stands at 10 already, and setting a GTK range to the value it has emits no
    // value-changed. Select None must therefore clear the flags itself, which these two ticks made
    // by hand bring out.
    toggle_row("1");
    toggle_row("3");
    EXPECT_EQ(includes(), (std::vector<bool>{true, true, false, true, false}));
    ui::click("button_scanners_select_none");
    EXPECT_EQ(includes(), (std::vector<bool>{true, false, false, false, false}));

    // Select All moves it back to 0; at 0 it ticks everything directly.
    ui::click("button_scanners_select_all");
    EXPECT_EQ(gtk_range_get_value(threshold()), 0);
    EXPECT_EQ(includes(), (std::vector<bool>{true, true, true, true, true}));
    toggle_row("2");
    ui::click("button_scanners_select_all");
    EXPECT_EQ(includes(), (std::vector<bool>{true, true, true, true, true}));
}

TEST(options_scanners, cbm_rom_row_cannot_be_changed)
{
    // Protection depends on the identifier beginning with c64, so c6 leaves row 1 open to edits;
    // that is what lets the last step rename it. Row 0 meets a toggle, three edits and the slider,
    // and must come out unchanged.
    start_with_list("3:c6:Short id is not protected\n");
    toggle_row("0");
    edit_cell(1, "0", "2");
    edit_cell(2, "0", "other");
    edit_cell(3, "0", "");
    gtk_range_set_value(threshold(), 10);
    ui::click("button_scanners_select_none");
    std::vector<scanner_row> list = rows();
    EXPECT_TRUE(list[0].include);
    EXPECT_EQ(list[0].freq, 10);
    EXPECT_EQ(list[0].loader_id, "c64");
    EXPECT_EQ(list[0].loader_name, "CBM ROM loader");

    // An identifier edited to begin with c64 is protected from then on.
    edit_cell(2, "1", "c64clone");
    // The threshold of 10 has unticked this row, rated 3. The toggle would tick it if the new
    // identifier did not protect it, so a flag that stays false shows that protection keeps a flag
    // as it is rather than forcing it on.
    toggle_row("1");
    EXPECT_FALSE(rows()[1].include);
}

TEST(options_scanners, edits_of_rating_identifier_and_name)
{
    start_with_list("3:a:First\n3:b:Second\n");
    gtk_range_set_value(threshold(), 4);
    struct freq_case {
        const char *text;
        int freq;
        bool include;
    };
    // With the threshold at 4, an edited rating also decides the flag: 7 and 4 include the row, 2
    // and 0 do not. Numbers are limited to 0 to 9, so 42 gives 9 and -5 gives 0; " 4x" is read up
    // to the x as 4, and a word without digits gives 0.
    const freq_case cases[] = {{"7", 7, true}, {"2", 2, false}, {"42", 9, true}, {"-5", 0, false},
                               {" 4x", 4, true}, {"many", 0, false}};
    for (const freq_case &c : cases) {
        edit_cell(1, "1", c.text);
        EXPECT_EQ(rows()[1].freq, c.freq) << c.text;
        EXPECT_EQ(rows()[1].include, c.include) << c.text;
    }
    edit_cell(2, "2", "new id");
    edit_cell(3, "2", "");
    EXPECT_EQ(rows()[2].loader_id, "new id");
    EXPECT_EQ(rows()[2].loader_name, "");
}

TEST(options_scanners, added_row_follows_the_threshold_and_is_edited)
{
    start_with_list("5:a:First\n");
    activate_popup_item("popupmenuitem_manually_add_a_scanner");
    // Three rows: the CBM ROM loader, a and the new one at index 2. Its rating 0 reaches the
    // threshold of 0, so it starts out ticked.
    ASSERT_EQ(rows().size(), 3u);
    EXPECT_TRUE(rows()[2].include);
    EXPECT_EQ(rows()[2].freq, 0);
    EXPECT_EQ(rows()[2].loader_id, "loaderid");
    EXPECT_EQ(rows()[2].loader_name, "Description");

    GtkTreePath *path = nullptr;
    GtkTreeViewColumn *column = nullptr;
    gtk_tree_view_get_cursor(GTK_TREE_VIEW(ui::w("treeview_scanners")), &path, &column);
    ASSERT_NE(path, nullptr);
    EXPECT_EQ(gtk_tree_path_get_indices(path)[0], 2);
    EXPECT_EQ(column, gtk_tree_view_get_column(GTK_TREE_VIEW(ui::w("treeview_scanners")), 2));
    gtk_tree_path_free(path);

    gtk_range_set_value(threshold(), 1);
    scanner_list_add();
    EXPECT_FALSE(rows()[3].include);
}

TEST(options_scanners, save_writes_the_list_in_the_working_folder)
{
    std::string console = start_with_list("5:a:First\n3:b:Second\n");
    // Row 2 loses its name and row 1 its tick before the save. The name is written as a
    // placeholder text, because a line ending after the second colon would be dropped by the next
    // load. The tick has no field in the file, so a load sets it again.
    edit_cell(3, "2", "");
    toggle_row("1");
    activate_popup_item("popupmenuitem_save_current_list");
    EXPECT_EQ(ui::status_text(), " The list of known scanners was saved");
    const std::string saved = "10:c64:CBM ROM loader\n5:a:First\n3:b:<Missing description>\n";
    EXPECT_EQ(ui::read_file(console + "/scanners.txt"), saved);

    // Loading what was saved does not double the CBM ROM row, and every flag is set again.
    ASSERT_TRUE(scanner_list_load(scanner_store, console));
    EXPECT_EQ(rows().size(), 3u);
    EXPECT_EQ(includes(), (std::vector<bool>{true, true, true}));

    // A folder in the way: the message, and the list in memory stays.
    std::string elsewhere = ui::make_temp_dir("dorvanefe-elsewhere");
    g_mkdir(std::string(elsewhere + "/scanners.txt").c_str(), 0700);
    // scanner_list_save writes to the working folder and not to app_state.console_dir, so changing
    // folder is enough to send it to a place where scanners.txt is a folder.
    ASSERT_EQ(g_chdir(elsewhere.c_str()), 0);
    scanner_list_save();
    EXPECT_EQ(ui::status_text(), " Could not save the list of known scanners. Check write and sharing permissions! (" +
                                     elsewhere + "/scanners.txt: " + g_strerror(EISDIR) + ")");
    EXPECT_EQ(rows().size(), 3u);
}

TEST(options_scanners, save_replaces_a_link_and_refuses_what_is_no_file)
{
    start_with_list("5:a:First\n");
    for (const save_destination_case &c : save_destination_cases()) {
        const std::string folder = ui::make_temp_dir("dorvanefe-scanners");
        const std::string path = folder + "/scanners.txt";
        ASSERT_TRUE(save_destination_make(path, c.kind)) << c.what;
        ASSERT_EQ(g_chdir(folder.c_str()), 0);
        scanner_list_save();
        if (c.reason.empty()) {
            EXPECT_EQ(ui::status_text(), " The list of known scanners was saved") << c.what;
            EXPECT_FALSE(g_file_test(path.c_str(), G_FILE_TEST_IS_SYMLINK)) << c.what;
            EXPECT_EQ(ui::read_file(path), "10:c64:CBM ROM loader\n5:a:First\n") << c.what;
        } else {
            EXPECT_EQ(ui::status_text(),
                      " Could not save the list of known scanners. Check write and sharing permissions! (" + path +
                          ": " + c.reason + ")");
        }
        EXPECT_TRUE(save_destination_kept(path, c.kind)) << c.what;
        EXPECT_TRUE(writer_leftovers(folder).empty()) << c.what;
    }
}

TEST(options_scanners, save_on_a_full_disk_keeps_the_old_list_and_tells_why)
{
    small_fs fs(64 * 1024, "scanners-full");
    if (!fs.ok())
        GTEST_SKIP() << "cannot mount a small file system here";
    const std::string old = "10:c64:CBM ROM loader\n5:a:First\n";
    ui::write_file(fs.file("scanners.txt"), old);
    ui::start_options options;
    options.console_dir = fs.path();
    ui::start_app(options);
    ASSERT_EQ(rows().size(), 2u);
    // The added row makes the list in memory longer than the file: three rows against two. After
    // the failed save both must stand as they are, so the user can save again once there is room.
    activate_popup_item("popupmenuitem_manually_add_a_scanner");
    fs.fill();

    activate_popup_item("popupmenuitem_save_current_list");
    EXPECT_EQ(ui::status_text(), " Could not save the list of known scanners. Check write and sharing permissions! (" +
                                     fs.file("scanners.txt") + ": " + g_strerror(ENOSPC) + ")");
    EXPECT_EQ(ui::read_file(fs.file("scanners.txt")), old);
    EXPECT_TRUE(writer_leftovers(fs.path()).empty());
    EXPECT_EQ(rows().size(), 3u);
}

TEST(options_scanners, exclude_all_makes_the_list_insensitive_and_keeps_the_flags)
{
    start_with_list("5:a:First\n3:b:Second\n");
    // Row 1 is scanner a. With its tick gone, the flags alone give -dob at the end of the line;
    // Exclude all overrides them with -doc64 and leaves them stored, so clearing it brings -dob
    // back.
    toggle_row("1");
    GtkToggleButton *exclude = GTK_TOGGLE_BUTTON(ui::w("checkbutton_excludeall"));
    gtk_toggle_button_set_active(exclude, TRUE);
    EXPECT_FALSE(GTK_WIDGET_SENSITIVE(ui::w("treeview_scanners")));
    EXPECT_TRUE(GTK_WIDGET_SENSITIVE(ui::w("vscale_frequency_threshold")));
    EXPECT_TRUE(GTK_WIDGET_SENSITIVE(ui::w("button_scanners_select_all")));
    EXPECT_EQ(includes(), (std::vector<bool>{true, false, true}));
    std::string line = console_command_compose_from_widgets(false, false);
    EXPECT_TRUE(line.ends_with(" -doprg -prgunite -doc64 ")) << line;

    gtk_toggle_button_set_active(exclude, FALSE);
    EXPECT_TRUE(GTK_WIDGET_SENSITIVE(ui::w("treeview_scanners")));
    line = console_command_compose_from_widgets(false, false);
    EXPECT_TRUE(line.ends_with(" -doprg -prgunite -dob ")) << line;
}

TEST(options_scanners, command_line_from_the_widgets)
{
    std::string console = start_with_list("5:a:First\n3:b:Second\n7:c:Third\n1:d:Fourth\n");
    toggle_row("1");
    toggle_row("3");
    gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(ui::w("checkbutton_noid")), FALSE);
    gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(ui::w("checkbutton_sortbycrc")), TRUE);
    gtk_range_set_value(GTK_RANGE(ui::w("hscale_tolerance")), 0);
    // Unticking noid puts -noid on the line, the reverse of what the button's state suggests. With
    // rows a and c unticked, the line names those two as -noa and -noc and does not list b and d.
    // The program path stands in single quotes and the line ends in a space.
    const std::string program = "'" + console + "/dorvane' ";
    EXPECT_EQ(console_command_compose_from_widgets(false, false), program + "-tol 0 -noid -doprg -prgunite -noa -noc ");
    EXPECT_EQ(console_command_compose_from_widgets(true, false),
              program + "-tol 0 -noid -doprg -prgunite -sortbycrc -noa -noc ");
}

TEST(options_scanners, console_location_change_reloads_the_list)
{
    start_with_list("5:a:First\n");
    toggle_row("1");
    std::string other = ui::make_temp_dir("dorvanefe-other");
    ui::write_file(other + "/scanners.txt", "2:p:Other list\n8:q:Second\n");

    GtkFileChooser *chooser = GTK_FILE_CHOOSER(ui::w("filechooserbutton_dorvane_location"));
    gtk_file_chooser_set_current_folder(chooser, other.c_str());
    // The chooser reports a new folder later, from the main loop, so events have to run until
    // console_dir has changed. Reading the rows earlier could still give the old list.
    ASSERT_TRUE(ui::pump_until([&] { return app_state.console_dir == other; }));
    std::vector<scanner_row> list = rows();
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[0].loader_id, "c64");
    EXPECT_EQ(list[1].loader_id, "p");
    EXPECT_EQ(list[2].loader_id, "q");
    EXPECT_EQ(gtk_tree_view_get_model(GTK_TREE_VIEW(ui::w("treeview_scanners"))), GTK_TREE_MODEL(scanner_store));
    EXPECT_EQ(ui::status_text(), " The list of known scanners was repopulated");
}

// The console location chooser builds a whole file dialog, so it is built once the window has
// been drawn. Until then a stand-in keeps its place and its row's height, and asking for it by
// name builds it at once, where it belongs and connected.
TEST(options_scanners, console_location_chooser_asked_for_before_the_first_draw_is_built_in_its_place)
{
    ui::start_options options;
    options.show_window = false;
    if (!ui::start_app_for_test(options))
        return;
    GtkWidget *window = app_state.main_window;
    GtkWidget *row = ui::w("hboxexepathpicker");
    // ui::registered looks the name up without building anything, while ui::w builds the chooser.
    // The sizes must be measured before the first ui::w call for it.
    EXPECT_EQ(ui::registered(window, "filechooserbutton_dorvane_location"), nullptr);
    GtkRequisition window_before, row_before;
    gtk_widget_size_request(window, &window_before);
    gtk_widget_size_request(row, &row_before);

    // Capturing starts before the build so that a warning logged during it is caught.
    // messages().front() is evaluated if the check fails, and then the list is not empty.
    ui::log_capture log;
    GtkWidget *chooser = ui::w("filechooserbutton_dorvane_location");
    ASSERT_TRUE(GTK_IS_FILE_CHOOSER_BUTTON(chooser));
    EXPECT_TRUE(log.messages().empty()) << log.messages().front();
    EXPECT_EQ(ui::registered(window, "filechooserbutton_dorvane_location"), chooser);
    EXPECT_EQ(ui::w("filechooserbutton_dorvane_location"), chooser);
    EXPECT_STREQ(gtk_file_chooser_button_get_title(GTK_FILE_CHOOSER_BUTTON(chooser)), "Select Dorvane console location");
    EXPECT_EQ(gtk_file_chooser_get_action(GTK_FILE_CHOOSER(chooser)), GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER);
    EXPECT_TRUE(gtk_widget_get_visible(chooser));
    // G_SIGNAL_MATCH_FUNC makes GLib compare the handler function alone, so the zero and null
    // arguments are ignored. The return value is a handler id, with 0 for none found.
    EXPECT_NE(g_signal_handler_find(chooser, G_SIGNAL_MATCH_FUNC, 0, 0, nullptr,
                                    reinterpret_cast<gpointer>(on_filechooserbutton_dorvane_location_current_folder_changed),
                                    nullptr),
              0u);

    GList *children = gtk_container_get_children(GTK_CONTAINER(row));
    std::vector<GtkWidget *> in_row;
    for (GList *l = children; l; l = l->next)
        in_row.push_back(GTK_WIDGET(l->data));
    g_list_free(children);
    EXPECT_EQ(in_row, (std::vector<GtkWidget *>{ui::w("label_dorvane_console_location"), chooser,
                                                ui::w("label_additional_parameters"),
                                                ui::w("comboboxentry_additional_params")}));
    // The variables start with values other than the expected ones, so a query that filled in
    // nothing could not pass.
    gboolean expand = FALSE, fill = FALSE;
    guint padding = 0;
    GtkPackType pack = GTK_PACK_END;
    gtk_box_query_child_packing(GTK_BOX(row), chooser, &expand, &fill, &padding, &pack);
    EXPECT_TRUE(expand);
    EXPECT_TRUE(fill);
    EXPECT_EQ(padding, 3u);
    EXPECT_EQ(pack, GTK_PACK_START);

    // The window asks for the size it asked for with the stand-in.
    GtkRequisition window_after, row_after;
    gtk_widget_size_request(window, &window_after);
    gtk_widget_size_request(row, &row_after);
    EXPECT_EQ(row_after.height, row_before.height);
    EXPECT_EQ(window_after.width, window_before.width);
    EXPECT_EQ(window_after.height, window_before.height);
}

TEST(options_scanners, console_location_chooser_comes_by_itself_once_the_window_is_drawn)
{
    start_with_list(nullptr);
    // ui::registered is used for the wait because ui::w would build the chooser itself and prove
    // nothing about the draw.
    EXPECT_TRUE(ui::pump_until(
        [] { return ui::registered(app_state.main_window, "filechooserbutton_dorvane_location") != nullptr; }));
}

TEST(options_scanners, sorting_by_a_header_orders_the_store_and_a_load_restores_the_top_row)
{
    std::string console = start_with_list("5:a:Bravo\n3:b:Alpha\n7:c:Charlie\n");
    GtkTreeViewColumn *name = gtk_tree_view_get_column(GTK_TREE_VIEW(ui::w("treeview_scanners")), 3);
    // A click on a header sorts the store itself, which is why rows() shows the new order. CBM ROM
    // loader moves from the top to third place, between Bravo and Charlie.
    gtk_tree_view_column_clicked(name);
    std::vector<std::string> names;
    for (const scanner_row &row : rows())
        names.push_back(row.loader_name);
    EXPECT_EQ(names, (std::vector<std::string>{"Alpha", "Bravo", "CBM ROM loader", "Charlie"}));

    // The load goes back to file order: c64 first, then a. Had the sort by name stayed in force,
    // row 0 would be b, named Alpha.
    ASSERT_TRUE(scanner_list_load(scanner_store, console));
    EXPECT_EQ(rows()[0].loader_id, "c64");
    EXPECT_EQ(rows()[1].loader_id, "a");
}
