// The Merge Dumps page: its place in the Tools notebook, the dumps list (the attached tape first,
// drops, Remove, the context menu), Analyze and Write with their table, log and refusals.
#include <glib.h>
#include <glib/gstdio.h>
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <string>
#include <vector>

#include "cbm_test_file.h"
#include "console/attach_ui.h"
#include "common/app_state.h"
#include "codec/cbm_rom_encode.h"
#include "tape/tape_tools_view.h"
#include "ui_support.h"

namespace {

using bytes = std::vector<std::uint8_t>;

// Both directories last for the whole process. The console one holds the fake console and its
// "hold" file; the tapes one collects the images the tests write and the merged tapes that come
// out beside them.
struct page_env {
    std::string console;
    std::string tapes;
};

// The function-local static starts the application on the first call and returns the same
// environment afterwards, which is why the tests here call it before touching a widget. Nothing is
// reset between tests: the dumps list, the attached tape and the files written so far carry over,
// so a test needing a known list goes through dumps_make().
page_env &env()
{
    static page_env e = [] {
        page_env made{ui::make_temp_dir("merge-console"), ui::make_temp_dir("merge-tapes")};
        // While a file "hold" exists the console keeps running, as a long run on a real tape does.
        ui::write_fake_console(made.console, "while [ -f hold ]; do sleep 0.05; done");
        ui::start_app({made.console, {}, true});
        return made;
    }();
    return e;
}

// Two programs; faults on the first one's data copies when asked.
bytes recording(bool damaged)
{
    // The logged range ends at the start address plus the length: ONE runs from $0801 for 120
    // bytes to $0879, TWO from $C000 for 40 bytes to $C028. Changing a length here changes the log
    // and table texts expected below.
    std::vector<cbm_file> files = {cbm_test_file("ONE", 0x0801, 120, 29), cbm_test_file("TWO", 0xC000, 40, 29)};
    if (damaged)
        files[0].faults.flips = {{cbm_copy::data_first, 5, 1, true}, {cbm_copy::data_repeat, 9, 2, true}};
    // Without faults the same image must come out byte for byte on each call, because the tests
    // compare a merged tape with a fresh recording(false).
    return cbm_track_to_tap(cbm_encode_files(files, {}), 1);
}

// Writes the image into the shared tapes directory and returns its full path. A name used again
// replaces the earlier file: "again.tap" is a sound dump in one test and a damaged base in a later
// one.
std::string tape(const std::string &name, const bytes &image)
{
    const std::string path = env().tapes + "/" + name;
    ui::write_file(path, std::string(image.begin(), image.end()));
    return path;
}

// The number is a column of the model, not of the view: the view shows three titled columns, while
// model column 3 holds the full path and column 1 the bare file name.
std::vector<std::string> dumps()
{
    return ui::column_texts("treeview_merge_dumps_list", 3);
}

void show_page()
{
    tools_page_show(tools_page::merge_dumps);
    ui::show_page_of(ui::w("treeview_merge_dumps_list"));
}

// Shows another page and the merge page again, as the user coming back to it does.
void page_again()
{
    tools_page_show(tools_page::tape_editor);
    // Waiting until the list is unmapped makes sure the page has really been left, so that
    // show_page() is a true return to it. dumps_make() relies on that return to bring a newly
    // attached tape to the head of the list.
    ui::pump_until([] { return !gtk_widget_get_mapped(ui::w("treeview_merge_dumps_list")); });
    show_page();
}

// Brings the shared list to exactly these paths, the first being the attached tape and so the
// base. The vector must not be empty. Setting attached_file directly, rather than attaching
// through the window, keeps a Test run from starting.
void dumps_make(const std::vector<std::string> &paths)
{
    // The list as the user leaves it: the attached tape, then the drops.
    app_state.attached_file = paths.front();
    page_again();
    ASSERT_FALSE(dumps().empty());
    ASSERT_EQ(dumps().front(), paths.front());
    // Dumps of earlier tests stay listed below the new base, so row 1 is removed until only row 0
    // is left: {p, x, y} becomes {p, y}, then {p}.
    while (dumps().size() > 1) {
        GtkTreePath *second = gtk_tree_path_new_from_indices(1, -1);
        gtk_tree_selection_select_path(gtk_tree_view_get_selection(GTK_TREE_VIEW(ui::w("treeview_merge_dumps_list"))),
                                       second);
        gtk_tree_path_free(second);
        ui::click("button_merge_dumps_remove");
    }
    // With a single path the range is empty and nothing is added, which is how the test of a lone
    // dump gets its list.
    ui::drop_files(ui::w("treeview_merge_dumps_list"), std::vector<std::string>(paths.begin() + 1, paths.end()));
    ASSERT_EQ(dumps(), paths);
}

// The Analyze button's sensitivity stands for the state of the whole merge, so it tells the end of
// a Write as well as of an Analyze.
bool merge_finished()
{
    return gtk_widget_is_sensitive(ui::w("button_merge_dumps_analyze")) != FALSE;
}

// Clicks and then runs the main loop until the merge is over, so the caller can read the table,
// log and message window straight away. An answer to a question the click may raise has to be
// arranged before the call. It returns void because the ASSERT macros need that.
void press(const char *button)
{
    ui::click(button);
    ASSERT_TRUE(ui::pump_until(merge_finished, 20000)) << button << " did not finish";
    // Handles what the end of the merge has left queued before the caller looks at the results.
    ui::pump_pending();
}

} // namespace

TEST(merge_dumps_page, is_the_last_tools_page_and_the_others_keep_their_numbers)
{
    env();
    GtkNotebook *tools = GTK_NOTEBOOK(ui::w("notebook_tools"));
    ASSERT_EQ(gtk_notebook_get_n_pages(tools), 5);
    // Pages count from 0. The Tape Analysis tests also expect that page at number 3, so a new page
    // has to go after it, not before.
    EXPECT_EQ(gtk_notebook_get_nth_page(tools, 3), ui::w("hbox_tools_tape_analysis"));
    EXPECT_EQ(gtk_notebook_get_nth_page(tools, 4), ui::w("vbox_tools_merge_dumps"));
    EXPECT_STREQ(gtk_label_get_text(GTK_LABEL(ui::w("label_tools_tab_merge_dumps"))), "Merge Dumps");
    EXPECT_EQ(ui::column_titles("treeview_merge_dumps_list"), (std::vector<std::string>{" Dump ", " File name ", " Folder "}));
    EXPECT_EQ(ui::column_titles("treeview_merge_dumps_files"), (std::vector<std::string>{" File ", " Header ", " Data "}));
    // The list takes dropped tapes; the log leaves them to the window.
    GtkTargetList *drops = gtk_drag_dest_get_target_list(ui::w("treeview_merge_dumps_list"));
    ASSERT_NE(drops, nullptr);
    EXPECT_TRUE(gtk_target_list_find(drops, gdk_atom_intern_static_string("text/uri-list"), nullptr));
    EXPECT_EQ(gtk_drag_dest_get_target_list(ui::w("textview_merge_dumps_log")), nullptr);
    EXPECT_EQ(gtk_drag_dest_get_target_list(ui::w("treeview_merge_dumps_files")), nullptr);
}

TEST(merge_dumps_page, lists_the_attached_tape_first_and_adds_tapes_dropped_on_the_list)
{
    env();
    const std::string a = tape("a.tap", recording(false));
    const std::string b = tape("b.tap", recording(false));
    const std::string c = tape("c.tap", recording(false));
    attach_from_command_line(a);
    show_page();
    // The exact match needs a list that was empty before. In file order only the first test
    // precedes this one, and it adds no dump.
    ASSERT_TRUE(ui::pump_until([&] { return dumps() == std::vector<std::string>{a}; }));

    // Dropped on the list, tapes join it (a tape listed already once only); nothing is
    // attached or tested.
    ui::drop_files(ui::w("treeview_merge_dumps_list"), {b, c, a, env().tapes});
    // The drop also held a, listed already, and the tapes directory itself: a keeps its single row
    // at the top and the directory adds none.
    EXPECT_EQ(dumps(), (std::vector<std::string>{a, b, c}));
    EXPECT_EQ(ui::column_texts("treeview_merge_dumps_list", 1), (std::vector<std::string>{"a.tap", "b.tap", "c.tap"}));
    EXPECT_EQ(app_state.attached_file, a);
    EXPECT_TRUE(app_state.console_command.empty());
    EXPECT_FALSE(app_state.console_running);

    // Dropped anywhere else, a tape is attached and tested as ever, and heads the list.
    const std::string d = tape("d.tap", recording(false));
    ui::drop_files(app_state.main_window, {d});
    EXPECT_EQ(app_state.attached_file, d);
    EXPECT_FALSE(app_state.console_command.empty()) << "the drop on the window started no Test";
    // The Test has to be over, with no command left, before the list is looked at again. No "hold"
    // file exists here, so the fake console ends by itself.
    ASSERT_TRUE(ui::pump_until([] { return !app_state.console_running && app_state.console_command.empty(); }, 20000));
    page_again();
    // The former base a is not dropped when d takes its place; it moves down one row.
    EXPECT_EQ(dumps(), (std::vector<std::string>{d, a, b, c}));

    // Remove takes the selected dump out; the context menu makes another the base.
    GtkTreeView *list = GTK_TREE_VIEW(ui::w("treeview_merge_dumps_list"));
    GtkTreePath *second = gtk_tree_path_new_from_indices(1, -1);
    gtk_tree_selection_select_path(gtk_tree_view_get_selection(list), second);
    gtk_tree_path_free(second);
    ui::click("button_merge_dumps_remove");
    EXPECT_EQ(dumps(), (std::vector<std::string>{d, b, c}));
    // The rows are laid out once the list has been refilled and drawn.
    GdkRectangle cell{};
    // A row not laid out yet would give a cell that is empty or too high up, and the click would
    // hit another dump. The third row has two rows above it, so with a height of 20 its y must be
    // at least 40.
    ASSERT_TRUE(ui::pump_until([&] {
        GtkTreePath *third = gtk_tree_path_new_from_indices(2, -1);
        gtk_tree_view_get_cell_area(list, third, gtk_tree_view_get_column(list, 1), &cell);
        gtk_tree_path_free(third);
        return cell.height > 0 && cell.y >= 2 * cell.height;
    }));
    GtkWidget *menu =
        ui::open_menu_with([&] { ui::send_button_press(GTK_WIDGET(list), 3, cell.x + 5, cell.y + cell.height / 2); });
    ASSERT_NE(menu, nullptr);
    EXPECT_TRUE(gtk_widget_is_sensitive(ui::registered(menu, "popupmenu_merge_dumps_remove")));
    ui::click(ui::registered(menu, "popupmenu_merge_dumps_use_as_base"));
    ui::close_popup_menus();
    // Only c moves, to the front; d and b keep their order behind it, although d is still the tape
    // attached last.
    EXPECT_EQ(dumps(), (std::vector<std::string>{c, d, b}));
    EXPECT_EQ(ui::column_texts("treeview_merge_dumps_list", 1), (std::vector<std::string>{"c.tap", "d.tap", "b.tap"}));
}

TEST(merge_dumps_page, analyze_fills_the_table_and_write_writes_the_merged_tape)
{
    env();
    const std::string base = tape("base.tap", recording(true));
    const std::string other = tape("other.tap", recording(false));
    dumps_make({base, other});

    press("button_merge_dumps_analyze");
    EXPECT_EQ(ui::info_window_take("Merge Dumps"), "");
    // Both data copies of ONE are faulty in the base, at different places, so its data has to come
    // from dump 2. The faults touch only data, so the header still comes from the base, as does
    // all of TWO.
    const std::string log = "File: \"ONE\" $0801-$0879 - Header: base - Data: dump 2 copy FIRST\n"
                            "File: \"TWO\" $C000-$C028 - Header: base - Data: base\n"
                            "Files recovered: 2 of 2 found\n";
    EXPECT_EQ(ui::text_view_text("textview_merge_dumps_log"), log);
    EXPECT_EQ(ui::column_texts("treeview_merge_dumps_files", 0),
              (std::vector<std::string>{"\"ONE\" $0801-$0879", "\"TWO\" $C000-$C028"}));
    EXPECT_EQ(ui::column_texts("treeview_merge_dumps_files", 1), (std::vector<std::string>{"base", "base"}));
    EXPECT_EQ(ui::column_texts("treeview_merge_dumps_files", 2),
              (std::vector<std::string>{"dump 2 copy FIRST", "base"}));
    // Recovered cyan, sound green, as the report paints a sound file.
    EXPECT_EQ(ui::column_texts("treeview_merge_dumps_files", 3), (std::vector<std::string>{"#00FFFF", "#00FF00"}));
    // Model columns 3 and 5 carry colours rather than text. Row ONE is cyan because its data came
    // from another dump, even though its header is the base's own.
    EXPECT_EQ(ui::column_texts("treeview_merge_dumps_files", 5), (std::vector<std::string>{"#00FFFF", "#00FF00"}));
    // Analyze only reports. The output file, named "merged_" plus the base's file name, must not
    // exist until Write is pressed.
    EXPECT_FALSE(g_file_test((env().tapes + "/merged_base.tap").c_str(), G_FILE_TEST_EXISTS));

    press("button_merge_dumps_write");
    EXPECT_EQ(ui::info_window_take("Merge Dumps"), "Operation finished. Check file:\nmerged_base.tap");
    // Write shows the same report once, not added to the one Analyze left, and puts its own line
    // after it.
    EXPECT_EQ(ui::text_view_text("textview_merge_dumps_log"),
              log + "Merged tape written: " + env().tapes + "/merged_base.tap\n");
    const bytes sound = recording(false);
    // Comparing whole files proves more than the log does: the repaired tape equals an undamaged
    // recording in every byte, not just in the copy that was used.
    EXPECT_EQ(ui::read_file(env().tapes + "/merged_base.tap"), std::string(sound.begin(), sound.end()));

    // Changing the list clears the analysis that stood for the list before.
    ui::drop_files(ui::w("treeview_merge_dumps_list"), {tape("third.tap", recording(false))});
    EXPECT_TRUE(ui::column_texts("treeview_merge_dumps_files", 0).empty());
    EXPECT_EQ(ui::text_view_text("textview_merge_dumps_log"), "");
}

// A tape name in ISO-8859-1 beside a file name the log holds as UTF-8 already: each is shown
// once converted, as the status bar shows such names.
TEST(merge_dumps_page, shows_file_names_and_paths_that_are_not_utf8_once_converted)
{
    env();
    // A \x escape takes in every hex digit that follows, so the T here and the full stop in the
    // file name below are what end it. A letter from A to F in their place would change the byte.
    std::vector<cbm_file> files = {cbm_test_file("\xE9T\xE9", 0x0801, 60, 29)};
    const bytes sound = cbm_track_to_tap(cbm_encode_files(files, {}), 1);
    files[0].faults.flips = {{cbm_copy::data_first, 5, 1, true}};
    const std::string base = tape("caf\xE9.tap", cbm_track_to_tap(cbm_encode_files(files, {}), 1));
    // The sound image was built before the fault was set. The base has only its first data copy
    // damaged, so its own second copy serves and the log names dump 1 copy REPEAT.
    dumps_make({base, tape("other.tap", sound)});
    press("button_merge_dumps_write");
    EXPECT_EQ(ui::info_window_take("Merge Dumps"), "Operation finished. Check file:\nmerged_caf\xC3\xA9.tap");
    // The byte E9 becomes C3 A9 in UTF-8. Converting it a second time would give C3 83 C2 A9,
    // which this exact comparison would catch.
    EXPECT_EQ(ui::text_view_text("textview_merge_dumps_log"),
              "File: \"\xC3\xA9T\xC3\xA9\" $0801-$083D - Header: base - Data: dump 1 copy REPEAT\n"
              "Files recovered: 1 of 1 found\n"
              "Merged tape written: " + env().tapes + "/merged_caf\xC3\xA9.tap\n");
}

TEST(merge_dumps_page, says_why_it_cannot_merge)
{
    env();
    const std::string base = tape("lone.tap", recording(true));
    dumps_make({base});
    press("button_merge_dumps_analyze");
    EXPECT_EQ(ui::info_window_take("Merge Dumps"), "Merging needs at least two dumps of the same cassette.");

    // The merged tape of an earlier write, added as a dump, would be written over.
    dumps_make({base, tape("again.tap", recording(false))});
    press("button_merge_dumps_write");
    EXPECT_EQ(ui::info_window_take("Merge Dumps"), "Operation finished. Check file:\nmerged_lone.tap");
    const std::string merged = env().tapes + "/merged_lone.tap";
    // Kept so that the refused write can be shown to have left the file as it was.
    const std::string before = ui::read_file(merged);
    ui::drop_files(ui::w("treeview_merge_dumps_list"), {merged});
    press("button_merge_dumps_write");
    const std::string refusal = merged + " is one of the dumps being merged: the merge never writes over a dump.";
    EXPECT_EQ(ui::info_window_take("Merge Dumps"), refusal);
    // The refusal stands alone in the log because adding the merged tape to the list has cleared
    // the report of the write before.
    EXPECT_EQ(ui::text_view_text("textview_merge_dumps_log"), refusal + "\n");
    EXPECT_EQ(ui::read_file(merged), before);
}

TEST(merge_dumps_page, asks_before_replacing_an_earlier_merged_tape)
{
    env();
    const std::string base = tape("again.tap", recording(true));
    dumps_make({base, tape("again-other.tap", recording(false))});
    const std::string merged = env().tapes + "/merged_again.tap";
    // The text is no tape image, so the file shows at once whether a write took place.
    ui::write_file(merged, "an earlier merge");

    std::string question;
    // Answered no: the merge ends without a message window and the earlier file stays.
    ui::question_answer("Merge Dumps", false, &question);
    press("button_merge_dumps_write");
    EXPECT_EQ(question, "merged_again.tap exists already.\nReplace it?");
    EXPECT_EQ(ui::info_window_take("Merge Dumps"), "");
    EXPECT_EQ(ui::read_file(merged), "an earlier merge");

    ui::question_answer("Merge Dumps", true);
    press("button_merge_dumps_write");
    EXPECT_EQ(ui::info_window_take("Merge Dumps"), "Operation finished. Check file:\nmerged_again.tap");
    const bytes sound = recording(false);
    EXPECT_EQ(ui::read_file(merged), std::string(sound.begin(), sound.end()));
}

TEST(merge_dumps_page, waits_while_the_console_runs)
{
    page_env &e = env();
    const std::string base = tape("busy.tap", recording(true));
    dumps_make({base, tape("busy-other.tap", recording(false))});
    // The file must exist before the Test starts, or the fake console would end at once and the
    // page would have nothing to wait for.
    ui::write_file(e.console + "/hold", "");
    ui::click("toolbutton_test");
    ASSERT_TRUE(app_state.console_running);
    for (const char *button : {"button_merge_dumps_analyze", "button_merge_dumps_write"}) {
        // A plain click rather than press(): the refusal is expected at once, while the console is
        // still held.
        ui::click(button);
        EXPECT_EQ(ui::info_window_take("Merge Dumps"), "The console is still working on a tape. Try again when it has finished.")
            << button;
    }
    EXPECT_FALSE(g_file_test((e.tapes + "/merged_busy.tap").c_str(), G_FILE_TEST_EXISTS));
    g_remove((e.console + "/hold").c_str());
    // Removing "hold" lets the script's loop end at its next check. Waiting here leaves the shared
    // application idle again.
    EXPECT_TRUE(ui::pump_until([] { return !app_state.console_running && app_state.console_command.empty(); }, 20000));
}
