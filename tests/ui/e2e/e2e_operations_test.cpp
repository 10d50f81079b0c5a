// Clean, Convert, Record and Batch end to end with the real stand-in console: each run leaves
// its file under the name the front end expects next to the tape, and the views follow the run.
#include <glib.h>
#include <glib/gstdio.h>
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "folder_files.h"
#include "report/report_model.h"
#include "common/app_state.h"
#include "codec/cbm_rom_encode.h"
#include "e2e_support.h"
#include "ui_support.h"

namespace {

using namespace e2e;

// Each test's tapes go into a new folder under TAPHOME.
const folders &env()
{
    // The lambda runs on the first call and its result is kept, so every test here shares one
    // console folder and one started program. Widget settings, dvreport.txt and prg/ therefore
    // carry over from test to test, which is why tests put changed options back.
    static const folders made = [] {
        const folders f{temp_folder("e2e-ops-console"), temp_folder("e2e-ops-tapes")};
        start_in(f, {{"XDG_DATA_HOME", f.tapes}});
        return f;
    }();
    return made;
}

// A new folder for one test's tapes.
std::string tapes_folder()
{
    // The counter is raised before it is used, so the folders are tapes1, tapes2 and so on. A
    // folder per test, or per table row, lets a test compare the whole folder listing without
    // outputs of earlier runs in it.
    static int n = 0;
    std::string folder = join(env().tapes, "tapes" + std::to_string(++n));
    g_mkdir(folder.c_str(), 0755);
    return folder;
}

std::string tap_name_line()
{
    const std::string report = ui::read_file(join(env().console, "dvreport.txt"));
    const std::string key = "TAP Name    : ";
    const std::string::size_type at = report.find(key);
    if (at == std::string::npos)
        return "<none>";
    // The length is the line end minus the start of the line minus the 14 characters of the key.
    // With the key at 0 and the newline at 28, 14 characters are left, as in "clean.GAME.TAP". If
    // no newline follows, the length is huge and substr stops at the end of the text.
    return report.substr(at + key.size(), report.find('\n', at) - at - key.size());
}

// A TAP file starts with a 12-character signature. substr gives back what there is when the file
// is shorter, so a truncated output shows up as a mismatch.
std::string header_of(const std::string &path) { return ui::read_file(path).substr(0, 12); }

// The version is the byte right after the 12-byte signature. A file too short to have one gives
// -1, which matches neither version 0 nor 1; the unsigned cast keeps a byte of 0x80 or more from
// turning negative as well.
int tap_version(const std::string &path)
{
    const std::string bytes = ui::read_file(path);
    return bytes.size() > 12 ? static_cast<unsigned char>(bytes[12]) : -1;
}

// Number of different 16-bit sample values of a WAV file: a square wave has only a few.
std::size_t wav_sample_values(const std::string &wav)
{
    // One flag for each possible 16-bit pattern, so counting takes a single pass over the samples.
    std::vector<bool> seen(65536);
    std::size_t count = 0;
    // Samples start after the 44-byte header of a plain PCM WAV. The i + 1 test leaves out an odd
    // last byte, and a file with no complete sample gives 0.
    for (std::size_t i = 44; i + 1 < wav.size(); i += 2) {
        // WAV samples are little-endian: bytes 34 12 make 0x1234. Without the unsigned casts a low
        // byte of 0x80 or more would be sign-extended and overwrite the high byte. The sign of the
        // sample itself does not matter, since values are only told apart.
        const unsigned v = static_cast<unsigned char>(wav[i]) | (static_cast<unsigned char>(wav[i + 1]) << 8);
        if (!seen[v]) {
            seen[v] = true;
            ++count;
        }
    }
    return count;
}

int list_rows() { return static_cast<int>(report_entries_collect().size()); }

std::vector<std::string> prg_rows() { return ui::column_texts("treeview_prgfiles", 0); }

class e2e_operations : public fixture {
protected:
    // Passes the function, not its result, so the base class decides when the folders are first
    // asked for.
    e2e_operations() : fixture(env) {}
    void SetUp() override
    {
        // A skip raised in the base SetUp returns from that function alone, so the skip has to be
        // tested again here before any widget is touched. The move option is then off at the start
        // of each test.
        fixture::SetUp();
        if (!IsSkipped())
            gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(ui::w("checkbutton_move_files_after_clean")), FALSE);
    }
};

// The cleaned and converted names the front end reports on are the files the console wrote:
// a DC2N dump comes back as a TAP file.
struct output_case {
    const char *sample;
    const char *tape;    // the name the user's copy has
    const char *output;  // the name after "clean." and "converted."
};

// A .tap or .TAP name is kept as it is, while a dump loses its suffix in either case and gets a
// lower-case .tap. "tape.DMP.dmp" loses both suffixes and becomes "tape.tap", not "tape.DMP.tap".
const output_case output_cases[] = {
    {"hello-basic.tap", "hello-basic.tap", "hello-basic.tap"},
    {"hello-basic.tap", "GAME.TAP", "GAME.TAP"},
    {"hello-basic.dmp", "hello-basic.dmp", "hello-basic.tap"},
    {"hello-basic.dmp", "HELLO.DMP", "HELLO.tap"},
    {"hello-basic.dmp", "tape.DMP.dmp", "tape.tap"},
};

TEST_F(e2e_operations, clean_and_convert_write_their_tapes_under_the_expected_names_and_report_on_them)
{
    for (const output_case &c : output_cases) {
        SCOPED_TRACE(c.tape);
        const std::string folder = tapes_folder();
        const std::string tape = join(folder, c.tape);
        copy_file(join(samples, c.sample), tape);
        // Kept from before the first run, to prove at the end that three runs left the user's tape
        // alone.
        const std::string original = ui::read_file(tape);
        drop_and_test(tape);

        run("toolbutton_clean");
        const std::string cleaned = join(folder, std::string("clean.") + c.output);
        EXPECT_EQ(app_state.report_tape_file, cleaned);
        EXPECT_EQ(header_of(cleaned), "C64-TAPE-RAW");
        EXPECT_EQ(tap_name_line(), std::string("clean.") + c.output);
        // The view must show the console's file unchanged, so the two are compared whole.
        EXPECT_EQ(ui::text_view_text("textview_report"), ui::read_file(join(env().console, "dvreport.txt")));
        EXPECT_EQ(list_rows(), 6);
        EXPECT_EQ(prg_rows(), std::vector<std::string>{"HELLO.prg"});

        choose("menutoolbutton_convert", "menuitem_convert_to_tap_v_0");
        EXPECT_EQ(app_state.convert_version, 0);
        run("menutoolbutton_convert");
        // Convert runs after Clean, yet the expected name is "converted." plus the tape's name,
        // not "converted.clean.": its input is the attached tape, not the cleaned one on report.
        const std::string converted = join(folder, std::string("converted.") + c.output);
        EXPECT_EQ(app_state.report_tape_file, converted);
        EXPECT_EQ(header_of(converted), "C64-TAPE-RAW");
        EXPECT_EQ(tap_version(converted), 0);
        EXPECT_EQ(tap_name_line(), std::string("converted.") + c.output);
        EXPECT_EQ(list_rows(), 6);
        EXPECT_EQ(prg_rows(), std::vector<std::string>{"HELLO.prg"});
        EXPECT_EQ(ui::read_file(join(env().console, "prg/HELLO.prg")), ui::read_file(join(samples, "hello-basic.prg")));

        // The second conversion goes to the same file name as the first. The version byte changing
        // from 0 to 1 shows that the file was written anew and not left from the run before.
        choose("menutoolbutton_convert", "menuitem_convert_to_tap_v_1");
        EXPECT_EQ(app_state.convert_version, 1);
        run("menutoolbutton_convert");
        EXPECT_EQ(app_state.report_tape_file, converted);
        EXPECT_EQ(tap_version(converted), 1);

        // Nothing but the tape and its two outputs: no output under an unexpected name.
        std::vector<std::string> want = {c.tape, std::string("clean.") + c.output,
                                         std::string("converted.") + c.output};
        // The sorted order differs from row to row, because upper-case letters come before
        // lower-case ones: GAME.TAP comes before clean.GAME.TAP, but hello-basic.tap comes after
        // converted.hello-basic.tap.
        std::sort(want.begin(), want.end());
        EXPECT_EQ(folder_names(folder), want);
        EXPECT_EQ(ui::read_file(tape), original) << "the attached tape was changed";
    }
}

TEST_F(e2e_operations, record_writes_au_and_wav_next_to_the_tape_and_keeps_the_report)
{
    const std::string folder = tapes_folder();
    const std::string tape = join(folder, "sys-demo.tap");
    copy_file(join(samples, "sys-demo.tap"), tape);
    drop_and_test(tape);
    // The text of the Test's report, which both recordings must leave in the view.
    const std::string plain = ui::text_view_text("textview_report");
    ASSERT_EQ(list_rows(), 6);

    struct {
        const char *item;
        const char *file;
        std::string magic;
        int format;
    } cases[] = {
        {"menuitem_record_as_sun_au", "sys-demo.au", ".snd", 0},
        {"menuitem_record_as_microsoft_wav", "sys-demo.wav", "RIFF", 1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.file);
        choose("menutoolbutton_recordaudio", c.item);
        EXPECT_EQ(app_state.record_format, c.format);
        run("menutoolbutton_recordaudio");
        const std::string audio = ui::read_file(join(folder, c.file));
        // Has to be an ASSERT: the substr at offset 8 below would throw on a shorter string.
        ASSERT_GT(audio.size(), 44u);
        EXPECT_EQ(audio.substr(0, 4), c.magic);
        // A RIFF file names its content type at offset 8, after the 4-byte tag and the 4-byte
        // size. An AU file has no such field.
        if (c.format == 1) {
            EXPECT_EQ(audio.substr(8, 4), "WAVE");
        }
        // Record has no report of its own: the views keep the Test's.
        EXPECT_EQ(app_state.report_tape_file, tape);
        EXPECT_EQ(ui::text_view_text("textview_report"), plain);
        EXPECT_EQ(list_rows(), 6);
    }
    EXPECT_EQ(folder_names(folder), (std::vector<std::string>{"sys-demo.au", "sys-demo.tap", "sys-demo.wav"}));
    EXPECT_LE(wav_sample_values(ui::read_file(join(folder, "sys-demo.wav"))), 3u);

    // With sine waves on, the recording is no longer a square wave.
    gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(ui::w("checkbutton_sine")), TRUE);
    // WAV was the last format chosen in the loop, so this run writes over sys-demo.wav, and the
    // count below is taken from the new recording.
    run("menutoolbutton_recordaudio");
    gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(ui::w("checkbutton_sine")), FALSE);
    EXPECT_GT(wav_sample_values(ui::read_file(join(folder, "sys-demo.wav"))), 100u);
    EXPECT_EQ(ui::read_file(tape), ui::read_file(join(samples, "sys-demo.tap")));
}

// Clean with the move option: the console already writes the cleaned tape next to the image,
// so there is nothing to move and the cleaned tape stays where the report says it is.
TEST_F(e2e_operations, clean_with_the_move_option_keeps_the_cleaned_tape_next_to_the_image)
{
    const std::string folder = tapes_folder();
    const std::string tape = join(folder, "hello-basic.dmp");
    copy_file(join(samples, "hello-basic.dmp"), tape);
    drop_and_test(tape);
    // Switched on for this one run and off again before the checks, as the checkbox is shared with
    // the other tests.
    gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(ui::w("checkbutton_move_files_after_clean")), TRUE);
    run("toolbutton_clean");
    gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(ui::w("checkbutton_move_files_after_clean")), FALSE);
    EXPECT_EQ(app_state.report_tape_file, join(folder, "clean.hello-basic.tap"));
    EXPECT_EQ(header_of(app_state.report_tape_file), "C64-TAPE-RAW");
    // The full listing also rules out a second cleaned copy under another name. The loop after it
    // makes sure none was left in the console folder.
    EXPECT_EQ(folder_names(folder), (std::vector<std::string>{"clean.hello-basic.tap", "hello-basic.dmp"}));
    for (const std::string &name : folder_names(env().console))
        EXPECT_FALSE(name.starts_with("clean.")) << name;
    EXPECT_EQ(list_rows(), 6);
}

// Counts header and data entries alike, as both descriptors start with this text. Each comparison
// adds 0 or 1, and a row without a descriptor counts as 0.
int rom_copies()
{
    int copies = 0;
    for (const report_entry &row : report_entries_collect())
        copies += row.type_descriptor.value_or("").starts_with("C64 ROM-TAPE");
    return copies;
}

// The read tolerance and PRG joining set on the Options page change what the console reads
// and writes.
TEST_F(e2e_operations, read_tolerance_and_prg_joining_reach_the_console)
{
    const std::string folder = tapes_folder();
    const std::string jittered = join(folder, "jittered-pulses.tap");
    copy_file(std::string(TEST_DATA_DIR) + "/jittered-pulses.tap", jittered);
    GtkRange *tolerance = GTK_RANGE(ui::w("hscale_tolerance"));
    drop_and_test(jittered);
    EXPECT_EQ(rom_copies(), 4) << "pulses up to 7 units off read at the default tolerance";
    // The pulses are up to 7 units off, so a limit of 5 shuts them out. The setting counts from
    // the next run on, hence the new Test of the tape that is still attached.
    gtk_range_set_value(tolerance, 5);
    run("toolbutton_test");
    EXPECT_EQ(rom_copies(), 0) << "a tolerance of 5 reads none of them";
    EXPECT_NE(ui::text_view_text("textview_report").find("Tolerance   : 5\n"), std::string::npos)
        << ui::text_view_text("textview_report");
    // Leaves the scale at 10 for the tape below and for the tests that follow.
    gtk_range_set_value(tolerance, 10);

    // Two programs, the second loading right where the first ends: joined into one PRG file
    // unless the joining is switched off.
    std::vector<cbm_file> files(2);
    files[0].name = "FIRST";
    // A PRG starts with its load address, low byte first: 00 C0 is $C000. With 32 data bytes the
    // program fills $C000 to $C01F, so the second one, at $C020, follows without a gap. The data
    // runs 1 to 32 and then 100 to 115, so swapped or lost bytes would show.
    files[0].prg = {0x00, 0xC0};
    for (int i = 0; i < 32; ++i)
        files[0].prg.push_back(static_cast<std::uint8_t>(i + 1));
    files[1].name = "SECOND";
    files[1].prg = {0x20, 0xC0};
    for (int i = 0; i < 16; ++i)
        files[1].prg.push_back(static_cast<std::uint8_t>(100 + i));
    const std::vector<std::uint8_t> image = cbm_track_to_tap(cbm_encode_files(files, {}), 1);
    const std::string following = join(folder, "following-on.tap");
    ui::write_file(following, std::string(image.begin(), image.end()));
    ASSERT_TRUE(gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(ui::w("checkbutton_prgunite"))));
    drop_and_test(following);
    ASSERT_EQ(prg_rows(), std::vector<std::string>{"FIRST.prg"});
    std::string joined(files[0].prg.begin(), files[0].prg.end());
    // Joining drops the second program's two address bytes. The expected file has 2 + 32 + 16 = 50
    // bytes and carries the first program's name and address.
    joined.append(files[1].prg.begin() + 2, files[1].prg.end());
    EXPECT_EQ(ui::read_file(join(env().console, "prg/FIRST.prg")), joined);

    gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(ui::w("checkbutton_prgunite")), FALSE);
    run("toolbutton_test");
    // Joining goes back on before the checks, which look at files and rows the run has already
    // produced.
    gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(ui::w("checkbutton_prgunite")), TRUE);
    EXPECT_EQ(prg_rows(), (std::vector<std::string>{"FIRST.prg", "SECOND.prg"}));
    EXPECT_EQ(ui::read_file(join(env().console, "prg/FIRST.prg")),
              std::string(files[0].prg.begin(), files[0].prg.end()));
}

// The length of the last PAUSE entry of the console's report ("Length: ..." text).
std::string last_pause_length()
{
    const std::string report = ui::read_file(join(env().console, "dvreport.txt"));
    // Searching from the end finds the last PAUSE entry, and the newline in the key makes the type
    // match to its end. If there is none, npos is passed on, so the one test below covers both a
    // missing entry and a missing length.
    const std::string::size_type pause = report.rfind("File Type: PAUSE\n");
    const std::string::size_type at = pause == std::string::npos ? pause : report.find("Length: ", pause);
    if (at == std::string::npos)
        return "<none>";
    return report.substr(at, report.find('\n', at) - at);
}

// Clean adds five seconds of silence at the end unless the Options page says not to.
TEST_F(e2e_operations, clean_adds_a_trailing_silence_unless_told_not_to)
{
    const std::string folder = tapes_folder();
    const std::string tape = join(folder, "hello-basic.tap");
    copy_file(join(samples, "hello-basic.tap"), tape);
    drop_and_test(tape);
    EXPECT_EQ(last_pause_length(), "Length: 1.000 seconds");
    // Despite the widget's name, the active state is the one that adds the silence: the last pause
    // grows from 1 to 1 + 5 = 6 seconds with it on.
    GtkToggleButton *add_pause = GTK_TOGGLE_BUTTON(ui::w("checkbutton_noaddpause"));
    ASSERT_TRUE(gtk_toggle_button_get_active(add_pause));
    run("toolbutton_clean");
    EXPECT_EQ(last_pause_length(), "Length: 6.000 seconds");
    gtk_toggle_button_set_active(add_pause, FALSE);
    // Cleans the attached tape once more, not the cleaned one: the pause is back at 1 second
    // rather than staying at 6.
    run("toolbutton_clean");
    gtk_toggle_button_set_active(add_pause, TRUE);
    EXPECT_EQ(last_pause_length(), "Length: 1.000 seconds");
    EXPECT_EQ(ui::read_file(join(folder, "clean.hello-basic.tap")), ui::read_file(tape))
        << "a clean tape without the added silence is the tape itself";
}

// Answers the batch folder dialog with folder once it shows it.
TEST_F(e2e_operations, batch_of_the_samples_shows_dvbatch_and_leaves_only_open_and_batch_on)
{
    const std::string folder = tapes_folder();
    const char *tapes[] = {"damaged-copies.tap", "hello-basic.dmp", "hello-basic.tap", "sys-demo.tap"};
    for (const char *name : tapes)
        copy_file(join(samples, name), join(folder, name));
    // A Test comes first so that the views are filled. Finding them empty after the batch then
    // shows that they were cleared, not that they never held anything.
    drop_and_test(join(folder, "hello-basic.tap"));
    ASSERT_EQ(list_rows(), 6);

    // Must exist before the click: the answer is checked straight after it, so the dialog has to
    // be dealt with while the click is being handled.
    ui::folder_answer answer{folder};
    ui::click("toolbutton_batch");
    ASSERT_TRUE(answer.answered()) << "the batch folder dialog was not answered";
    ASSERT_TRUE(ui::pump_until(run_finished, 20000)) << "the batch scan did not complete";

    const std::string batch = ui::read_file(join(env().console, "dvbatch.txt"));
    ASSERT_FALSE(batch.empty());
    for (const char *name : tapes)
        EXPECT_NE(batch.find(name), std::string::npos) << name << " is not in the batch report:\n" << batch;
    EXPECT_EQ(ui::text_view_text("textview_report"), batch);
    EXPECT_EQ(gtk_notebook_get_current_page(GTK_NOTEBOOK(ui::w("notebook_report"))), 0);
    EXPECT_EQ(list_rows(), 0);
    EXPECT_FALSE(report_loaded());
    EXPECT_TRUE(prg_rows().empty());
    // Goes through the whole list of run controls, so one wrongly left on fails as surely as one
    // of the three expected ones being off.
    for (const char *control : ui::run_controls) {
        const std::string name = control;
        const bool on = name == "toolbutton_open_file" || name == "menuitem_file_open" || name == "toolbutton_batch";
        EXPECT_EQ(gtk_widget_get_sensitive(ui::w(control)) != FALSE, on) << control;
    }
    EXPECT_NE(ui::text_view_text("textview_log").find("NOTE: in batch mode the interactive report is not applicable\n"),
              std::string::npos);
    for (const char *name : tapes)
        EXPECT_EQ(ui::read_file(join(folder, name)), ui::read_file(join(samples, name))) << name;
}

// The last column of each tape line of a batch report, in the report's order.
std::vector<std::string> batch_tapes(const std::string &batch)
{
    std::vector<std::string> tapes;
    // The column titles mark where the table starts; a report without them gives an empty list.
    std::string::size_type start = batch.find("CRC32     Files");
    if (start == std::string::npos)
        return tapes;
    start = batch.find('\n', start);
    // start stays on the newline before the line to be read. The loop ends at a final newline, or
    // when the last line had none and start became npos; in that case substr simply takes the rest
    // of the text.
    while (start != std::string::npos && start + 1 < batch.size()) {
        const std::string::size_type end = batch.find('\n', start + 1);
        const std::string line = batch.substr(start + 1, end - start - 1);
        // Columns are taken to be at least two blanks apart, so a name with single blanks stays
        // whole: a line ending in "  my tape.tap" gives "my tape.tap". Blank lines are passed
        // over.
        if (!line.empty())
            tapes.push_back(line.substr(line.rfind("  ") + 2));
        start = end;
    }
    return tapes;
}

TEST_F(e2e_operations, batch_takes_sub_folders_and_orders_by_crc_when_asked)
{
    const std::string folder = tapes_folder();
    // The prefixes a, b and c make the order by name the exact reverse of the order by CRC, so a
    // sort that did not happen cannot pass unnoticed.
    copy_file(join(samples, "sys-demo.tap"), join(folder, "a-sys.tap"));
    copy_file(join(samples, "damaged-copies.tap"), join(folder, "b-damaged.tap"));
    g_mkdir(join(folder, "sub").c_str(), 0755);
    copy_file(join(samples, "hello-basic.tap"), join(folder, "sub/c-hello.tap"));
    // Appears in none of the expected lists: the batch has to leave out files that are not tapes.
    copy_file(join(samples, "hello-basic.prg"), join(folder, "not-a-tape.prg"));

    struct {
        bool incsubdirs, sortbycrc;
        std::vector<std::string> tapes;
    } cases[] = {
        {false, false, {"a-sys.tap", "b-damaged.tap"}},
        {true, false, {"a-sys.tap", "b-damaged.tap", "sub/c-hello.tap"}},
        // CRCs: hello 53FF0134 < damaged D0D28122 < sys D249A588.
        {true, true, {"sub/c-hello.tap", "b-damaged.tap", "a-sys.tap"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.incsubdirs ? "-incsubdirs " : "") + (c.sortbycrc ? "-sortbycrc" : ""));
        // Both options are set in each round, whatever the round before left, and before the click
        // that starts the batch.
        gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(ui::w("checkbutton_incsubdirs")), c.incsubdirs);
        gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(ui::w("checkbutton_sortbycrc")), c.sortbycrc);
        ui::folder_answer answer{folder};
        ui::click("toolbutton_batch");
        ASSERT_TRUE(answer.answered()) << "the batch folder dialog was not answered";
        ASSERT_TRUE(ui::pump_until(run_finished, 20000));
        EXPECT_EQ(batch_tapes(ui::text_view_text("textview_report")), c.tapes) << ui::text_view_text("textview_report");
    }
    // Both options go back to off, the state of the first case, for the tests that share these
    // widgets.
    gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(ui::w("checkbutton_incsubdirs")), FALSE);
    gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(ui::w("checkbutton_sortbycrc")), FALSE);
}

} // namespace
