// Merging dumps of one cassette end to end: dumps recorded with faults are merged, and the merged
// tape is read back by the stand-in console, whose PRG files must equal the originals.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "merge_fixture.h"
#include "common/text_printf.h"
#include "tape/merge_dumps_write.h"

namespace
{

std::vector<cbm_file> three_programs()
{
    return {cbm_test_file("ALPHA", 0x0801, 300), cbm_test_file("BETA", 0xC000, 120),
            cbm_test_file("GAMMA", 0x1000, 64)};
}

// The programs with these faults: faults[k] go with program k.
std::vector<cbm_file> with_faults(std::vector<cbm_file> files, const std::vector<std::vector<cbm_bit_flip>> &faults)
{
    for (std::size_t k = 0; k < faults.size() && k < files.size(); ++k)
        files[k].faults.flips = faults[k];
    return files;
}

struct merged {
    merge_outcome outcome;
    bytes image; // the merged tape
    read_back back;
};

merged merge_images(const scratch_dir &dir, const std::vector<bytes> &dumps)
{
    merge_request request;
    for (std::size_t i = 0; i < dumps.size(); ++i)
        request.dumps.push_back(dir.write("dump" + std::to_string(i + 1) + ".tap", dumps[i]));
    merged m;
    m.outcome = merge_run(request);
    m.image = dir.read("merged_dump1.tap").value_or(bytes{});
    if (!m.image.empty())
        m.back = standin_read(dir.file("merged_dump1.tap"));
    return m;
}

// The log line of a file, as the log writes it.
std::string line(const cbm_file &f, const std::string &header, const std::string &data, const char *note = "")
{
    const unsigned load = f.prg[0] | f.prg[1] << 8;
    return text_printf("File: \"%s\" $%04X-$%04X%s - Header: %s - Data: %s\n", f.name.c_str(), load,
                       static_cast<unsigned>(load + f.prg.size() - 2), note, header.c_str(), data.c_str());
}

// The stand-in reads every copy of the files not named in `lost` with its checkbyte OK, and
// extracts those files as they were recorded.
void expect_read_back(const merged &m, const std::vector<cbm_file> &files, const std::vector<std::string> &lost = {})
{
    ASSERT_TRUE(m.back.ran) << "the stand-in could not read the merged tape";
    for (const std::string &failed : failed_copies(m.back)) {
        const std::string name = failed.substr(0, failed.find(' '));
        EXPECT_NE(std::find(lost.begin(), lost.end(), name), lost.end()) << "checkbyte fails: " << failed;
    }
    for (const cbm_file &f : files) {
        if (std::find(lost.begin(), lost.end(), f.name) != lost.end())
            continue;
        const auto prg = m.back.prgs.find(f.name + ".prg");
        ASSERT_NE(prg, m.back.prgs.end()) << f.name << " is not extracted:\n" << m.back.report;
        EXPECT_EQ(prg->second, f.prg) << f.name;
    }
}

// The entry of the first ROM copy of this kind in a scanned dump.
const cbm_tape_entry &nth_copy(const std::vector<cbm_tape_entry> &entries, cbm_entry_kind kind, int n)
{
    for (const cbm_tape_entry &e : entries)
        if (e.kind == kind && n-- == 0)
            return e;
    static const cbm_tape_entry none;
    ADD_FAILURE() << "no such copy";
    return none;
}

} // namespace

// (a) Each damaged block has a healthy copy on some dump.
TEST(merge_dumps, takes_each_block_from_a_healthy_copy_on_any_dump)
{
    using c = cbm_copy;
    const std::vector<cbm_file> files = three_programs();
    const bytes base = record(with_faults(files, {{flip(c::data_first, 10), flip(c::data_repeat, 20, 3)},
                                                  {flip(c::header_first, 30), flip(c::header_repeat, 40)},
                                                  {}}));
    const bytes second = record(with_faults(files, {{flip(c::data_repeat, 5)},
                                                    {flip(c::header_first, 50), flip(c::header_repeat, 60)},
                                                    {flip(c::data_first, 1)}}));
    const bytes third = record(with_faults(files, {{flip(c::data_first, 1), flip(c::data_repeat, 2)},
                                                   {flip(c::header_first, 7)},
                                                   {}}));
    scratch_dir dir;
    const merged m = merge_images(dir, {base, second, third});
    ASSERT_EQ(m.outcome.status, merge_status::done) << m.outcome.message;
    EXPECT_EQ(m.outcome.log, line(files[0], "base", "dump 2 copy FIRST") +
                                 line(files[1], "dump 3 copy REPEAT", "base") + line(files[2], "base", "base") +
                                 "Files recovered: 3 of 3 found\n" + "Merged tape written: " +
                                 dir.file("merged_dump1.tap") + "\n");
    EXPECT_TRUE(m.outcome.plan.all_recovered());
    // Four copies replaced by ideal ones with their own pilots and trailers: the tape as it
    // would have been recorded without the faults.
    EXPECT_EQ(m.outcome.plan.changes.size(), 4u);
    EXPECT_EQ(m.image, record(files));
    expect_read_back(m, files);
}

// (b) Every copy of a block is damaged, at different places.
TEST(merge_dumps, recovers_a_block_damaged_in_every_copy_by_the_vote)
{
    using c = cbm_copy;
    const std::vector<cbm_file> files = three_programs();
    struct vote_case {
        const char *what;
        std::vector<std::vector<std::vector<cbm_bit_flip>>> dumps; // faults of each dump, per program
        std::string data_source;
    };
    const vote_case cases[] = {
        {"six copies, each damaged at a byte of its own: a majority everywhere",
         {{{flip(c::data_first, 3), flip(c::data_repeat, 4)}},
          {{flip(c::data_first, 5), flip(c::data_repeat, 6)}},
          {{flip(c::data_first, 7, 7), flip(c::data_repeat, 299)}}},
         "vote over 6 copies, 0 bytes settled by the checkbyte"},
        {"two dumps that disagree at two bytes: the checkbyte settles them",
         {{{flip(c::data_first, 5, 0), flip(c::data_repeat, 5, 0)}},
          {{flip(c::data_first, 9, 3), flip(c::data_repeat, 9, 3)}}},
         "vote over 4 copies, 2 bytes settled by the checkbyte"},
        {"the checkbyte itself damaged on one dump",
         {{{flip(c::data_first, 300, 6), flip(c::data_repeat, 300, 6)}},
          {{flip(c::data_first, 120, 1), flip(c::data_repeat, 120, 1)}}},
         "vote over 4 copies, 2 bytes settled by the checkbyte"},
    };
    for (const vote_case &vc : cases) {
        std::vector<bytes> images;
        for (const auto &faults : vc.dumps)
            images.push_back(record(with_faults(files, faults)));
        scratch_dir dir;
        const merged m = merge_images(dir, images);
        ASSERT_EQ(m.outcome.status, merge_status::done) << vc.what << ": " << m.outcome.message;
        EXPECT_EQ(m.outcome.log.substr(0, m.outcome.log.find('\n') + 1), line(files[0], "base", vc.data_source))
            << vc.what;
        EXPECT_TRUE(m.outcome.plan.all_recovered()) << vc.what;
        expect_read_back(m, files);
    }
}

// (c) The same byte is damaged in every copy: nothing can restore it.
TEST(merge_dumps, keeps_the_base_stretch_of_a_block_damaged_alike_in_every_copy)
{
    using c = cbm_copy;
    const std::vector<cbm_file> files = three_programs();
    struct alike_case {
        const char *what;
        std::vector<cbm_bit_flip> base, others;
    };
    const alike_case cases[] = {
        {"the same bit", {flip(c::data_first, 7, 2), flip(c::data_repeat, 7, 2)},
         {flip(c::data_first, 7, 2), flip(c::data_repeat, 7, 2)}},
        {"other bits of the same byte", {flip(c::data_first, 7, 2), flip(c::data_repeat, 7, 5)},
         {flip(c::data_first, 7, 0), flip(c::data_repeat, 7, 1)}},
    };
    for (const alike_case &ac : cases) {
        const bytes base = record(with_faults(files, {{}, ac.base}));
        scratch_dir dir;
        const merged m =
            merge_images(dir, {base, record(with_faults(files, {{}, ac.others})), record(with_faults(files, {{}, ac.others}))});
        ASSERT_EQ(m.outcome.status, merge_status::done) << ac.what << ": " << m.outcome.message;
        EXPECT_NE(m.outcome.log.find(line(files[1], "base", "unrecoverable")), std::string::npos)
            << ac.what << "\n" << m.outcome.log;
        EXPECT_NE(m.outcome.log.find("Files recovered: 2 of 3 found\n"), std::string::npos) << ac.what;
        EXPECT_FALSE(m.outcome.plan.all_recovered());
        // Nothing else needed a change: the merged tape is the base.
        EXPECT_EQ(m.image, base) << ac.what;
        expect_read_back(m, files, {"BETA"});
    }
}

// (d) Dumps of different lengths: one stops early, one starts late, the base itself stops early.
TEST(merge_dumps, pairs_the_files_of_dumps_that_start_late_or_stop_early)
{
    using c = cbm_copy;
    const std::vector<cbm_file> files = three_programs();
    const bytes sound = record(files);
    const std::vector<cbm_tape_entry> entries = tools_scan(sound);
    // Byte offsets of each program's first pulse and of a place inside GAMMA's data.
    const std::uint32_t beta_start = nth_copy(entries, cbm_entry_kind::header, 2).offset;
    const std::uint32_t gamma_start = nth_copy(entries, cbm_entry_kind::header, 4).offset;
    const std::uint32_t in_gamma_data = nth_copy(entries, cbm_entry_kind::data, 4).data_start + 200;

    struct length_case {
        const char *what;
        std::vector<bytes> dumps;
        std::string log;
    };
    const bytes damaged = record(with_faults(files, {{flip(c::data_first, 2), flip(c::data_repeat, 3)},
                                                     {},
                                                     {flip(c::data_first, 4), flip(c::data_repeat, 5)}}));
    const length_case cases[] = {
        {"another dump stops early, one starts late",
         {damaged, cut(sound, 20, beta_start), cut(sound, beta_start, sound.size())},
         line(files[0], "base", "dump 2 copy FIRST") + line(files[1], "base", "base") +
             line(files[2], "base", "dump 3 copy FIRST")},
        {"the base stops inside a file's data",
         {cut(damaged, 20, in_gamma_data), sound},
         line(files[0], "base", "dump 2 copy FIRST") + line(files[1], "base", "base") +
             line(files[2], "base", "dump 2 copy FIRST (missing from the base, added)")},
        {"the base stops before a file and starts after one",
         {cut(sound, beta_start, gamma_start), cut(damaged, 20, gamma_start + 1000), sound},
         line(files[0], "dump 2 copy FIRST", "dump 3 copy FIRST", " (missing from the base, added)") +
             line(files[1], "base", "base") +
             line(files[2], "dump 3 copy FIRST", "dump 3 copy FIRST", " (missing from the base, added)")},
    };
    for (const length_case &lc : cases) {
        scratch_dir dir;
        const merged m = merge_images(dir, lc.dumps);
        ASSERT_EQ(m.outcome.status, merge_status::done) << lc.what << ": " << m.outcome.message;
        EXPECT_EQ(m.outcome.log.substr(0, m.outcome.log.find("Files recovered")), lc.log) << lc.what;
        EXPECT_TRUE(m.outcome.plan.all_recovered()) << lc.what;
        expect_read_back(m, files);
        // Everything the base held is still there, in order.
        const std::string kinds = tools_kinds(tools_scan(m.image));
        EXPECT_EQ(std::count(kinds.begin(), kinds.end(), 'H'), 6) << lc.what << ": " << kinds;
    }
}

// (e) Dumps recorded at slightly different speeds, each pulse jittered: the reader's tolerance
// takes them all, and the merged tape is recorded at the base's.
TEST(merge_dumps, merges_dumps_recorded_at_different_speeds)
{
    using c = cbm_copy;
    const std::vector<cbm_file> files = three_programs();
    const bytes base = record(with_faults(files, {{flip(c::data_first, 2), flip(c::data_repeat, 9)},
                                                  {flip(c::header_first, 8), flip(c::header_repeat, 6)},
                                                  {}}),
                              1.0, 2, 11);
    const bytes fast = record(with_faults(files, {{flip(c::data_repeat, 9)}, {}, {}}), 1.05, 2, 12);
    const bytes slow = record(with_faults(files, {{}, {flip(c::header_first, 1)}, {}}), 0.95, 2, 13);
    for (const bytes *dump : {&fast, &slow})
        EXPECT_EQ(tools_kinds(tools_scan(*dump)), tools_kinds(tools_scan(record(files))));
    scratch_dir dir;
    const merged m = merge_images(dir, {base, fast, slow});
    ASSERT_EQ(m.outcome.status, merge_status::done) << m.outcome.message;
    EXPECT_EQ(m.outcome.log.substr(0, m.outcome.log.find("Files recovered")),
              line(files[0], "base", "dump 2 copy FIRST") + line(files[1], "dump 2 copy FIRST", "base") +
                  line(files[2], "base", "base"));
    expect_read_back(m, files);
}

// A header damaged on the base still pairs its file: a damaged name, a damaged file type (the
// reader then takes the block for data), or no header at all.
TEST(merge_dumps, pairs_a_file_whose_header_is_damaged_or_lost_on_the_base)
{
    using c = cbm_copy;
    const std::vector<cbm_file> files = three_programs();
    const bytes sound = record(files);
    struct header_case {
        const char *what;
        bytes base;
        std::string beta_line;
    };
    bytes lost = record(files);
    {
        // Both header copies of BETA unreadable after their countdowns.
        const std::vector<cbm_tape_entry> entries = tools_scan(lost);
        for (int n : {2, 3}) {
            const cbm_tape_entry &h = nth_copy(entries, cbm_entry_kind::header, n);
            std::fill(lost.begin() + h.data_start, lost.begin() + h.data_end, 0x70);
        }
    }
    const header_case cases[] = {
        {"the name damaged in both copies",
         record(with_faults(files, {{}, {flip(c::header_first, 6, 1), flip(c::header_repeat, 7, 1)}})),
         line(files[1], "dump 2 copy FIRST", "base")},
        {"the file type damaged in both copies",
         record(with_faults(files, {{}, {flip(c::header_first, 0, 3), flip(c::header_repeat, 0, 3)}})),
         line(files[1], "dump 2 copy FIRST", "base")},
        {"both header copies lost", lost,
         line(files[1], "dump 2 copy FIRST (missing from the base, added)", "base")},
    };
    for (const header_case &hc : cases) {
        scratch_dir dir;
        const merged m = merge_images(dir, {hc.base, sound});
        ASSERT_EQ(m.outcome.status, merge_status::done) << hc.what << ": " << m.outcome.message;
        EXPECT_EQ(m.outcome.log.substr(0, m.outcome.log.find("Files recovered")),
                  line(files[0], "base", "base") + hc.beta_line + line(files[2], "base", "base"))
            << hc.what;
        EXPECT_TRUE(m.outcome.plan.all_recovered()) << hc.what;
        expect_read_back(m, files);
    }
}

// Files the other dumps do not have, and a dump with an extra file, keep their places.
TEST(merge_dumps, keeps_both_orders_when_files_are_missing_on_either_side)
{
    const std::vector<cbm_file> files = three_programs();
    const std::vector<cbm_file> without_beta = {files[0], files[2]};
    const merge_dump dumps[] = {dump_of(record(without_beta)), dump_of(record(files)), dump_of(record({files[2]}))};
    const merge_plan plan = merge_dumps_plan(dumps);
    ASSERT_EQ(plan.files.size(), 3u);
    EXPECT_EQ(plan.files[0].fields.name, "ALPHA");
    EXPECT_EQ(plan.files[1].fields.name, "BETA");
    EXPECT_TRUE(plan.files[1].added);
    EXPECT_EQ(plan.files[2].fields.name, "GAMMA");
    // BETA goes before GAMMA's pilot on the base.
    ASSERT_EQ(plan.changes.size(), 1u);
    EXPECT_EQ(plan.changes[0].kind, merge_change_kind::whole_file);
    EXPECT_EQ(plan.changes[0].start, nth_copy(dumps[0].entries, cbm_entry_kind::header, 2).offset);
}

// Two different files with sound headers are never taken for one.
TEST(merge_dumps, never_pairs_two_files_whose_sound_headers_differ)
{
    const std::vector<cbm_file> files = three_programs();
    const std::vector<cbm_file> other = {files[0], cbm_test_file("DELTA", 0xC000, 120), files[2]};
    const merge_dump dumps[] = {dump_of(record(files)), dump_of(record(other))};
    const merge_plan plan = merge_dumps_plan(dumps);
    std::vector<std::string> names;
    for (const merge_file &f : plan.files)
        names.push_back(f.fields.name);
    EXPECT_EQ(names, (std::vector<std::string>{"ALPHA", "DELTA", "BETA", "GAMMA"}));
}

// A dump that starts many files late still meets the base at the file it starts with.
TEST(merge_dumps, pairs_a_dump_that_starts_further_on_than_the_window)
{
    std::vector<cbm_file> files;
    for (std::size_t k = 0; k < merge_pairing_window + 4; ++k)
        files.push_back(cbm_test_file("PART" + std::to_string(k), static_cast<std::uint16_t>(0x1000 + 0x100 * k), 20));
    std::vector<cbm_file> worn = files;
    worn.back().faults.flips = {flip(cbm_copy::data_first, 1), flip(cbm_copy::data_repeat, 2)};
    const bytes sound = record(files);
    const std::uint32_t late = nth_copy(tools_scan(sound), cbm_entry_kind::header, 2 * (merge_pairing_window + 2)).offset;
    const merge_dump dumps[] = {dump_of(record(worn)), dump_of(cut(sound, late, sound.size()))};
    const merge_plan plan = merge_dumps_plan(dumps);
    ASSERT_EQ(plan.files.size(), files.size());
    EXPECT_TRUE(plan.all_recovered());
    EXPECT_EQ(plan.files.back().data.source, merge_source::copy);
    EXPECT_EQ(plan.files.back().data.dump, 2);
}

// Read from files, a dump keeps of its entries only what the plan reads (its copies, and the
// pauses that part them): noise, pauses and files without their REPEAT copies give the same
// plan and the same merged tape as the whole list of entries.
TEST(merge_dumps, dumps_read_from_files_plan_as_their_whole_entry_lists_do)
{
    using c = cbm_copy;
    std::vector<cbm_file> files = three_programs();
    files[0].faults.noise_after = 300;
    files[1].faults.no_repeat = true;
    files[1].faults.pause_after_ms = 200;
    files[2].faults.noise_after = 40;
    const std::vector<bytes> images = {
        record(with_faults(files, {{flip(c::data_first, 5)}, {}, {flip(c::header_first, 30)}})),
        record(with_faults(files, {{flip(c::data_repeat, 7)}, {flip(c::data_first, 2)}}), 1.0, 2, 7),
    };
    scratch_dir dir;
    const merged m = merge_images(dir, images);
    ASSERT_EQ(m.outcome.status, merge_status::done) << m.outcome.message;

    std::vector<merge_dump> whole;
    for (std::size_t i = 0; i < images.size(); ++i)
        whole.push_back(dump_of(images[i], dir.file("dump" + std::to_string(i + 1) + ".tap")));
    const merge_plan plan = merge_dumps_plan(whole);
    EXPECT_EQ(m.outcome.log, merge_log_text(plan) + "Merged tape written: " + dir.file("merged_dump1.tap") + "\n");
    EXPECT_EQ(m.image, merge_tape_bytes(whole.front(), plan));
}
