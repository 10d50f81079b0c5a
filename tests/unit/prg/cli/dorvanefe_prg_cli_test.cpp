// dorvanefe-prg prints what the Prg Files page shows, and fails with the load error on standard error.
#include <gtest/gtest.h>

#include "prg/dasm_listing.h"
#include "prg/hex_dump.h"
#include "program_run.h"
#include "scratch_dir.h"

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace
{

// Runs the built dorvanefe-prg as a separate process; the tests below judge it only by its exit
// status, standard output and standard error. Expected text comes from stored files or from
// calling the listing code directly, so the tool is held to the same text as the library. Across
// the tests, status 0 means the text was printed, 1 that loading or writing failed, and 2 that the
// command line was wrong. The optional setup redirects the output or limits the address space for
// the tests that need it.
program_run run_tool(std::vector<std::string> args, const program_setup &setup = {})
{
    return run_program(std::string(TEST_BINARY_DIR) + "/dorvanefe-prg", std::move(args), setup);
}

std::string data_path(const char *name)
{
    return std::string(TEST_DATA_DIR) + "/" + name;
}

std::string read_text(const std::string &path)
{
    // Binary mode keeps line ends as they are, since the result is compared byte for byte. A file
    // that cannot be opened reads as an empty string rather than as an error.
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(dorvanefe_prg, prints_the_views_text)
{
    struct {
        std::vector<std::string> args;
        std::string expected;
    } cases[] = {
        {{"hex", data_path("prg-hello-basic.prg")}, read_text(data_path("prg-hello-basic.hex"))},
        {{"hex", "--convert", data_path("prg-screen-codes.prg")},
         read_text(data_path("prg-screen-codes-converted.hex"))},
        {{"basic", data_path("prg-hello-basic.prg")}, read_text(data_path("prg-hello-basic.bas"))},
        {{"basic", data_path("prg-screen-codes.prg")}, "\nNot a valid CBM BASIC listing!\n"},
        {{"basic", data_path("link-loops-forever.prg")}, "\nNot a valid CBM BASIC listing!\n"},
    };
    for (const auto &c : cases) {
        program_run r = run_tool(c.args);
        // A program that is no BASIC listing still counts as success: the message is the text of
        // the view and goes to standard output.
        EXPECT_EQ(r.status, 0) << c.args[0];
        EXPECT_EQ(r.out, c.expected) << c.args[0];
        EXPECT_EQ(r.err, "") << c.args[0];
    }
}

TEST(dorvanefe_prg, dasm_options_start_as_the_page_shows_them)
{
    struct {
        std::vector<std::string> flags;
        // The first value leaves the header area out and the second turns comments on. Without
        // flags that is {true, false}, and each flag flips one of them.
        dasm_options options;
    } cases[] = {
        {{}, {true, false}},
        {{"--no-exclude-header"}, {false, false}},
        {{"--comment"}, {true, true}},
        {{"--comment", "--no-exclude-header"}, {false, true}},
    };
    // The cassette buffer load address puts the CBM header area into the listing.
    std::vector<std::uint8_t> file{0x3C, 0x03};
    // These 40 bytes, 0x20 to 0x47, fill $033C to $0363, so the instructions added next begin at
    // $0364.
    for (int i = 0; i < 40; ++i)
        file.push_back(static_cast<std::uint8_t>(0x20 + i));
    // LDA #$05, STA $D020, JSR $FFD2 and RTS: the store and the call give --comment something to
    // annotate.
    file.insert(file.end(), {0xA9, 0x05, 0x8D, 0x20, 0xD0, 0x20, 0xD2, 0xFF, 0x60});
    const scratch_dir dir("prg-cli");
    const std::string prg = dir.write("test.prg", file);
    for (const auto &c : cases) {
        std::vector<std::string> args{"dasm"};
        args.insert(args.end(), c.flags.begin(), c.flags.end());
        args.push_back(prg);
        std::string expected;
        // The expected text is built from the same bytes in memory, so this compares the tool's
        // handling of flags with the library, not the disassembly with a fixed text.
        ASSERT_TRUE(dasm_listing(file, c.options, expected));
        program_run r = run_tool(args);
        EXPECT_EQ(r.status, 0) << c.flags.size();
        EXPECT_EQ(r.out, expected) << c.flags.size();
        // Guards against a match of two empty texts, which would prove nothing.
        EXPECT_FALSE(r.out.empty());
    }
}

TEST(dorvanefe_prg, file_without_load_address_fails_on_standard_error)
{
    // A load address takes two bytes, so files of zero and one byte are the two sizes that must
    // fail.
    for (const std::vector<std::uint8_t> &bytes :
         {std::vector<std::uint8_t>{}, std::vector<std::uint8_t>{0x01}}) {
        const scratch_dir dir("prg-cli");
        const std::string prg = dir.write("test.prg", bytes);
        for (const char *command : {"hex", "dasm", "basic"}) {
            program_run r = run_tool({command, prg});
            EXPECT_EQ(r.status, 1) << command << " " << bytes.size();
            EXPECT_EQ(r.out, "") << command;
            EXPECT_EQ(r.err, "The file '" + prg + "' is too short to hold a load address.\n") << command;
        }
    }
}

TEST(dorvanefe_prg, load_address_without_data_prints_what_the_views_show)
{
    const scratch_dir dir("prg-cli");
    // Exactly the two address bytes and no data: one byte more than the failing case above, and
    // already a success with status 0.
    const std::string prg = dir.write("test.prg", {0x01, 0x08});
    const struct {
        const char *command;
        std::string expected;
    } cases[] = {
        {"hex", ""},
        {"dasm", ""},
        {"basic", "\nNot a valid CBM BASIC listing!\n"},
    };
    for (const auto &c : cases) {
        program_run r = run_tool({c.command, prg});
        EXPECT_EQ(r.status, 0) << c.command;
        EXPECT_EQ(r.out, c.expected) << c.command;
        EXPECT_EQ(r.err, "") << c.command;
    }
}

// A listing that cannot be written whole is a failure, whether it is one short write or many.
TEST(dorvanefe_prg, listing_that_cannot_be_written_fails_on_standard_error)
{
    // On Linux every write to /dev/full fails with "no space left", which stands in for a full
    // disk; systems without the device skip the test.
    if (access("/dev/full", W_OK) != 0)
        GTEST_SKIP() << "no /dev/full";
    std::vector<std::uint8_t> large{0x01, 0x08};
    // The cast keeps the low byte of i * 7. As 7 is odd, each run of 256 bytes holds every byte
    // value once, so the disassembler meets all opcodes and the listing becomes long.
    for (unsigned i = 0; i < 0x10000; ++i)
        large.push_back(static_cast<std::uint8_t>(i * 7));
    const scratch_dir dir("prg-cli");
    const std::string prg = dir.write("test.prg", large);
    const std::vector<std::vector<std::string>> cases = {
        {"--help"},
        {"hex", data_path("prg-hello-basic.prg")},
        {"basic", data_path("prg-hello-basic.prg")},
        {"basic", data_path("prg-screen-codes.prg")},
        {"dasm", data_path("dasm-sys-routines.prg")},
        {"hex", prg},
        {"hex", "--convert", prg},
        {"dasm", "--comment", prg},
    };
    for (const auto &args : cases) {
        // Only standard output goes to the full device; standard error is still captured for the
        // checks below.
        program_run r = run_tool(args, {.output = "/dev/full"});
        EXPECT_EQ(r.status, 1) << args.back();
        // A match at position 0 means the message starts with this text; the system's own reason
        // after it is not compared.
        EXPECT_EQ(r.err.rfind("Could not write to standard output:\n\n", 0), 0u) << r.err;
        // The message must be longer than the heading plus one line end, so a heading without any
        // reason after it fails.
        EXPECT_GT(r.err.size(), std::string("Could not write to standard output:\n\n\n").size()) << r.err;
    }
}

// The hex dump and the disassembly read a large file in pieces: far less memory than the file.
TEST(dorvanefe_prg, large_file_is_listed_in_little_memory)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the address sanitizer maps more than the limit by itself";
#else
    const scratch_dir dir("prg-cli");
    const std::string prg = dir.write("test.prg", {0x01, 0x08, 0x41, 0x42});
    // 48 MiB, deliberately more than the 32 MiB of address space allowed below: a tool that held
    // the whole file in memory could not finish.
    constexpr off_t file_size = 48 << 20;
    ASSERT_EQ(truncate(prg.c_str(), file_size), 0); // a sparse file: no disk space used
    for (const char *command : {"hex", "dasm"}) {
        program_run r = run_tool({command, prg}, {.output = "/dev/null", .address_space = 32 << 20});
        EXPECT_EQ(r.status, 0) << command;
        EXPECT_EQ(r.err, "") << command;
    }
    // Byte for byte the text the views build from the whole file: checked where it is short.
    std::vector<std::uint8_t> whole(static_cast<std::size_t>(file_size), 0);
    whole[0] = 0x01;
    whole[1] = 0x08;
    whole[2] = 0x41;
    whole[3] = 0x42;
    std::string expected;
    // Default options here against no flags below: both have to mean the same settings for the
    // texts to match.
    ASSERT_TRUE(dasm_listing(whole, dasm_options{}, expected));
    // This run has no memory limit and its output is captured, unlike the runs above, which
    // discard it.
    EXPECT_EQ(run_tool({"dasm", prg}).out, expected);
#endif
}

TEST(dorvanefe_prg, unreadable_file_fails_on_standard_error)
{
    const std::string path = std::string(TEST_BINARY_DIR) + "/no-such-dir/missing.prg";
    for (const char *command : {"hex", "dasm", "basic"}) {
        program_run r = run_tool({command, path});
        EXPECT_EQ(r.status, 1) << command;
        EXPECT_EQ(r.out, "") << command;
        // Only the start is compared, because the reason that follows comes from the system.
        EXPECT_EQ(r.err.rfind("Could not load data from file '" + path + "':\n\n", 0), 0u) << r.err;
    }
}

// A usage error is one line that names the fault, then where the help is.
TEST(dorvanefe_prg, usage_errors)
{
    struct usage_case {
        std::vector<std::string> args;
        std::string error;
        // An error found before a command is accepted points at the general help, one found after
        // it at the help of that command.
        std::string help; // whose --help the error points at
    };
    const std::string prg = data_path("prg-hello-basic.prg");
    // An empty file name counts as none, and two names are refused as well. --convert is known to
    // hex alone, so basic and dasm report it as unknown.
    const usage_case cases[] = {
        {{}, "a command is missing", "dorvanefe-prg"},
        {{"hex"}, "Name one FILE to list.", "dorvanefe-prg hex"},
        {{"hex", ""}, "Name one FILE to list.", "dorvanefe-prg hex"},
        {{"list", prg}, "unknown command 'list'", "dorvanefe-prg"},
        {{"--colour", "hex", prg}, "unknown option '--colour'", "dorvanefe-prg"},
        {{"hex", "--colour", prg}, "unknown option '--colour'", "dorvanefe-prg hex"},
        {{"basic", "--convert", prg}, "unknown option '--convert'", "dorvanefe-prg basic"},
        {{"dasm", "--convert", prg}, "unknown option '--convert'", "dorvanefe-prg dasm"},
        {{"hex", prg, data_path("prg-screen-codes.prg")}, "Name one FILE to list.", "dorvanefe-prg hex"},
    };
    for (const usage_case &c : cases) {
        program_run r = run_tool(c.args);
        EXPECT_EQ(r.status, 2) << c.error;
        EXPECT_EQ(r.out, "");
        // The whole of standard error is compared, so any additional line would fail the test.
        EXPECT_EQ(r.err, "dorvanefe-prg: " + c.error + "\nTry '" + c.help + " --help' for more information.\n");
    }
}

} // namespace
