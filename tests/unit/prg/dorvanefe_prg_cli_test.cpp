// dorvanefe-prg prints what the Prg Files page shows, and fails with the load error on standard error.
#include <gtest/gtest.h>

#include <glib.h>

#include "prg/dasm_listing.h"

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace
{

// Runs the built dorvanefe-prg program as a child process and compares its exit status, standard
// output and standard error with expected texts. run_tool does the spawning and returns a
// run_result, whose status stays -1 when the program cannot be started or does not exit normally.
// The expected texts come from golden files, from literals, or, for dasm, from calling
// dasm_listing in the test process on the same bytes. The tests expect status 0 for printed
// output, 1 for a file that cannot be loaded and 2 for wrong arguments.
struct run_result {
    int status = -1;
    std::string out;
    std::string err;
};

// args is taken by value because g_spawn_sync wants pointers to non-const characters: argv points
// into these copies and into tool, so both must live until the call returns.
run_result run_tool(std::vector<std::string> args)
{
    std::vector<char *> argv;
    std::string tool = std::string(TEST_BINARY_DIR) + "/dorvanefe-prg";
    argv.push_back(tool.data());
    for (auto &a : args)
        argv.push_back(a.data());
    // GLib finds the end of the argument list by this null pointer.
    argv.push_back(nullptr);
    // The message catalogue of the user's locale must not change the texts compared here.
    gchar **env = g_environ_setenv(g_get_environ(), "LC_ALL", "C", TRUE);
    // Both buffers start as null so that the g_free calls below are harmless when the spawn fails.
    gchar *out = nullptr;
    gchar *err = nullptr;
    gint wait_status = 0;
    GError *error = nullptr;
    run_result result;
    if (!g_spawn_sync(nullptr, argv.data(), env, G_SPAWN_DEFAULT, nullptr, nullptr, &out, &err, &wait_status,
                      &error)) {
        ADD_FAILURE() << "cannot run " << tool << ": " << error->message;
        g_error_free(error);
    } else {
        // The wait status is an encoded value, not the exit code. A child ended by a signal gives
        // -1, which no test expects.
        result.status = WIFEXITED(wait_status) ? WEXITSTATUS(wait_status) : -1;
        result.out = out;
        result.err = err;
    }
    g_free(out);
    g_free(err);
    g_strfreev(env);
    return result;
}

std::string data_path(const char *name)
{
    return std::string(TEST_DATA_DIR) + "/" + name;
}

// Binary mode keeps line endings as stored, so the golden files are compared byte for byte.
std::string read_text(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(dorvanefe_prg, prints_the_views_text)
{
    // The last case shows that a program which is not BASIC is no error: the notice goes to
    // standard output and the status is 0.
    struct {
        std::vector<std::string> args;
        std::string expected;
    } cases[] = {
        {{"hex", data_path("prg-hello-basic.prg")}, read_text(data_path("prg-hello-basic.hex"))},
        {{"hex", "--convert", data_path("prg-screen-codes.prg")},
         read_text(data_path("prg-screen-codes-converted.hex"))},
        {{"basic", data_path("prg-hello-basic.prg")}, read_text(data_path("prg-hello-basic.bas"))},
        {{"basic", data_path("prg-screen-codes.prg")}, "\nNot a valid CBM BASIC listing!\n"},
    };
    for (const auto &c : cases) {
        run_result r = run_tool(c.args);
        EXPECT_EQ(r.status, 0) << c.args[0];
        EXPECT_EQ(r.out, c.expected) << c.args[0];
        EXPECT_EQ(r.err, "") << c.args[0];
    }
}

TEST(dorvanefe_prg, dasm_options_start_as_the_page_shows_them)
{
    // The first option is true until --no-exclude-header clears it, the second false until
    // --comment sets it.
    struct {
        std::vector<std::string> flags;
        dasm_options options;
    } cases[] = {
        {{}, {true, false}},
        {{"--no-exclude-header"}, {false, false}},
        {{"--comment"}, {true, true}},
        {{"--comment", "--no-exclude-header"}, {false, true}},
    };
    // The cassette buffer load address puts the CBM header area into the listing.
    const std::string path = std::string(TEST_BINARY_DIR) + "/prg-cli-cassette-buffer.prg";
    // The load address is stored low byte first: 0x3C, 0x03 means 0x033C.
    std::vector<std::uint8_t> file{0x3C, 0x03};
    for (int i = 0; i < 40; ++i)
        file.push_back(static_cast<std::uint8_t>(0x20 + i));
    // These bytes follow the 40 counting ones, so they start at 0x033C + 40 = 0x0364.
    file.insert(file.end(), {0xA9, 0x05, 0x8D, 0x20, 0xD0, 0x20, 0xD2, 0xFF, 0x60});
    // The temporary stream is closed at the end of this statement, so the child process finds the
    // complete file.
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char *>(file.data()), static_cast<std::streamsize>(file.size()));
    for (const auto &c : cases) {
        std::vector<std::string> args{"dasm"};
        args.insert(args.end(), c.flags.begin(), c.flags.end());
        args.push_back(path);
        std::string expected;
        ASSERT_TRUE(dasm_listing(file, c.options, expected));
        run_result r = run_tool(args);
        EXPECT_EQ(r.status, 0) << c.flags.size();
        EXPECT_EQ(r.out, expected) << c.flags.size();
        // Without this, two empty texts would pass the comparison above.
        EXPECT_FALSE(r.out.empty());
    }
}

TEST(dorvanefe_prg, one_byte_file_prints_what_the_views_show)
{
    std::string path = std::string(TEST_BINARY_DIR) + "/prg-cli-one-byte.prg";
    // One byte is less than the two-byte load address, so there is no data to show, yet the
    // commands still succeed.
    std::ofstream(path, std::ios::binary) << 'x';
    run_result hex = run_tool({"hex", path});
    EXPECT_EQ(hex.status, 0);
    EXPECT_EQ(hex.out, "");
    run_result dasm = run_tool({"dasm", path});
    EXPECT_EQ(dasm.status, 0);
    EXPECT_EQ(dasm.out, "");
    run_result basic = run_tool({"basic", path});
    EXPECT_EQ(basic.status, 0);
    EXPECT_EQ(basic.out, "\nNot a valid CBM BASIC listing!\n");
}

TEST(dorvanefe_prg, unreadable_file_fails_on_standard_error)
{
    const std::string path = std::string(TEST_BINARY_DIR) + "/no-such-dir/missing.prg";
    for (const char *command : {"hex", "dasm", "basic"}) {
        run_result r = run_tool({command, path});
        EXPECT_EQ(r.status, 1) << command;
        EXPECT_EQ(r.out, "") << command;
        // rfind with position 0 tests for a prefix; the system's reason after it is not compared.
        EXPECT_EQ(r.err.rfind("Could not load data from file '" + path + "':\n\n", 0), 0u) << r.err;
    }
}

TEST(dorvanefe_prg, usage_errors)
{
    // The files named here exist in the data folder, so status 2 comes from the arguments and not
    // from a failed load. An option that belongs to another command counts as wrong too.
    const std::vector<std::vector<std::string>> cases = {
        {},
        {"hex"},
        {"list", data_path("prg-hello-basic.prg")},
        {"hex", "--colour", data_path("prg-hello-basic.prg")},
        {"basic", "--convert", data_path("prg-hello-basic.prg")},
        {"dasm", "--convert", data_path("prg-hello-basic.prg")},
        {"hex", data_path("prg-hello-basic.prg"), data_path("prg-screen-codes.prg")},
    };
    for (const auto &args : cases) {
        run_result r = run_tool(args);
        EXPECT_EQ(r.status, 2) << args.size();
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err.rfind("Usage: dorvanefe-prg hex [--convert] FILE\n", 0), 0u) << r.err;
    }
}

} // namespace
