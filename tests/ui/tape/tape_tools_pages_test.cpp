// The Tape Split, Tape Editor and CBM File Repair pages after a Test run on a fake console that
// leaves a fixture report: marks, buttons, dialogs, the System Log, the region review and the
// files the tools write.
#include <glib.h>
#include <glib/gstdio.h>
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <unistd.h>

#include <cstdint>
#include <string>
#include <vector>

#include "folder_files.h"
#include "common/file_writer.h"
#include "small_fs.h"
#include "report/report_model.h"
#include "common/app_state.h"
#include "tape/cbm_repair_view.h"
#include "ui_support.h"

namespace {

using bytes = std::vector<std::uint8_t>;

// tools-demo-report.txt describes a 2020-byte tape: a faulty FIRST header (1) with its healthy
// REPEAT (3) behind 15 unrecognised pulses (2), data copies FIRST (4) and faulty REPEAT (5),
// unrecognised stretches of 20 (6) and 80 (7) pulses, a pause (8) and a second program (9).
constexpr long tape_length = 2020;

// The pulse bytes follow their offset and run from 1 to 251, never 0: offset 250 holds 251 and
// offset 251 holds 1 again. A piece cut a few bytes off its place therefore differs from the
// expected one.
bytes demo_tape()
{
    bytes image(tape_length);
    const std::string head = "C64-TAPE-RAW";
    for (std::size_t i = 0; i < head.size(); ++i)
        image[i] = static_cast<std::uint8_t>(head[i]);
    image[12] = 1;
    // Outputs are compared with a correct size field, so a tool that merely copied these four
    // bytes from the source would fail.
    for (std::size_t i = 16; i < 20; ++i)
        image[i] = 0xEE;  // a size field that lies
    for (std::size_t i = 20; i < image.size(); ++i)
        image[i] = static_cast<std::uint8_t>(1 + i % 251);
    return image;
}

// Both ends are included, as in the report's offsets: range(source, 0, 19) gives the 20 header
// bytes. The offsets must lie within source.
bytes range(const bytes &source, long from, long to_inclusive)
{
    return bytes(source.begin() + from, source.begin() + to_inclusive + 1);
}

void add(bytes &to, const bytes &more) { to.insert(to.end(), more.begin(), more.end()); }

// Returns a copy whose bytes 16 to 19 hold the length after the 20-byte header, lowest byte first.
// A 1616-byte image has 1596 pulse bytes, 0x63C, stored as 3C 06 00 00. The image must have at
// least 20 bytes.
bytes with_size_field(bytes image)
{
    std::uint32_t size = static_cast<std::uint32_t>(image.size() - 20);
    for (int i = 0; i < 4; ++i)
        image[16 + i] = static_cast<std::uint8_t>(size >> (8 * i));
    return image;
}

// The console folder takes the files that steer the fake console, and the tapes folder takes the
// images and what the tools write beside them.
struct tools_env {
    std::string console;
    std::string tapes;
};

// Set up on the first call and shared by all tests of one process, so files, marks and sort order
// left by one test are still there for the next.
tools_env &env()
{
    static tools_env e = [] {
        tools_env made{ui::make_temp_dir("tools-console"), ui::make_temp_dir("tools-tapes")};
        // While a file "hold" exists the console keeps running, as a long run on a real tape does.
        ui::write_fake_console(made.console,
                               "while [ -f hold ]; do sleep 0.05; done; [ -f report.in ] && cp report.in dvreport.txt");
        ui::start_app({made.console, {}, true});
        return made;
    }();
    return e;
}

// Runs Test on the tape image written to path with the given report, as the user would after
// attaching it; the tools then write beside it.
std::string test_run_at(const std::string &tape, const bytes &image, const std::string &report)
{
    tools_env &e = env();
    ui::write_file(tape, std::string(image.begin(), image.end()));
    // The fake console copies report.in to dvreport.txt when it runs, so the report has to be in
    // place before the click on Test.
    ui::write_file(e.console + "/report.in", report);
    app_state.attached_file = tape;
    // GLib returns a newly allocated string here, which the caller has to free.
    gchar *folder = g_path_get_dirname(tape.c_str());
    app_state.last_folder = folder;
    g_free(folder);
    ui::click("toolbutton_test");
    // The completion loads the report in one go, then gives the controls back.
    EXPECT_TRUE(ui::pump_until([] { return !app_state.console_running && gtk_widget_is_sensitive(ui::w("toolbutton_test")); }));
    return tape;
}

// Runs Test on the demo tape under this name in the tapes folder.
std::string test_run(const std::string &tape_name, const std::string &report)
{
    return test_run_at(env().tapes + "/" + tape_name, demo_tape(), report);
}

bytes fixture_bytes(const std::string &name) { return read_bytes(std::string(TEST_DATA_DIR) + "/" + name); }

// The tools that write, each with the buttons that lead to the write, its title and its outputs
// for the demo tape named tools-demo.tap.
struct writing_tool {
    // The title of the tool's closing window, and also of its question before files are replaced.
    const char *title;
    // The order counts: the first click marks or analyzes, and the last one writes.
    std::vector<const char *> clicks;
    // Names relative to the tape's folder, in the order in which the tool lists them in its
    // messages. The list is empty where no output is expected.
    std::vector<std::string> outputs;
};
// The order matters to the read-only folder test, which picks the split tool as element 2.
const writing_tool writing_tools[] = {
    {"Tape Editor", {"button_tape_editor_exclude_unrecognized", "button_tape_editor_save_tape_as"},
     {"edited_tools-demo.tap"}},
    {"CBM File Repair", {"button_cbm_file_repair_analyze", "button_cbm_file_repair_fix_all"},
     {"repaired_tools-demo.tap"}},
    {"Split tape", {"button_split_analyze", "button_split_split"},
     {"splitted-0000-(GAME).tap", "splitted-0001-(TWO_PART).tap"}},
};

// Clicks the tool's buttons, taking the split analysis' window away before the split.
void tool_run(const writing_tool &t)
{
    for (const char *button : t.clicks) {
        ui::click(button);
        // The window's text is dropped, so a run in which the analysis is refused does not fail
        // here; the callers check the tool's final message instead.
        if (std::string(button) == "button_split_analyze")
            ui::info_window_take("Analysis completed");
    }
}

std::string demo_report()
{
    return ui::read_file(std::string(TEST_DATA_DIR) + "/tools-demo-report.txt");
}

std::string label(const char *name) { return gtk_label_get_text(GTK_LABEL(ui::w(name))); }

// Collects the report's own index numbers, which start at 1, not row positions. Any column other
// than col_cut_before is taken to mean the exclude mark.
std::vector<int> flagged(int column)
{
    std::vector<int> found;
    for (const report_entry &row : report_entries_collect())
        if (column == col_cut_before ? row.cut_before : row.exclude)
            found.push_back(row.index);
    return found;
}

// Clicks the toggle of view's column `column` in row `row`, as a click on the check box does.
void toggle_cell(const char *view_name, int column, const char *row)
{
    // The column is counted by its place in the view, not in the model, and the row is a tree path
    // that starts at 0. With the list in ascending order, row "2" is therefore index 3.
    GtkTreeViewColumn *col = gtk_tree_view_get_column(GTK_TREE_VIEW(ui::w(view_name)), column);
    GList *cells = gtk_cell_layout_get_cells(GTK_CELL_LAYOUT(col));
    ASSERT_TRUE(cells && GTK_IS_CELL_RENDERER_TOGGLE(cells->data));
    // Emitting the signal runs the page's handler directly, without a mouse event or a visible
    // page.
    g_signal_emit_by_name(cells->data, "toggled", row);
    // Only the list belongs to the caller; the renderers in it stay with the column.
    g_list_free(cells);
    ui::pump_pending();
}

// Reads the Include column of the repair page's chain from top to bottom. An empty list has no
// first row, so the result is empty too.
std::vector<bool> chain_ticks()
{
    std::vector<bool> ticks;
    GtkTreeModel *model = gtk_tree_view_get_model(GTK_TREE_VIEW(ui::w("treeview_cbm_file_repair_faulty_files")));
    GtkTreeIter iter;
    for (gboolean ok = gtk_tree_model_get_iter_first(model, &iter); ok; ok = gtk_tree_model_iter_next(model, &iter)) {
        gboolean include = FALSE;
        gtk_tree_model_get(model, &iter, 0, &include, -1);
        ticks.push_back(include);
    }
    return ticks;
}

TEST(tape_tools_pages, views_show_their_columns_over_the_report)
{
    // The widgets looked up below exist only once the window has been started.
    env();
    EXPECT_EQ(ui::column_titles("treeview_file_split"),
              (std::vector<std::string>{" Index ", " Offset ", " Type descriptor ", " Cut before ", " File name "}));
    EXPECT_EQ(ui::column_titles("treeview_tape_editor"),
              (std::vector<std::string>{" Index ", " Offset ", " Pulses ", " Type descriptor ", " Exclude ",
                                        " File name "}));
    EXPECT_EQ(ui::column_titles("treeview_cbm_file_repair_faulty_files"),
              (std::vector<std::string>{" Include ", " Index ", " Pulses ", " File ID ", " Type descriptor "}));
    // The editor shows the report's own store and not a copy, so sorting that store reorders the
    // editor's rows as well.
    EXPECT_EQ(gtk_tree_view_get_model(GTK_TREE_VIEW(ui::w("treeview_tape_editor"))), GTK_TREE_MODEL(file_list_store));
    EXPECT_FALSE(gtk_widget_get_sensitive(ui::w("radiobutton_cbm_file_repair_radio_reconstruct")));
}

TEST(tape_tools_pages, split_analyzes_logs_idx_lines_and_writes_one_tape_per_program)
{
    test_run("tools-demo.tap", demo_report());
    ASSERT_TRUE(report_loaded());
    toggle_cell("treeview_file_split", 3, "2");  // a mark by hand, replaced by the analysis
    EXPECT_EQ(flagged(col_cut_before), std::vector<int>{3});

    // the report view sorted the other way round: the tools still go in report order
    gtk_tree_sortable_set_sort_column_id(GTK_TREE_SORTABLE(file_list_store), col_index, GTK_SORT_DESCENDING);
    ui::click("button_split_analyze");
    EXPECT_NE(ui::info_window_take("Analysis completed"), "");
    // The hand-made mark on 3 is gone. Only the second program's start is marked, since the first
    // program begins with the tape and needs no cut.
    EXPECT_EQ(flagged(col_cut_before), std::vector<int>{9});
    // The offsets count from the start of the file: 0x14 is 20, just behind the header, and 0x650
    // is 1616, where entry 9 begins. The name still has its slash here.
    EXPECT_NE(ui::text_view_text("textview_log").find("Split offsets as IDX entries:\n0x14\t\tGAME\n0x650\t\tTWO/PART\n"),
              std::string::npos);

    ui::click("button_split_split");
    EXPECT_EQ(ui::info_window_take("Split tape"),
              "The split process has completed.\nNote that the details of the split\nare shown within the System "
              "Log\ntab.");
    // In the file names the slash has become an underscore. Start and end are both included, so
    // the lengths are 1615 - 20 + 1 = 1596 and 2019 - 1616 + 1 = 404.
    EXPECT_NE(ui::text_view_text("textview_log")
                  .find("Results of the split:\n"
                        "Filename: GAME - Start: 20 - End: 1615 - Block len: 1596\n"
                        "Filename: TWO_PART - Start: 1616 - End: 2019 - Block len: 404\n"),
              std::string::npos);
    bytes source = demo_tape();
    bytes first = range(source, 0, 1615);
    // The second piece begins in the middle of the tape, so it needs the source's 20 header bytes
    // put in front; the first piece has them already.
    bytes second = range(source, 0, 19);
    add(second, range(source, 1616, 2019));
    EXPECT_EQ(read_bytes(env().tapes + "/splitted-0000-(GAME).tap"), with_size_field(first));
    EXPECT_EQ(read_bytes(env().tapes + "/splitted-0001-(TWO_PART).tap"), with_size_field(second));

    // The store outlives this test, and toggle_cell addresses rows by position, so the ascending
    // order is put back.
    gtk_tree_sortable_set_sort_column_id(GTK_TREE_SORTABLE(file_list_store), col_index, GTK_SORT_ASCENDING);
    ui::click("button_split_clear_all_split_points");
    EXPECT_TRUE(flagged(col_cut_before).empty());
    // With every mark cleared the split has nothing to do, and it says so instead of writing the
    // whole tape out as one piece.
    ui::click("button_split_split");
    EXPECT_EQ(ui::info_window_take("Split tape"), "No split point set.");
}

TEST(tape_tools_pages, editor_drops_the_excluded_entries)
{
    test_run("tools-demo.tap", demo_report());
    toggle_cell("treeview_tape_editor", 4, "0");  // row 1 ticked by hand
    ui::click("button_tape_editor_exclude_unrecognized");
    // The button adds the unrecognised rows 2, 6 and 7 to the marks and leaves the tick made by
    // hand on row 1.
    EXPECT_EQ(flagged(col_exclude), (std::vector<int>{1, 2, 6, 7}));
    toggle_cell("treeview_tape_editor", 4, "0");
    EXPECT_EQ(flagged(col_exclude), (std::vector<int>{2, 6, 7}));

    ui::click("button_tape_editor_save_tape_as");
    EXPECT_EQ(ui::info_window_take("Tape Editor"), "Operation finished. Check file:\nedited_tools-demo.tap");
    bytes source = demo_tape();
    // Entry 2 covers offsets 500 to 514, its 15 pulses. Entries 6 and 7 together cover 1500 to
    // 1599, their 20 and 80 pulses. What is left is joined without gaps.
    bytes expected = range(source, 0, 499);
    add(expected, range(source, 515, 1499));
    add(expected, range(source, 1600, 2019));
    EXPECT_EQ(read_bytes(env().tapes + "/edited_tools-demo.tap"), with_size_field(expected));
    // The edited tape is a new file, and the attached one has to keep every byte.
    EXPECT_EQ(read_bytes(env().tapes + "/tools-demo.tap"), source);

    ui::click("button_tape_editor_include_all_files");
    EXPECT_TRUE(flagged(col_exclude).empty());
    ui::click("button_tape_editor_save_tape_as");
    EXPECT_EQ(ui::info_window_take("Tape Editor"), "No changes to save.");
}

TEST(tape_tools_pages, repair_reviews_the_regions_and_repairs_the_chosen_ones)
{
    test_run("tools-demo.tap", demo_report());
    ui::click("button_cbm_file_repair_analyze");
    // Each faulty copy is paired with the other copy of the same block: header 1 with 3, data 5
    // with 4. The summary counts faulty and repairable regions separately.
    EXPECT_EQ(ui::text_view_text("textview_cbm_file_repair"),
              "Index: 1 - C64 ROM-TAPE HEADER - File ID: FIRST\n"
              " - can be fixed using its REPEAT copy at index 3\n"
              "Index: 5 - C64 ROM-TAPE DATA - File ID: REPEAT\n"
              " - can be fixed using its FIRST copy at index 4\n"
              "Faulty CBM region count: 2 - Can be fixed: 2\n");
    EXPECT_EQ(label("label_cbm_file_repair_faulty_current"), "1");
    EXPECT_EQ(label("label_cbm_file_repair_faulty_total"), "2");
    EXPECT_EQ(label("label_cbm_file_repair_faulty_size_current"), "436");
    EXPECT_EQ(label("label_cbm_file_repair_healthy_index"), "3");
    EXPECT_EQ(label("label_cbm_file_repair_healthy_pulses"), "285");
    EXPECT_EQ(label("label_cbm_file_repair_healthy_data_pulses"), "148");
    EXPECT_EQ(label("label_cbm_file_repair_healthy_id"), "REPEAT");
    EXPECT_EQ(label("label_cbm_file_repair_healthy_type"), "C64 ROM-TAPE HEADER");
    // The chain of region 1 has a single row, the faulty header itself.
    EXPECT_EQ(chain_ticks(), std::vector<bool>{true});

    ui::click("button_cbm_file_repair_previous_region");  // already at the first
    EXPECT_EQ(label("label_cbm_file_repair_faulty_current"), "1");
    // region 1 stays as it is on the tape
    gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(ui::w("checkbutton_cbm_file_repair_fix_region")), FALSE);
    EXPECT_FALSE(gtk_widget_get_sensitive(ui::w("treeview_cbm_file_repair_faulty_files")));

    ui::click("button_cbm_file_repair_next_region");
    EXPECT_EQ(label("label_cbm_file_repair_faulty_current"), "2");
    EXPECT_TRUE(gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(ui::w("checkbutton_cbm_file_repair_fix_region"))));
    EXPECT_TRUE(gtk_widget_get_sensitive(ui::w("treeview_cbm_file_repair_faulty_files")));
    EXPECT_EQ(label("label_cbm_file_repair_healthy_index"), "4");
    EXPECT_EQ(label("label_cbm_file_repair_healthy_id"), "FIRST");
    // The chain of region 2 holds the faulty copy 5 and the unrecognised entries 6 and 7 behind
    // it. The size of 368 includes their 20 and 80 pulses.
    EXPECT_EQ(chain_ticks(), (std::vector<bool>{true, true, true}));
    EXPECT_EQ(label("label_cbm_file_repair_faulty_size_current"), "368");

    // The ticked rows must run without a gap from the faulty copy. Unticking entry 6 therefore
    // unticks entry 7 behind it, and the size falls by 100 to 268.
    toggle_cell("treeview_cbm_file_repair_faulty_files", 0, "1");
    EXPECT_EQ(chain_ticks(), (std::vector<bool>{true, false, false}));
    EXPECT_EQ(label("label_cbm_file_repair_faulty_size_current"), "268");
    toggle_cell("treeview_cbm_file_repair_faulty_files", 0, "0");  // the faulty copy stays ticked
    EXPECT_EQ(chain_ticks(), (std::vector<bool>{true, false, false}));
    // Ticking works the other way: taking in entry 7 also ticks entry 6 before it, so no hole is
    // left in the stretch to be replaced.
    toggle_cell("treeview_cbm_file_repair_faulty_files", 0, "2");
    EXPECT_EQ(chain_ticks(), (std::vector<bool>{true, true, true}));
    // Shortens the chain again, so that the next button has something to restore.
    toggle_cell("treeview_cbm_file_repair_faulty_files", 0, "1");
    ui::click("button_cbm_file_repair_select_all");
    EXPECT_EQ(chain_ticks(), (std::vector<bool>{true, true, true}));
    EXPECT_EQ(label("label_cbm_file_repair_faulty_size_current"), "368");
    ui::click("button_cbm_file_repair_next_region");  // already at the last
    EXPECT_EQ(label("label_cbm_file_repair_faulty_current"), "2");
    ui::click("button_cbm_file_repair_previous_region");
    // Going back shows that the choice for region 1 was kept while region 2 was on display.
    EXPECT_FALSE(gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(ui::w("checkbutton_cbm_file_repair_fix_region"))));

    ui::click("button_cbm_file_repair_fix_all");
    EXPECT_EQ(ui::info_window_take("CBM File Repair"), "Operation finished. Check file:\nrepaired_tools-demo.tap");
    bytes source = demo_tape();
    // Region 1 was left out, so everything before 0x4D0, the faulty header included, comes over
    // unchanged. The chain's 368 bytes from 0x4D0 (1232) to 1599 give way to 212 bytes of the twin
    // and 80 added ones, and the tape shrinks from 2020 to 1944 bytes.
    bytes expected = range(source, 0, 0x4D0 - 1);       // up to the faulty REPEAT's data
    add(expected, range(source, 0x340, 0x400 + 19));    // its FIRST twin's data and checkbyte
    add(expected, {0x56, 0x30});
    add(expected, bytes(78, 0x30));
    add(expected, range(source, 1600, 2019));           // after the chain (entries 5 to 7)
    EXPECT_EQ(read_bytes(env().tapes + "/repaired_tools-demo.tap"), with_size_field(expected));

    // a new console run empties the page
    test_run("tools-demo.tap", demo_report());
    EXPECT_EQ(ui::text_view_text("textview_cbm_file_repair"), "");
    EXPECT_EQ(label("label_cbm_file_repair_faulty_total"), "-");
    EXPECT_TRUE(chain_ticks().empty());
    // The regions found before the new run must not be used any more, so a repair without a fresh
    // analysis finds nothing.
    ui::click("button_cbm_file_repair_fix_all");
    EXPECT_EQ(ui::info_window_take("CBM File Repair"), "No file to repair.");
}

TEST(tape_tools_pages, a_full_disk_keeps_the_earlier_outputs_and_says_why)
{
    small_fs fs(64 * 1024);
    if (!fs.ok())
        GTEST_SKIP() << "cannot mount a small file system here";
    // The tape itself lies on the small file system, because the tools write beside the tape they
    // work on.
    const std::string tape = test_run_at(fs.file("tools-demo.tap"), demo_tape(), demo_report());
    // The earlier outputs have to be written before the disk is filled; later there would be no
    // room for them.
    for (const writing_tool &t : writing_tools)
        for (const std::string &name : t.outputs)
            ui::write_file(fs.file(name), "earlier " + name);
    fs.fill();
    for (const writing_tool &t : writing_tools) {
        // The answer is prepared before the clicks, because the outputs exist already and the tool
        // asks while the click is being handled.
        ui::question_answer(t.title, true);
        std::string error;
        // The split reports failed pieces in an error window of its own, while the other two tools
        // use their usual closing window.
        const bool split = std::string(t.title) == "Split tape";
        if (split)
            ui::message_window_answer("Error", &error);
        tool_run(t);
        if (split) {
            EXPECT_EQ(error, "2 of 2 pieces could not be written into " + fs.path() + ".\n" + fs.file(t.outputs[0]) +
                                 ": No space left on device\n" + fs.file(t.outputs[1]) + ": No space left on device");
            EXPECT_EQ(ui::info_window_take(t.title), "") << "a split in part is no completed split";
        } else {
            EXPECT_EQ(ui::info_window_take(t.title),
                      "Could not create destination TAP.\n" + fs.file(t.outputs[0]) + ": No space left on device");
        }
        // A failed write must leave the file it was to replace as it was, even though the user
        // agreed to the replacement.
        for (const std::string &name : t.outputs)
            EXPECT_EQ(ui::read_file(fs.file(name)), "earlier " + name) << name;
    }
    EXPECT_EQ(read_bytes(tape), demo_tape());
    EXPECT_EQ(writer_leftovers(fs.path()), std::vector<std::string>{}) << "left behind";
}

TEST(tape_tools_pages, split_into_a_read_only_folder_is_an_error_not_a_completion)
{
    small_fs fs(64 * 1024);
    if (!fs.ok())
        GTEST_SKIP() << "cannot mount a small file system here";
    test_run_at(fs.file("tools-demo.tap"), demo_tape(), demo_report());
    // The folder becomes read-only only now, since test_run_at still has to write the tape into
    // it.
    ASSERT_TRUE(fs.make_read_only());
    std::string error;
    ui::message_window_answer("Error", &error);
    // No output exists yet, so no question comes up and only the error window needs an answer
    // prepared.
    tool_run(writing_tools[2]);
    EXPECT_EQ(error, "2 of 2 pieces could not be written into " + fs.path() + ".\n" +
                         fs.file("splitted-0000-(GAME).tap") + ": Read-only file system\n" +
                         fs.file("splitted-0001-(TWO_PART).tap") + ": Read-only file system");
    EXPECT_EQ(ui::info_window_take("Split tape"), "");
    // The failure goes to the System Log as well, so it can still be read after the error window
    // is closed.
    EXPECT_NE(ui::text_view_text("textview_log").find("2 of 2 pieces could not be written"), std::string::npos);
}

TEST(tape_tools_pages, ask_before_replacing_an_output_and_replace_a_link_not_its_target)
{
    test_run("tools-demo.tap", demo_report());
    const std::string victim = env().tapes + "/victim.txt";
    ui::write_file(victim, "a file of the user's");
    for (const writing_tool &t : writing_tools)
        for (const std::string &name : t.outputs)
            ASSERT_EQ(symlink(victim.c_str(), (env().tapes + "/" + name).c_str()), 0) << name;

    for (const writing_tool &t : writing_tools) {
        // Cancel writes nothing.
        std::string question;
        // The answer false stands for Cancel, and the question's text is kept to be compared
        // below.
        ui::question_answer(t.title, false, &question);
        tool_run(t);
        if (t.outputs.size() == 1)
            EXPECT_EQ(question, t.outputs[0] + " exists already.\nReplace it?");
        else
            EXPECT_EQ(question, "These files exist already in " + env().tapes + ":\n" + t.outputs[0] + "\n" +
                                    t.outputs[1] + "\nReplace them?");
        EXPECT_EQ(ui::info_window_take(t.title), "") << t.title;
        // After a Cancel the name must still be the link itself, neither removed nor replaced.
        for (const std::string &name : t.outputs)
            EXPECT_EQ(file_destination_at(env().tapes + "/" + name), file_destination::link) << name;

        // The tool runs again from its first button, this time with consent to replace.
        ui::question_answer(t.title, true);
        tool_run(t);
        EXPECT_NE(ui::info_window_take(t.title), "") << t.title;
        // The output has taken the place of the link. Had the tool written through the link, the
        // name would still be a link and the user's file would hold a tape.
        for (const std::string &name : t.outputs)
            EXPECT_EQ(file_destination_at(env().tapes + "/" + name), file_destination::regular) << name;
    }
    EXPECT_EQ(ui::read_file(victim), "a file of the user's");
}

TEST(tape_tools_pages, reports_that_do_not_fit_their_tape_are_refused_naming_what_does_not_fit)
{
    // Each case pairs a tape with a report that loads but contradicts it in one way: a twin's data
    // outside its entry, an end before its start (32768 against 42618), or another length of pulse
    // data. The outputs are left empty, since nothing may be written.
    struct hostile_case {
        const char *tape;
        const char *report;
        const writing_tool tool;
        std::string told;
    } cases[] = {
        {"faulty-first-copy.tap", "report-twin-outside-the-tape.txt",
         {"CBM File Repair", {"button_cbm_file_repair_analyze", "button_cbm_file_repair_fix_all"}, {}},
         "The report does not describe the tape faulty-first-copy.tap.\nEntry 5 has its data and checkbyte at offsets "
         "107414 to 108073, outside the entry (offsets 41619 to 42617).\nNothing was written."},
        {"noise-between-files.tap", "report-entry-ends-before-it-starts.txt",
         {"Tape Editor", {"button_tape_editor_exclude_unrecognized", "button_tape_editor_save_tape_as"}, {}},
         "The report does not describe the tape noise-between-files.tap.\nEntry 6 ends at offset 32768, before it "
         "starts at offset 42618.\nNothing was written."},
        // the demo report on a tape of another length
        {"faulty-first-copy.tap", "tools-demo-report.txt",
         {"Split tape", {"button_split_analyze", "button_split_split"}, {}},
         "The report does not describe the tape faulty-first-copy.tap.\nThe report gives 2000 bytes of pulse data, the "
         "tape holds 42602.\nNothing was written."},
    };
    for (const hostile_case &c : cases) {
        // A new folder for each case, so that the listing at the end can be compared with the
        // tape's name alone.
        const std::string folder = ui::make_temp_dir("tools-hostile");
        test_run_at(folder + "/" + c.tape, fixture_bytes(c.tape), ui::read_file(std::string(TEST_DATA_DIR) + "/" + c.report));
        // The report has to load first; only then does the refusal come from the tool's own check
        // against the tape.
        ASSERT_TRUE(report_loaded()) << c.report;
        tool_run(c.tool);
        EXPECT_EQ(ui::info_window_take(c.tool.title), c.told) << c.report;
        EXPECT_EQ(folder_names(folder), std::vector<std::string>{c.tape}) << c.report;
    }

    // A tape that is no TAP or DMP image by its header.
    const std::string text = env().tapes + "/notes.tap";
    // The image has the demo tape's length and report, so only its header can be the reason for
    // the refusal.
    test_run_at(text, bytes(2020, 'n'), demo_report());
    for (const writing_tool &t : writing_tools) {
        tool_run(t);
        EXPECT_EQ(ui::info_window_take(t.title), text + " is not a TAP or DMP image.") << t.title;
    }
}

TEST(tape_tools_pages, tools_refuse_other_images_and_wait_for_a_report)
{
    // Image and report are the ones used elsewhere; only the letter case of the ending differs,
    // and the tools do not accept ".Tap" as a TAP file.
    test_run("tools-demo.Tap", demo_report());
    // Each button refuses in its own words, and the split analysis does so under a title other
    // than that of the split.
    struct refusal {
        const char *button;
        const char *title;
        const char *text;
    } refusals[] = {
        {"button_split_analyze", "Analyze tape", "You can only analyze and split TAP files."},
        {"button_split_split", "Split tape", "You can only split TAP files."},
        {"button_tape_editor_exclude_unrecognized", "Tape Editor", "You can only edit and save TAP files."},
        {"button_tape_editor_save_tape_as", "Tape Editor", "You can only save TAP files."},
        {"button_cbm_file_repair_analyze", "CBM File Repair", "You can only analyze and repair TAP files."},
        {"button_cbm_file_repair_fix_all", "CBM File Repair", "You can only repair TAP files."},
    };
    for (const refusal &r : refusals) {
        ui::click(r.button);
        EXPECT_EQ(ui::info_window_take(r.title), r.text) << r.button;
    }

    test_run("tools-demo.tap", "TAP Size    : 20\nRead test         : OK\nFile Type: UNRECOGNIZED\n");
    // The console ran, but its report gave the page no entries to work on.
    ASSERT_FALSE(report_loaded());
    for (const refusal &r : refusals) {
        ui::click(r.button);
        // Without a report the buttons do nothing: no window with the tool's title appears, not
        // even a refusal.
        EXPECT_EQ(ui::info_window_take(r.title), "") << r.button;
    }
}

TEST(tape_tools_pages, tools_wait_while_the_console_runs_on_the_next_tape)
{
    test_run("tools-demo.tap", demo_report());
    // The next Test names its tape at once, while the list still shows the last report.
    tools_env &e = env();
    const std::string next = e.tapes + "/next-tape.tap";
    ui::write_file(next, std::string(100, '\x30'));
    // The file has to exist before the click, or the fake console would finish at once and there
    // would be no run to wait for.
    ui::write_file(e.console + "/hold", "");
    // Taken after the next tape has been written, so a later difference can only come from the
    // tools.
    const std::vector<std::string> before = folder_names(e.tapes);
    app_state.attached_file = next;
    ui::click("toolbutton_test");
    // Without a run in progress the refusals below would prove nothing, so the test stops here.
    ASSERT_TRUE(app_state.console_running);
    ui::click("button_split_clear_all_split_points");
    // Rows are counted from 0, so this is index 9, the second program, and the next line's row 7
    // is index 8, the pause.
    toggle_cell("treeview_file_split", 3, "8");
    toggle_cell("treeview_tape_editor", 4, "7");

    const struct {
        const char *button;
        const char *title;
    } tools[] = {
        {"button_split_analyze", "Analyze tape"},
        {"button_split_split", "Split tape"},
        {"button_tape_editor_exclude_unrecognized", "Tape Editor"},
        {"button_tape_editor_save_tape_as", "Tape Editor"},
        {"button_cbm_file_repair_analyze", "CBM File Repair"},
        {"button_cbm_file_repair_fix_all", "CBM File Repair"},
    };
    for (const auto &t : tools) {
        ui::click(t.button);
        EXPECT_EQ(ui::info_window_take(t.title), "The console is still working on a tape. Try again when it has finished.")
            << t.button;
    }
    EXPECT_EQ(folder_names(e.tapes), before) << "the tools wrote a tape";

    // Without this file the fake console's loop ends. The run is then awaited, so that it does not
    // reach into a later test.
    g_remove((e.console + "/hold").c_str());
    // The completion loads the report in one go, then gives the controls back.
    EXPECT_TRUE(ui::pump_until([] { return !app_state.console_running && gtk_widget_is_sensitive(ui::w("toolbutton_test")); }));
}

}  // namespace
