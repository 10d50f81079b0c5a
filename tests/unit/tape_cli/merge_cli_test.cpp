// dorvanefe-tape merge prints the Merge Dumps log, writes the merged tape, and fails clearly.
#include <gtest/gtest.h>

#include "../merge_dumps/merge_fixture.h"
#include "tape/merge_dumps_write.h"
#include "tape_tools_cli_support.h"

namespace
{

// Drives the built dorvanefe-tape program through its command line and checks exit status, both
// output streams and the files left in a scratch folder. Tapes are made from a pair of small
// programs, optionally damaged with bit flips, recorded to an image and written as dumps; the
// expected merge result is the recording of the same pair without damage. Statuses follow one
// scheme: 0 for a full merge, 1 when the merge falls short or cannot be completed, 2 when the
// arguments or input files are refused.
std::vector<cbm_file> programs()
{
    return {cbm_test_file("FIRSTPROG", 0x0801, 150), cbm_test_file("SECOND", 0xC000, 60)};
}

// Takes the files by value, so each call damages its own copy. The list must hold at least two
// files, since both are assigned; leaving out second gives the second file no flips.
std::vector<cbm_file> with(std::vector<cbm_file> files, std::vector<cbm_bit_flip> first,
                           std::vector<cbm_bit_flip> second = {})
{
    files[0].faults.flips = std::move(first);
    files[1].faults.flips = std::move(second);
    return files;
}

const std::string usage_start = "Usage: dorvanefe-tape merge BASE OTHER... [-o OUT]\n";

} // namespace

TEST(dorvanefe_tape_merge, prints_the_log_and_writes_the_merged_tape)
{
    using c = cbm_copy;
    scratch_dir dir;
    // Both data copies of FIRSTPROG are damaged in the base, so the base alone cannot supply that
    // block. In the other dump the repeat is damaged but the first copy is whole, which makes it
    // the copy the log must name.
    const std::string base =
        dir.write("base.tap", record(with(programs(), {flip(c::data_first, 3), flip(c::data_repeat, 4)})));
    const std::string other = dir.write("other.tap", record(with(programs(), {flip(c::data_repeat, 9)})));
    const program_run run = run_tape_tool({"merge", base, other});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    // Dumps are counted from the base as 1, so the first OTHER is dump 2. The end address is one
    // past the last byte: $0801 + 150 = $0897 and $C000 + 60 = $C03C. Without -o the result goes
    // beside the base, as merged_ plus the base's name.
    EXPECT_EQ(run.out, "File: \"FIRSTPROG\" $0801-$0897 - Header: base - Data: dump 2 copy FIRST\n"
                       "File: \"SECOND\" $C000-$C03C - Header: base - Data: base\n"
                       "Files recovered: 2 of 2 found\n"
                       "Merged tape written: " + dir.file("merged_base.tap") + "\n");
    EXPECT_EQ(dir.read("merged_base.tap"), record(programs()));

    // -o names the merged tape; the window's log is the same.
    const program_run named = run_tape_tool({"merge", base, other, "-o", dir.file("out.tap")});
    EXPECT_EQ(named.status, 0) << named.err;
    // Read before merge_run below, which writes the same out.tap again from within the test.
    EXPECT_EQ(dir.read("out.tap"), record(programs()));
    merge_request request;
    request.dumps = {base, other};
    request.output = dir.file("out.tap");
    EXPECT_EQ(named.out, merge_run(request).log);
}

TEST(dorvanefe_tape_merge, exits_1_but_writes_the_tape_when_a_block_stays_unrecoverable)
{
    using c = cbm_copy;
    scratch_dir dir;
    // The same flips hit both copies of SECOND, and both dumps get them, so no copy disagrees with
    // another and no intact one exists to take the block from.
    const std::vector<cbm_bit_flip> alike = {flip(c::data_first, 7, 2), flip(c::data_repeat, 7, 2)};
    // Kept in a variable because it is also the expected result at the end of the test.
    const bytes base_image = record(with(programs(), {}, alike));
    const program_run run = run_tape_tool(
        {"merge", dir.write("base.tap", base_image), dir.write("other.tap", record(with(programs(), {}, alike)))});
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.out.find("File: \"SECOND\" $C000-$C03C - Header: base - Data: unrecoverable\n"), std::string::npos)
        << run.out;
    EXPECT_NE(run.out.find("Files recovered: 1 of 2 found\n"), std::string::npos);
    // The unrecoverable block keeps the bytes of the base, and FIRSTPROG was whole there, so the
    // merged tape equals the base byte for byte.
    EXPECT_EQ(dir.read("merged_base.tap"), base_image);
}

TEST(dorvanefe_tape_merge, refuses_bad_input_clearly)
{
    scratch_dir dir;
    const std::string base = dir.write("base.tap", record(programs()));
    const std::string other = dir.write("other.tap", record(programs()));
    const std::string text = dir.write("text.tap", bytes(300, 'x'));
    // The expected text is compared as a prefix of standard error, so a case may give just the
    // first line; the first case also pins that the usage follows the message. A bare -o is a
    // usage error, while -o with an empty value has its own message.
    const refused_run cases[] = {
        {"no dumps", {"merge"}, 2, "Name the base dump and at least one other dump of the same cassette.\n" + usage_start},
        {"one dump", {"merge", base}, 2, "Name the base dump and at least one other dump of the same cassette.\n"},
        {"an unknown option", {"merge", base, other, "--fast"}, 2, usage_start},
        {"-o without its value", {"merge", base, other, "-o"}, 2, usage_start},
        {"-o with an empty value", {"merge", base, other, "-o", ""}, 2, "-o needs the name of the merged tape.\n"},
        {"a missing file", {"merge", base, dir.file("gone.tap")}, 2,
         "Could not read " + dir.file("gone.tap") + ": No such file or directory\n"},
        {"a file that is not a tape", {"merge", base, text}, 2, text + " is not a TAP or DMP tape image.\n"},
        {"a dump given twice", {"merge", base, other, base}, 2, base + " is given twice: each dump counts once.\n"},
        {"the output is a dump", {"merge", base, other, "-o", other}, 2,
         other + " is one of the dumps being merged: the merge never writes over a dump.\n"},
    };
    for (const refused_run &r : cases)
        EXPECT_EQ(expect_refused(r).out, "") << r.what;
    // No refused run may leave a file behind, neither under the default name nor under one given
    // with -o.
    EXPECT_EQ(dir.names(), (std::vector<std::string>{"base.tap", "other.tap", "text.tap"}));
    // The list of names would not show an overwritten dump, so the one that was given as the
    // output is compared by content.
    EXPECT_EQ(dir.read("other.tap"), record(programs()));
}

TEST(dorvanefe_tape_merge, tells_why_the_output_folder_cannot_take_the_tape)
{
    scratch_dir dir;
    // The repeat copy in the base and all of the other dump are intact, so the merge itself
    // succeeds and the failure can come just from writing.
    const std::string base = dir.write("base.tap", record(with(programs(), {flip(cbm_copy::data_first, 3)})));
    const std::string other = dir.write("other.tap", record(programs()));
    const program_run run = run_tape_tool_in_read_only(dir.path(), {"merge", base, other});
    // This has to come before the checks: when the account could not be changed, the status says
    // nothing about the merge.
    if (unprivileged_unavailable(run))
        GTEST_SKIP() << "no unprivileged account to test a folder's permissions with";
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err,
              "Could not write the merged tape " + dir.file("merged_base.tap") + ": Permission denied\n");
    // The log is printed all the same, without the line of a written tape.
    EXPECT_NE(run.out.find("Files recovered: 2 of 2 found\n"), std::string::npos);
    EXPECT_EQ(run.out.find("Merged tape written"), std::string::npos);
    // The failed write leaves no partial or temporary file in the folder.
    EXPECT_EQ(dir.names(), (std::vector<std::string>{"base.tap", "other.tap"}));
}

// Noise gives the reader an entry for nearly every byte: with too little memory for that the
// merge says so and writes nothing, instead of being ended.
TEST(dorvanefe_tape_merge, tells_when_the_dumps_need_more_memory_than_it_has)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the address sanitizer maps more than the limit by itself";
#else
    scratch_dir dir;
    bytes noise(tape_header_size, 0);
    std::copy_n("C64-TAPE-RAW", 12, noise.begin());
    // 2 << 20 is 2,097,152 rounds of two bytes, so each dump carries 4 MiB of pulses.
    for (int i = 0; i < (2 << 20); ++i)
        noise.insert(noise.end(), {0x30, 0x00}); // a short pulse, then a long one (version 0)
    // Set after the last pulse is added, so that the header's size agrees with the data.
    tap_size_field_set(noise);
    const std::string base = dir.write("base.tap", noise);
    const std::string other = dir.write("other.tap", noise);
    // The limit is 192 MiB of address space for the child process; the test process itself is not
    // limited.
    const program_run run = run_tape_tool({"merge", base, other}, {.address_space = 192 << 20});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "There is not enough memory to merge these dumps.\n");
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(dir.names(), (std::vector<std::string>{"base.tap", "other.tap"}));
#endif
}

TEST(dorvanefe_tape, answers_help_for_the_program_and_each_subcommand)
{
    for (const std::vector<std::string> &args : std::vector<std::vector<std::string>>{
             {"--help"}, {"merge", "--help"}, {"repair", "--help"}, {"split", "--help"}, {"edit", "--help"},
             {"histogram", "--help"}}) {
        const program_run run = run_tape_tool(args);
        EXPECT_EQ(run.status, 0) << args.front();
        // Comparing a prefix with substr from 0 also copes with shorter output: the check then
        // fails instead of throwing.
        EXPECT_EQ(run.out.substr(0, usage_start.size()), usage_start);
        EXPECT_NE(run.out.find("  edit       write the tape without the entries N\n"), std::string::npos);
        EXPECT_EQ(run.err, "");
    }
    // An unknown subcommand gets the same usage text, but on standard error and with status 2.
    const program_run unknown = run_tape_tool({"mend"});
    EXPECT_EQ(unknown.status, 2);
    EXPECT_EQ(unknown.err.substr(0, usage_start.size()), usage_start);
}
