// Awkward folder and tape names end to end with the real stand-in console: blanks, quotes,
// shell characters and letters outside ASCII reach the console as one argument each, its
// outputs appear under the expected names, and its ISO-8859-1 reports read back as written.
#include <glib.h>
#include <glib/gstdio.h>
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <filesystem>
#include <string>
#include <vector>

#include "report/report_model.h"
#include "common/app_state.h"
#include "e2e_support.h"
#include "ui_support.h"

namespace {

using namespace e2e;

// Both folders carry every quoting character; the tape name a Latin-1 letter.
const std::string odd = " it's \"q\" $HOME `x` \\ \xC3\xB8";
const std::string tape_name = "b\xC3\xA5nd 1.tap"; // "bånd 1.tap" in UTF-8


const folders &env()
{
    static const folders made = [] {
        const std::string root = temp_folder("e2e-names");
        const folders f{join(root, "console" + odd), join(root, "tapes" + odd)};
        g_mkdir(f.console.c_str(), 0755);
        g_mkdir(f.tapes.c_str(), 0755);
        start_in(f, {{"XDG_DATA_HOME", root}});
        return f;
    }();
    return made;
}

std::string log_text() { return ui::text_view_text("textview_log"); }

class e2e_names : public fixture {
protected:
    e2e_names() : fixture(env) {}
};

TEST_F(e2e_names, every_operation_works_on_a_tape_with_an_awkward_name_in_an_awkward_folder)
{
    const std::string tape = join(env().tapes, tape_name);
    copy_file(join(samples, "sys-demo.tap"), tape);
    drop_and_test(tape);

    // The console got the path as one argument and named the tape in its report.
    EXPECT_NE(ui::text_view_text("textview_report").find("TAP Name    : " + tape_name + "\n"), std::string::npos)
        << ui::text_view_text("textview_report") << "\nlog:\n" << log_text();
    ASSERT_EQ(report_entries_collect().size(), 6u) << log_text();
    EXPECT_TRUE(report_loaded());
    EXPECT_TRUE(exists(join(env().console, "prg/SYS DEMO.prg")));

    run("toolbutton_clean");
    EXPECT_EQ(app_state.report_tape_file, join(env().tapes, "clean." + tape_name));
    EXPECT_TRUE(exists(app_state.report_tape_file)) << log_text();
    EXPECT_NE(ui::text_view_text("textview_report").find("TAP Name    : clean." + tape_name + "\n"), std::string::npos);

    run("menutoolbutton_convert");
    EXPECT_EQ(app_state.report_tape_file, join(env().tapes, "converted." + tape_name));
    EXPECT_TRUE(exists(app_state.report_tape_file)) << log_text();

    run("menutoolbutton_recordaudio");
    EXPECT_TRUE(exists(join(env().tapes, "b\xC3\xA5nd 1.wav"))) << log_text();

    EXPECT_EQ(ui::read_file(tape), ui::read_file(join(samples, "sys-demo.tap")));
}

TEST_F(e2e_names, batch_report_names_the_tapes_as_they_are_called)
{
    const std::string tape = join(env().tapes, tape_name);
    copy_file(join(samples, "hello-basic.tap"), tape);
    drop_and_test(tape);
    ui::folder_answer answer{env().tapes};
    ui::click("toolbutton_batch");
    ASSERT_TRUE(answer.answered()) << "the batch folder dialog was not answered";
    ASSERT_TRUE(ui::pump_until(run_finished, 20000));
    const std::string plain = ui::text_view_text("textview_report");
    EXPECT_NE(plain.find(tape_name + "\n"), std::string::npos) << plain << "\nlog:\n" << log_text();
}

} // namespace
