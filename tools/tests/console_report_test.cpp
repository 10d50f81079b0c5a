// The stand-in's report as the front end reads it: keys, Location positions, faulty copies,
// PRG files taken from the healthy copies, and the batch report.
#include "console_report.h"

#include "codec/cbm_rom_encode.h"
#include "codec/cbm_rom_format.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

namespace
{

// Builds a program of length bytes behind its load address, low byte first. With load 0x0801 and
// the default seed the bytes are 0x01, 0x08, 3, 14, 25 and so on, wrapping at 256: the byte for i
// = 23 is 253 + 3 and becomes 0.
cbm_file make_file(const std::string &name, std::uint16_t load, std::size_t length, std::uint8_t seed = 3)
{
    cbm_file file;
    file.name = name;
    file.prg = {static_cast<std::uint8_t>(load), static_cast<std::uint8_t>(load >> 8)};
    for (std::size_t i = 0; i < length; ++i)
        file.prg.push_back(static_cast<std::uint8_t>(i * 11 + seed));
    return file;
}

// Keeps the image together with its scan, because the tests use the offsets of the scan to look up
// bytes in the image.
struct scanned {
    std::vector<std::uint8_t> image;
    console_scan scan;
};

// Takes the files through the same steps as a real tape: encoded to pulses, written as a TAP
// image, then scanned from its bytes. The encoder puts in the faults that each file carries.
scanned scan_files(const std::vector<cbm_file> &files, std::uint8_t version = 1)
{
    scanned s;
    s.image = cbm_track_to_tap(cbm_encode_files(files, {}), version);
    // The header has to be parsed before the scan of the entries, which takes it as an argument.
    tape_header_parse(s.image, s.scan.header);
    s.scan.tape_name = "test.tap";
    s.scan.file_size = s.image.size();
    s.scan.entries = console_scan_entries(s.image, s.scan.header, {}, true);
    return s;
}

// A report entry read back with the keys and formats the front end uses.
struct read_entry {
    std::string type;
    // The four numbers of the Location line: start of the entry, start of its data, end of its
    // data and the last offset of the entry, which still belongs to it.
    unsigned p[4] = {};
    // How many of the four numbers could be read; only 4 means a complete line.
    int locations = 0;
    std::string load, end;
    std::string name;
    // Either OK or FAIL, and empty when the entry has no such line. The copy in file_id works the
    // same way, so it stays empty for a pause.
    std::string checkbyte;
    std::string read_errors;
    std::string crc;
    std::string file_id;
};

struct read_report {
    std::string tape_name;
    long size = 0;
    std::string checksum_line;
    std::string read_line;
    std::vector<read_entry> entries;
};

bool starts(const std::string &line, const char *key)
{
    return line.rfind(key, 0) == 0;
}

// Reads in two stages. Up to the read test line the keys fill the summary; after it each File Type
// line opens an entry, and the lines that follow fill the entry opened last.
read_report read_back(const std::string &text)
{
    read_report r;
    std::istringstream in(text);
    std::string line;
    bool header = true;
    while (std::getline(in, line)) {
        if (header) {
            if (starts(line, "TAP Name    : "))
                r.tape_name = line.substr(14);
            else if (starts(line, "TAP Size    : "))
                r.size = std::stol(line.substr(14));
            else if (starts(line, "Checksum test     : "))
                r.checksum_line = line;
            else if (starts(line, "Read test         : ")) {
                r.read_line = line;
                // The read test line closes the summary, so a summary key coming after it would
                // not be picked up.
                header = false;
            }
            continue;
        }
        if (starts(line, "File Type: ")) {
            r.entries.emplace_back();
            r.entries.back().type = line.substr(11);
            continue;
        }
        // There is no entry yet to fill, and back() on an empty vector is undefined.
        if (r.entries.empty())
            continue;
        read_entry &e = r.entries.back();
        if (starts(line, "Location: ")) {
            // Ten characters are skipped for the key. sscanf stops at the first part that does not
            // fit, so its result tells how far the line kept to the format.
            e.locations = std::sscanf(line.c_str() + 10, "$%x -> $%x -> $%x -> $%x", &e.p[0], &e.p[1],
                                      &e.p[2], &e.p[3]);
        } else if (starts(line, "LA: ")) {
            char load[16] = {}, end[16] = {};
            int size = 0;
            // Two values are enough, so the size may be missing. At most 15 characters are read
            // into each array of 16, which leaves room for the closing zero, and the dollar sign
            // is not stored.
            if (std::sscanf(line.c_str() + 4, "$%15s  EA: $%15s  SZ: %d", load, end, &size) >= 2) {
                e.load = load;
                e.end = end;
            }
        } else if (starts(line, "File Name: ")) {
            e.name = line.substr(11);
        } else if (starts(line, "Checkbyte Actual/Expected: ")) {
            e.checkbyte = line.find("FAIL") != std::string::npos ? "FAIL" : "OK";
        } else if (starts(line, "Read Errors: ")) {
            e.read_errors = line.substr(13);
        } else if (starts(line, "CRC32: ")) {
            e.crc = line.substr(7);
        } else if (starts(line, " - File ID : ")) {
            e.file_id = line.find("FIRST") != std::string::npos ? "FIRST" : "REPEAT";
        }
    }
    return r;
}

} // namespace

TEST(console_report, keys_and_locations_as_the_front_end_reads_them)
{
    const scanned s = scan_files({make_file("HELLO", 0x0801, 64)});
    const read_report r = read_back(console_report_text(s.scan));
    EXPECT_EQ(r.tape_name, "test.tap");
    EXPECT_EQ(r.size, static_cast<long>(s.image.size()));
    EXPECT_EQ(r.checksum_line, "Checksum test     : PASS");
    EXPECT_EQ(r.read_line, "Read test         : PASS");
    ASSERT_EQ(r.entries.size(), 6u);
    const char *types[] = {"C64 ROM-TAPE HEADER", "C64 ROM-TAPE HEADER", "PAUSE",
                           "C64 ROM-TAPE DATA",   "C64 ROM-TAPE DATA",   "PAUSE"};
    const char *ids[] = {"FIRST", "REPEAT", "", "FIRST", "REPEAT", ""};
    // The first entry starts right after the 20 bytes of the image header.
    unsigned next = 20;
    for (std::size_t i = 0; i < r.entries.size(); ++i) {
        const read_entry &e = r.entries[i];
        EXPECT_EQ(e.type, types[i]);
        EXPECT_EQ(e.file_id, ids[i]) << i;
        ASSERT_EQ(e.locations, 4) << i;
        EXPECT_EQ(e.p[0], next) << "entries follow each other, entry " << i;
        // The fourth position is inclusive, so the next entry has to start one byte after it.
        next = e.p[3] + 1;
        if (e.type.rfind("C64 ROM-TAPE", 0) != 0) {
            EXPECT_EQ(e.p[1], 0u);
            continue;
        }
        EXPECT_EQ(e.load, "0801");
        // The end address is the first one after the program: $0801 plus 64 bytes is $0841.
        EXPECT_EQ(e.end, "0841");
        EXPECT_EQ(e.name, "HELLO");
        EXPECT_EQ(e.checkbyte, "OK");
        EXPECT_EQ(e.read_errors, "0");
        EXPECT_EQ(e.crc.size(), 8u);
        // The repair tool copies data_end - data_start + 20 bytes (data and checkbyte) and
        // writes the end-of-data marker 0x56 0x30 itself.
        const std::size_t block = e.type == "C64 ROM-TAPE HEADER" ? 192 : 64;
        // A byte on tape takes 20 pulses, stored here as one image byte each. For the data block
        // data_end - data_start is 64 * 20 = 1280, and the checkbyte brings it to 1300, so
        // data_end is the first pulse of the checkbyte.
        EXPECT_EQ(e.p[2] - e.p[1] + 20, (block + 1) * 20) << i;
        EXPECT_EQ(s.image[e.p[2] + 20], cbm_pulse_long) << i;
        EXPECT_EQ(s.image[e.p[2] + 21], cbm_pulse_short) << i;
        // A FIRST copy ends with its end-of-data marker, a REPEAT copy with the 78 short
        // pulses after it.
        const unsigned expected_end = e.p[2] + 21 + (e.file_id == "REPEAT" ? cbm_trailer_after_repeat : 0);
        EXPECT_EQ(e.p[3], expected_end) << i;
    }
    // The last entry ends with the last byte of the image, so together the entries cover it
    // without a gap.
    EXPECT_EQ(next, s.image.size());
}

TEST(console_report, faulty_copies_fail_their_checkbyte_line)
{
    struct row {
        const char *what;
        std::vector<cbm_bit_flip> flips;
        const char *first;
        const char *repeat;
        const char *checksum_line;
    };
    // One faulty copy is enough to fail the checksum line of the tape, even when its twin is
    // healthy.
    const row rows[] = {
        {"healthy", {}, "OK", "OK", "Checksum test     : PASS"},
        {"faulty FIRST", {{cbm_copy::data_first, 3, 1}}, "FAIL", "OK", "Checksum test     : FAIL"},
        {"faulty REPEAT", {{cbm_copy::data_repeat, 3, 1}}, "OK", "FAIL", "Checksum test     : FAIL"},
        {"both faulty",
         {{cbm_copy::data_first, 3, 1}, {cbm_copy::data_repeat, 9, 4}},
         "FAIL",
         "FAIL",
         "Checksum test     : FAIL"},
    };
    for (const row &r : rows) {
        std::vector<cbm_file> files = {make_file("GAME", 0x1000, 40)};
        files[0].faults.flips = r.flips;
        files[0].file_type = cbm_type_absolute;
        const read_report report = read_back(console_report_text(scan_files(files).scan));
        // The six entries are two header copies, a pause, two data copies and a pause, so the data
        // copies checked below are entries 3 and 4.
        ASSERT_EQ(report.entries.size(), 6u) << r.what;
        EXPECT_EQ(report.checksum_line, r.checksum_line) << r.what;
        EXPECT_EQ(report.entries[3].checkbyte, r.first) << r.what;
        EXPECT_EQ(report.entries[4].checkbyte, r.repeat) << r.what;
        // Both copies keep the addresses the repair tool pairs them by.
        EXPECT_EQ(report.entries[3].load, report.entries[4].load) << r.what;
        EXPECT_EQ(report.entries[3].end, report.entries[4].end) << r.what;
    }
}

TEST(console_report, unrecognized_stretch_and_read_errors_fail_the_read_test)
{
    std::vector<cbm_file> files = {make_file("A", 0x0801, 30), make_file("B", 0x0801, 30)};
    files[0].faults.noise_after = 100;
    // The false in last place makes this flip count as a read error, which the last check of this
    // test looks for.
    files[1].faults.flips = {{cbm_copy::data_first, 2, 2, false}};
    const read_report r = read_back(console_report_text(scan_files(files, 0).scan));
    EXPECT_EQ(r.read_line, "Read test         : FAIL");
    bool unrecognized = false;
    for (const read_entry &e : r.entries)
        unrecognized |= e.type == "UNRECOGNIZED" && e.locations == 4 && e.p[3] - e.p[0] + 1 == 100;
    EXPECT_TRUE(unrecognized);
    // The tape ends with the FIRST copy, the REPEAT copy and a pause, so counting three from the
    // end finds the faulty copy of B however many entries the noise adds in front.
    EXPECT_EQ(r.entries[r.entries.size() - 3].read_errors, "1");
}

TEST(console_prg, one_file_per_saved_program_from_a_healthy_copy)
{
    struct row {
        const char *what;
        std::vector<cbm_bit_flip> flips;
        std::size_t files;
    };
    // With both copies faulty no file is written, although the faults lie in different bytes: the
    // two copies are not combined into one program.
    const row rows[] = {
        {"healthy", {}, 1},
        {"faulty FIRST", {{cbm_copy::data_first, 0, 0}}, 1},
        {"faulty REPEAT", {{cbm_copy::data_repeat, 0, 0}}, 1},
        {"both faulty", {{cbm_copy::data_first, 0, 0}, {cbm_copy::data_repeat, 1, 0}}, 0},
    };
    for (const row &r : rows) {
        std::vector<cbm_file> files = {make_file("P", 0xC000, 50)};
        files[0].faults.flips = r.flips;
        const auto prgs = console_prg_files(scan_files(files).scan.entries);
        ASSERT_EQ(prgs.size(), r.files) << r.what;
        if (r.files) {
            EXPECT_EQ(prgs[0].load_address, 0xC000);
            // The extracted bytes leave out the load address, which is held apart, so the
            // comparison starts after the first two bytes of the PRG.
            EXPECT_EQ(prgs[0].bytes, std::vector<std::uint8_t>(files[0].prg.begin() + 2, files[0].prg.end()));
        }
    }
    // A file saved without a REPEAT copy still gives its program.
    std::vector<cbm_file> single = {make_file("S", 0x0801, 10)};
    single[0].faults.no_repeat = true;
    EXPECT_EQ(console_prg_files(scan_files(single).scan.entries).size(), 1u);
}

TEST(console_prg, unite_joins_files_that_follow_on)
{
    // LOW ends at $1000 + $100 = $1100, exactly where HIGH begins, so they join into $180 bytes
    // under the name and address of LOW. ELSE begins far behind the end at $1180 and stays alone.
    const std::vector<cbm_file> files = {make_file("LOW", 0x1000, 0x100), make_file("HIGH", 0x1100, 0x80),
                                         make_file("ELSE", 0x4000, 0x10)};
    const auto prgs = console_prg_files(scan_files(files).scan.entries);
    ASSERT_EQ(prgs.size(), 3u);
    const auto united = console_prg_unite(prgs);
    ASSERT_EQ(united.size(), 2u);
    EXPECT_EQ(united[0].name, "LOW");
    EXPECT_EQ(united[0].load_address, 0x1000);
    EXPECT_EQ(united[0].bytes.size(), 0x180u);
    EXPECT_EQ(united[1].load_address, 0x4000);
}

TEST(console_prg, file_names_stay_in_the_folder_and_do_not_collide)
{
    // The set remembers the names given out so far, which is why the same tape name gets a number
    // the second time.
    std::set<std::string> used;
    EXPECT_EQ(console_prg_file_name("HELLO", used), "HELLO.prg");
    EXPECT_EQ(console_prg_file_name("HELLO", used), "HELLO (2).prg");
    // Dots and slashes turn into underscores, so a name from a tape cannot lead out of the folder.
    EXPECT_EQ(console_prg_file_name("../ETC/X", used), "___ETC_X.prg");
    EXPECT_EQ(console_prg_file_name("", used), "NONAME.prg");
    // The literal is split because a B right after \x93 would be read as another hex digit. The
    // trailing spaces are dropped from the name.
    EXPECT_EQ(console_prg_file_name("A\x93"
                                    "B  ",
                                    used),
              "A_B.prg");
}

TEST(console_report, file_names_are_written_in_iso_8859_1)
{
    EXPECT_EQ(console_report_file_name("plain.tap"), "plain.tap");
    // The two UTF-8 bytes C3 A4 stand for U+00E4, which ISO 8859-1 writes as the single byte E4.
    EXPECT_EQ(console_report_file_name("spiel-\xC3\xA4.tap"), "spiel-\xE4.tap");
    // These three bytes are one character, U+20AC, which lies beyond the 256 that ISO 8859-1 can
    // write, so a single question mark replaces them.
    EXPECT_EQ(console_report_file_name("\xE2\x82\xAC.tap"), "?.tap");
}

TEST(console_batch, one_line_per_tape_sorted_by_name_or_crc)
{
    std::vector<console_batch_row> rows(3);
    // The checksums run against the order of the names, so the two ways of sorting give different
    // results.
    rows[0] = {"a.tap", true, 0x30000000, 1, 4, true, true};
    rows[1] = {"b.tap", false};
    rows[2] = {"sub/c.dmp", true, 0x10000000, 2, 8, false, true};
    const std::string by_name = console_batch_text("/t", rows, false);
    EXPECT_LT(by_name.find("a.tap"), by_name.find("sub/c.dmp"));
    EXPECT_NE(by_name.find("b.tap (not a TAP or DMP image)"), std::string::npos);
    const std::string by_crc = console_batch_text("/t", rows, true);
    EXPECT_LT(by_crc.find("10000000"), by_crc.find("30000000"));
    EXPECT_NE(by_crc.find("10000000  2      8       FAIL      PASS  sub/c.dmp"), std::string::npos);
}

// The repair tool replaces a faulty copy from its data start to its end by the twin's
// data_end - data_start + 20 bytes, the end-of-data marker 0x56 0x30 and, when the twin is
// the FIRST copy, 78 short pulses: with the stand-in's positions that gives a healthy tape.
TEST(console_report, locations_let_the_repair_tool_heal_a_copy)
{
    // Heals in both directions, because the end of a copy differs between FIRST and REPEAT.
    for (const cbm_copy faulty : {cbm_copy::data_first, cbm_copy::data_repeat}) {
        std::vector<cbm_file> files = {make_file("FIX", 0x0801, 80)};
        const scanned healthy = scan_files(files);
        files[0].faults.flips = {{faulty, 7, 5}};
        const scanned damaged = scan_files(files);
        const auto &entries = damaged.scan.entries;
        ASSERT_EQ(entries.size(), 6u);
        const cbm_tape_entry &first = entries[3];
        const cbm_tape_entry &repeat = entries[4];
        const cbm_tape_entry &bad = faulty == cbm_copy::data_first ? first : repeat;
        const cbm_tape_entry &good = faulty == cbm_copy::data_first ? repeat : first;
        // Makes sure that the flip hit the copy that is about to be replaced.
        ASSERT_FALSE(bad.checkbyte_ok());

        const std::vector<std::uint8_t> &src = damaged.image;
        std::vector<std::uint8_t> out(src.begin(), src.begin() + bad.data_start);
        // The 20 added to data_end take in the checkbyte: for 80 data bytes this copies 81 * 20 =
        // 1620 pulses.
        out.insert(out.end(), src.begin() + good.data_start, src.begin() + good.data_end + 20);
        out.push_back(0x56);
        out.push_back(0x30);
        // A healthy FIRST copy means that a REPEAT copy is being rebuilt, and only that one ends
        // with the short pulses after its marker.
        if (good.first_copy)
            out.insert(out.end(), 78, 0x30);
        // end_offset is the last byte of the faulty copy, so the untouched rest starts one after
        // it.
        out.insert(out.end(), src.begin() + bad.end_offset + 1, src.end());

        // The whole image must match the tape made without the fault, so one pulse too many or too
        // few would show.
        EXPECT_EQ(out, healthy.image);
    }
}
