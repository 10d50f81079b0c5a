// Merge Dumps end to end with the real stand-in console: a worn tape is attached and tested, two
// more dumps of it are added through the file chooser, Analyze shows the log and the coloured
// table, Write writes the merged tape, and the stand-in reads it with its checkbytes OK.
#include <glib.h>
#include <glib/gstdio.h>
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "cbm_test_file.h"
#include "report/report_model.h"
#include "common/app_state.h"
#include "codec/cbm_rom_encode.h"
#include "tape/tape_tools_view.h"
#include "e2e_support.h"
#include "ui_support.h"

namespace {

using namespace e2e;
using bytes = std::vector<std::uint8_t>;

const folders &env()
{
    static const folders made = [] {
        const folders f{temp_folder("e2e-merge-console"), temp_folder("e2e-merge-tapes")};
        start_in(f, {{"XDG_DATA_HOME", f.tapes}});
        return f;
    }();
    return made;
}

// ALPHA sound on every dump; BETA's data damaged in both copies of the base only; GAMMA's data
// damaged at the same byte in every copy of every dump.
std::string dump(const std::string &folder, const std::string &name, bool base, std::uint32_t seed)
{
    std::vector<cbm_file> files = {cbm_test_file("ALPHA", 0x0801, 200, 53), cbm_test_file("BETA", 0x1000, 100, 53),
                                   cbm_test_file("GAMMA", 0xC000, 50, 53)};
    if (base)
        files[1].faults.flips = {{cbm_copy::data_first, 3, 0, true}, {cbm_copy::data_repeat, 60, 4, true}};
    files[2].faults.flips = {{cbm_copy::data_first, 10, 6, true}, {cbm_copy::data_repeat, 10, 6, true}};
    cbm_encode_options options;
    options.jitter = 2;
    options.seed = seed;
    const bytes image = cbm_track_to_tap(cbm_encode_files(files, options), 1);
    const std::string path = join(folder, name);
    ui::write_file(path, std::string(image.begin(), image.end()));
    return path;
}

bool merge_finished()
{
    return gtk_widget_is_sensitive(ui::w("button_merge_dumps_analyze")) != FALSE;
}

// The colour the table shows in a cell, next to its left edge where no text lies.
std::optional<std::uint32_t> cell_colour(int row, int column)
{
    GtkTreeView *view = GTK_TREE_VIEW(ui::w("treeview_merge_dumps_files"));
    GtkTreePath *path = gtk_tree_path_new_from_indices(row, -1);
    GdkRectangle cell{};
    gtk_tree_view_get_cell_area(view, path, gtk_tree_view_get_column(view, column), &cell);
    gtk_tree_path_free(path);
    if (cell.height <= 0 || cell.y < row * cell.height)
        return std::nullopt; // not laid out yet
    // Reading a window's pixels queues an event of its own: let the window draw everything it
    // has to before each look, or those events would keep the drawing waiting.
    ui::pump_pending();
    return ui::pixel_at(gtk_tree_view_get_bin_window(view), cell.x + 1, cell.y + cell.height / 2);
}

} // namespace

TEST(e2e_merge_dumps, attach_add_two_dumps_analyze_write_and_read_the_merged_tape_back)
{
    if (!standin_built())
        GTEST_SKIP() << "the stand-in console is not built: " << standin;
    env();
    // The other two dumps in a folder of their own, where the chooser takes them together.
    const std::string more = join(env().tapes, "more dumps");
    g_mkdir(more.c_str(), 0755);
    const std::string base = dump(env().tapes, "worn.tap", true, 3);
    const std::string second = dump(more, "worn-deck2.tap", false, 4);
    const std::string third = dump(more, "worn-again.tap", false, 5);
    const std::string base_bytes = ui::read_file(base);

    // The worn tape attached and tested: BETA's and GAMMA's data fail their checkbytes.
    drop_and_test(base);
    ASSERT_TRUE(report_loaded());
    int failed = 0;
    for (const report_entry &row : report_entries_collect())
        failed += entry_checkbyte_failed(row) ? 1 : 0;
    EXPECT_EQ(failed, 4);

    tools_page_show(tools_page::merge_dumps);
    ui::show_page_of(ui::w("treeview_merge_dumps_list"));
    ASSERT_TRUE(ui::pump_until([&] { return ui::column_texts("treeview_merge_dumps_list", 3) == std::vector<std::string>{base}; }));

    ui::files_answer answer({second, third});
    ui::click("button_merge_dumps_add");
    ASSERT_TRUE(answer.answered()) << "the file chooser was not answered";
    EXPECT_TRUE(answer.multiple()) << "the chooser takes one file only";
    // The chosen dumps follow the base in the chooser's order.
    std::vector<std::string> listed = ui::column_texts("treeview_merge_dumps_list", 3);
    ASSERT_EQ(listed.size(), 3u);
    EXPECT_EQ(listed.front(), base);
    std::sort(listed.begin() + 1, listed.end());
    EXPECT_EQ(listed, (std::vector<std::string>{base, third, second}));

    // The pointer rests where the chooser was; keep it off the table.
    gdk_display_warp_pointer(gdk_display_get_default(), gdk_screen_get_default(), 0, 0);
    ui::click("button_merge_dumps_analyze");
    ASSERT_TRUE(ui::pump_until(merge_finished, 20000));
    const std::string log = "File: \"ALPHA\" $0801-$08C9 - Header: base - Data: base\n"
                            "File: \"BETA\" $1000-$1064 - Header: base - Data: dump 2 copy FIRST\n"
                            "File: \"GAMMA\" $C000-$C032 - Header: base - Data: unrecoverable\n"
                            "Files recovered: 2 of 3 found\n";
    EXPECT_EQ(ui::text_view_text("textview_merge_dumps_log"), log);

    // Sound green, recovered cyan, unrecoverable yellow, as the user sees the table.
    struct colour_case {
        int row, column;
        std::uint32_t rgb;
    };
    const colour_case colours[] = {{0, 0, 0x00FF00}, {0, 2, 0x00FF00}, {1, 1, 0x00FF00}, {1, 2, 0x00FFFF},
                                   {1, 0, 0x00FFFF}, {2, 2, 0xFFFF00}, {2, 0, 0xFFFF00}, {2, 1, 0x00FF00}};
    for (const colour_case &c : colours)
        EXPECT_TRUE(ui::pump_until([&] { return cell_colour(c.row, c.column) == c.rgb; }))
            << "row " << c.row << " column " << c.column << ": " << std::hex
            << cell_colour(c.row, c.column).value_or(0xDEAD);

    ui::click("button_merge_dumps_write");
    ASSERT_TRUE(ui::pump_until(merge_finished, 20000));
    EXPECT_EQ(ui::info_window_take("Merge Dumps"), "Operation finished. Check file:\nmerged_worn.tap");
    const std::string merged = join(env().tapes, "merged_worn.tap");
    EXPECT_EQ(ui::text_view_text("textview_merge_dumps_log"), log + "Merged tape written: " + merged + "\n");

    // The stand-in reads the merged tape: every checkbyte OK but GAMMA's data, which stayed as it was.
    drop_and_test(merged);
    ASSERT_TRUE(report_loaded());
    std::vector<std::string> failing;
    for (const report_entry &row : report_entries_collect())
        if (entry_checkbyte_failed(row))
            failing.push_back(row.file_name.value_or("?") + (row.first_copy ? " FIRST" : " REPEAT"));
    EXPECT_EQ(failing, (std::vector<std::string>{"GAMMA FIRST", "GAMMA REPEAT"}));
    EXPECT_EQ(ui::read_file(base), base_bytes) << "the base was written over";
}
