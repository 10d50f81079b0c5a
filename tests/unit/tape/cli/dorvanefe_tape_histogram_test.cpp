// dorvanefe-tape histogram: the counts as text with the caption at the end, its ranges, and its
// exit statuses for usage errors, tapes that cannot be read and output that cannot be written.
#include <gtest/gtest.h>

#include "tape_tools_cli_support.h"
#include "scratch_dir.h"
#include "codec/tape_format.h"

#include <string>
#include <unistd.h>
#include <vector>

namespace
{

// A version 1 TAP: five $30, four $42, three $56 pulses (from offset 20), a 24-bit pause at
// offset 32 and one more $30 at offset 36.
std::vector<std::uint8_t> small_tape()
{
    // Offsets by pulse: $30 at 20 to 24, $42 at 25 to 28, $56 at 29 to 31, the pause at 32 to 35
    // and the last $30 at 36, so the image has 37 bytes. The ranges tested below rest on these
    // positions.
    std::vector<std::uint8_t> image;
    tap_header_append(image, 1);
    image.insert(image.end(), {0x30, 0x30, 0x30, 0x30, 0x30, 0x42, 0x42, 0x42, 0x42, 0x56, 0x56, 0x56});
    // In version 1 a zero byte is followed by a 24-bit length, low byte first: here $011000, or
    // 69632 cycles. The last $30 shows whether a reader steps over those three bytes.
    image.insert(image.end(), {0x00, 0x00, 0x10, 0x01, 0x30});
    // Comes last because the field depends on the length of the data appended above.
    tap_size_field_set(image);
    return image;
}

} // namespace

// The pause gets the line "long" instead of a length, yet it counts as a pulse in the caption: 6 +
// 4 + 3 + 1 = 14.
TEST(dorvanefe_tape_histogram, prints_a_line_per_length_then_the_caption)
{
    const scratch_dir dir("tape-cli-histogram");
    const std::string tape = dir.write("small.tap", small_tape());
    const program_run r = run_tape_tool({"histogram", tape});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.out, " 48  $30  6\n"
                     " 66  $42  4\n"
                     " 86  $56  3\n"
                     "long  1\n"
                     "\n"
                     "Whole image: pulses 14, long 1\n"
                     "Peaks: short 48.0 (width 1), medium 66.0 (width 1), long 86.0 (width 1)\n"
                     "Ideal for Commodore 64 PAL: short $30, medium $42, long $56\n"
                     "Speed deviation: +0.0 %\n");
}

// A pulse belongs to the range when its first byte does. With --to 32 the pause still counts
// though its length bytes lie beyond, giving 5 + 4 + 3 + 1 = 13; with --from 33 it does not count,
// and its length bytes are not mistaken for pulses.
TEST(dorvanefe_tape_histogram, counts_only_the_pulses_that_start_in_the_range)
{
    const scratch_dir dir("tape-cli-histogram");
    const std::string tape = dir.write("range.tap", small_tape());
    struct range_case {
        std::vector<std::string> options;
        std::string out;
    };
    // Both ends are inclusive and may be written in hexadecimal: 25 to 0x1F is 25 to 31, four $42
    // and three $56. The caption shows the range as used, so 9999 becomes 36. A single $30 is
    // counted but is too little to make a peak.
    const range_case cases[] = {
        {{"--from", "25", "--to", "0x1F"},
         " 66  $42  4\n"
         " 86  $56  3\n"
         "\n"
         "Offsets 25 to 31 only: pulses 7, long 0\n"
         "Peaks: no short, medium 66.0 (width 1), long 86.0 (width 1)\n"
         "Ideal for Commodore 64 PAL: short $30, medium $42, long $56\n"
         "Speed deviation: +0.0 %\n"},
        // From inside the pause's 24 bits: only the pulse after it; --to past the end stops there.
        {{"--from", "33", "--to", "9999"},
         " 48  $30  1\n"
         "\n"
         "Offsets 33 to 36 only: pulses 1, long 0\n"
         "Peaks: no short, no medium, no long\n"
         "Ideal for Commodore 64 PAL: short $30, medium $42, long $56\n"
         "Speed deviation: none, no ROM-loader peak found\n"},
        {{"--to", "32"},
         " 48  $30  5\n"
         " 66  $42  4\n"
         " 86  $56  3\n"
         "long  1\n"
         "\n"
         "Offsets 20 to 32 only: pulses 13, long 1\n"
         "Peaks: short 48.0 (width 1), medium 66.0 (width 1), long 86.0 (width 1)\n"
         "Ideal for Commodore 64 PAL: short $30, medium $42, long $56\n"
         "Speed deviation: +0.0 %\n"},
        // A range within the header holds no pulses.
        {{"--to", "10"},
         "\n"
         "Offsets 0 to 10 only: pulses 0, long 0\n"
         "Peaks: no short, no medium, no long\n"
         "Ideal for Commodore 64 PAL: short $30, medium $42, long $56\n"
         "Speed deviation: none, no ROM-loader peak found\n"},
    };
    for (const range_case &c : cases) {
        std::vector<std::string> args = {"histogram", tape};
        args.insert(args.end(), c.options.begin(), c.options.end());
        const program_run r = run_tape_tool(args);
        // options[1] is the first option's value and serves as the case's label, so each case
        // needs at least one option with a value.
        EXPECT_EQ(r.status, 0) << c.options[1] << r.err;
        EXPECT_EQ(r.out, c.out) << c.options[1];
    }
}

// Wrong arguments must leave standard output empty, so that a script does not take an error for a
// histogram. The messages are compared in full, with the program's name in front and the pointer
// to --help behind.
TEST(dorvanefe_tape_histogram, usage_errors_give_status_2_and_the_usage)
{
    const scratch_dir dir("tape-cli-histogram");
    const std::string tape = dir.write("usage.tap", small_tape());
    struct usage_case {
        std::vector<std::string> args;
        std::string error;
    };
    // The range 30 to 29 is the narrowest one that is reversed; equal ends would still name one
    // offset.
    const usage_case cases[] = {
        {{"histogram"}, "Name one tape: TAPE."},
        {{"histogram", tape, tape}, "Name one tape: TAPE."},
        {{"histogram", tape, "--speed"}, "unknown option '--speed'"},
        {{"histogram", tape, "--from"}, "option '--from' needs a value"},
        {{"histogram", tape, "--from", "twenty"}, "--from needs a file offset, not 'twenty'."},
        {{"histogram", tape, "--from", "-1"}, "--from needs a file offset, not '-1'."},
        {{"histogram", tape, "--from", "30", "--to", "29"}, "The range ends at offset 29, before it starts at 30."},
        {{"histogram", tape, "--from", "30", "--from", "31"}, "option '--from' is given twice"},
    };
    for (const usage_case &c : cases) {
        const program_run r = run_tape_tool(c.args);
        EXPECT_EQ(r.status, 2) << c.error;
        EXPECT_EQ(r.err, "dorvanefe-tape: " + c.error +
                             "\nTry 'dorvanefe-tape histogram --help' for more information.\n");
        EXPECT_EQ(r.out, "") << c.error;
    }
    EXPECT_NE(run_tape_tool({"histogram", tape, "--from", "30", "--to", "29"})
                  .err.find("The range ends at offset 29, before it starts at 30."),
              std::string::npos);
    const program_run help = run_tape_tool({"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.out.find("  histogram  "), std::string::npos);
}

TEST(dorvanefe_tape_histogram, a_tape_that_cannot_be_read_gives_status_2)
{
    const scratch_dir dir("tape-cli-histogram");
    // One byte short of the 20-byte header, the longest file that must still be refused for its
    // length.
    const std::string too_short = dir.write("short.tap", std::vector<std::uint8_t>(19, 0x30));
    const std::string readme = std::string(TEST_DATA_DIR) + "/../../README.md";
    std::vector<std::uint8_t> bytes = small_tape();
    // Byte 12 of the header is the version; the signature stays valid, so the tool gets as far as
    // judging the version.
    bytes[12] = 9;
    const std::string nine = dir.write("nine.tap", bytes);
    struct failure_case {
        std::string path;
        std::string message;
    };
    // The first two messages stop before the system's reason, which is why the loop compares only
    // the beginning of the error output.
    const failure_case cases[] = {
        {std::string(TEST_BINARY_DIR) + "/no-such-tape.tap",
         "Could not load data from file '" + std::string(TEST_BINARY_DIR) + "/no-such-tape.tap':\n\n"},
        {TEST_BINARY_DIR, "Could not load data from file '" + std::string(TEST_BINARY_DIR) + "':\n\n"},
        {too_short, "The file '" + too_short + "' is too short to hold the header of a tape image.\n"},
        {readme, readme + ": not a TAP or DMP image\n"},
        {nine, nine + ": unknown TAP version 9: only versions 0, 1 and 2 are read\n"},
    };
    for (const failure_case &c : cases) {
        const program_run r = run_tape_tool({"histogram", c.path});
        EXPECT_EQ(r.status, 2) << c.path;
        // rfind with position 0 can match only at the start, which makes this a prefix test; on
        // failure the real output is printed.
        EXPECT_EQ(r.err.rfind(c.message, 0), 0u) << r.err;
        EXPECT_EQ(r.out, "");
    }
}

// A file that is no tape is refused by its header: however large it is, it is not read.
TEST(dorvanefe_tape_histogram, a_large_file_that_is_no_tape_is_refused_unread)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the address sanitizer maps more than the limit by itself";
#else
    const scratch_dir dir("tape-cli-histogram");
    // 64 bytes are enough for a full header, so the file is refused for its signature and not for
    // being short.
    const std::string big = dir.write("big.tap", std::vector<std::uint8_t>(64, '#'));
    ASSERT_EQ(truncate(big.c_str(), off_t{1} << 30), 0); // a sparse file: no disk space used
    // The file is 1 GiB and the program may map 64 MiB, so loading it whole would fail and give a
    // different message from the one expected below.
    const program_run r = run_tape_tool({"histogram", big}, {.address_space = 64 << 20});
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err, big + ": not a TAP or DMP image\n");
    EXPECT_EQ(r.out, "");
#endif
}

TEST(dorvanefe_tape_histogram, a_range_past_the_end_or_output_that_cannot_be_written_gives_status_1)
{
    const scratch_dir dir("tape-cli-histogram");
    const std::string tape = dir.write("end.tap", small_tape());
    // The tape has 37 bytes, so 37 is the first offset past its end. The arguments are well formed
    // and only this tape does not suit them, hence status 1 and no usage hint.
    const program_run past = run_tape_tool({"histogram", tape, "--from", "37"});
    EXPECT_EQ(past.status, 1);
    EXPECT_EQ(past.err, "The range starts at offset 37, past the end of the tape (37 bytes).\n");
    EXPECT_EQ(past.out, "");

    // Checked only now, so that the range part above still runs where the device is absent.
    if (access("/dev/full", W_OK) != 0)
        GTEST_SKIP() << "no /dev/full";
    // Writes to /dev/full fail as on a full disk. The program must notice that its output was lost
    // and not end with status 0.
    const program_run full = run_tape_tool({"histogram", tape}, {.output = "/dev/full"});
    EXPECT_EQ(full.status, 1);
    EXPECT_EQ(full.err.rfind("Could not write to standard output:\n\n", 0), 0u) << full.err;
}
