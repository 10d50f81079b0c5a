// The Tape Analysis page's PNG snapshot over names that are taken: a link, a FIFO, an earlier
// snapshot on a full disk.
#include <glib.h>
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <string>

#include "analysis_support.h"
#include "save_answer.h"
#include "save_destinations.h"
#include "common/app_state.h"
#include "small_fs.h"
#include "tape/analysis_view.h"
#include "ui_support.h"

namespace {

std::string folder;

void start_with_a_plot()
{
    folder = ui::make_temp_dir("analysis-snapshot");
    ui::start_options options;
    options.console_dir = folder;
    ui::start_app(options);
    ASSERT_TRUE(ui::analysis_page_show());
    app_state.attached_file = ui::write_lines_tape(folder, "game.tap", 600);
    ui::click("button_tape_analysis_parse");
    ui::analysis_plot_settled();
}

void clear_log()
{
    gtk_text_buffer_set_text(gtk_text_view_get_buffer(GTK_TEXT_VIEW(ui::w("textview_log"))), "", 0);
}

// The snapshot saved as folder/name; the chooser asks before replacing what is there (answered
// yes), and only then.
void snapshot_to(const std::string &to_folder, const std::string &name)
{
    clear_log();
    const bool taken = g_file_test((to_folder + "/" + name).c_str(), G_FILE_TEST_EXISTS);
    bool asked = false;
    ui::save_replacing("Save to a PNG file", to_folder, name, &asked);
    analysis_snapshot_save();
    EXPECT_EQ(asked, taken) << name;
}

bool is_the_plot(const std::string &path)
{
    GdkPixbuf *saved = gdk_pixbuf_new_from_file(path.c_str(), nullptr);
    if (!saved)
        return false;
    GtkWidget *area = ui::w("drawingarea_tape_analysis");
    const bool same = gdk_pixbuf_get_width(saved) == area->allocation.width &&
                      gdk_pixbuf_get_height(saved) == area->allocation.height;
    g_object_unref(saved);
    return same;
}

} // namespace

TEST(AnalysisSnapshot, ReplacesALinkAndRefusesAFifoNamingIt)
{
    start_with_a_plot();
    for (const save_destination_case &c : save_destination_cases()) {
        if (c.kind == save_destination::folder)
            continue; // the dialog opens a folder whose name is typed in
        const std::string to = ui::make_temp_dir("snapshot-to");
        const std::string path = to + "/plot.png";
        ASSERT_TRUE(save_destination_make(path, c.kind)) << c.what;
        snapshot_to(to, "plot.png");
        if (c.reason.empty()) {
            EXPECT_FALSE(g_file_test(path.c_str(), G_FILE_TEST_IS_SYMLINK)) << c.what;
            EXPECT_TRUE(is_the_plot(path)) << c.what;
            EXPECT_EQ(ui::text_view_text("textview_log"), "") << c.what;
        } else {
            EXPECT_EQ(ui::text_view_text("textview_log"), path + ": " + c.reason + "\n");
        }
        EXPECT_TRUE(save_destination_kept(path, c.kind)) << c.what;
        EXPECT_TRUE(writer_leftovers(to).empty()) << c.what;
    }
}

TEST(AnalysisSnapshot, AFullDiskKeepsTheEarlierSnapshotAndTellsWhy)
{
    small_fs fs(64 * 1024, "snapshot-full");
    if (!fs.ok())
        GTEST_SKIP() << "cannot mount a small file system here";
    start_with_a_plot();
    snapshot_to(fs.path(), "plot.png");
    ASSERT_TRUE(is_the_plot(fs.file("plot.png")));
    const std::string earlier = ui::read_file(fs.file("plot.png"));
    fs.fill();
    // Another picture, so that a file cut short could not pass for the earlier one.
    gtk_adjustment_set_value(gtk_range_get_adjustment(GTK_RANGE(ui::w("vscrollbar_tape_analysis"))), 100);
    ui::analysis_plot_settled();

    snapshot_to(fs.path(), "plot.png");
    EXPECT_EQ(ui::text_view_text("textview_log"), fs.file("plot.png") + ": " + g_strerror(ENOSPC) + "\n");
    EXPECT_EQ(ui::read_file(fs.file("plot.png")), earlier);
    EXPECT_TRUE(writer_leftovers(fs.path()).empty());
}
