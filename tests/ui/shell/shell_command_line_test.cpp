// dorvanefe FILE and dorvanefe FOLDER: the program starts as usual and attaches what it was
// given without running the console; --help and --version print without a display.
#include "program_run.h"
#include "ui_support.h"

#include "common/app_state.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

std::string join(const std::string &a, const std::string &b)
{
    gchar *path = g_build_filename(a.c_str(), b.c_str(), nullptr);
    std::string result = path;
    g_free(path);
    return result;
}

// The program's start-up in this process as main runs it, with args after the program name
// and console_dir as the folder it is started from; GTK's recent files and TAPHOME stay out of
// the user's. Returns false when this process started the program before: the test has then
// been run in a process of its own and must return.
bool start_with(const std::vector<std::string> &args, const std::string &console_dir)
{
    ui::start_options options;
    options.console_dir = console_dir;
    options.env = {{"XDG_DATA_HOME", ui::make_temp_dir("dorvanefe-data")}, {"TAPHOME", std::nullopt}};
    options.args = args;
    return ui::start_app_for_test(options);
}

bool sensitive(const char *name)
{
    return gtk_widget_get_sensitive(ui::w(name)) != FALSE;
}

std::string sample_tape()
{
    return std::string(DORVANEFE_SOURCE_DIR) + "/samples/hello-basic.tap";
}

struct attach_case {
    const char *name;
    enum { absolute, relative, address, missing } given;
};

void PrintTo(const attach_case &c, std::ostream *out)
{
    *out << c.name;
}

class CommandLineFile : public ::testing::TestWithParam<attach_case>
{
};

// A tape named on the command line (by full name, by a name relative to the start folder, as a
// file:// address from a file manager, or one that does not exist) is attached as the open
// dialog attaches one: operations on, the usual status text, and no console run.
TEST_P(CommandLineFile, AttachesTheFileWithoutRunningTheConsole)
{
    const std::string console_dir = ui::make_temp_dir("dorvanefe-console");
    const std::string tapes = ui::make_temp_dir("dorvanefe-tapes");
    const std::string tape = join(tapes, "hello basic.tap");
    ui::write_file(tape, ui::read_file(sample_tape()));
    ui::write_fake_console(console_dir);
    std::string argument = tape;
    std::string expected = tape;
    switch (GetParam().given) {
    case attach_case::absolute:
        break;
    case attach_case::relative: {
        gchar *folder = g_path_get_basename(tapes.c_str());
        argument = std::string("../") + folder + "/hello basic.tap";
        g_free(folder);
        break;
    }
    case attach_case::address: {
        gchar *uri = g_filename_to_uri(tape.c_str(), nullptr, nullptr);
        argument = uri;
        g_free(uri);
        break;
    }
    case attach_case::missing:
        argument = expected = join(tapes, "not-there.tap");
        break;
    }
    if (!start_with({argument}, console_dir))
        return;

    EXPECT_EQ(app_state.attached_file, expected);
    EXPECT_EQ(app_state.last_folder, tapes);
    const std::string base = GetParam().given == attach_case::missing ? "not-there.tap" : "hello basic.tap";
    EXPECT_EQ(ui::status_text(), " Attached file: " + base);
    for (const char *control : {"toolbutton_open_file", "toolbutton_batch", "toolbutton_test",
                                "toolbutton_clean", "menutoolbutton_convert", "menutoolbutton_recordaudio"})
        EXPECT_TRUE(sensitive(control)) << control;
    // Nothing was run: no command was composed and the console never started.
    EXPECT_TRUE(app_state.console_command.empty()) << app_state.console_command;
    EXPECT_FALSE(app_state.console_running);
    EXPECT_FALSE(g_file_test(join(console_dir, "args.txt").c_str(), G_FILE_TEST_EXISTS));
    EXPECT_TRUE(app_state.report_shows_release_notes);

    // The program runs on as usual: Test then tests the attached file.
    ui::click("toolbutton_test");
    ASSERT_TRUE(ui::pump_until(
        [&] { return !app_state.console_running && sensitive("toolbutton_test"); }, 10000));
    const std::string args = ui::read_file(join(console_dir, "args.txt"));
    EXPECT_NE(args.find("-t\n" + expected + "\n"), std::string::npos) << args;
}

INSTANTIATE_TEST_SUITE_P(Given, CommandLineFile,
                         ::testing::Values(attach_case{"absolute", attach_case::absolute},
                                           attach_case{"relative", attach_case::relative},
                                           attach_case{"address", attach_case::address},
                                           attach_case{"missing", attach_case::missing}),
                         [](const auto &info) { return std::string(info.param.name); });

// A folder is attached for Batch: its dialog opens in that folder, so OK scans it; the
// operations on a single file stay off, as nothing is attached for them.
TEST(CommandLineFolder, BatchDialogOpensInTheFolderGiven)
{
    const std::string console_dir = ui::make_temp_dir("dorvanefe-console");
    const std::string folder = ui::make_temp_dir("dorvanefe-batch");
    ui::write_file(join(folder, "hello.tap"), ui::read_file(sample_tape()));
    ui::write_fake_console(console_dir);
    if (!start_with({folder}, console_dir))
        return;

    EXPECT_EQ(app_state.last_folder, folder);
    EXPECT_EQ(app_state.attached_file, "");
    EXPECT_EQ(ui::status_text(), " Folder attached for batch scan: " + folder);
    EXPECT_TRUE(sensitive("toolbutton_open_file"));
    EXPECT_TRUE(sensitive("toolbutton_batch"));
    for (const char *control :
         {"toolbutton_test", "toolbutton_clean", "menutoolbutton_convert", "menutoolbutton_recordaudio"})
        EXPECT_FALSE(sensitive(control)) << control;
    EXPECT_TRUE(app_state.console_command.empty()) << app_state.console_command;
    EXPECT_FALSE(g_file_test(join(console_dir, "args.txt").c_str(), G_FILE_TEST_EXISTS));

    ui::file_dialog_answer answer([&](GtkWidget *dialog) { return ui::chooser_confirm_folder(dialog, folder); });
    ui::click("toolbutton_batch");
    ASSERT_TRUE(answer.answered()) << "the batch dialog did not open in " << folder;
    ASSERT_TRUE(ui::pump_until(
        [&] { return !app_state.console_running && sensitive("toolbutton_batch"); }, 10000));
    const std::string args = ui::read_file(join(console_dir, "args.txt"));
    EXPECT_NE(args.find("-b\n" + folder + "\n"), std::string::npos) << args;
}

// The built program with args, without a display.
program_run run_dorvanefe(std::vector<std::string> args)
{
    return run_program(std::string(TEST_BINARY_DIR) + "/dorvanefe", std::move(args),
                       {.env = {{"LC_ALL", "C.UTF-8"}, {"DISPLAY", std::nullopt}}});
}

TEST(CommandLineProgram, HelpAndVersionPrintAndExitWithoutADisplay)
{
    const program_run help = run_dorvanefe({"--help"});
    EXPECT_EQ(help.status, 0) << help.err;
    EXPECT_EQ(help.out.rfind("Usage: dorvanefe [FILE | FOLDER]\n", 0), 0u) << help.out;
    EXPECT_NE(help.out.find("  --version   Show the version and exit\n"), std::string::npos) << help.out;
    EXPECT_EQ(help.err, "");

    const program_run version = run_dorvanefe({"--version"});
    EXPECT_EQ(version.status, 0) << version.err;
    EXPECT_EQ(version.out, "dorvanefe 0.40\n");

    // GTK's own options are taken out before the program reads its own.
    const program_run gtk_option = run_dorvanefe({"--display", ":999", "--version"});
    EXPECT_EQ(gtk_option.status, 0) << gtk_option.err;
    EXPECT_EQ(gtk_option.out, "dorvanefe 0.40\n");
}

TEST(CommandLineProgram, UsageErrorsGoToStandardErrorWithStatusTwo)
{
    struct error_case {
        std::vector<std::string> args;
        const char *first_line;
    };
    const error_case cases[] = {
        {{"--bogus"}, "dorvanefe: unknown option '--bogus'\n"},
        {{"a.tap", "b.tap"}, "dorvanefe: only one file or folder can be attached\n"},
    };
    for (const error_case &c : cases) {
        const program_run run = run_dorvanefe(c.args);
        EXPECT_EQ(run.status, 2) << c.first_line;
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(run.err, std::string(c.first_line) + "Try 'dorvanefe --help' for more information.\n");
    }
}

} // namespace
