// The tape tools end to end with the stand-in console: tapes recorded with faults are tested,
// repaired, split and edited in the window, and the tools' outputs tested again.
#include <glib.h>
#include <glib/gstdio.h>
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <cstdint>
#include <string>
#include <vector>

#include "cbm_test_file.h"
#include "report/report_model.h"
#include "common/app_state.h"
#include "codec/cbm_rom_encode.h"
#include "e2e_support.h"
#include "ui_support.h"

namespace {

using bytes = std::vector<std::uint8_t>;

using namespace e2e;

// The static is filled by a lambda that runs once per process, so the first caller creates the
// folders and starts the window, and later callers get the same two paths.
const folders &env()
{
    static const folders made = [] {
        const folders f{temp_folder("tools-e2e-console"), temp_folder("tools-e2e-tapes")};
        // The console folder is filled before the window starts, because the window is given that
        // folder as its own.
        console_folder_fill(f.console);
        ui::start_app({f.console, {}, true});
        return f;
    }();
    return made;
}

std::string record(const std::string &name, const std::vector<cbm_file> &files)
{
    // The tape image is built in memory and written beside the other tapes, so the tools' outputs
    // land in the same folder.
    bytes image = cbm_track_to_tap(cbm_encode_files(files, {}), 1);
    std::string path = env().tapes + "/" + name;
    ui::write_file(path, std::string(image.begin(), image.end()));
    return path;
}

// Attaches the tape and runs Test as the user would; the report is loaded when it returns.
void test_run(const std::string &tape)
{
    // Called for its effect alone: the window has to be running before the click below, even when
    // the caller passes a path without having called record.
    env();
    app_state.attached_file = tape;
    app_state.last_folder = env().tapes;
    ui::click("toolbutton_test");
    ASSERT_TRUE(ui::pump_until(
        [] { return !app_state.console_running && gtk_widget_is_sensitive(ui::w("toolbutton_test")); }, 20000));
    ASSERT_TRUE(report_loaded()) << ui::text_view_text("textview_report");
}

// Turns the report into one short token per row, each followed by a space, so a whole tape can be
// compared as a string. A header, its repeat and a pause give "H1 H2 P ". A ROM-TAPE row that does
// not end in HEADER counts as data, and a row without a type gives "? ".
std::string types_of_report()
{
    std::string text;
    for (const report_entry &row : report_entries_collect()) {
        std::string type = row.type_descriptor.value_or("?");
        if (type.starts_with("C64 ROM-TAPE"))
            text += std::string(type.ends_with("HEADER") ? "H" : "D") + (row.first_copy ? "1 " : "2 ");
        else
            text += type.substr(0, 1) + " ";
    }
    return text;
}

// Rows without a checkbyte are passed over, so only rows that have one and do not read OK are
// counted.
int failed_checkbytes()
{
    int failed = 0;
    for (const report_entry &row : report_entries_collect())
        if (row.checkbyte && *row.checkbyte != "OK")
            ++failed;
    return failed;
}

class tape_tools_end_to_end : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A skip in SetUp keeps the test body from running, so no test here starts the window
        // without the console.
        if (!standin_built())
            GTEST_SKIP() << "the stand-in console is not built: " << standin;
    }
};

TEST_F(tape_tools_end_to_end, repair_all_writes_a_tape_whose_every_checkbyte_is_ok)
{
    // The two flips hit different blocks, ALPHA's first data copy and BETA's repeated header. Each
    // damaged copy therefore keeps an intact twin to be repaired from, and two checkbytes fail.
    std::vector<cbm_file> files = {cbm_test_file("ALPHA", 0x0801, 400, 13), cbm_test_file("BETA", 0xC000, 150, 13)};
    files[0].faults.flips.push_back({cbm_copy::data_first, 17, 3, true});
    files[0].faults.noise_after = 200;
    files[1].faults.flips.push_back({cbm_copy::header_repeat, 40, 0, true});
    std::string tape = record("tools-e2e-faulty.tap", files);
    test_run(tape);
    EXPECT_EQ(failed_checkbytes(), 2);

    ui::click("button_cbm_file_repair_analyze");
    EXPECT_NE(ui::text_view_text("textview_cbm_file_repair").find("Faulty CBM region count: 2 - Can be fixed: 2\n"),
              std::string::npos);
    ui::click("button_cbm_file_repair_fix_all");
    EXPECT_NE(ui::info_window_take("CBM File Repair"), "");

    // The repaired tape goes through the console again, so the result is judged by a fresh report
    // and not by what the repair page said.
    test_run(env().tapes + "/repaired_tools-e2e-faulty.tap");
    EXPECT_EQ(failed_checkbytes(), 0) << ui::text_view_text("textview_report");
    // The U is the noise after ALPHA: the repair replaces the faulty copies but keeps this stretch
    // on the tape.
    EXPECT_EQ(types_of_report(), "H1 H2 P D1 D2 U P H1 H2 P D1 D2 P ");
}

TEST_F(tape_tools_end_to_end, split_writes_one_tape_per_program)
{
    std::vector<cbm_file> files = {cbm_test_file("ALPHA", 0x0801, 300, 13), cbm_test_file("BETA", 0xC000, 100, 13),
                                   cbm_test_file("GAMMA", 0x1000, 50, 13)};
    test_run(record("tools-e2e-three.tap", files));
    ui::click("button_split_analyze");
    EXPECT_NE(ui::info_window_take("Analysis completed"), "");
    ui::click("button_split_split");
    EXPECT_NE(ui::info_window_take("Split tape"), "");

    const char *chunks[] = {"splitted-0000-(ALPHA).tap", "splitted-0001-(BETA).tap", "splitted-0002-(GAMMA).tap"};
    for (std::size_t i = 0; i < std::size(chunks); ++i) {
        test_run(env().tapes + "/" + chunks[i]);
        EXPECT_EQ(types_of_report(), "H1 H2 P D1 D2 P ") << chunks[i];
        EXPECT_EQ(failed_checkbytes(), 0) << chunks[i];
        for (const report_entry &row : report_entries_collect()) {
            // A repeated copy has first_copy false, so its checkbyte is what brings it into this
            // check. Rows with neither are not asked for a file name.
            if (row.first_copy || row.checkbyte) {
                EXPECT_EQ(row.file_name.value_or(""), files[i].name) << chunks[i];
            }
        }
    }
}

TEST_F(tape_tools_end_to_end, editor_drops_the_unrecognised_stretches)
{
    std::vector<cbm_file> files = {cbm_test_file("ALPHA", 0x0801, 300, 13), cbm_test_file("BETA", 0xC000, 100, 13)};
    // One stretch lies between the programs and one after the last, so the removal is tried in the
    // middle of the tape and near its end.
    files[0].faults.noise_after = 500;
    files[1].faults.noise_after = 80;
    test_run(record("tools-e2e-noisy.tap", files));
    EXPECT_EQ(types_of_report(), "H1 H2 P D1 D2 U P H1 H2 P D1 D2 U P ");
    ui::click("button_tape_editor_exclude_unrecognized");
    ui::click("button_tape_editor_save_tape_as");
    EXPECT_NE(ui::info_window_take("Tape Editor"), "");

    test_run(env().tapes + "/edited_tools-e2e-noisy.tap");
    EXPECT_EQ(types_of_report(), "H1 H2 P D1 D2 P H1 H2 P D1 D2 P ");
    EXPECT_EQ(failed_checkbytes(), 0);
}

}  // namespace
