// dorvanefe-tape repair, split and edit run CBM File Repair, Tape Split and Tape Editor on a
// console report: the same files and log as the window, and clear refusals of bad input.
#include <gtest/gtest.h>

#include <csignal>
#include <sys/wait.h>

#include "../tape_tools_fixture.h"
#include "report/report_parse.h"
#include "common/file_writer.h"
#include "tape/cbm_repair.h"
#include "tape/tape_editor.h"
#include "tape/tape_split.h"
#include "common/text_printf.h"
#include "tape/tape_tools_io.h"
#include "tape_tools_cli_support.h"

#include "half_wave_tape.h"

namespace
{

// Runs the repair, split and edit subcommands as separate processes on fixture tapes and their
// reports, and compares what they print and write with what the tape functions give when called
// directly. For such a comparison the report is parsed into rows, the same rows go through the
// library calls in a second scratch folder, and the two results are read back under the same
// names. Other tests cover refused input, half-wave and unknown-version tapes, and folders that
// cannot be written. The last ones run a shared table of one run per subcommand against existing
// outputs, links and a full disk, and end a long split with a signal.
bytes fixture(const std::string &name)
{
    // Binary mode keeps the bytes of a tape unchanged. A fixture that cannot be opened gives empty
    // bytes and no error, so a wrong name shows up only in the checks that follow.
    std::ifstream in(std::string(TEST_DATA_DIR) + "/" + name, std::ios::binary);
    return bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A fixture tape and its report, copied into dir.
struct tape_and_report {
    std::string tape;
    std::string report;
};

// Each call puts exactly two files into dir, the tape under its own name and the report as that
// name plus .report.txt. Tests that expect two names in the folder afterwards count on this.
tape_and_report copy_fixture(const scratch_dir &dir, const std::string &name)
{
    return {dir.write(name, fixture(name)), dir.write(name + ".report.txt", fixture(name + ".dvreport.txt"))};
}

// Parses the fixture's report afresh on each call, so a caller may change its rows without
// touching those of another. The summary is needed for the call only and is dropped.
std::vector<report_entry> rows_of(const std::string &name)
{
    const bytes text = fixture(name + ".dvreport.txt");
    std::vector<report_entry> rows;
    report_summary summary;
    report_parse_text(std::string(text.begin(), text.end()), rows, summary);
    return rows;
}

} // namespace

TEST(dorvanefe_tape_repair, writes_the_repaired_tape_and_prints_the_repair_log)
{
    scratch_dir dir;
    const tape_and_report in = copy_fixture(dir, "faulty-first-copy.tap");
    // Without -o the repaired tape is written beside the tape it came from, which is where it is
    // looked for below.
    const program_run run = run_tape_tool({"repair", in.tape, "--report", in.report});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");

    // What the window writes and logs for the same report.
    scratch_dir window;
    repair_state_record state;
    // The analysis comes first, because repair_write takes the state that it fills.
    const std::string log = repair_analyze(rows_of("faulty-first-copy.tap"), state);
    repair_write(rows_of("faulty-first-copy.tap"), state, window.write("faulty-first-copy.tap", fixture("faulty-first-copy.tap")),
                 window.path());
    EXPECT_EQ(run.out, log + "Operation finished. Check file:\nrepaired_faulty-first-copy.tap\n");
    EXPECT_EQ(dir.read("repaired_faulty-first-copy.tap"), window.read("repaired_faulty-first-copy.tap"));
    // Reading a missing file gives an empty optional, and two of those are equal. This check rules
    // out that the comparison above passed because neither side wrote a tape.
    EXPECT_TRUE(dir.read("repaired_faulty-first-copy.tap").has_value());
}

TEST(dorvanefe_tape_repair, exits_1_when_faulty_copies_have_no_healthy_twin)
{
    scratch_dir dir;
    const tape_and_report in = copy_fixture(dir, "both-copies-faulty.tap");
    const program_run run = run_tape_tool({"repair", in.tape, "--report", in.report});
    // Both copies are faulty, so neither can stand in for the other: 2 faulty regions, 0 that can
    // be fixed. That ends with status 1 and no repaired file.
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.out.find("Faulty CBM region count: 2 - Can be fixed: 0\nNo file to repair.\n"), std::string::npos)
        << run.out;
    EXPECT_FALSE(dir.read("repaired_both-copies-faulty.tap"));
}

TEST(dorvanefe_tape_split, cuts_the_tape_at_the_points_its_analysis_finds)
{
    scratch_dir dir;
    const tape_and_report in = copy_fixture(dir, "two-programs-following-on.tap");
    const program_run run = run_tape_tool({"split", in.tape, "--report", in.report});
    EXPECT_EQ(run.status, 0) << run.err;

    scratch_dir window;
    std::vector<report_entry> rows = rows_of("two-programs-following-on.tap");
    // The split points have to be worked out on these rows before split_write cuts the tape by
    // them.
    const std::string points = split_points_analyze(rows);
    // The last argument is the length of the tape's data, that is the file size without the 20
    // bytes of the TAP header.
    const split_result result =
        split_write(rows, window.write("two-programs-following-on.tap", fixture("two-programs-following-on.tap")),
                    window.path(), static_cast<long>(fixture("two-programs-following-on.tap").size()) - 20);
    // The two runs write into different folders, so this also holds the log to text that does not
    // depend on the folder.
    EXPECT_EQ(run.out, points + result.log);
    ASSERT_EQ(result.written.size(), 2u);
    // result.written has paths in the window's folder; only the base name is common to both sides.
    for (const std::string &path : result.written) {
        const std::string name = tape_base_name(path);
        EXPECT_EQ(dir.read(name), window.read(name)) << name;
    }

    // A tape of one program has nothing to cut.
    const tape_and_report one = copy_fixture(dir, "faulty-first-copy.tap");
    const program_run single = run_tape_tool({"split", one.tape, "--report", one.report});
    // Nothing to cut counts as a failure with status 1, and the reason goes to standard error.
    EXPECT_EQ(single.status, 1);
    EXPECT_EQ(single.err, "No split point set.\n");
}

TEST(dorvanefe_tape_edit, leaves_out_the_entries_named)
{
    scratch_dir dir;
    const tape_and_report in = copy_fixture(dir, "noise-between-files.tap");
    const program_run run = run_tape_tool({"edit", in.tape, "--report", in.report, "--exclude", "6,7"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "Operation finished. Check file:\nedited_noise-between-files.tap\n");

    scratch_dir window;
    std::vector<report_entry> rows = rows_of("noise-between-files.tap");
    // Entry numbers on the command line count from 1 and rows from 0, so 6,7 means rows[5] and
    // rows[6].
    rows[5].exclude = rows[6].exclude = true;
    editor_save(rows, window.write("noise-between-files.tap", fixture("noise-between-files.tap")), window.path());
    EXPECT_EQ(dir.read("edited_noise-between-files.tap"), window.read("edited_noise-between-files.tap"));
    // If both ways ignored the exclusion they would still agree with each other. A tape shorter
    // than the original shows that something was really left out.
    EXPECT_LT(dir.read("edited_noise-between-files.tap")->size(), fixture("noise-between-files.tap").size());
}

TEST(dorvanefe_tape_tools, refuse_bad_input_clearly)
{
    scratch_dir dir;
    const tape_and_report in = copy_fixture(dir, "faulty-first-copy.tap");
    const tape_and_report other = copy_fixture(dir, "two-programs-following-on.tap");
    const tape_and_report dmp = copy_fixture(dir, "rom-tape.dmp");
    const std::string text = dir.write("notes.tap", bytes(100, 'n'));
    const std::string gone = dir.file("gone.tap");
    const tape_and_report noisy = copy_fixture(dir, "noise-between-files.tap");
    // This report and the next are read where they lie among the test data. Each is paired below
    // with the tape it nearly describes: this one with faulty-first-copy.tap, the next with
    // noise-between-files.tap.
    const std::string twin_outside = std::string(TEST_DATA_DIR) + "/report-twin-outside-the-tape.txt";
    const std::string ends_early = std::string(TEST_DATA_DIR) + "/report-entry-ends-before-it-starts.txt";
    // Status 2 stands for a wrong command line or a tape that cannot be read or is no tape image.
    // Status 1 stands for a request that is well formed but cannot be carried out: a report that
    // is missing or does not fit, an entry it lacks, a DMP image, or an output folder that is a
    // file. Messages are compared from their start only, so a case may give just the first part of
    // one, as the missing report does by stopping before the system's reason.
    const refused_run cases[] = {
        {"no report", {"repair", in.tape}, 2,
         "dorvanefe-tape: Name one tape and its report: TAPE --report REPORT.\n"
         "Try 'dorvanefe-tape repair --help' for more information.\n"},
        {"two tapes", {"split", in.tape, other.tape, "--report", in.report}, 2,
         "dorvanefe-tape: Name one tape and its report"},
        {"an unknown option", {"repair", in.tape, "--report", in.report, "--forse"}, 2,
         "dorvanefe-tape: unknown option '--forse'\nTry 'dorvanefe-tape repair --help' for more information.\n"},
        {"-o without a folder", {"split", in.tape, "--report", in.report, "-o", ""}, 2,
         "dorvanefe-tape: -o needs the folder to write into.\nTry 'dorvanefe-tape split --help'"},
        {"two reports", {"split", in.tape, "--report", in.report, "--report", other.report}, 2,
         "dorvanefe-tape: option '--report' is given twice\n"},
        {"-o with a file", {"repair", in.tape, "--report", in.report, "-o", text}, 1, text + " is not a folder.\n"},
        {"a missing tape", {"repair", gone, "--report", in.report}, 2,
         "Could not read " + gone + ": No such file or directory\n"},
        {"a file that is not a tape", {"split", text, "--report", in.report}, 2,
         text + " is not a TAP or DMP image.\n"},
        {"a missing report", {"edit", in.tape, "--report", dir.file("gone.txt"), "--exclude", "1"}, 1,
         "Could not read the report " + dir.file("gone.txt") + ": "},
        {"a report of another tape", {"repair", in.tape, "--report", other.report}, 1,
         "The report " + other.report + " does not describe the tape " + in.tape + ".\n"},
        {"a report of another tape", {"split", other.tape, "--report", in.report}, 1,
         "The report " + in.report + " does not describe the tape " + other.tape + ".\n"},
        {"a DMP image", {"repair", dmp.tape, "--report", dmp.report}, 1, "You can only analyze and repair TAP files.\n"},
        {"no entries to leave out", {"edit", in.tape, "--report", in.report}, 2,
         "dorvanefe-tape: Name the entries to leave out: --exclude N[,N...].\n"},
        {"entries that are no numbers", {"edit", in.tape, "--report", in.report, "--exclude", "2,x"}, 2,
         "dorvanefe-tape: --exclude takes entry numbers separated by commas, not 2,x.\n"},
        {"an entry the report lacks", {"edit", in.tape, "--report", in.report, "--exclude", "2,99"}, 1,
         "The report " + in.report + " has no entry 99.\n"},
        // Reports that once made repair drop the faulty copy with nothing in its place, and edit
        // drop entries 3 to 6, both with exit status 0.
        {"a twin outside the tape", {"repair", in.tape, "--report", twin_outside}, 1,
         "The report " + twin_outside + " does not describe the tape " + in.tape +
             ".\nEntry 5 has its data and checkbyte at offsets 107414 to 108073, outside the entry (offsets 41619 "
             "to 42617).\n"},
        {"an entry ending before it starts", {"edit", noisy.tape, "--report", ends_early, "--exclude", "2,7"}, 1,
         "The report " + ends_early + " does not describe the tape " + noisy.tape +
             ".\nEntry 6 ends at offset 32768, before it starts at offset 42618.\n"},
    };
    // Taken after all inputs are in place, so any file that a refused run leaves beside them
    // changes the list.
    const std::vector<std::string> before = dir.names();
    for (const refused_run &r : cases)
        expect_refused(r);
    EXPECT_EQ(dir.names(), before) << "a refused run writes nothing";
}

// A half-wave tape is repaired as its whole-wave twin is: with the stand-in's report of it, the
// repaired tape is the half-wave twin of the repaired whole-wave tape, and reads whole.
TEST(dorvanefe_tape_repair, heals_a_half_wave_tape_as_its_whole_wave_twin)
{
    scratch_dir dir;
    const std::string standin = std::string(TEST_BINARY_DIR) + "/tools/dorvane";
    const tape_and_report whole = copy_fixture(dir, "faulty-first-copy.tap");
    const std::string half = dir.write("half.tap", half_wave_twin(fixture("faulty-first-copy.tap")));
    ASSERT_EQ(run_program(standin, {"-t", half}, {.folder = dir.path().c_str()}).status, 0);
    ASSERT_EQ(run_tape_tool({"repair", half, "--report", dir.file("dvreport.txt")}).status, 0);
    ASSERT_EQ(run_tape_tool({"repair", whole.tape, "--report", whole.report}).status, 0);
    const std::optional<bytes> repaired = dir.read("repaired_half.tap");
    ASSERT_TRUE(repaired);
    // Comparing inside EXPECT_TRUE keeps a failure from printing the bytes of two whole tapes.
    EXPECT_TRUE(*repaired == half_wave_twin(*dir.read("repaired_faulty-first-copy.tap")));
    const program_run again = run_program(standin, {"-t", dir.file("repaired_half.tap")}, {.folder = dir.path().c_str()});
    // The tape holds one program, and the ROM routines save its header and its data twice each,
    // which makes the 4 copies. All of them must read well after the repair.
    EXPECT_NE(again.out.find("4 ROM copies, checksum test PASS, read test PASS"), std::string::npos) << again.out;
}

TEST(dorvanefe_tape_tools, refuse_a_tape_of_a_version_no_reader_knows)
{
    scratch_dir dir;
    const tape_and_report in = copy_fixture(dir, "faulty-first-copy.tap");
    bytes tape = fixture("faulty-first-copy.tap");
    // Byte 12 of a TAP header is the version. Nothing else is changed, so the tape still fits its
    // report in size and only the version can be the reason for the refusal.
    tape[12] = 3;
    const std::string three = dir.write("three.tap", tape);
    for (const char *tool : {"repair", "split"})
        expect_refused({tool, {tool, three, "--report", in.report}, 2,
                        three + ": unknown TAP version 3: only versions 0, 1 and 2 are read\n"});
    EXPECT_EQ(dir.names(), (std::vector<std::string>{"faulty-first-copy.tap", "faulty-first-copy.tap.report.txt",
                                                     "three.tap"}));
}

TEST(dorvanefe_tape_tools, tell_when_the_tape_folder_cannot_be_written)
{
    // extra holds the subcommand first and then its options. first_line is a format in which %s
    // stands for the folder; a line without %s simply leaves that argument unused.
    struct locked_case {
        const char *fixture;
        std::vector<std::string> extra;
        std::string first_line;
        std::vector<std::string> outputs;
    };
    const locked_case cases[] = {
        {"faulty-first-copy.tap", {"repair"}, "Could not create destination TAP.", {"repaired_faulty-first-copy.tap"}},
        {"two-programs-following-on.tap", {"split"}, "2 of 2 pieces could not be written into %s.",
         {"splitted-0000-(TINY).tap", "splitted-0001-(SECOND).tap"}},
        {"noise-between-files.tap", {"edit", "--exclude", "6"}, "Could not create destination TAP.",
         {"edited_noise-between-files.tap"}},
    };
    for (const locked_case &lc : cases) {
        scratch_dir dir;
        const tape_and_report in = copy_fixture(dir, lc.fixture);
        // The tape and its report go between the subcommand and its options. For edit this gives:
        // edit TAPE --report REPORT --exclude 6.
        std::vector<std::string> args = {lc.extra.front(), in.tape, "--report", in.report};
        args.insert(args.end(), lc.extra.begin() + 1, lc.extra.end());
        const program_run run = run_tape_tool_in_read_only(dir.path(), args);
        // Skipping leaves the whole test and not just this case, which loses nothing, since the
        // other cases need the same account.
        if (unprivileged_unavailable(run))
            GTEST_SKIP() << "no unprivileged account to test a folder's permissions with";
        EXPECT_EQ(run.status, 1) << lc.fixture;
        // Standard error is expected in full: one line that sums up, then one line with the reason
        // for each output. For split that makes three lines, so the second piece must be reported
        // even though the first has already failed.
        std::string err = text_printf(lc.first_line.c_str(), dir.path().c_str()) + "\n";
        for (const std::string &output : lc.outputs)
            err += dir.file(output) + ": Permission denied\n";
        EXPECT_EQ(run.err, err) << lc.fixture;
        // Only the tape and its report may be there, so neither an output nor a temporary file was
        // left.
        EXPECT_EQ(dir.names().size(), 2u) << lc.fixture;
    }
}

namespace
{

// A run of repair, split or edit on a fixture: the words after the tape and its report, and the
// files it writes.
struct tool_run {
    const char *fixture;
    std::vector<std::string> command; // the subcommand, then its options
    std::vector<std::string> outputs;
};

// Each test below that loops over this table covers all three subcommands. The outputs have to
// stand in the order in which a folder's names are listed, because they are compared with that
// list as a whole, and front and back are used to pick the first and the last piece.
const tool_run tool_runs[] = {
    {"faulty-first-copy.tap", {"repair"}, {"repaired_faulty-first-copy.tap"}},
    {"two-programs-following-on.tap", {"split"}, {"splitted-0000-(TINY).tap", "splitted-0001-(SECOND).tap"}},
    {"noise-between-files.tap", {"edit", "--exclude", "6"}, {"edited_noise-between-files.tap"}},
};

// Gives the subcommand, the tape, --report and the report, then the options from the table, then
// more. The command must not be empty, as its first word is taken without a check.
std::vector<std::string> tool_args(const tool_run &t, const tape_and_report &in, std::vector<std::string> more)
{
    std::vector<std::string> args = {t.command.front(), in.tape, "--report", in.report};
    args.insert(args.end(), t.command.begin() + 1, t.command.end());
    args.insert(args.end(), more.begin(), more.end());
    return args;
}

} // namespace

TEST(dorvanefe_tape_tools, write_into_the_folder_given_and_replace_only_when_forced)
{
    for (const tool_run &t : tool_runs) {
        scratch_dir dir;
        scratch_dir out("tape-out");
        const tape_and_report in = copy_fixture(dir, t.fixture);
        const std::vector<std::string> args = tool_args(t, in, {"-o", out.path()});
        const program_run first = run_tape_tool(args);
        EXPECT_EQ(first.status, 0) << t.fixture << ": " << first.err;
        EXPECT_EQ(out.names(), t.outputs) << t.fixture;
        EXPECT_EQ(dir.names().size(), 2u) << t.fixture << ": nothing beside the tape";
        // The contents from the first run are kept as the measure for the forced run at the end.
        std::vector<std::optional<bytes>> written;
        for (const std::string &name : t.outputs)
            written.push_back(out.read(name));

        // The last output from an earlier run; for split the first piece is gone, and must
        // not be written while the other one is in the way.
        out.write(t.outputs.back(), earlier_output("an earlier output"));
        // Only split has more than one output, so repair and edit skip this and simply have their
        // single output in the way.
        if (t.outputs.size() > 1)
            g_remove(out.file(t.outputs.front()).c_str());
        // The same arguments again, still without --force. One existing output is enough to refuse
        // the whole run: the message names it, its old content stays, and the missing first piece
        // of a split must not appear.
        const program_run again = run_tape_tool(args);
        EXPECT_EQ(again.status, 1) << t.fixture;
        EXPECT_EQ(again.err, out.file(t.outputs.back()) + " exists already: --force replaces it.\n") << t.fixture;
        EXPECT_EQ(out.names(), std::vector<std::string>{t.outputs.back()}) << t.fixture;
        EXPECT_EQ(out.read(t.outputs.back()), earlier_output("an earlier output")) << t.fixture;

        // With --force the old output is replaced and the missing piece is written again. Both
        // must match the first run exactly, so nothing of the earlier content may remain.
        std::vector<std::string> forced = args;
        forced.push_back("--force");
        const program_run replaced = run_tape_tool(forced);
        EXPECT_EQ(replaced.status, 0) << t.fixture << ": " << replaced.err;
        for (std::size_t i = 0; i < t.outputs.size(); ++i)
            EXPECT_EQ(out.read(t.outputs[i]), written[i]) << t.outputs[i];
    }
}

TEST(dorvanefe_tape_tools, replace_a_link_at_an_output_name_and_leave_its_target)
{
    for (const tool_run &t : tool_runs) {
        scratch_dir dir;
        const tape_and_report in = copy_fixture(dir, t.fixture);
        const std::string victim = dir.write("victim.txt", earlier_output("a file of the user's"));
        // Every output name becomes a link to the same file, so for split a write through either
        // of the two links would show in victim.txt.
        for (const std::string &name : t.outputs)
            ASSERT_EQ(symlink(victim.c_str(), dir.file(name).c_str()), 0);
        const program_run run = run_tape_tool(tool_args(t, in, {"--force"}));
        EXPECT_EQ(run.status, 0) << t.fixture << ": " << run.err;
        for (const std::string &name : t.outputs) {
            EXPECT_EQ(file_destination_at(dir.file(name)), file_destination::regular) << name;
            // More than 20 bytes means more than a TAP header, so the new file has tape data in
            // it.
            EXPECT_GT(dir.read(name)->size(), 20u) << name;
        }
        EXPECT_EQ(dir.read("victim.txt"), earlier_output("a file of the user's")) << t.fixture;
    }
}

TEST(dorvanefe_tape_tools, a_full_disk_keeps_the_earlier_outputs_and_says_why)
{
    for (const tool_run &t : tool_runs) {
        // Each subcommand gets a small file system of its own. The tape and report stay in the
        // scratch folder outside it, so reading them is not affected by the full disk.
        small_fs fs(64 * 1024);
        if (!fs.ok())
            GTEST_SKIP() << "cannot mount a small file system here";
        scratch_dir dir;
        const tape_and_report in = copy_fixture(dir, t.fixture);
        // The earlier outputs must be written before fill, while there is room. Each one's content
        // includes its own name, so a mix-up between the two pieces of a split would be noticed
        // too.
        for (const std::string &name : t.outputs)
            file_put(fs.file(name), earlier_output("earlier " + name));
        fs.fill();
        const program_run run = run_tape_tool(tool_args(t, in, {"-o", fs.path(), "--force"}));
        EXPECT_EQ(run.status, 1) << t.fixture;
        // Every output needs its own line with the reason. The lines are searched for and not
        // compared as a whole, because other text may stand around them.
        for (const std::string &name : t.outputs) {
            EXPECT_NE(run.err.find(fs.file(name) + ": No space left on device\n"), std::string::npos) << run.err;
            EXPECT_EQ(file_bytes(fs.file(name)), earlier_output("earlier " + name)) << name;
        }
        EXPECT_TRUE(writer_leftovers(fs.path()).empty()) << t.fixture;
    }
}

// A tape of many programs, each a ROM header after an unrecognised stretch, and its report: the
// split writes one piece per program, one after the other.
tape_and_report many_programs(const scratch_dir &dir, int programs)
{
    // A program takes two stretches, 4000 bytes in all. With 3000 programs the image is 20 + 3000
    // * 4000 = 12000020 bytes long.
    constexpr long stretch = 2000;
    const bytes image = tools_tape_image(20 + static_cast<std::size_t>(programs) * 2 * stretch);
    // The size given here is that of the image itself, since a report that does not describe its
    // tape is refused.
    std::string report =
        text_printf("TAP Name    : many.tap\nTAP Size    : %zu\nRead test         : OK\n\n - FILE LIST -\n\n", image.size());
    for (int i = 0; i < programs; ++i) {
        // Program i starts at 20 + i * 4000, behind the 20-byte header. Program 0 gets the line
        // $14 -> $1E -> $78 -> $7E3, that is offsets 20, 30, 120 and 2019, and its unrecognised
        // stretch runs from 2020 to 4019. End offsets are inclusive, so program 1 begins at 4020
        // with no gap between entries.
        const long at = 20 + i * 2 * stretch;
        report += text_printf("File Type: C64 ROM-TAPE HEADER\nLocation: $%lX -> $%lX -> $%lX -> $%lX\n"
                              "File Name: P%d\n - File ID : FIRST\n\n",
                              at, at + 10, at + 100, at + stretch - 1, i);
        report += text_printf("File Type: UNRECOGNIZED\nLocation: $%lX -> $0 -> $0 -> $%lX\n\n", at + stretch,
                              at + 2 * stretch - 1);
    }
    return {dir.write("many.tap", image), dir.write("many.txt", bytes(report.begin(), report.end()))};
}

TEST(dorvanefe_tape_tools, a_termination_signal_during_a_split_leaves_whole_pieces_only)
{
    scratch_dir dir;
    // The pieces go into a folder without the tape and report, so whatever is found there comes
    // from the split.
    scratch_dir out("tape-out");
    const tape_and_report in = many_programs(dir, 3000);
    // Signalled as soon as a piece is being written: the split is then far from done.
    const terminated_run run = run_tape_tool_terminated_while_writing(
        {"split", in.tape, "--report", in.report, "-o", out.path()}, out.path(), 1000);
    ASSERT_TRUE(run.started);
    ASSERT_TRUE(run.writing) << "no piece was ever being written";
    EXPECT_TRUE(WIFSIGNALED(run.status) && WTERMSIG(run.status) == SIGTERM) << run.status;
    EXPECT_TRUE(writer_leftovers(out.path()).empty());
    const std::vector<std::string> pieces = out.names();
    // All 3000 pieces would mean that the signal came after the work was done and the test had
    // shown nothing.
    EXPECT_LT(pieces.size(), 3000u) << "the split was not cut short";
    const bytes image = *dir.read("many.tap");
    for (const std::string &name : pieces) {
        const std::optional<bytes> piece = out.read(name);
        // A whole piece is a 20-byte header and the 4000 bytes of one program. The assertion stops
        // at a missing or short piece before its bytes are used below.
        ASSERT_TRUE(piece && piece->size() == 20 + 4000) << name;
        // Setting the size field afresh must change nothing, which shows that the field already
        // matched the length of the piece when it was written.
        EXPECT_EQ(*piece, with_size_field(*piece)) << name;
    }
}
