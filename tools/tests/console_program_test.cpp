// The built stand-in run as the front end runs it: in a console folder, with the composed
// arguments, leaving its files where the front end looks for them.
#include "tape/cbm_rom_encode.h"

#include <glib.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace
{

struct run_result {
    int status = -1;
    std::string out;
    std::string err;
};

class console_program : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        const std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        root_ = fs::path(TEST_BINARY_DIR) / "standin_test" / name;
        fs::remove_all(root_);
        console_ = root_ / "console";
        tapes_ = root_ / "tapes with \"quotes\" & $dollar";
        fs::create_directories(console_);
        fs::create_directories(tapes_);
    }

    run_result run(std::vector<std::string> args)
    {
        args.insert(args.begin(), DORVANE_PROGRAM);
        std::vector<char *> argv;
        for (std::string &a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        run_result r;
        gchar *out = nullptr;
        gchar *err = nullptr;
        gint status = 0;
        GError *error = nullptr;
        const gboolean started = g_spawn_sync(console_.c_str(), argv.data(), nullptr, G_SPAWN_DEFAULT,
                                              nullptr, nullptr, &out, &err, &status, &error);
        EXPECT_TRUE(started) << (error ? error->message : "");
        g_clear_error(&error);
        if (started)
            r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        r.out = out ? out : "";
        r.err = err ? err : "";
        g_free(out);
        g_free(err);
        return r;
    }

    // A tape with one healthy program and one whose FIRST data copy is faulty.
    fs::path make_tape(const std::string &name, bool dmp = false)
    {
        std::vector<cbm_file> files(2);
        files[0].name = "ONE";
        files[0].prg = {0x01, 0x08, 1, 2, 3, 4, 5, 6, 7, 8};
        files[1].name = "TWO";
        files[1].prg = {0x00, 0xC0, 9, 8, 7, 6};
        files[1].faults.flips = {{cbm_copy::data_first, 1, 0}};
        const cbm_pulse_track track = cbm_encode_files(files, {});
        const std::vector<std::uint8_t> image = dmp ? cbm_track_to_dmp(track) : cbm_track_to_tap(track, 1);
        const fs::path path = tapes_ / name;
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char *>(image.data()), image.size());
        return path;
    }

    static std::string read_file(const fs::path &path)
    {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    fs::path root_, console_, tapes_;
};

} // namespace

TEST_F(console_program, test_writes_the_report_and_fresh_prg_folder)
{
    const fs::path tape = make_tape("game.tap");
    fs::create_directories(console_ / "prg");
    std::ofstream(console_ / "prg" / "OLD.prg") << "stale";
    const run_result r = run({"-doprg", "-prgunite", "-noturbotape", "-t", tape.string()});
    EXPECT_EQ(r.status, 0) << r.err;
    const std::string report = read_file(console_ / "dvreport.txt");
    EXPECT_NE(report.find("TAP Name    : game.tap\n"), std::string::npos);
    EXPECT_NE(report.find("Checksum test     : FAIL\n"), std::string::npos);
    EXPECT_NE(report.find("File Type: C64 ROM-TAPE DATA\n"), std::string::npos);
    EXPECT_FALSE(fs::exists(console_ / "prg" / "OLD.prg"));
    EXPECT_EQ(read_file(console_ / "prg" / "ONE.prg"),
              std::string("\x01\x08\x01\x02\x03\x04\x05\x06\x07\x08", 10));
    EXPECT_EQ(read_file(console_ / "prg" / "TWO.prg"), std::string("\x00\xC0\x09\x08\x07\x06", 6));
}

TEST_F(console_program, unknown_switches_are_reported_and_ignored)
{
    const fs::path tape = make_tape("game.tap");
    const run_result r = run({"-frobnicate", "-tol", "12", "-20", "-doc64", "-t", tape.string()});
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.err.find("-frobnicate"), std::string::npos);
    EXPECT_TRUE(fs::exists(console_ / "dvreport.txt"));
    EXPECT_FALSE(fs::exists(console_ / "prg"));
}

TEST_F(console_program, bad_input_fails_cleanly_and_leaves_no_report_behind)
{
    std::ofstream(tapes_ / "text.tap") << "this is no tape image at all";
    std::ofstream(tapes_ / "short.tap") << "C64-TAPE";
    struct row {
        std::vector<std::string> args;
    };
    const row rows[] = {
        {{"-t", (tapes_ / "missing.tap").string()}}, {{"-t", (tapes_ / "text.tap").string()}},
        {{"-t", (tapes_ / "short.tap").string()}},   {{"-t", tapes_.string()}},
        {{"-o", (tapes_ / "text.tap").string()}},    {{"-ct1", (tapes_ / "missing.tap").string()}},
        {{"-wav", (tapes_ / "text.tap").string()}},  {{"-b", (tapes_ / "missing").string()}},
    };
    for (const row &r : rows) {
        std::ofstream(console_ / "dvreport.txt") << "report of an earlier tape";
        std::ofstream(console_ / "dvbatch.txt") << "report of an earlier batch scan";
        const run_result result = run(r.args);
        EXPECT_NE(result.status, 0) << r.args[1];
        EXPECT_FALSE(result.err.empty()) << r.args[1];
        std::vector<std::string> left;
        for (const auto &entry : fs::directory_iterator(tapes_))
            left.push_back(entry.path().filename().string());
        EXPECT_EQ(left.size(), 2u) << r.args[1] << ": nothing written next to the input";
        if (r.args[0] == "-t" || r.args[0] == "-o" || r.args[0] == "-ct1") {
            EXPECT_FALSE(fs::exists(console_ / "dvreport.txt")) << r.args[1];
        }
        if (r.args[0] == "-b") {
            EXPECT_FALSE(fs::exists(console_ / "dvbatch.txt"));
        }
    }
    EXPECT_NE(run({}).status, 0);
}

TEST_F(console_program, clean_convert_and_record_write_next_to_the_input)
{
    const fs::path tap = make_tape("GAME.TAP");
    const fs::path dmp = make_tape("dump.dmp", true);
    struct row {
        std::vector<std::string> args;
        const char *output;
        const char *report_name; // nullptr: no report
    };
    const row rows[] = {
        {{"-o", tap.string()}, "clean.GAME.TAP", "clean.GAME.TAP"},
        {{"-noaddpause", "-o", dmp.string()}, "clean.dump.tap", "clean.dump.tap"},
        {{"-ct0", tap.string()}, "converted.GAME.TAP", "converted.GAME.TAP"},
        {{"-ct1", dmp.string()}, "converted.dump.tap", "converted.dump.tap"},
        {{"-au", tap.string()}, "GAME.au", nullptr},
        {{"-sine", "-wav", dmp.string()}, "dump.wav", nullptr},
    };
    for (const row &r : rows) {
        fs::remove(console_ / "dvreport.txt");
        const run_result result = run(r.args);
        EXPECT_EQ(result.status, 0) << result.err;
        EXPECT_TRUE(fs::exists(tapes_ / r.output)) << r.output;
        EXPECT_FALSE(fs::exists(console_ / r.output)) << r.output;
        if (r.report_name) {
            const std::string report = read_file(console_ / "dvreport.txt");
            EXPECT_NE(report.find(std::string("TAP Name    : ") + r.report_name + "\n"), std::string::npos);
            EXPECT_NE(report.find("File Type: C64 ROM-TAPE HEADER"), std::string::npos);
        } else {
            EXPECT_FALSE(fs::exists(console_ / "dvreport.txt"));
        }
    }
    // Nothing temporary is left behind.
    for (const auto &entry : fs::directory_iterator(tapes_))
        EXPECT_EQ(entry.path().filename().string().find(".part-"), std::string::npos);
}

TEST_F(console_program, batch_scans_a_folder_with_or_without_sub_folders)
{
    make_tape("b.tap");
    make_tape("a.dmp", true);
    fs::create_directories(tapes_ / "sub");
    std::ofstream(tapes_ / "notes.txt") << "not a tape";
    {
        const fs::path inner = make_tape("c.TAP");
        fs::rename(inner, tapes_ / "sub" / "c.TAP");
    }
    EXPECT_EQ(run({"-b", tapes_.string()}).status, 0);
    std::string batch = read_file(console_ / "dvbatch.txt");
    EXPECT_NE(batch.find("  a.dmp\n"), std::string::npos);
    EXPECT_NE(batch.find("  b.tap\n"), std::string::npos);
    EXPECT_EQ(batch.find("c.TAP"), std::string::npos);
    EXPECT_EQ(batch.find("notes.txt"), std::string::npos);

    EXPECT_EQ(run({"-incsubdirs", "-sortbycrc", "-b", tapes_.string()}).status, 0);
    batch = read_file(console_ / "dvbatch.txt");
    EXPECT_NE(batch.find("  sub/c.TAP\n"), std::string::npos);
    EXPECT_NE(batch.find("Sorted by   : CRC32"), std::string::npos);
    EXPECT_FALSE(fs::exists(console_ / "dvreport.txt"));
}

// The encoder's command line makes the fixtures byte for byte (tools/make_samples.py records
// them with these arguments).
TEST_F(console_program, encoder_options_make_the_fixtures)
{
    std::string tiny("\x00\xC0", 2);
    for (int i = 1; i <= 32; ++i)
        tiny += static_cast<char>(i);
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
        std::vector<char *> cargs;
        for (std::string &a : argv)
            cargs.push_back(a.data());
        cargs.push_back(nullptr);
        gint status = -1;
        ASSERT_TRUE(g_spawn_sync(nullptr, cargs.data(), nullptr, G_SPAWN_DEFAULT, nullptr, nullptr, nullptr,
                                 nullptr, &status, nullptr));
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << r.fixture;
        EXPECT_TRUE(read_file(out) == read_file(fs::path(TEST_DATA_DIR) / r.fixture)) << r.fixture;
    }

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
        EXPECT_FALSE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << bad.back();
        EXPECT_TRUE(err && *err) << bad.back();
        g_free(err);
    }
}
