// The built stand-in run as the front end runs it: in a console folder, with the composed
// arguments, leaving its files where the front end looks for them.
#include "report/report_parse.h"
#include "codec/cbm_rom_encode.h"

#include "half_wave_tape.h"
#include "program_run.h"
#include "scratch_dir.h"
#include "test_files.h"
#include "small_fs.h"

#include <glib.h>
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <vector>

namespace fs = std::filesystem;

namespace
{

// What one run left behind. The status stays -1 when the program could not be started or did not
// exit by itself, so a comparison with 0 or with 1 fails in both cases.
struct run_result {
    int status = -1;
    std::string out;
    std::string err;
};

// GoogleTest builds a new fixture object for each test, so SetUp lays out the folders again every
// time. The tests keep two places apart: console_ is the working folder of the runs and receives
// the reports, tapes_ holds the input tapes and receives what is written next to them.
class console_program : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        root_ = root_dir_.path();
        console_ = root_ / "console";
        // Spaces, quotes, an ampersand and a dollar sign stand in the path of every tape kept
        // here, so an argument that was split or expanded on its way to the program would no
        // longer name the file.
        tapes_ = root_ / "tapes with \"quotes\" & $dollar";
        fs::create_directories(console_);
        fs::create_directories(tapes_);
    }

    // Runs the program to its end with the console folder as its working folder and collects its
    // exit code and both output streams. The arguments come by value because the program path is
    // put in front of them and argv needs writable characters.
    run_result run(std::vector<std::string> args)
    {
        args.insert(args.begin(), DORVANE_PROGRAM);
        std::vector<char *> argv;
        // argv holds bare pointers into the strings of args, so args must not change from here
        // until the spawn has returned. That is why the program path is inserted before this loop.
        for (std::string &a : args)
            argv.push_back(a.data());
        // The spawn call finds the end of the arguments by this null pointer.
        argv.push_back(nullptr);
        run_result r;
        gchar *out = nullptr;
        gchar *err = nullptr;
        gint status = 0;
        GError *error = nullptr;
        // No shell takes part, so nothing needs quoting. G_SPAWN_DEFAULT does not search PATH
        // either, so the first argument has to be the path of the program itself. The call returns
        // only once the child has ended and its output has been read.
        const gboolean started = g_spawn_sync(console_.c_str(), argv.data(), nullptr, G_SPAWN_DEFAULT,
                                              nullptr, nullptr, &out, &err, &status, &error);
        // The message is read here, before the error is cleared below. The error is only set when
        // the start failed.
        EXPECT_TRUE(started) << (error ? error->message : "");
        g_clear_error(&error);
        // The spawn gives back a raw wait status, not an exit code: on Linux an exit code of 1
        // arrives as 256. A child ended by a signal has no exit code and is given -1.
        if (started)
            r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        // Both pointers stay null when the start failed, and a std::string must not be assigned
        // from null.
        r.out = out ? out : "";
        r.err = err ? err : "";
        // The two buffers belong to the caller. g_free accepts null, so a failed start needs no
        // case of its own.
        g_free(out);
        g_free(err);
        return r;
    }

    // A tape with one healthy program and one whose FIRST data copy is faulty.
    fs::path make_tape(const std::string &name, bool dmp = false)
    {
        std::vector<cbm_file> files(2);
        files[0].name = "ONE";
        // A PRG begins with its load address, low byte first: 0x01, 0x08 is $0801, and eight data
        // bytes follow.
        files[0].prg = {0x01, 0x08, 1, 2, 3, 4, 5, 6, 7, 8};
        files[1].name = "TWO";
        // Loads at $C000, with four data bytes.
        files[1].prg = {0x00, 0xC0, 9, 8, 7, 6};
        // Only the FIRST data copy is hurt. The REPEAT copy stays healthy, so the checksum test
        // fails while the program can still be extracted whole.
        files[1].faults.flips = {{cbm_copy::data_first, 1, 0}};
        const cbm_pulse_track track = cbm_encode_files(files, {});
        // The flag alone chooses the format, not the name, so a caller asking for a DMP image also
        // has to pass a name ending in .dmp.
        const std::vector<std::uint8_t> image = dmp ? cbm_track_to_dmp(track) : cbm_track_to_tap(track, 1);
        const fs::path path = tapes_ / name;
        // The unnamed stream is closed at the end of this statement, so the file is complete
        // before a run reads it.
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char *>(image.data()), image.size());
        return path;
    }

    scratch_dir root_dir_{"standin"};
    fs::path root_, console_, tapes_;
};

} // namespace

TEST_F(console_program, test_writes_the_report_and_fresh_prg_folder)
{
    const fs::path tape = make_tape("game.tap");
    fs::create_directories(console_ / "prg");
    // A file from an earlier run, which shows whether the folder is emptied or merely added to.
    std::ofstream(console_ / "prg" / "OLD.prg") << "stale";
    // ONE covers $0801 up to $0809 and TWO starts at $C000, so they do not follow on from each
    // other and two files are expected in spite of -prgunite.
    const run_result r = run({"-doprg", "-prgunite", "-noturbotape", "-t", tape.string()});
    // A faulty copy is a finding in the report, not a failure of the run: the status is 0 although
    // the checksum line says FAIL.
    EXPECT_EQ(r.status, 0) << r.err;
    const std::string report = read_file(console_ / "dvreport.txt");
    EXPECT_NE(report.find("TAP Name    : game.tap\n"), std::string::npos);
    EXPECT_NE(report.find("Checksum test     : FAIL\n"), std::string::npos);
    EXPECT_NE(report.find("File Type: C64 ROM-TAPE DATA\n"), std::string::npos);
    EXPECT_FALSE(fs::exists(console_ / "prg" / "OLD.prg"));
    EXPECT_EQ(read_file(console_ / "prg" / "ONE.prg"),
              std::string("\x01\x08\x01\x02\x03\x04\x05\x06\x07\x08", 10));
    // The length is given because the data starts with a zero byte; without it the string would
    // end before its first character.
    EXPECT_EQ(read_file(console_ / "prg" / "TWO.prg"), std::string("\x00\xC0\x09\x08\x07\x06", 6));
}

TEST_F(console_program, unknown_switches_are_reported_and_ignored)
{
    const fs::path tape = make_tape("game.tap");
    // The unknown switch comes first and the tape last, so the report can only exist if reading
    // went on after the unknown switch.
    const run_result r = run({"-frobnicate", "-tol", "12", "-20", "-doc64", "-t", tape.string()});
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.err.find("-frobnicate"), std::string::npos);
    EXPECT_TRUE(fs::exists(console_ / "dvreport.txt"));
    // Without -doprg no program folder is made.
    EXPECT_FALSE(fs::exists(console_ / "prg"));
}

TEST_F(console_program, bad_input_fails_cleanly_and_leaves_no_report_behind)
{
    std::ofstream(tapes_ / "text.tap") << "this is no tape image at all";
    // These eight characters are the start of a tape signature, but the file ends before the
    // version byte at offset 12.
    std::ofstream(tapes_ / "short.tap") << "C64-TAPE";
    struct row {
        std::vector<std::string> args;
    };
    // Each row puts the operation in args[0] and the bad path in args[1]; the checks below pick
    // their case by the first and label failures with the second. One row hands a folder to an
    // operation that wants a file.
    const row rows[] = {
        {{"-t", (tapes_ / "missing.tap").string()}}, {{"-t", (tapes_ / "text.tap").string()}},
        {{"-t", (tapes_ / "short.tap").string()}},   {{"-t", tapes_.string()}},
        {{"-o", (tapes_ / "text.tap").string()}},    {{"-ct1", (tapes_ / "missing.tap").string()}},
        {{"-wav", (tapes_ / "text.tap").string()}},  {{"-b", (tapes_ / "missing").string()}},
    };
    for (const row &r : rows) {
        // Written again for each row, so that a report missing afterwards was removed by this very
        // run and not by an earlier one.
        std::ofstream(console_ / "dvreport.txt") << "report of an earlier tape";
        std::ofstream(console_ / "dvbatch.txt") << "report of an earlier batch scan";
        const run_result result = run(r.args);
        EXPECT_NE(result.status, 0) << r.args[1];
        EXPECT_FALSE(result.err.empty()) << r.args[1];
        std::vector<std::string> left;
        for (const auto &entry : fs::directory_iterator(tapes_))
            left.push_back(entry.path().filename().string());
        // The folder holds text.tap and short.tap, so a third name would be an output or a
        // temporary file of the failed run.
        EXPECT_EQ(left.size(), 2u) << r.args[1] << ": nothing written next to the input";
        // Recording is left out because it writes no report and so does not touch an earlier one.
        if (r.args[0] == "-t" || r.args[0] == "-o" || r.args[0] == "-ct1") {
            EXPECT_FALSE(fs::exists(console_ / "dvreport.txt")) << r.args[1];
        }
        if (r.args[0] == "-b") {
            EXPECT_FALSE(fs::exists(console_ / "dvbatch.txt"));
        }
    }
    // Without any argument there is nothing to do, and that counts as a failure too.
    EXPECT_NE(run({}).status, 0);
}

TEST_F(console_program, clean_convert_and_record_write_next_to_the_input)
{
    // The upper-case extension shows how output names are formed: cleaning and converting keep
    // GAME.TAP whole behind their prefix, while recording replaces the extension and gives
    // GAME.au.
    const fs::path tap = make_tape("GAME.TAP");
    const fs::path dmp = make_tape("dump.dmp", true);
    struct row {
        std::vector<std::string> args;
        const char *output;
        const char *report_name; // nullptr: no report
    };
    // A DMP input gives a .tap output when cleaned or converted, so dump.dmp becomes
    // clean.dump.tap. The output names must differ from each other, as the count at the end relies
    // on one new file per row.
    const row rows[] = {
        {{"-o", tap.string()}, "clean.GAME.TAP", "clean.GAME.TAP"},
        {{"-noaddpause", "-o", dmp.string()}, "clean.dump.tap", "clean.dump.tap"},
        {{"-ct0", tap.string()}, "converted.GAME.TAP", "converted.GAME.TAP"},
        {{"-ct1", dmp.string()}, "converted.dump.tap", "converted.dump.tap"},
        {{"-au", tap.string()}, "GAME.au", nullptr},
        {{"-sine", "-wav", dmp.string()}, "dump.wav", nullptr},
    };
    for (const row &r : rows) {
        // Removed before each run, so a report found afterwards comes from this row, and its
        // absence after a recording is not hidden by the row before.
        fs::remove(console_ / "dvreport.txt");
        const run_result result = run(r.args);
        EXPECT_EQ(result.status, 0) << result.err;
        EXPECT_TRUE(fs::exists(tapes_ / r.output)) << r.output;
        // The working folder of the run is the console folder, so an output written under its bare
        // name would turn up here.
        EXPECT_FALSE(fs::exists(console_ / r.output)) << r.output;
        if (r.report_name) {
            const std::string report = read_file(console_ / "dvreport.txt");
            // The report names the file that was written, not the input.
            EXPECT_NE(report.find(std::string("TAP Name    : ") + r.report_name + "\n"), std::string::npos);
            EXPECT_NE(report.find("File Type: C64 ROM-TAPE HEADER"), std::string::npos);
        } else {
            EXPECT_FALSE(fs::exists(console_ / "dvreport.txt"));
        }
    }
    // Nothing temporary is left behind: the inputs and the outputs, nothing else.
    std::size_t files = 0;
    for (const auto &entry : fs::directory_iterator(tapes_)) {
        EXPECT_NE(entry.path().filename().string().front(), '.') << entry.path();
        ++files;
    }
    // Two inputs and one output for each of the six rows make eight files.
    EXPECT_EQ(files, 2 + std::size(rows));
}

TEST_F(console_program, batch_scans_a_folder_with_or_without_sub_folders)
{
    make_tape("b.tap");
    make_tape("a.dmp", true);
    fs::create_directories(tapes_ / "sub");
    std::ofstream(tapes_ / "notes.txt") << "not a tape";
    {
        const fs::path inner = make_tape("c.TAP");
        // make_tape writes into the tape folder only, so the tape is moved from there; the sub
        // folder has to exist first.
        fs::rename(inner, tapes_ / "sub" / "c.TAP");
    }
    // The sub folder is not searched without -incsubdirs, so c.TAP must be missing from this first
    // report.
    EXPECT_EQ(run({"-b", tapes_.string()}).status, 0);
    std::string batch = read_file(console_ / "dvbatch.txt");
    // The two spaces before the name and the line break after it make sure that the whole last
    // column is the file name.
    EXPECT_NE(batch.find("  a.dmp\n"), std::string::npos);
    EXPECT_NE(batch.find("  b.tap\n"), std::string::npos);
    EXPECT_EQ(batch.find("c.TAP"), std::string::npos);
    EXPECT_EQ(batch.find("notes.txt"), std::string::npos);

    EXPECT_EQ(run({"-incsubdirs", "-sortbycrc", "-b", tapes_.string()}).status, 0);
    batch = read_file(console_ / "dvbatch.txt");
    // A tape in a sub folder is listed by its path relative to the scanned folder, and its
    // upper-case extension is accepted.
    EXPECT_NE(batch.find("  sub/c.TAP\n"), std::string::npos);
    EXPECT_NE(batch.find("Sorted by   : CRC32"), std::string::npos);
    // Neither scan may write the single-tape report, which no other step of this test creates.
    EXPECT_FALSE(fs::exists(console_ / "dvreport.txt"));
}

// The encoder's command line makes the fixtures byte for byte (tools/make_samples.py records
// them with these arguments).
TEST_F(console_program, encoder_options_make_the_fixtures)
{
    // Load address $C000, then the 32 bytes 1 to 32. The explicit length keeps the leading zero
    // byte.
    std::string tiny("\x00\xC0", 2);
    for (int i = 1; i <= 32; ++i)
        tiny += static_cast<char>(i);
    // Load address $C100, then the 16 bytes 100 to 115.
    std::string second("\x00\xC1", 2);
    for (int i = 100; i < 116; ++i)
        second += static_cast<char>(i);
    std::ofstream(root_ / "tiny.prg", std::ios::binary) << tiny;
    std::ofstream(root_ / "second.prg", std::ios::binary) << second;
    const std::string t = (root_ / "tiny.prg").string();
    const std::string s = (root_ / "second.prg").string();

    struct row {
        const char *fixture;
        std::vector<std::string> args;
    };
    // The fixture name serves twice, as the output file and as the stored file it is compared
    // with. A --name stands before the program it names, as in the row with two programs.
    const row rows[] = {
        {"rom-tape-v0.tap", {"-v", "0", "--name", "TINY", t}},
        {"rom-tape-v2.tap", {"-v", "2", "--name", "TINY", t}},
        {"rom-tape.dmp", {"--dmp", "--name", "TINY", t}},
        {"faulty-first-copy.tap", {"--name", "TINY", "--flip", "data-first:5:2", t}},
        {"both-copies-faulty.tap",
         {"--name", "TINY", "--flip", "data-first:5:2", "--flip", "data-repeat:7:1", t}},
        {"read-error-in-first-copy.tap", {"--name", "TINY", "--flip-parity", "data-first:3:4", t}},
        {"noise-between-files.tap", {"--name", "TINY", "--noise", "300", t, "--name", "SECOND", s}},
        {"pause-after-file.tap", {"--name", "TINY", "--pause", "2000", t}},
        {"missing-repeat-copy.tap", {"--name", "TINY", "--no-repeat", t}},
        {"jittered-pulses.tap", {"--jitter", "7", "--name", "TINY", t}},
    };
    for (const row &r : rows) {
        const fs::path out = root_ / r.fixture;
        std::vector<std::string> argv = {TAPENCODE_PROGRAM, "-o", out.string()};
        argv.insert(argv.end(), r.args.begin(), r.args.end());
        // The pointers are collected only after all arguments are in place: growing the vector can
        // move its strings, and the characters of short strings move with them.
        std::vector<char *> cargs;
        for (std::string &a : argv)
            cargs.push_back(a.data());
        cargs.push_back(nullptr);
        gint status = -1;
        // A failed start stops the test here, since there would be no status to judge.
        ASSERT_TRUE(g_spawn_sync(nullptr, cargs.data(), nullptr, G_SPAWN_DEFAULT, nullptr, nullptr, nullptr,
                                 nullptr, &status, nullptr));
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << r.fixture;
        // Compared inside EXPECT_TRUE so that a mismatch prints the fixture name and not two
        // binary images.
        EXPECT_TRUE(read_file(out) == read_file(fs::path(TEST_DATA_DIR) / r.fixture)) << r.fixture;
    }

    // Each list is copied because the program path is inserted in front and its characters are
    // handed out as writable pointers.
    for (std::vector<std::string> bad : std::vector<std::vector<std::string>>{
             {"-o", (root_ / "x.tap").string()},
             {"-o", (root_ / "x.tap").string(), "--flip", "data-middle:1", t},
             {"-o", (root_ / "x.tap").string(), "--flip", "data-first:1:9", t},
             {"-o", (root_ / "x.tap").string(), "-v", "3", t},
             {"-o", (root_ / "x.tap").string(), (root_ / "missing.prg").string()},
         }) {
        bad.insert(bad.begin(), TAPENCODE_PROGRAM);
        std::vector<char *> cargs;
        for (std::string &a : bad)
            cargs.push_back(a.data());
        cargs.push_back(nullptr);
        gint status = 0;
        gchar *err = nullptr;
        ASSERT_TRUE(g_spawn_sync(nullptr, cargs.data(), nullptr, G_SPAWN_DEFAULT, nullptr, nullptr, nullptr,
                                 &err, &status, nullptr));
        // Any end other than a normal exit with 0 passes this line, even a signal; the next check
        // demands a message as well.
        EXPECT_FALSE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << bad.back();
        EXPECT_TRUE(err && *err) << bad.back();
        g_free(err);
    }
}

namespace
{

// A report without the lines that name the tape file and place its entries in it: what a tape
// and its half-wave copy must have in common.
std::string report_without_places(const std::string &report)
{
    std::istringstream in(report);
    std::string out;
    // getline drops the line break, so it is put back on every line that is kept. Searching with
    // rfind from position 0 matches at the start of the line only, so the same words further in do
    // not drop a line.
    for (std::string line; std::getline(in, line);)
        if (line.rfind("TAP Name", 0) != 0 && line.rfind("TAP Size", 0) != 0 && line.rfind("TAP Format", 0) != 0 &&
            line.rfind("Location:", 0) != 0)
            out += line + "\n";
    return out;
}

} // namespace

// A half-wave (version 2) copy of a tape is read as the tape itself: Test finds the same
// copies, Clean keeps it a half-wave tape that reads the same, Convert gives the whole-wave
// tape back, Record the same sound.
TEST_F(console_program, half_wave_copy_reads_like_the_tape_it_was_made_from)
{
    const std::vector<std::uint8_t> sample = read_bytes(fs::path(TEST_DATA_DIR) / ".." / ".." / "samples" / "hello-basic.tap");
    // Byte 12 of the image is its version. The half-wave copy is made from a whole-wave tape, so
    // the sample must be version 1.
    ASSERT_EQ(sample.at(12), 1);
    write_bytes(tapes_ / "full.tap", sample);
    write_bytes(tapes_ / "half.tap", half_wave_twin(sample));

    run_result full = run({"-t", (tapes_ / "full.tap").string()});
    ASSERT_EQ(full.status, 0) << full.err;
    // Read before the next run, which writes its report under the same name.
    const std::string full_report = read_file(console_ / "dvreport.txt");
    run_result half = run({"-t", (tapes_ / "half.tap").string()});
    ASSERT_EQ(half.status, 0) << half.err;
    const std::string half_report = read_file(console_ / "dvreport.txt");
    // The four copies are a header block and a data block, each as FIRST and REPEAT.
    EXPECT_NE(half.out.find("4 ROM copies, checksum test PASS, read test PASS"), std::string::npos) << half.out;
    EXPECT_NE(half_report.find("Recognized  : 100.00%\n"), std::string::npos) << half_report;
    EXPECT_NE(half_report.find("TAP Format  : Non-standard TAP v 2"), std::string::npos);
    EXPECT_EQ(report_without_places(half_report), report_without_places(full_report));

    // Clean: a half-wave tape again, read as the cleaned whole-wave tape.
    ASSERT_EQ(run({"-o", (tapes_ / "full.tap").string()}).status, 0);
    // Kept for the comparison below, because cleaning the half-wave tape replaces the report.
    const std::string full_clean = read_file(console_ / "dvreport.txt");
    ASSERT_EQ(run({"-o", (tapes_ / "half.tap").string()}).status, 0);
    // The cleaned copy still carries version 2, so it was not turned into whole waves on the way.
    EXPECT_EQ(read_bytes(tapes_ / "clean.half.tap").at(12), 2);
    EXPECT_EQ(report_without_places(read_file(console_ / "dvreport.txt")), report_without_places(full_clean));

    // Convert: the whole-wave tape, entry for entry at the same places.
    ASSERT_EQ(run({"-ct1", (tapes_ / "half.tap").string()}).status, 0);
    const std::vector<std::uint8_t> converted = read_bytes(tapes_ / "converted.half.tap");
    EXPECT_EQ(converted.at(12), 1);
    EXPECT_EQ(converted.size(), sample.size());
    std::string converted_report = read_file(console_ / "dvreport.txt");
    // Only the line with the tape name is exchanged, so size, format and every Location must agree
    // as they stand. The line has to be found first: replace throws when it is given npos as a
    // position.
    const std::string name_line = "TAP Name    : converted.half.tap\n";
    ASSERT_NE(converted_report.find(name_line), std::string::npos);
    converted_report.replace(converted_report.find(name_line), name_line.size(), "TAP Name    : full.tap\n");
    EXPECT_EQ(converted_report, full_report);

    // Record: one wave per pulse, so the same sound.
    ASSERT_EQ(run({"-wav", (tapes_ / "full.tap").string()}).status, 0);
    ASSERT_EQ(run({"-wav", (tapes_ / "half.tap").string()}).status, 0);
    EXPECT_TRUE(read_bytes(tapes_ / "half.wav") == read_bytes(tapes_ / "full.wav"));
}

// A tape of a version this console does not read is refused by every operation, naming the
// file and the version, before anything is written.
TEST_F(console_program, unknown_versions_are_refused_naming_the_file_and_the_version)
{
    const fs::path nine = make_tape("nine.tap");
    std::vector<std::uint8_t> bytes = read_bytes(nine);
    // Only the version byte changes and the rest stays a valid image, so nothing but the version
    // can be the reason for the refusal. It lies at offset 12 in both formats.
    bytes[12] = 9;
    write_bytes(nine, bytes);
    const fs::path dump = make_tape("dump.dmp", true);
    bytes = read_bytes(dump);
    bytes[12] = 2;
    write_bytes(dump, bytes);
    struct row {
        std::vector<std::string> args;
        std::string message;
    };
    // The expected text is the whole of the error output, line break included, so an additional
    // message would fail the comparison as well.
    const std::string nine_text = "dorvane: '" + nine.string() + "': unknown TAP version 9: only versions 0, 1 and 2 are read\n";
    const std::string dump_text = "dorvane: '" + dump.string() + "': unknown DMP version 2: only version 1 is read\n";
    const row rows[] = {
        {{"-t", nine.string()}, nine_text},   {{"-o", nine.string()}, nine_text},
        {{"-ct0", nine.string()}, nine_text}, {{"-au", nine.string()}, nine_text},
        {{"-t", dump.string()}, dump_text},   {{"-ct1", dump.string()}, dump_text},
    };
    for (const row &r : rows) {
        std::ofstream(console_ / "dvreport.txt") << "report of an earlier tape";
        const run_result result = run(r.args);
        EXPECT_EQ(result.status, 1) << r.args[0];
        EXPECT_EQ(result.err, r.message) << r.args[0];
        EXPECT_EQ(result.out, "") << r.args[0];
        // Recording writes no report, so it leaves the earlier one; the others remove it.
        EXPECT_EQ(fs::exists(console_ / "dvreport.txt"), r.args[0] == "-au") << r.args[0];
        // The folder holds the two inputs, so a count of 2 after each run rules out an output and
        // a temporary file alike.
        EXPECT_EQ(std::distance(fs::directory_iterator(tapes_), fs::directory_iterator()), 2) << r.args[0];
    }
    // A refused tape does not fail a batch scan: the run ends with 0 and the tape is listed with
    // the reason in brackets.
    ASSERT_EQ(run({"-b", tapes_.string()}).status, 0);
    const std::string batch = read_file(console_ / "dvbatch.txt");
    EXPECT_NE(batch.find("  nine.tap (unknown TAP version 9: only versions 0, 1 and 2 are read)\n"), std::string::npos)
        << batch;
    EXPECT_NE(batch.find("  dump.dmp (unknown DMP version 2: only version 1 is read)\n"), std::string::npos) << batch;
}

// A file that is no tape is refused by its header: however large it is, it is not read.
TEST_F(console_program, a_large_file_that_is_no_tape_is_refused_unread)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the address sanitizer maps more than the limit by itself";
#else
    const fs::path big = tapes_ / "big.tap";
    std::ofstream(big) << "# These are the notes of a tape, not a tape.\n";
    fs::resize_file(big, std::uintmax_t{1} << 30); // sparse: no disk space used
    for (const char *operation : {"-t", "-o", "-wav"}) {
        // The address space is held to 64 MiB and the file is 1 GiB long, so a console that loaded
        // it would run out of memory and could not give the exact message expected below.
        const program_run r =
            run_program(DORVANE_PROGRAM, {operation, big.string()}, {.address_space = 64 << 20, .folder = console_.c_str()});
        EXPECT_EQ(r.status, 1) << operation << r.err;
        EXPECT_EQ(r.err, "dorvane: '" + big.string() + "' is not a TAP or DMP image\n") << operation;
    }
#endif
}

// A tape longer than the 32-bit offsets of the reports reach is refused by its length, unread:
// its entries could not say where they lie.
TEST_F(console_program, a_tape_beyond_the_reach_of_the_offsets_is_refused_unread)
{
    // A console that read the tape would run out of this much memory (the address sanitizer
    // maps more than that by itself).
#if defined(__SANITIZE_ADDRESS__)
    const std::size_t memory = 0;
#else
    const std::size_t memory = 64 << 20;
#endif
    const fs::path huge = tapes_ / "huge.tap";
    std::vector<std::uint8_t> header;
    // The header is a valid one for version 1, which leaves the length as the only reason to
    // refuse the file.
    tap_header_append(header, 1);
    write_bytes(huge, header);
    // The size is 4294967396 bytes, so the last byte lies at offset 4294967395, beyond the
    // 4294967295 that 32 bits can hold.
    fs::resize_file(huge, (std::uintmax_t{1} << 32) + 100); // sparse: no disk space used
    for (const char *operation : {"-t", "-o", "-wav"}) {
        const program_run r =
            run_program(DORVANE_PROGRAM, {operation, huge.string()}, {.address_space = memory, .folder = console_.c_str()});
        EXPECT_EQ(r.status, 1) << operation << r.err;
        EXPECT_EQ(r.err, "dorvane: '" + huge.string() + "': too large for a tape image (4 GiB at most)\n") << operation;
    }
}

// A file name is written so that it cannot end a line of a report: a name holding line breaks
// and report lines reads, through the front end's own parser, as the same tape under another name.
TEST_F(console_program, names_holding_line_breaks_cannot_forge_report_lines)
{
    const fs::path plain = make_tape("plain.tap");
    // The name holds five line breaks, a tab, a carriage return and a DEL character, and its lines
    // imitate a failed read test and a further data entry.
    const std::string forged = "game\nRead test         : FAIL\n\nFile Type: C64 ROM-TAPE DATA\n"
                               "Location: $0014 -> $0000 -> $0000 -> $0015\n\tx\r\x7F.tap";
    // The copy has the same bytes, so every difference between the two reports comes from the
    // name.
    fs::copy_file(plain, tapes_ / forged);

    ASSERT_EQ(run({"-t", plain.string()}).status, 0);
    std::vector<report_entry> expected;
    report_summary expected_summary;
    report_parse_text(read_file(console_ / "dvreport.txt"), expected, expected_summary);
    // The forged line says FAIL, so the genuine result has to be a pass for the two to be told
    // apart.
    ASSERT_TRUE(expected_summary.read_test_passed);

    const run_result r = run({"-t", (tapes_ / forged).string()});
    ASSERT_EQ(r.status, 0) << r.err;
    // The run prints a single line, although the name alone holds five breaks.
    EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 1) << r.out;
    std::vector<report_entry> entries;
    report_summary summary;
    report_parse_text(read_file(console_ / "dvreport.txt"), entries, summary);
    // Each control character becomes one question mark: the break and the tab before the x give
    // two, the carriage return and the DEL after it two more.
    EXPECT_EQ(summary.tape_name, "game?Read test         : FAIL??File Type: C64 ROM-TAPE DATA?"
                                 "Location: $0014 -> $0000 -> $0000 -> $0015??x??.tap");
    EXPECT_TRUE(summary.read_test_passed);
    EXPECT_EQ(summary.data_size, expected_summary.data_size);
    // The loop below indexes both lists by the same number, so unequal lengths must stop the test
    // here.
    ASSERT_EQ(entries.size(), expected.size());
    for (std::size_t i = 0; i < entries.size(); ++i) {
        EXPECT_EQ(entries[i].type_descriptor, expected[i].type_descriptor) << i;
        EXPECT_TRUE(entries[i].offset == expected[i].offset && entries[i].data_start == expected[i].data_start &&
                    entries[i].data_end == expected[i].data_end && entries[i].end_offset == expected[i].end_offset)
            << i;
    }

    // The batch report: one line per tape.
    fs::remove(plain);
    ASSERT_EQ(run({"-b", tapes_.string()}).status, 0);
    const std::string batch = read_file(console_ / "dvbatch.txt");
    const std::size_t row = batch.find("  game?Read test");
    ASSERT_NE(row, std::string::npos) << batch;
    // The first line break after the start of the row is the last character of the report, so the
    // name did not split its row.
    EXPECT_EQ(batch.find('\n', row), batch.size() - 1) << batch;
    EXPECT_EQ(batch.find("Tapes       : 1\n"), batch.find("Tapes")) << batch;
}

// A run stopped by a signal to its process group leaves no temporary file behind, and no
// half-written output under its name.
TEST_F(console_program, a_stopped_recording_leaves_no_temporary_file)
{
    const small_fs fs_of_tapes(512 << 20, "standin-stop");
    if (!fs_of_tapes.ok())
        GTEST_SKIP() << "needs root to mount a small tmpfs";
    // A version 0 tape of overflow bytes: an hour of silence per 180 kB, two weeks of it, more
    // than the file system holds.
    const std::string tape = fs_of_tapes.file("long.tap");
    std::vector<std::uint8_t> header;
    tap_header_append(header, 0);
    write_bytes(tape, header);
    fs::resize_file(tape, std::uintmax_t{64} << 20);

    // The run gets a process group of its own, so that the signal sent to the group below does not
    // reach the test itself.
    const int pid =
        program_start(DORVANE_PROGRAM, {"-sine", "-wav", tape}, {.folder = console_.c_str(), .own_group = true});
    // A pid of 0 must not reach the kill below: negated it is still 0, which addresses the process
    // group of the test.
    ASSERT_NE(pid, 0);
    // Any file but the tape: while the run lasts, the output being written.
    const auto other_files = [&] {
        std::size_t n = 0;
        // The comparison counts as 1 or 0, so n is the number of files other than the tape.
        for (const auto &entry : fs::directory_iterator(fs_of_tapes.path()))
            n += entry.path().filename() != "long.tap";
        return n;
    };
    // Waits until an output file appears, so the signal arrives in the middle of writing. waitpid
    // gives 0 while the child runs; a run that ends early also leaves the loop, which therefore
    // cannot hang on it.
    while (other_files() == 0 && waitpid(pid, nullptr, WNOHANG) == 0)
        g_usleep(1000);
    ASSERT_EQ(kill(-pid, SIGTERM), 0);
    const int status = program_wait(pid);
    // The program must end by the signal itself; one that tidied up and then exited with a code
    // would fail here.
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << status;
    EXPECT_EQ(other_files(), 0u);
}
