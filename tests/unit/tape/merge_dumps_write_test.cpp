// Writing the merged tape: the base's own coding (DMP samples, TAP version 0), the dumps never
// written over, an earlier output replaced whole, and failures that leave nothing behind.
#include <gtest/gtest.h>

#include <glib/gstdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "merge_fixture.h"
#include "tape/merge_dumps_write.h"

namespace
{

// The names matter beyond the tape: the console extracts these files as ONE.prg and TWO.prg, and
// the tests look them up by those names.
std::vector<cbm_file> two_programs()
{
    return {cbm_test_file("ONE", 0x0801, 200), cbm_test_file("TWO", 0x2000, 90)};
}

// Takes the list by value, so the caller's files stay whole and can serve both as the good dump
// and as the expected result. It indexes files 0 and 1, so the list must hold at least two.
std::vector<cbm_file> damaged(std::vector<cbm_file> files)
{
    // Both copies of ONE's data are hit, at bytes 4 and 8, so neither copy in the base passes its
    // checkbyte and the good pulses have to come from the other dump. ONE's header is left
    // readable.
    files[0].faults.flips = {flip(cbm_copy::data_first, 4), flip(cbm_copy::data_repeat, 8)};
    // The same for TWO, but in the header: bytes 9 and 3 of its two copies are wrong while its
    // data stays good. Together the two files make the merge repair both kinds of block.
    files[1].faults.flips = {flip(cbm_copy::header_first, 9), flip(cbm_copy::header_repeat, 3)};
    return files;
}

// The first dump is the base. With no output given, the merge picks the name itself, and the tests
// then look for "merged_" plus the base's name in the same folder.
merge_outcome run(const std::vector<std::string> &dumps, const std::string &output = "")
{
    merge_request request;
    request.dumps = dumps;
    request.output = output;
    return merge_run(request);
}

} // namespace

TEST(merge_dumps_write, codes_the_new_pulses_as_the_base_codes_its_own)
{
    struct coding_case {
        const char *what;
        bytes base;
        const char *name;
    };
    const std::vector<cbm_file> files = two_programs();
    // The other dump is a TAP version 1 recording in each case, so the good pulses arrive in a
    // coding that is not the base's and must be converted before they are put in.
    const coding_case cases[] = {
        {"a DMP base", cbm_track_to_dmp(cbm_encode_files(damaged(files), {})), "base.dmp"},
        {"a TAP version 0 base", cbm_track_to_tap(cbm_encode_files(damaged(files), {}), 0), "base.tap"},
        // Half waves: each new pulse as two.
        {"a TAP version 2 base", cbm_track_to_tap(cbm_encode_files(damaged(files), {}), 2), "base.tap"},
    };
    for (const coding_case &cc : cases) {
        // A new folder for each case: two of the bases are called base.tap, and a merged tape left
        // by one case must not be taken for the result of the next.
        scratch_dir dir;
        const merge_outcome outcome = run({dir.write(cc.name, cc.base), dir.write("other.tap", record(files))});
        ASSERT_EQ(outcome.status, merge_status::done) << cc.what << ": " << outcome.message;
        EXPECT_EQ(outcome.output, dir.file(std::string("merged_") + cc.name));
        const auto merged = dir.read(std::string("merged_") + cc.name);
        ASSERT_TRUE(merged) << cc.what;
        // The header is the base's, size field aside.
        EXPECT_TRUE(std::equal(merged->begin(), merged->begin() + 16, cc.base.begin())) << cc.what;
        const merge_dump again = dump_of(*merged);
        // The sequence of entry kinds must match the base's: a repair replaces pulses inside the
        // entries and must not add, drop or split one.
        EXPECT_EQ(tools_kinds(again.entries), tools_kinds(dump_of(cc.base).entries)) << cc.what;
        for (const cbm_tape_entry &e : again.entries) {
            // The checkbyte is asked of header and data entries alone; an entry of another kind
            // passes through the !copy below.
            const bool copy = e.kind == cbm_entry_kind::header || e.kind == cbm_entry_kind::data;
            EXPECT_TRUE(!copy || e.checkbyte_ok()) << cc.what << " at " << e.offset;
        }
        const read_back back = standin_read(dir.file(std::string("merged_") + cc.name));
        // Checked before the files are compared, because prg() returns empty bytes both for a file
        // the console did not extract and for a console that did not run.
        ASSERT_TRUE(back.ran);
        EXPECT_EQ(back.prg("ONE.prg"), files[0].prg) << cc.what;
        EXPECT_EQ(back.prg("TWO.prg"), files[1].prg) << cc.what;
    }
}

TEST(merge_dumps_write, a_file_put_at_the_end_of_a_version_0_base_reads_back)
{
    const std::vector<cbm_file> files = two_programs();
    scratch_dir dir;
    // The base holds ONE alone while the other dump holds both, so TWO has no place in the base
    // and has to be added after its last pulse.
    const bytes base = cbm_track_to_tap(cbm_encode_files(std::vector<cbm_file>{files[0]}, {}), 0);
    const merge_outcome outcome = run({dir.write("base.tap", base), dir.write("other.tap", record(files))});
    ASSERT_EQ(outcome.status, merge_status::done) << outcome.message;
    // The size is tested first so that files[1] is not read out of range. Files are planned in
    // tape order, which puts the added TWO at index 1.
    ASSERT_TRUE(outcome.plan.files.size() == 2 && outcome.plan.files[1].added);
    const auto merged = dir.read("merged_base.tap");
    ASSERT_TRUE(merged);
    // The base comes first, unchanged apart from its size field.
    EXPECT_TRUE(std::equal(base.begin() + 20, base.end(), merged->begin() + 20));
    // Setting the size field again must change nothing: the merged tape has grown by a whole file,
    // and its header has to state the new length rather than the base's.
    EXPECT_EQ(*merged, with_size_field(*merged));
    const read_back back = standin_read(dir.file("merged_base.tap"));
    // The list is also empty when the console read no entries at all, so the comparison of TWO.prg
    // that follows is what shows the file is really there.
    EXPECT_TRUE(failed_copies(back).empty());
    EXPECT_EQ(back.prg("TWO.prg"), files[1].prg);
}

TEST(merge_dumps_write, a_file_put_after_a_dmp_base_that_stops_inside_a_sample_reads_back)
{
    // A dump cut off after the first byte of its last sample: that lone byte reads as a sample
    // by itself, and the file put after it must not be read one byte off.
    const std::vector<cbm_file> files = two_programs();
    scratch_dir dir;
    bytes base = cbm_track_to_dmp(cbm_encode_files(std::vector<cbm_file>{files[0]}, {}));
    // DMP samples take two bytes, low byte first. After this lone 0x40, a file appended directly
    // would lend its first byte as the high half, and each later sample would be made of halves of
    // two neighbours.
    base.push_back(0x40);
    const merge_outcome outcome = run({dir.write("base.dmp", base), dir.write("other.tap", record(files))});
    ASSERT_EQ(outcome.status, merge_status::done) << outcome.message;
    ASSERT_TRUE(outcome.plan.files.size() == 2 && outcome.plan.files[1].added);
    const auto merged = dir.read("merged_base.dmp");
    // The length is checked first because the three-iterator std::equal below reads base.size()
    // bytes from the merged tape without looking for its end.
    ASSERT_TRUE(merged && merged->size() > base.size());
    // Compared from byte 0, header included, where the TAP tests start at byte 20. The lone last
    // byte is part of the comparison too, so it has to stay on the tape.
    EXPECT_TRUE(std::equal(base.begin(), base.end(), merged->begin()));
    const read_back back = standin_read(dir.file("merged_base.dmp"));
    EXPECT_TRUE(failed_copies(back).empty());
    EXPECT_EQ(back.prg("ONE.prg"), files[0].prg);
    EXPECT_EQ(back.prg("TWO.prg"), files[1].prg);
}

// A TAP dump may stop anywhere: after the first half of a wave of a half-wave dump (a lone
// half read as a pulse by itself), or inside a 24-bit value (read with what it holds). The file
// put after it must be read in its own pulses, not paired one half off nor eaten by that value.
TEST(merge_dumps_write, a_file_put_after_a_tap_base_that_stops_inside_a_pulse_reads_back)
{
    struct ending_case {
        const char *what;
        std::uint8_t version;
        bytes end; // what the dump holds after its last whole pulse
    };
    // A 0 byte opens a value of three more bytes, low byte first: 00 00 40 00 is 0x4000, or 16384
    // cycles. Cut after 00 40 it still lacks two bytes, and after 00 alone three; appended pulses
    // would be swallowed to fill them. In version 2 each value is half a wave, so an odd count
    // shifts the pairing of what follows.
    const ending_case cases[] = {
        {"a lone half wave", 2, {0x30}},
        {"a lone half wave of 24 bits", 2, {0x00, 0x00, 0x40, 0x00}},
        {"half of a 24-bit half wave", 2, {0x00, 0x40}},
        {"a 0 byte of a half wave alone", 2, {0x00}},
        {"a 0 byte and a half wave after it", 2, {0x30, 0x00}},
        {"half of a 24-bit value", 1, {0x00, 0x40}},
        {"a 0 byte alone", 1, {0x00}},
    };
    const std::vector<cbm_file> files = two_programs();
    for (const ending_case &c : cases) {
        scratch_dir dir;
        bytes base = cbm_track_to_tap(cbm_encode_files(std::vector<cbm_file>{files[0]}, {}), c.version);
        base.insert(base.end(), c.end.begin(), c.end.end());
        // Must come after the ending is appended, so that the size in the header counts those
        // bytes as part of the tape.
        tap_size_field_set(base);
        const merge_outcome outcome = run({dir.write("base.tap", base), dir.write("other.tap", record(files))});
        ASSERT_EQ(outcome.status, merge_status::done) << c.what << ": " << outcome.message;
        ASSERT_TRUE(outcome.plan.files.size() == 2 && outcome.plan.files[1].added) << c.what;
        const auto merged = dir.read("merged_base.tap");
        ASSERT_TRUE(merged && merged->size() > base.size()) << c.what;
        // The broken ending lies within the compared range, so the merge may not trim or complete
        // it in place; whatever keeps TWO readable has to be written after it.
        EXPECT_TRUE(std::equal(base.begin() + 20, base.end(), merged->begin() + 20)) << c.what;
        const read_back back = standin_read(dir.file("merged_base.tap"));
        EXPECT_TRUE(failed_copies(back).empty()) << c.what;
        EXPECT_EQ(back.prg("ONE.prg"), files[0].prg) << c.what;
        EXPECT_EQ(back.prg("TWO.prg"), files[1].prg) << c.what;
    }
}

TEST(merge_dumps_write, never_writes_over_a_dump)
{
    const std::vector<cbm_file> files = two_programs();
    const bytes base = record(damaged(files));
    const bytes other = record(files);
    struct refusal_case {
        const char *what;
        // A function rather than a path, since each case gets its own folder inside the loop, and
        // the links can be made only once that folder and its dumps exist.
        std::function<std::string(const scratch_dir &)> output; // made in the folder of the dumps
    };
    // The hard link and the symbolic link have names that match no dump in the list, so comparing
    // paths as text would miss them; the files behind the names have to be compared.
    const refusal_case cases[] = {
        {"the base's own name", [](const scratch_dir &d) { return d.file("base.tap"); }},
        {"another dump under a name of its own",
         [](const scratch_dir &d) {
             // EXPECT and not ASSERT: a fatal gtest assertion returns without a value, which does
             // not compile in a lambda that returns a string.
             EXPECT_EQ(link(d.file("other.tap").c_str(), d.file("hard.tap").c_str()), 0);
             return d.file("hard.tap");
         }},
        {"a link to a dump",
         [](const scratch_dir &d) {
             EXPECT_EQ(symlink(d.file("other.tap").c_str(), d.file("soft.tap").c_str()), 0);
             return d.file("soft.tap");
         }},
    };
    for (const refusal_case &rc : cases) {
        scratch_dir dir;
        const std::vector<std::string> dumps = {dir.write("base.tap", base), dir.write("other.tap", other)};
        // Runs after the dumps are written, because link() fails when the file it should link to
        // does not exist yet.
        const std::string output = rc.output(dir);
        const merge_outcome outcome = run(dumps, output);
        EXPECT_EQ(outcome.status, merge_status::output_is_input) << rc.what;
        // The message names the output as the caller gave it, for example hard.tap, and not the
        // dump it turned out to be.
        EXPECT_EQ(outcome.message,
                  output + " is one of the dumps being merged: the merge never writes over a dump.")
            << rc.what;
        EXPECT_EQ(dir.read("base.tap"), base) << rc.what;
        // For the two links this is the check that counts: a write through hard.tap or soft.tap
        // would show up as changed bytes in other.tap.
        EXPECT_EQ(dir.read("other.tap"), other) << rc.what;
    }

    // The merged tape of an earlier merge, merged again, is not replaced by the new one either.
    scratch_dir dir;
    const std::string first = dir.write("base.tap", base);
    ASSERT_EQ(run({first, dir.write("other.tap", other)}).status, merge_status::done);
    const bytes earlier = *dir.read("merged_base.tap");
    // merged_base.tap is the second dump here and also the name the merge would choose for this
    // base, so the refusal has to hold for that usual name too.
    EXPECT_EQ(run({first, dir.file("merged_base.tap")}, dir.file("merged_base.tap")).status,
              merge_status::output_is_input);
    EXPECT_EQ(dir.read("merged_base.tap"), earlier);
}

TEST(merge_dumps_write, replaces_an_earlier_output_whole)
{
    const std::vector<cbm_file> files = two_programs();
    scratch_dir dir;
    // Five million bytes, longer than the new tape, so that writing over the old file without
    // shortening it would leave a tail of 0x42 bytes.
    const std::string old_output = dir.write("merged_base.tap", bytes(5'000'000, 0x42));
    const merge_outcome outcome = run({dir.write("base.tap", record(damaged(files))), dir.write("other.tap", record(files))});
    ASSERT_EQ(outcome.status, merge_status::done) << outcome.message;
    // Byte for byte the undamaged recording: both dumps are encoded at the same speed and without
    // jitter, so the repaired pulses are exactly those the base would have had.
    EXPECT_EQ(dir.read("merged_base.tap"), record(files));
    // The full folder listing also shows that no temporary file stays behind after a successful
    // merge.
    EXPECT_EQ(dir.names(), (std::vector<std::string>{"base.tap", "merged_base.tap", "other.tap"}));
}

TEST(merge_dumps_write, a_failed_write_leaves_nothing_behind_and_says_why)
{
    const std::vector<cbm_file> files = two_programs();
    scratch_dir dir;
    const std::vector<std::string> dumps = {dir.write("base.tap", record(damaged(files))),
                                            dir.write("other.tap", record(files))};
    struct failure_case {
        const char *what;
        std::string output;
        std::string reason;
    };
    ASSERT_EQ(g_mkdir(dir.file("a folder").c_str(), 0700), 0);
    // The reasons are the C library's English texts for ENOENT and EISDIR, so these cases expect
    // messages that are not translated.
    const failure_case cases[] = {
        {"a folder that does not exist", dir.file("missing/merged.tap"), "No such file or directory"},
        {"a folder of that name", dir.file("a folder"), "Is a directory"},
    };
    for (const failure_case &fc : cases) {
        const merge_outcome outcome = run(dumps, fc.output);
        EXPECT_EQ(outcome.status, merge_status::cannot_write) << fc.what;
        EXPECT_EQ(outcome.message, "Could not write the merged tape " + fc.output + ": " + fc.reason) << fc.what;
        // One set of dumps serves both cases, so the folder must look the same after each failure.
        // The list also shows that the merge does not create the folder "missing" to make the path
        // work.
        EXPECT_EQ(dir.names(), (std::vector<std::string>{"a folder", "base.tap", "other.tap"})) << fc.what;
    }
    g_rmdir(dir.file("a folder").c_str());
}

TEST(merge_dumps_write, refuses_dumps_it_cannot_use)
{
    const std::vector<cbm_file> files = two_programs();
    scratch_dir dir;
    const std::string base = dir.write("base.tap", record(damaged(files)));
    const std::string other = dir.write("other.tap", record(files));
    // Forty bytes is longer than the 20-byte header, so this file is turned down for its signature
    // and not for being too short.
    const std::string text = dir.write("notes.tap", bytes(40, 'x'));
    // 8 MiB, or 8,388,608 bytes. The loop below allows progress to stay under half of that,
    // 4,194,304, which reading film.tap or long.tap whole would exceed.
    constexpr std::size_t large_size = 8 << 20;
    const std::string large = dir.write("film.tap", bytes(large_size, 'x'));
    bytes tape = record(files);
    // Byte 12 is the version, straight after the 12-byte signature; the rest of the image stays
    // valid, so the version is the one thing to object to.
    tape[12] = 9;
    const std::string nine = dir.write("nine.tap", tape);
    tape = cbm_track_to_dmp(cbm_encode_files(files, {}));
    tape[12] = 2;
    const std::string dump = dir.write("dump.dmp", tape);
    tape = record(files);
    // Keeps the valid header and fills up with ordinary 0x30 pulses, which gives a dump that
    // passes the header check and is slow to read whole.
    tape.resize(large_size, 0x30);
    const std::string long_tape = dir.write("long.tap", tape);
    const std::string fifo = dir.file("never-ends.tap");
    // Nothing opens this FIFO for writing, so an ordinary blocking open for reading would hang the
    // test instead of failing it.
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    struct refusal_case {
        const char *what;
        std::vector<std::string> dumps;
        merge_status status;
        std::string message;
    };
    // The faulty dump stands at different places in the lists, and the repeated one has another
    // dump between its two mentions, so looking at neighbours or at the first dump alone is not
    // enough.
    const refusal_case cases[] = {
        {"one dump alone", {base}, merge_status::too_few_dumps,
         "Merging needs at least two dumps of the same cassette."},
        {"a dump given twice", {base, other, base}, merge_status::duplicate_dump,
         base + " is given twice: each dump counts once."},
        {"a dump that does not exist", {base, dir.file("gone.tap")}, merge_status::cannot_read,
         "Could not read " + dir.file("gone.tap") + ": No such file or directory"},
        {"a file that is no tape", {base, text}, merge_status::cannot_read,
         text + " is not a TAP or DMP image."},
        {"a large file that is no tape", {base, large}, merge_status::cannot_read,
         large + " is not a TAP or DMP image."},
        {"a folder", {base, dir.path()}, merge_status::cannot_read,
         "Could not read " + dir.path() + ": Is a directory"},
        // Not waited on: the window's merge would never end, nor the window with it.
        {"a FIFO", {base, fifo}, merge_status::cannot_read, "Could not read " + fifo + ": not a regular file"},
        {"a TAP version no reader knows", {base, nine}, merge_status::cannot_read,
         nine + ": unknown TAP version 9: only versions 0, 1 and 2 are read"},
        {"a DMP version no reader knows", {dump, other}, merge_status::cannot_read,
         dump + ": unknown DMP version 2: only version 1 is read"},
        // Every header is checked before any dump is read whole.
        {"a long tape before a file that is no tape", {long_tape, base, text}, merge_status::cannot_read,
         text + " is not a TAP or DMP image."},
    };
    for (const refusal_case &rc : cases) {
        merge_request request;
        request.dumps = rc.dumps;
        std::uint64_t furthest = 0;
        // Keeps the latest count reported. It stays 0 when a merge is refused before any progress
        // is reported, which passes the limit below as well.
        const merge_outcome outcome = merge_run(request, [&](std::uint64_t done, std::uint64_t) { furthest = done; });
        EXPECT_EQ(outcome.status, rc.status) << rc.what;
        EXPECT_EQ(outcome.message, rc.message) << rc.what;
        // Refused before the rest of a large dump is read.
        EXPECT_LT(furthest, large_size / 2) << rc.what;
        EXPECT_FALSE(dir.read("merged_base.tap")) << rc.what;
    }
}

TEST(merge_dumps_write, reports_progress_up_to_the_whole)
{
    const std::vector<cbm_file> files = two_programs();
    scratch_dir dir;
    merge_request request;
    request.dumps = {dir.write("base.tap", record(files)), dir.write("other.tap", record(files))};
    // With write off the merge still does its analysis and ends as done, but no output file may
    // appear.
    request.write = false;
    std::uint64_t last = 0, whole = 0;
    bool forward = true;
    const merge_outcome outcome = merge_run(request, [&](std::uint64_t done, std::uint64_t total) {
        // Once false, forward stays false, so a single step back or a count above the total fails
        // the test even if later reports are in order. Reporting the same count twice is allowed.
        forward = forward && done >= last && done <= total;
        last = done;
        whole = total;
    });
    EXPECT_EQ(outcome.status, merge_status::done);
    EXPECT_TRUE(forward);
    // Shows that progress was reported at all: without a single call, last and whole would both
    // still be 0 and the next comparison would pass.
    EXPECT_GT(whole, 0u);
    EXPECT_EQ(last, whole);
    EXPECT_FALSE(dir.read("merged_base.tap")) << "an analysis writes nothing";
}

TEST(merge_dumps_write, names_the_merged_tape_beside_the_base)
{
    struct name_case {
        const char *base, *merged;
    };
    // The prefix goes on the file name and not on the whole path: after the last slash, also when
    // that slash is the root, and at the very start when there is none. The paths need not exist.
    const name_case cases[] = {
        {"tapes/side a.tap", "tapes/merged_side a.tap"},
        {"/side.dmp", "/merged_side.dmp"},
        {"side.tap", "merged_side.tap"},
    };
    for (const name_case &nc : cases)
        EXPECT_EQ(merge_output_path(nc.base), nc.merged) << nc.base;
}
