// CBM file repair: pairing of the copies, the regions' chains and the repaired tape.
#include "tape/cbm_repair.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <functional>

#include "tape_tools_fixture.h"

namespace {

// Checks how faulty copies on a C64 tape are paired with healthy twins and how a repaired tape is
// written from those pairs. The analysis tests hand report rows to repair_analyze and look at the
// log, the regions and their chains. The writer tests take the state it filled, alter rows, flags
// or tape, and compare repair_write's output byte for byte with one put together by hand. The
// analysis has to run first, because the writer works from its regions. The closing round trip
// encodes a damaged tape, scans it, repairs it and scans the result again.
constexpr const char *rom_header = "C64 ROM-TAPE HEADER";
constexpr const char *rom_data = "C64 ROM-TAPE DATA";

// A ROM-loader copy; checkbyte "OK", "FAIL" or unset.
report_entry rom_copy(int index, const char *type, bool first, std::optional<std::string> checkbyte,
                      std::optional<std::string> load = "0801", std::optional<std::string> end = "1000")
{
    // Index n covers 100 offsets from 20 + n * 100, so consecutive indexes touch without
    // overlapping: index 1 takes 120 to 219 and index 2 starts at 220.
    report_entry row = tools_row(index, type, 20 + index * 100, 20 + index * 100 + 99);
    // For index 1 the data runs from 130 to 189, which leaves ten offsets before it and thirty
    // after it inside the entry.
    row.data_start = row.offset + 10;
    row.data_end = row.end_offset - 30;
    row.first_copy = first;
    row.checkbyte = std::move(checkbyte);
    row.load_address = std::move(load);
    row.end_address = std::move(end);
    return row;
}

// Makes a row that is not a ROM-loader copy; its length matters because the chains take in some
// stretches and leave out others.
report_entry other(int index, const char *type, long pulses = 100)
{
    // End offsets are inclusive, hence the - 1: index 2 with 120 pulses covers 220 to 339. Such a
    // row may run into the offsets of the next index, which does no harm because these rows are
    // only analysed and not cut out of a tape.
    return tools_row(index, type, 20 + index * 100, 20 + index * 100 + pulses - 1);
}

// Reduces the regions to (faulty index, healthy index) in their stored order, so that a test can
// compare the whole pairing, its order included, in one expectation.
std::vector<std::pair<int, int>> pairs(const repair_state_record &state)
{
    std::vector<std::pair<int, int>> found;
    for (const repair_region &r : state.regions)
        found.emplace_back(r.faulty_index, r.healthy_index);
    return found;
}

// Table test of the pairing: a faulty copy gets a region when the neighbouring ROM-loader copy is
// its healthy counterpart, with the same type and load address and, for data, the same end
// address. The log is compared as a whole, so wording, order and line ends all count.
TEST(repair_analyze, pairs_faulty_copies_with_their_healthy_twins)
{
    // This copy fails its checkbyte and has a healthy FIRST beside it, so without the exception
    // for its CRC it would be paired and counted as faulty.
    report_entry booga = rom_copy(2, rom_data, false, "FAIL");
    booga.crc32 = "F66703CD";
    report_entry booga2 = rom_copy(2, rom_data, false, "FAIL");
    // The words after the CRC are part of the field; the exception still has to be recognised with
    // them there.
    booga2.crc32 = "2E15A09F (second release)";

    struct pairing_case {
        const char *what;
        std::vector<report_entry> rows;
        std::string log;
        std::vector<std::pair<int, int>> regions;
        // Faulty copies that need a repair, whether or not they have a twin: two faulty copies of
        // one file give 2 with no region, and a known exception gives 0. A copy with no checkbyte
        // result is not counted either.
        int faulty;
    } cases[] = {
        {"FIRST header faulty, REPEAT healthy: end addresses are not compared for headers",
         {rom_copy(1, rom_header, true, "FAIL", "033C", "03FC"), rom_copy(2, rom_header, false, "OK", "033C", "0400")},
         "Index: 1 - C64 ROM-TAPE HEADER - File ID: FIRST\n"
         " - can be fixed using its REPEAT copy at index 2\n"
         "Faulty CBM region count: 1 - Can be fixed: 1\n",
         {{1, 2}}, 1},
        {"FIRST data healthy, REPEAT faulty",
         {rom_copy(1, rom_data, true, "OK"), rom_copy(2, rom_data, false, "FAIL")},
         "Index: 2 - C64 ROM-TAPE DATA - File ID: REPEAT\n"
         " - can be fixed using its FIRST copy at index 1\n"
         "Faulty CBM region count: 1 - Can be fixed: 1\n",
         {{2, 1}}, 1},
        {"data copies with different end addresses are not twins",
         {rom_copy(1, rom_data, true, "OK", "0801", "1000"), rom_copy(2, rom_data, false, "FAIL", "0801", "1001")},
         "Index: 2 - C64 ROM-TAPE DATA - File ID: REPEAT\n"
         "Faulty CBM region count: 1 - Can be fixed: 0\n",
         {}, 1},
        {"both copies faulty",
         {rom_copy(1, rom_data, true, "FAIL"), rom_copy(2, rom_data, false, "FAIL")},
         "Index: 1 - C64 ROM-TAPE DATA - File ID: FIRST\n"
         "Index: 2 - C64 ROM-TAPE DATA - File ID: REPEAT\n"
         "Faulty CBM region count: 2 - Can be fixed: 0\n",
         {}, 2},
        {"Booga-Boo's REPEAT copy is a known exception",
         {rom_copy(1, rom_data, true, "OK"), booga},
         "Index: 2 - C64 ROM-TAPE DATA - File ID: REPEAT\n"
         " - doesn't need to be fixed as this is a known exception (Booga-Boo)\n"
         "Faulty CBM region count: 0 - Hurray!\n",
         {}, 0},
        {"the other Booga-Boo CRC",
         {rom_copy(1, rom_data, true, std::nullopt), booga2},
         "Index: 2 - C64 ROM-TAPE DATA - File ID: REPEAT\n"
         " - doesn't need to be fixed as this is a known exception (Booga-Boo)\n"
         "Faulty CBM region count: 0 - Hurray!\n",
         {}, 0},
        {"other entries between the copies keep the pairing",
         {rom_copy(1, rom_header, true, "FAIL"), other(2, "PAUSE"), other(3, "UNRECOGNIZED"),
          other(4, "TURBOTAPE-250 DATA"), rom_copy(5, rom_header, false, "OK")},
         "Index: 1 - C64 ROM-TAPE HEADER - File ID: FIRST\n"
         " - can be fixed using its REPEAT copy at index 5\n"
         "Faulty CBM region count: 1 - Can be fixed: 1\n",
         {{1, 5}}, 1},
        {"another ROM-loader copy between them breaks it",
         {rom_copy(1, rom_header, true, "FAIL"), rom_copy(2, rom_header, true, "OK", "C000"),
          rom_copy(3, rom_header, false, "OK")},
         "Index: 1 - C64 ROM-TAPE HEADER - File ID: FIRST\n"
         "Faulty CBM region count: 1 - Can be fixed: 0\n",
         {}, 1},
        {"a missing load address matches nothing",
         {rom_copy(1, rom_header, true, "FAIL", std::nullopt), rom_copy(2, rom_header, false, "OK", std::nullopt)},
         "Index: 1 - C64 ROM-TAPE HEADER - File ID: FIRST\n"
         "Faulty CBM region count: 1 - Can be fixed: 0\n",
         {}, 1},
        {"addresses are compared by their first four characters",
         {rom_copy(1, rom_data, true, "FAIL", "08010", "10000"), rom_copy(2, rom_data, false, "OK", "0801", "1000")},
         "Index: 1 - C64 ROM-TAPE DATA - File ID: FIRST\n"
         " - can be fixed using its REPEAT copy at index 2\n"
         "Faulty CBM region count: 1 - Can be fixed: 1\n",
         {{1, 2}}, 1},
        {"all healthy",
         {rom_copy(1, rom_header, true, "OK"), rom_copy(2, rom_header, false, std::nullopt)},
         "Faulty CBM region count: 0 - Hurray!\n",
         {}, 0},
    };
    for (const pairing_case &c : cases) {
        repair_state_record state;
        // The three stale regions must be gone after the call; were the new ones appended instead,
        // pairs() would begin with three foreign entries.
        state.regions.resize(3);  // left over from an earlier analysis
        EXPECT_EQ(repair_analyze(c.rows, state), c.log) << c.what;
        EXPECT_EQ(pairs(state), c.regions) << c.what;
        EXPECT_EQ(state.faulty_count, c.faulty) << c.what;
        // A region exists only for a copy that can be fixed, so the count of fixable copies equals
        // the number of regions, while faulty_count may be higher.
        EXPECT_EQ(state.fixable_count, static_cast<int>(c.regions.size())) << c.what;
    }
}

// Lists the report indexes of a region's chain in order; the first is the faulty copy itself, the
// rest are the rows that would be replaced along with it.
std::vector<int> chain_indexes(const repair_region &region)
{
    std::vector<int> found;
    for (const repair_chain_row &row : region.chain_rows)
        found.push_back(row.index);
    return found;
}

// For a faulty FIRST the twin lies further on in the tape, so the chain must end before it. Of the
// rows between them, the 120-pulse stretch is taken in, while the pause and the 15-pulse stretch
// after it are left out.
TEST(repair_analyze, chain_of_a_faulty_first_copy_stops_before_its_twin)
{
    std::vector<report_entry> rows = {
        rom_copy(1, rom_data, true, "FAIL"), other(2, "UNRECOGNIZED", 120), other(3, "PAUSE", 1),
        other(4, "UNRECOGNIZED", 15), rom_copy(5, rom_data, false, "OK"),
    };
    repair_state_record state;
    repair_analyze(rows, state);
    // Fatal on purpose: the lines below index regions[0], which would be out of bounds if no pair
    // had been found.
    ASSERT_EQ(state.regions.size(), 1u);
    const repair_region &region = state.regions[0];
    EXPECT_EQ(region.row_count, 2);
    EXPECT_EQ(chain_indexes(region), (std::vector<int>{1, 2}));
    // A new region is marked for repair from the start; a caller clears the flag to leave it
    // alone.
    EXPECT_TRUE(region.fix);

    const repair_chain_row &faulty = region.chain_rows[0];
    EXPECT_EQ(faulty.file_id, "FIRST");
    EXPECT_EQ(faulty.type_descriptor, rom_data);
    // The faulty copy counts from its data start, not from its offset, because what comes before
    // the data stays on the tape. Here that is 219 + 1 - 130 = 90 pulses.
    EXPECT_EQ(faulty.data_pulses, rows[0].end_offset + 1 - rows[0].data_start);
    EXPECT_EQ(faulty.offset, rows[0].offset);
    const repair_chain_row &stretch = region.chain_rows[1];
    EXPECT_EQ(stretch.file_id, "");
    EXPECT_EQ(stretch.data_pulses, 120);  // no data start: all its pulses
    // The chain's size is the sum over its rows, here 90 + 120 = 210 pulses.
    EXPECT_EQ(region.chain_size, faulty.data_pulses + 120);
}

// A faulty REPEAT has its twin behind it, so its chain runs forward until the next file. Row 4, a
// pause between stretches, is kept; row 7, a pause with no stretch between it and the file at row
// 8, is not, and row 9 beyond that file is out of reach.
TEST(repair_analyze, chain_of_a_faulty_repeat_copy_runs_to_the_next_file)
{
    std::vector<report_entry> rows = {
        rom_copy(1, rom_data, true, "OK"),       rom_copy(2, rom_data, false, "FAIL"),
        other(3, "UNRECOGNIZED", 21),            other(4, "PAUSE", 1),
        other(5, "UNRECOGNIZED", 20),            other(6, "UNRECOGNIZED", 300),
        other(7, "PAUSE", 1),                    other(8, "TURBOTAPE-250 HEADER"),
        other(9, "UNRECOGNIZED", 500),
    };
    repair_state_record state;
    repair_analyze(rows, state);
    ASSERT_EQ(state.regions.size(), 1u);
    EXPECT_EQ(chain_indexes(state.regions[0]), (std::vector<int>{2, 3, 4, 5, 6}));
    EXPECT_EQ(state.regions[0].chain_rows[0].file_id, "REPEAT");
}

// A report from elsewhere may number its entries with gaps: each chain still ends at the next
// file, instead of taking every row up to the index its last stretch names.
TEST(repair_analyze, chains_end_at_the_next_file_whatever_the_index_numbers)
{
    std::vector<report_entry> rows = {
        rom_copy(1, rom_data, true, "OK"),    rom_copy(2, rom_data, false, "FAIL"),
        other(1000, "UNRECOGNIZED", 50),      rom_copy(1001, rom_data, true, "OK", "2000", "3000"),
        rom_copy(1002, rom_data, false, "FAIL", "2000", "3000"), other(5, "UNRECOGNIZED", 50),
    };
    repair_state_record state;
    repair_analyze(rows, state);
    ASSERT_EQ(state.regions.size(), 2u);
    EXPECT_EQ(chain_indexes(state.regions[0]), (std::vector<int>{2, 1000}));
    // Index 5 follows 1002 in the report although its number is lower, so the chain has to follow
    // the order of the rows; a walk by rising index would miss it.
    EXPECT_EQ(chain_indexes(state.regions[1]), (std::vector<int>{1002, 5}));
}

// The chain is replaced as one unbroken run from the faulty copy on, so the ticked rows must form
// a block at the top. Unticking a row unticks those below it, ticking one ticks those above it,
// and chain_size follows the ticks.
TEST(repair_chain_toggle, keeps_the_ticked_rows_at_the_top)
{
    repair_region region;
    // Four different lengths, so that the sizes checked below tell which rows are ticked: 100, 100
    // + 20 + 30 = 150 and 190 for all four.
    for (long pulses : {100, 20, 30, 40}) {
        repair_chain_row row;
        row.data_pulses = pulses;
        region.chain_rows.push_back(row);
    }
    auto ticks = [&] {
        std::vector<bool> found;
        for (const repair_chain_row &row : region.chain_rows)
            found.push_back(row.include);
        return found;
    };
    // Unticking row 1 takes rows 2 and 3 with it, for a gap in the run could not be replaced as
    // one piece; 100 pulses remain.
    repair_chain_toggle(region, 1, false);
    EXPECT_EQ(ticks(), (std::vector<bool>{true, false, false, false}));
    EXPECT_EQ(region.chain_size, 100);
    // Ticking row 2 brings row 1 back as well, while row 3 below it stays out.
    repair_chain_toggle(region, 2, true);
    EXPECT_EQ(ticks(), (std::vector<bool>{true, true, true, false}));
    EXPECT_EQ(region.chain_size, 150);
    repair_chain_toggle(region, 0, false);  // the faulty copy itself stays
    EXPECT_EQ(ticks(), (std::vector<bool>{true, true, true, false}));
    // The region has four rows, so 9 is out of range and must change nothing.
    repair_chain_toggle(region, 9, false);
    EXPECT_EQ(region.chain_size, 150);
    repair_chain_select_all(region);
    EXPECT_EQ(ticks(), (std::vector<bool>{true, true, true, true}));
    EXPECT_EQ(region.chain_size, 190);
}

// A tape with two programs of data copies, FIRST and REPEAT each, with unrecognised
// stretches after the faulty copies.
class repair_write_test : public ::testing::Test {
protected:
    // Members are initialised in the order they are declared: source_dir and image have to stand
    // before tape, whose initialiser uses both. Output goes to a directory of its own, so a test
    // can tell from its names that nothing was written.
    scratch_dir source_dir;
    scratch_dir out_dir;
    bytes image = tools_tape_image(2000);
    std::string tape = source_dir.write("tools-repair.tap", image);

    // Builds a data copy with explicit offsets, since here the rows have to match real positions
    // in the 2000-byte image.
    static report_entry copy(int index, bool first, const char *checkbyte, long offset, long end_offset,
                             const char *load)
    {
        report_entry row = tools_row(index, rom_data, offset, end_offset);
        // For entry 3, offsets 500 to 879, the data lies at 550 to 839. Its 20 checkbyte bytes
        // then end at 859 at the latest, inside the entry, so the unchanged rows pass the writer's
        // checks.
        row.data_start = offset + 50;
        row.data_end = end_offset - 40;
        row.first_copy = first;
        row.checkbyte = checkbyte;
        row.load_address = load;
        // The end address is the same for all copies, so the load address alone tells the two
        // programs apart.
        row.end_address = "2000";
        return row;
    }

    std::vector<report_entry> rows = {
        copy(1, true, "FAIL", 20, 399, "0801"),       // faulty FIRST
        other_at(2, "UNRECOGNIZED", 400, 499),
        copy(3, false, "OK", 500, 879, "0801"),       // its healthy REPEAT
        copy(4, true, "OK", 900, 1249, "C000"),       // healthy FIRST
        copy(5, false, "FAIL", 1250, 1599, "C000"),   // faulty REPEAT
        other_at(6, "UNRECOGNIZED", 1600, 1699),
        other_at(7, "UNRECOGNIZED", 1700, 1799),
    };

    static report_entry other_at(int index, const char *type, long offset, long end_offset)
    {
        return tools_row(index, type, offset, end_offset);
    }

    // The healthy twin's data and checkbyte pulses and the closing pulses.
    bytes twin(const report_entry &healthy) const
    {
        // The count is data_end - data_start plus 20 bytes of checkbyte. For entry 3 that is 839 -
        // 550 + 20 = 309 bytes, from 550 to 858.
        bytes replacement = slice(image, healthy.data_start, healthy.data_end - healthy.data_start + 20);
        // These two bytes close the copy and are not read from the tape; the writer supplies them
        // itself.
        append(replacement, {0x56, 0x30});
        // It is the twin's own position that decides, not that of the copy it replaces: a faulty
        // REPEAT mended from its FIRST also gets the 78 extra pulses.
        if (healthy.first_copy)
            append(replacement, bytes(78, 0x30));
        return replacement;
    }

    // Analyses the fixture's unchanged rows. Tests that alter rows do so on a copy, so the regions
    // may then disagree with the report given to the writer.
    repair_state_record analyzed()
    {
        repair_state_record state;
        repair_analyze(rows, state);
        return state;
    }
};

// Both directions in one tape: entry 1 is mended from the REPEAT after it, entry 5 from the FIRST
// before it. The output is the source with each chain cut out and the twin's bytes put in its
// place.
TEST_F(repair_write_test, replaces_each_faulty_chain_by_its_twin)
{
    repair_state_record state = analyzed();
    ASSERT_EQ(pairs(state), (std::vector<std::pair<int, int>>{{1, 3}, {5, 4}}));
    repair_result result = repair_write(rows, state, tape, out_dir.path());
    EXPECT_EQ(result.status, repair_status::done);
    EXPECT_EQ(result.output_name, "repaired_tools-repair.tap");

    // The faulty copy's bytes up to its data start are kept, here offsets 0 to 69 with the tape
    // header; the replacement begins at 70.
    bytes expected = slice(image, 0, rows[0].data_start);
    append(expected, twin(rows[2]));                                  // no 0x30 run after a REPEAT twin
    append(expected, slice(image, 500, rows[4].data_start - 500));   // from after the chain (row 2's end)
    append(expected, twin(rows[3]));                                  // 78 pulses 0x30 after a FIRST twin
    // The second chain holds entries 5, 6 and 7 and ends at 1799, so the last 200 bytes follow
    // unchanged.
    append(expected, slice(image, 1800, 200));
    // The pieces have 70 + 311 + 800 + 359 + 200 = 1740 bytes instead of 2000, so the size field
    // copied from the source no longer fits and has to be set anew.
    EXPECT_EQ(out_dir.read("repaired_tools-repair.tap"), with_size_field(expected));
    EXPECT_EQ(source_dir.read("tools-repair.tap"), image);
}

TEST_F(repair_write_test, leaves_regions_not_to_fix_and_unticked_chain_rows_as_they_are)
{
    repair_state_record state = analyzed();
    state.regions[0].fix = false;
    // Unticking row 1 of the chain also unticks row 2, so entries 6 and 7 both stay on the tape.
    repair_chain_toggle(state.regions[1], 1, false);  // only the faulty REPEAT's own stretch
    repair_write(rows, state, tape, out_dir.path());

    // With the first region switched off, the tape is copied unchanged up to offset 1299, entry
    // 1's faulty data included.
    bytes expected = slice(image, 0, rows[4].data_start);
    append(expected, twin(rows[3]));
    // Copying resumes right after entry 5, at offset 1600, and takes the remaining 400 bytes.
    append(expected, slice(image, rows[4].end_offset + 1, 2000 - rows[4].end_offset - 1));
    EXPECT_EQ(out_dir.read("repaired_tools-repair.tap"), with_size_field(expected));
}

// The writer must check the rows it is given against the tape and the regions before it creates a
// file. A checkbyte's last offset is data_end + 19, which explains the numbers in the messages:
// 5100 gives 5119, 549 gives 568 and 870 gives 889.
TEST_F(repair_write_test, writes_nothing_when_an_entry_or_a_twin_does_not_fit_the_tape)
{
    // Each of these once wrote a tape with the faulty copy dropped and nothing in its place, or
    // a file without a TAP header, and reported success.
    struct hostile_case {
        const char *what;
        std::function<void(std::vector<report_entry> &)> change;
        std::string message;
    } cases[] = {
        {"a twin whose data lies past the tape", [](auto &r) { r[2].data_start = 5000; r[2].data_end = 5100; },
         "Entry 3 has its data and checkbyte at offsets 5000 to 5119, outside the entry (offsets 500 to 879)."},
        {"a twin whose data ends before it starts", [](auto &r) { r[2].data_end = r[2].data_start - 1; },
         "Entry 3 has its data and checkbyte at offsets 550 to 568, outside the entry (offsets 500 to 879)."},
        {"a twin whose checkbyte runs past its entry", [](auto &r) { r[2].data_end = 870; },
         "Entry 3 has its data and checkbyte at offsets 550 to 889, outside the entry (offsets 500 to 879)."},
        {"a faulty copy whose data starts inside the header", [](auto &r) { r[0].data_start = 10; },
         "Entry 1 has its data at offset 10, outside the entry (offsets 20 to 399)."},
        {"a faulty copy whose data starts past its entry", [](auto &r) { r[0].data_start = 450; },
         "Entry 1 has its data at offset 450, outside the entry (offsets 20 to 399)."},
        {"an entry of a longer tape", [](auto &r) { r[6].end_offset = 5000; },
         "Entry 7 ends at offset 5000, past the end of the tape (2000 bytes)."},
        {"a header twin for a data copy", [](auto &r) { report_entry_set_type(r[3], "C64 ROM-TAPE HEADER"); },
         "Entry 5 holds data and its twin, entry 4, does not."},
    };
    for (const hostile_case &c : cases) {
        // A fresh copy for each case, so that one case's damage does not reach the next.
        std::vector<report_entry> changed = rows;
        c.change(changed);
        repair_state_record state = analyzed();  // the regions of the report as it was analysed
        const repair_result result = repair_write(changed, state, tape, out_dir.path());
        EXPECT_EQ(result.status, repair_status::report_refused) << c.what;
        EXPECT_EQ(result.message, c.message) << c.what;
        // The output directory is shared by all cases, so a file left behind by one refusal would
        // show here at once.
        EXPECT_TRUE(out_dir.names().empty()) << c.what;
    }
    EXPECT_EQ(source_dir.read("tools-repair.tap"), image);
}

// On a half-wave tape a pulse takes two bytes: the twin's checkbyte that is copied is twice as
// long, and must lie inside the twin's entry as much as on a tape of whole waves.
TEST_F(repair_write_test, a_half_wave_twin_must_hold_its_checkbyte_of_half_waves)
{
    bytes half_image = image;
    half_image[12] = tap_version_half_waves;
    const std::string half_tape = source_dir.write("tools-repair-half.tap", half_image);
    std::vector<report_entry> changed = rows;
    // The entry ends at 879. With one byte per pulse the checkbyte ends at 850 + 19 = 869 and
    // fits; with two it ends at 850 + 39 = 889 and does not.
    changed[2].data_end = 850;  // its checkbyte: 20 bytes of whole waves, 40 of half waves
    const repair_state_record state = analyzed();

    // The same rows pass on the whole-wave tape, which shows that the refusal below comes from the
    // tape's version alone.
    EXPECT_EQ(repair_write(changed, state, tape, out_dir.path()).status, repair_status::done);
    const repair_result result = repair_write(changed, state, half_tape, out_dir.path());
    EXPECT_EQ(result.status, repair_status::report_refused);
    EXPECT_EQ(result.message,
              "Entry 3 has its data and checkbyte at offsets 550 to 889, outside the entry (offsets 500 to 879).");
    // Only the whole-wave run has left a file; the refused one adds no second name.
    EXPECT_EQ(out_dir.names(), std::vector<std::string>{"repaired_tools-repair.tap"});
    // The check on its own gives the writer's message when told two bytes per pulse, and
    // std::nullopt, meaning no objection, when told one.
    EXPECT_EQ(repair_regions_check(changed, state, 2), result.message);
    EXPECT_EQ(repair_regions_check(changed, state, 1), std::nullopt);
}

// A DMP image holds samples of two bytes, not the TAP pulses the repair writes: whatever its
// name, it is refused, and nothing is written.
TEST_F(repair_write_test, refuses_a_dmp_image_named_as_a_tap)
{
    bytes dmp_image = image;
    // Only the signature and the version byte change; the rows, the offsets and the .tap ending
    // still suit a TAP, so the refusal has to come from the signature.
    std::copy_n(tape_signature_dmp, tape_signature_size, dmp_image.begin());
    dmp_image[tape_offset_version] = dmp_version_known;
    const std::string dmp_tape = source_dir.write("dump.tap", dmp_image);
    const repair_result result = repair_write(rows, analyzed(), dmp_tape, out_dir.path());
    EXPECT_EQ(result.status, repair_status::not_a_tap);
    EXPECT_TRUE(out_dir.names().empty());
    EXPECT_EQ(source_dir.read("dump.tap"), dmp_image);
}

// Calls the check without a tape, on headers this time. The regions hold indexes, so the report
// passed in must still contain the twin, and in the faulty copy's kind.
TEST(repair_regions_check, wants_the_twin_in_the_report_and_of_the_faulty_copys_kind)
{
    const auto rom = [](int index, const char *type, bool first, const char *checkbyte, long offset) {
        report_entry row = tools_row(index, type, offset, offset + 99);
        row.data_start = offset + 10;
        // The data ends at offset + 60 and its 20 checkbyte bytes at offset + 79, inside the
        // 100-byte entry, so the unchanged pair passes.
        row.data_end = offset + 60;
        row.first_copy = first;
        row.checkbyte = checkbyte;
        row.load_address = "0801";
        row.end_address = "0900";
        return row;
    };
    const std::vector<report_entry> headers = {rom(1, "C64 ROM-TAPE HEADER", true, "FAIL", 20),
                                               rom(2, "C64 ROM-TAPE HEADER", false, "OK", 120)};
    repair_state_record state;
    repair_analyze(headers, state);
    ASSERT_EQ(state.regions.size(), 1u);
    EXPECT_EQ(repair_regions_check(headers, state, 1), std::nullopt);

    std::vector<report_entry> data_twin = headers;
    // Changes the type after the analysis: the region still names entry 2 as the twin, and the
    // check has to look at the row itself to notice.
    report_entry_set_type(data_twin[1], "C64 ROM-TAPE DATA");
    EXPECT_EQ(repair_regions_check(data_twin, state, 1), "Entry 1 is a header and its twin, entry 2, is not.");
    const std::vector<report_entry> without_twin = {headers[0]};
    EXPECT_EQ(repair_regions_check(without_twin, state, 1), "Entry 2, the twin of entry 1, is not in the report.");
    // a region the user left alone is not the writer's business
    state.regions[0].fix = false;
    EXPECT_EQ(repair_regions_check(without_twin, state, 1), std::nullopt);
}

// Each refusal has its own status, and the file errors name the path and the system's reason, so a
// caller can show the message as it is.
TEST_F(repair_write_test, refuses_without_regions_source_or_destination)
{
    repair_state_record empty;
    EXPECT_EQ(repair_write(rows, empty, tape, out_dir.path()).status, repair_status::no_file);
    repair_state_record state = analyzed();
    const repair_result missing = repair_write(rows, state, source_dir.file("missing.tap"), out_dir.path());
    EXPECT_EQ(missing.status, repair_status::cannot_open_source);
    EXPECT_EQ(missing.message, source_dir.file("missing.tap") + ": " + g_strerror(ENOENT));
    // The source opens here, so the failure must be put down to the output, and the message names
    // the whole output path rather than the folder.
    const repair_result no_folder = repair_write(rows, state, tape, out_dir.file("no-such-folder"));
    EXPECT_EQ(no_folder.status, repair_status::cannot_create_output);
    EXPECT_EQ(no_folder.message, out_dir.file("no-such-folder/repaired_tools-repair.tap") + ": " + g_strerror(ENOENT));
    // Has to come before the link below, which puts a name into the directory itself.
    EXPECT_TRUE(out_dir.names().empty());

    // the output's name is a second name of the source tape itself
    ASSERT_EQ(link(tape.c_str(), out_dir.file("repaired_tools-repair.tap").c_str()), 0);
    // Both names lead to one file, so writing the output in place would destroy the tape being
    // read.
    EXPECT_EQ(repair_write(rows, state, tape, out_dir.path()).status, repair_status::cannot_create_output);
    EXPECT_EQ(source_dir.read("tools-repair.tap"), image);
}

// The refusing call comes first because the second one replaces the link. With the default setting
// the link itself gives way to a regular file, and the file it pointed to is not written through.
TEST_F(repair_write_test, replaces_a_link_at_the_name_or_asked_not_to_leaves_the_earlier_file)
{
    const std::string target = source_dir.write("elsewhere.txt", earlier_output("the user's file"));
    ASSERT_EQ(symlink(target.c_str(), out_dir.file("repaired_tools-repair.tap").c_str()), 0);
    repair_state_record state = analyzed();
    const repair_result refused = repair_write(rows, state, tape, out_dir.path(), existing_output::refuse);
    EXPECT_EQ(refused.status, repair_status::output_exists);
    EXPECT_TRUE(g_file_test(out_dir.file("repaired_tools-repair.tap").c_str(), G_FILE_TEST_IS_SYMLINK));

    EXPECT_EQ(repair_write(rows, state, tape, out_dir.path()).status, repair_status::done);
    EXPECT_FALSE(g_file_test(out_dir.file("repaired_tools-repair.tap").c_str(), G_FILE_TEST_IS_SYMLINK));
    EXPECT_EQ(source_dir.read("elsewhere.txt"), earlier_output("the user's file"));
}

// A repair that runs out of space must not cost the user the earlier one: the old bytes stay, no
// partial file is left over, and the message carries the system's reason.
TEST_F(repair_write_test, a_full_disk_leaves_the_earlier_output_byte_for_byte_and_says_why)
{
    small_fs fs(64 * 1024);
    if (!fs.ok())
        GTEST_SKIP() << "cannot mount a small file system here";
    // The earlier output goes in before fill() uses up the space; afterwards there would be no
    // room for it.
    file_put(fs.file("repaired_tools-repair.tap"), earlier_output("an earlier repair"));
    fs.fill();
    repair_state_record state = analyzed();
    const repair_result result = repair_write(rows, state, tape, fs.path());
    EXPECT_EQ(result.status, repair_status::cannot_create_output);
    EXPECT_EQ(result.message, fs.file("repaired_tools-repair.tap") + ": " + g_strerror(ENOSPC));
    EXPECT_EQ(file_bytes(fs.file("repaired_tools-repair.tap")), earlier_output("an earlier repair"));
    EXPECT_TRUE(writer_leftovers(fs.path()).empty());
    EXPECT_EQ(source_dir.read("tools-repair.tap"), image);
}

}  // namespace

namespace {

// Faulty copies recorded by the encoder are repaired into a tape whose every copy reads back.
TEST(repair_round_trip, repaired_tape_reads_back_with_every_checkbyte_ok)
{
    struct fault_case {
        const char *what;
        cbm_copy copy;
        std::size_t byte;
        // In the first three cases the 300 noise pulses stay as U. A faulty REPEAT data copy has a
        // chain that runs on to the next file, so its replacement swallows the noise and U is
        // missing from the result.
        const char *kinds;  // the noise after the file belongs to a faulty REPEAT data copy's chain
    } cases[] = {
        {"FIRST header", cbm_copy::header_first, 7, "H1 H2 P D1 D2 U P H1 H2 P D1 D2 P "},
        {"REPEAT header", cbm_copy::header_repeat, 20, "H1 H2 P D1 D2 U P H1 H2 P D1 D2 P "},
        {"FIRST data", cbm_copy::data_first, 3, "H1 H2 P D1 D2 U P H1 H2 P D1 D2 P "},
        {"REPEAT data", cbm_copy::data_repeat, 99, "H1 H2 P D1 D2 P H1 H2 P D1 D2 P "},
    };
    for (const fault_case &c : cases) {
        // Only ONE is damaged. TWO is there to bound the chains and to show that a file after the
        // repair still reads correctly.
        std::vector<cbm_file> files = {cbm_test_file("ONE", 0x0801, 200), cbm_test_file("TWO", 0xC000, 120)};
        files[0].faults.flips.push_back({c.copy, c.byte, 2, true});
        files[0].faults.noise_after = 300;
        bytes image = cbm_track_to_tap(cbm_encode_files(files, {}), 1);

        scratch_dir dir;
        std::string tape = dir.write("tools-faulty.tap", image);
        std::vector<report_entry> rows = tools_rows_of_scan(tools_scan(image));
        repair_state_record state;
        repair_analyze(rows, state);
        // One flipped copy must give exactly one pair; with none there would be nothing to write,
        // so the case stops here.
        ASSERT_EQ(state.fixable_count, 1) << c.what;
        ASSERT_EQ(repair_write(rows, state, tape, dir.path()).status, repair_status::done) << c.what;

        std::optional<bytes> repaired = dir.read("repaired_tools-faulty.tap");
        ASSERT_TRUE(repaired) << c.what;
        // Setting the size field again must change nothing, which proves that the writer has
        // already stored the right size.
        EXPECT_EQ(*repaired, with_size_field(*repaired)) << c.what;
        std::vector<cbm_tape_entry> entries = tools_scan(*repaired);
        EXPECT_EQ(tools_kinds(entries), c.kinds) << c.what;
        int copies = 0;
        for (const cbm_tape_entry &e : entries) {
            if (e.kind != cbm_entry_kind::header && e.kind != cbm_entry_kind::data)
                continue;
            ++copies;
            EXPECT_TRUE(e.checkbyte_ok()) << c.what << " at " << e.offset;
            EXPECT_EQ(e.read_errors, 0u) << c.what;
            if (e.kind == cbm_entry_kind::data && e.name == "ONE") {
                // Compares the bytes themselves, as a matching checkbyte does not prove that the
                // data is the original. The first two bytes of a PRG are its load address and are
                // not part of the data block.
                EXPECT_EQ(e.block, bytes(files[0].prg.begin() + 2, files[0].prg.end())) << c.what;
            }
        }
        // Two files with two header and two data copies each make eight; without this count a lost
        // copy would go unnoticed by the loop.
        EXPECT_EQ(copies, 8) << c.what;
    }
}

}  // namespace
