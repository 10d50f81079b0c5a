// dorvanefe-tape merge prints the Merge Dumps log, writes the merged tape, and fails clearly.
#include <gtest/gtest.h>

#include <csignal>
#include <sys/stat.h>
#include <sys/wait.h>

#include "../merge_fixture.h"
#include "../tape_tools_fixture.h"
#include "common/file_writer.h"
#include "tape/merge_dumps_write.h"
#include "tape_tools_cli_support.h"

namespace
{

// Builds dumps of one two-file cassette with chosen damage, runs the merge subcommand on them as a
// separate process, and checks exit status, both output streams and the files left in the folder.
// The helpers make the tape description and put flips into it, and record turns it into the image
// that is written as a dump. An undamaged record(programs()) serves as the expected result
// wherever a merge can heal the tape. Later tests aim at the destination (folder, device, link,
// full disk), then at a signal and a memory limit, and the last one covers the help texts.
std::vector<cbm_file> programs()
{
    return {cbm_test_file("FIRSTPROG", 0x0801, 150), cbm_test_file("SECOND", 0xC000, 60)};
}

// Takes the list by value, so the caller's files stay as they were. first goes to file 0 and
// second to file 1, which means the list must hold at least two files; an empty flip list leaves
// that file undamaged.
std::vector<cbm_file> with(std::vector<cbm_file> files, std::vector<cbm_bit_flip> first,
                           std::vector<cbm_bit_flip> second = {})
{
    files[0].faults.flips = std::move(first);
    files[1].faults.flips = std::move(second);
    return files;
}

const std::string usage_start = "Usage: dorvanefe-tape merge BASE OTHER... [-o OUT]\n";
// The one line of a usage error of merge, and where its help is.
std::string merge_misused(const std::string &what)
{
    // The text ends with its second newline, and expect_refused compares only as many characters
    // as are expected, so both lines are checked in full.
    return "dorvanefe-tape: " + what + "\nTry 'dorvanefe-tape merge --help' for more information.\n";
}

} // namespace

TEST(dorvanefe_tape_merge, prints_the_log_and_writes_the_merged_tape)
{
    using c = cbm_copy;
    scratch_dir dir;
    // FIRSTPROG is damaged in both of its copies here, at different places (3 and 4), so the base
    // alone has no clean copy of it. The other dump is damaged only in its repeat, which leaves
    // its first copy clean; that is why the log below says "dump 2 copy FIRST", the base being
    // dump 1.
    const std::string base =
        dir.write("base.tap", record(with(programs(), {flip(c::data_first, 3), flip(c::data_repeat, 4)})));
    const std::string other = dir.write("other.tap", record(with(programs(), {flip(c::data_repeat, 9)})));
    const program_run run = run_tape_tool({"merge", base, other});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    // The end address is the one after the last byte: $0801 + 150 bytes ($96) gives $0897, and
    // $C000 + 60 bytes ($3C) gives $C03C.
    EXPECT_EQ(run.out, "File: \"FIRSTPROG\" $0801-$0897 - Header: base - Data: dump 2 copy FIRST\n"
                       "File: \"SECOND\" $C000-$C03C - Header: base - Data: base\n"
                       "Files recovered: 2 of 2 found\n"
                       "Merged tape written: " + dir.file("merged_base.tap") + "\n");
    // Without -o the tape goes beside the base under the name merged_ plus the base's own name. It
    // must equal the undamaged recording byte for byte.
    EXPECT_EQ(dir.read("merged_base.tap"), record(programs()));

    // -o names the merged tape; the window's log is the same.
    const program_run named = run_tape_tool({"merge", base, other, "-o", dir.file("out.tap")});
    EXPECT_EQ(named.status, 0) << named.err;
    EXPECT_EQ(dir.read("out.tap"), record(programs()));
    // The log names the output path, so the request needs the same output as the command line for
    // the two logs to be equal. out.tap is read above, before merge_run gets to write the same
    // file.
    merge_request request;
    request.dumps = {base, other};
    request.output = dir.file("out.tap");
    EXPECT_EQ(named.out, merge_run(request).log);
}

TEST(dorvanefe_tape_merge, exits_1_but_writes_the_tape_when_a_block_stays_unrecoverable)
{
    using c = cbm_copy;
    scratch_dir dir;
    // The same flip sits in both copies of SECOND, and it is used in both dumps, so all four
    // copies carry identical damage and no comparison between them can show a good byte.
    const std::vector<cbm_bit_flip> alike = {flip(c::data_first, 7, 2), flip(c::data_repeat, 7, 2)};
    const bytes base_image = record(with(programs(), {}, alike));
    const program_run run = run_tape_tool(
        {"merge", dir.write("base.tap", base_image), dir.write("other.tap", record(with(programs(), {}, alike)))});
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.out.find("File: \"SECOND\" $C000-$C03C - Header: base - Data: unrecoverable\n"), std::string::npos)
        << run.out;
    EXPECT_NE(run.out.find("Files recovered: 1 of 2 found\n"), std::string::npos);
    // FIRSTPROG was never damaged and SECOND stays as the base has it, so the merged tape equals
    // the base image. Status 1 reports the incomplete recovery although the tape is written.
    EXPECT_EQ(dir.read("merged_base.tap"), base_image);
}

TEST(dorvanefe_tape_merge, refuses_bad_input_clearly)
{
    scratch_dir dir;
    const std::string base = dir.write("base.tap", record(programs()));
    const std::string other = dir.write("other.tap", record(programs()));
    // At 300 bytes the file is longer than a TAP header, so it is refused for its content and not
    // for being too short.
    const std::string text = dir.write("text.tap", bytes(300, 'x'));
    // Each case gives its label, the arguments, the exit status and the expected start of standard
    // error. All of them end with status 2, whether the command line is wrong or an input cannot
    // be used. A new case may use only names that leave the folder's three files as they are,
    // because the list of names is checked once after the loop.
    const refused_run cases[] = {
        {"no dumps", {"merge"}, 2,
         merge_misused("Name the base dump and at least one other dump of the same cassette.")},
        {"one dump", {"merge", base}, 2,
         merge_misused("Name the base dump and at least one other dump of the same cassette.")},
        {"an unknown option", {"merge", base, other, "--fast"}, 2, merge_misused("unknown option '--fast'")},
        {"-o without its value", {"merge", base, other, "-o"}, 2, merge_misused("option '-o' needs a value")},
        {"-o with an empty value", {"merge", base, other, "-o", ""}, 2,
         merge_misused("-o needs the name of the merged tape.")},
        {"-o given twice", {"merge", base, other, "-o", "a.tap", "--output", "b.tap"}, 2,
         merge_misused("option '--output' is given twice")},
        {"a missing file", {"merge", base, dir.file("gone.tap")}, 2,
         "Could not read " + dir.file("gone.tap") + ": No such file or directory\n"},
        {"a file that is not a tape", {"merge", base, text}, 2, text + " is not a TAP or DMP image.\n"},
        {"a dump given twice", {"merge", base, other, base}, 2, base + " is given twice: each dump counts once.\n"},
        {"the output is a dump", {"merge", base, other, "-o", other}, 2,
         other + " is one of the dumps being merged: the merge never writes over a dump.\n"},
    };
    // expect_refused checks status and message; standard output has to be empty as well, so no
    // part of a log may appear before a refusal.
    for (const refused_run &r : cases)
        EXPECT_EQ(expect_refused(r).out, "") << r.what;
    EXPECT_EQ(dir.names(), (std::vector<std::string>{"base.tap", "other.tap", "text.tap"}));
    EXPECT_EQ(dir.read("other.tap"), record(programs()));
}

TEST(dorvanefe_tape_merge, tells_why_the_output_folder_cannot_take_the_tape)
{
    scratch_dir dir;
    const std::string base = dir.write("base.tap", record(with(programs(), {flip(cbm_copy::data_first, 3)})));
    const std::string other = dir.write("other.tap", record(programs()));
    // No -o is given, so the destination is the folder of the base, which is made read-only for
    // the run and writable again afterwards.
    const program_run run = run_tape_tool_in_read_only(dir.path(), {"merge", base, other});
    if (unprivileged_unavailable(run))
        GTEST_SKIP() << "no unprivileged account to test a folder's permissions with";
    // A folder that cannot be written gives status 1, unlike the status 2 of a wrong command line.
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err,
              "Could not write the merged tape " + dir.file("merged_base.tap") + ": Permission denied\n");
    // Told before the dumps are read: no log of a merge that could not be kept.
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(dir.names(), (std::vector<std::string>{"base.tap", "other.tap"}));
}

TEST(dorvanefe_tape_merge, replaces_only_files_and_links_and_never_what_a_link_leads_to)
{
    scratch_dir dir;
    const std::string base = dir.write("base.tap", record(with(programs(), {flip(cbm_copy::data_first, 3)})));
    const std::string other = dir.write("other.tap", record(programs()));
    // /dev/null could be opened for writing without an error, so the merge has to look at the kind
    // of file and not wait for a write to fail.
    const program_run device = run_tape_tool({"merge", base, other, "-o", "/dev/null"});
    EXPECT_EQ(device.status, 1);
    EXPECT_EQ(device.err, "Could not write the merged tape /dev/null: not a regular file\n");
    EXPECT_EQ(device.out, "");
    EXPECT_EQ(file_destination_at("/dev/null"), file_destination::not_regular);
    struct stat null_status;
    // The assertion ends the test if stat fails, because null_status would then be read without
    // having been filled. The device must still be a character device: a writer that moves a new
    // file over the name could replace the node when run with enough rights.
    ASSERT_EQ(stat("/dev/null", &null_status), 0);
    EXPECT_TRUE(S_ISCHR(null_status.st_mode));

    const std::string victim = dir.write("victim.txt", bytes{'u', 's', 'e', 'r'});
    // The link stands at the default output name. Afterwards a regular file must be there in its
    // place, with the merged tape in it, and the file the link led to must keep its four bytes;
    // writing through the link would have changed that file instead.
    ASSERT_EQ(symlink(victim.c_str(), dir.file("merged_base.tap").c_str()), 0);
    const program_run linked = run_tape_tool({"merge", base, other});
    EXPECT_EQ(linked.status, 0) << linked.err;
    EXPECT_EQ(file_destination_at(dir.file("merged_base.tap")), file_destination::regular);
    EXPECT_EQ(dir.read("merged_base.tap"), record(programs()));
    EXPECT_EQ(dir.read("victim.txt"), (bytes{'u', 's', 'e', 'r'}));
}

TEST(dorvanefe_tape_merge, a_full_disk_keeps_the_earlier_merged_tape_and_says_why)
{
    small_fs fs(64 * 1024);
    if (!fs.ok())
        GTEST_SKIP() << "cannot mount a small file system here";
    // The dumps lie outside the small file system, so only the output meets the full disk.
    scratch_dir dir;
    const std::string base = dir.write("base.tap", record(with(programs(), {flip(cbm_copy::data_first, 3)})));
    const std::string other = dir.write("other.tap", record(programs()));
    const bytes earlier = {'e', 'a', 'r', 'l', 'i', 'e', 'r'};
    // This has to come before fill, while there is still room for it. Its content shows afterwards
    // whether a failed write touched the old file.
    file_put(fs.file("merged_base.tap"), earlier);
    fs.fill();
    const program_run run = run_tape_tool({"merge", base, other, "-o", fs.file("merged_base.tap")});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "Could not write the merged tape " + fs.file("merged_base.tap") + ": No space left on device\n");
    EXPECT_EQ(file_bytes(fs.file("merged_base.tap")), earlier);
    EXPECT_TRUE(writer_leftovers(fs.path()).empty());
}

// A termination signal while the merged tape is being made leaves no hidden file behind and
// nothing under the merged tape's name.
TEST(dorvanefe_tape_merge, a_termination_signal_leaves_neither_a_temporary_nor_a_half_tape)
{
    scratch_dir dir;
    // Long stretches of pilot: cheap to make, and reading and writing them takes a while.
    bytes pilot(tape_header_size, 0);
    std::copy_n("C64-TAPE-RAW", 12, pilot.begin());
    pilot[12] = 1;
    // resize adds 0x30 only behind the header that is already there, up to 48 MiB in all. The size
    // field is set after it, since it depends on the final length.
    pilot.resize(48 << 20, 0x30);
    tap_size_field_set(pilot);
    const std::string base = dir.write("base.tap", pilot);
    const std::string other = dir.write("other.tap", pilot);
    // The folder is looked at every 200 microseconds, at most 60000 times, which allows at least
    // 12 seconds for the write to begin.
    const terminated_run run = run_tape_tool_terminated_while_writing({"merge", base, other}, dir.path(), 200);
    ASSERT_TRUE(run.started);
    ASSERT_TRUE(run.writing) << "the merged tape was never being written";
    // The wait status must show death by SIGTERM itself; a program that caught the signal and then
    // exited with a code would fail here.
    EXPECT_TRUE(WIFSIGNALED(run.status) && WTERMSIG(run.status) == SIGTERM) << run.status;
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
    // The zero fill also sets the version byte to 0. In that version a 0x00 byte is a pulse by
    // itself, while in version 1 it would take the next three bytes as its length.
    bytes noise(tape_header_size, 0);
    std::copy_n("C64-TAPE-RAW", 12, noise.begin());
    for (int i = 0; i < (2 << 20); ++i)
        noise.insert(noise.end(), {0x30, 0x00}); // a short pulse, then a long one (version 0)
    tap_size_field_set(noise);
    const std::string base = dir.write("base.tap", noise);
    const std::string other = dir.write("other.tap", noise);
    // Each dump has about 4 MiB of data (2097152 pairs of bytes), so the files fit easily into the
    // 192 MiB of address space; what is built from them does not.
    const program_run run = run_tape_tool({"merge", base, other}, {.address_space = 192 << 20});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "There is not enough memory to merge these dumps.\n");
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(dir.names(), (std::vector<std::string>{"base.tap", "other.tap"}));
#endif
}

TEST(dorvanefe_tape, answers_help_for_the_program_and_each_subcommand)
{
    // In the last of these --help stands before the subcommand, so it still asks for the program's
    // own help.
    for (const std::vector<std::string> &args :
         std::vector<std::vector<std::string>>{{"--help"}, {"-h"}, {"--help", "merge"}}) {
        const program_run run = run_tape_tool(args);
        EXPECT_EQ(run.status, 0) << args.front();
        EXPECT_EQ(run.out.substr(0, usage_start.size()), usage_start);
        EXPECT_NE(run.out.find("  edit       write the tape without the entries N\n"), std::string::npos);
        EXPECT_EQ(run.err, "");
    }
    // A subcommand's help is its own: its usage, what it does, and its options.
    struct help_case {
        std::vector<std::string> args;
        std::string usage;
        std::string option;
    };
    // The split case has no tape, names a report that is not there and ends in an unknown option:
    // a request for help is answered before any of that is complained about.
    const help_case cases[] = {
        {{"merge", "--help"}, "merge BASE OTHER... [-o OUT]", "  -o, --output OUT "},
        {{"repair", "-h"}, "repair TAPE --report REPORT [-o DIR] [--force]", "  --force "},
        {{"split", "--report", "r.txt", "--help", "--bogus"}, "split TAPE --report REPORT [-o DIR] [--force]",
         "  -o, --output DIR "},
        {{"edit", "--help"}, "edit TAPE --report REPORT --exclude N[,N...] [-o DIR] [--force]",
         "  --exclude N[,N...] "},
        {{"histogram", "--help"}, "histogram TAPE [--from OFFSET] [--to OFFSET]", "  --from OFFSET "},
    };
    for (const help_case &c : cases) {
        const program_run run = run_tape_tool(c.args);
        EXPECT_EQ(run.status, 0) << c.usage;
        // rfind with position 0 can match only at the start, so this asks whether the output
        // begins with the usage line. The newline makes sure that the line ends there too.
        EXPECT_EQ(run.out.rfind("Usage: dorvanefe-tape " + c.usage + "\n", 0), 0u) << run.out;
        EXPECT_NE(run.out.find(c.option), std::string::npos) << run.out;
        EXPECT_NE(run.out.find("  -h, --help "), std::string::npos) << run.out;
        // The row for edit belongs to the program's list of subcommands, so finding it would mean
        // that the general help was printed.
        EXPECT_EQ(run.out.find("  edit       "), std::string::npos) << run.out;
        EXPECT_EQ(run.err, "");
    }
    // There is no subcommand whose help could be named, so the hint leads to the help of the
    // program.
    const program_run unknown = run_tape_tool({"mend"});
    EXPECT_EQ(unknown.status, 2);
    EXPECT_EQ(unknown.out, "");
    EXPECT_EQ(unknown.err, "dorvanefe-tape: unknown command 'mend'\nTry 'dorvanefe-tape --help' for more information.\n");
}
