// A report's entries held compactly, the texts its columns are sized to, and the reading of a
// report file into all the window shows of it.
#include "report/report_table.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "scratch_dir.h"

namespace {

std::string with_header(const std::string &entries, const char *size = "1000")
{
    return std::string("TAP Name    : T.TAP\nTAP Size    : ") + size +
           "\nChecksum test     : FAIL\nRead test         : OK\n" + entries;
}

report_table table_of(const std::string &text)
{
    std::vector<report_entry> entries;
    report_summary summary;
    report_parse_text(text, entries, summary);
    report_table table;
    for (const report_entry &e : entries)
        table.append(e);
    table.seal();
    return table;
}

// The rows hold what file_list_store holds: UTF-8 texts cut at a NUL, numbers within an int,
// the kind told by the text kept.
TEST(report_table, rows_hold_what_the_store_holds)
{
    const std::string text = with_header(std::string("File Type: UNRECOGNIZED\0TAIL\n", 29) +
                                         "Location: $0 -> $0 -> $0 -> $7FFFFFFF\n"
                                         "File Type: C64 ROM-TAPE DATA\nFile Name: CAF\xc9\nCRC32: 00FF\n"
                                         " - File ID : FIRST\nLocation: $200 -> $210 -> $300 -> $100\n"
                                         "Checkbyte Actual/Expected: $01/$02 FAIL\nRead Errors: 3\n"
                                         "File Type: PAUSE\n");
    const report_table table = table_of(text);
    ASSERT_EQ(table.size(), 3u);

    const report_entry first = table.entry(0);
    EXPECT_EQ(first.type_descriptor, "UNRECOGNIZED");  // the store stops at the NUL
    EXPECT_EQ(first.kind, entry_kind::unrecognized);
    EXPECT_EQ(first.end_offset, INT_MAX);
    EXPECT_EQ(first.pulses, INT_MAX);  // one more than an int holds
    EXPECT_FALSE(first.file_name.has_value());

    const report_entry second = table.entry(1);
    EXPECT_EQ(second.index, 2);
    EXPECT_EQ(second.file_name, "CAF\xc3\x89");
    EXPECT_EQ(second.crc32, "00FF");
    EXPECT_EQ(second.checkbyte, "FAIL");
    EXPECT_EQ(second.read_errors, "3");
    EXPECT_TRUE(second.first_copy);
    EXPECT_EQ(second.offset, 0x200);
    EXPECT_EQ(second.data_start, 0x210);
    EXPECT_EQ(second.data_end, 0x300);
    EXPECT_EQ(second.pulses, 0x100 - 0x200 + 1);  // an end before the start, as the report has it
    EXPECT_DOUBLE_EQ(second.start_fraction, 512.0 / 980.0);
    EXPECT_DOUBLE_EQ(second.end_fraction, 256.0 / 980.0);
    EXPECT_EQ(second.kind, entry_kind::rom_data);

    const report_entry third = table.entry(2);
    EXPECT_EQ(third.kind, entry_kind::pause);
    EXPECT_EQ(third.pulses, 0);
    EXPECT_FALSE(third.first_copy);
    EXPECT_FALSE(third.checkbyte.has_value());
}

TEST(report_table, types_are_counted_by_the_text_the_list_shows)
{
    std::string entries;
    // More distinct types than the table remembers from row to row, in turn, many times over.
    for (int round = 0; round < 50; ++round)
        for (int t = 0; t < 12; ++t)
            entries += "File Type: TYPE " + std::to_string(t) + "\n";
    // The same text once as ISO-8859-1 and once as UTF-8; and one without a type.
    entries += "File Type: CAF\xc9\nFile Type: CAF\xc3\x89\nFile Type: \n";
    const report_table table = table_of(with_header(entries));

    std::vector<std::pair<std::string, int>> expected;
    for (int t = 0; t < 12; ++t)
        expected.emplace_back("TYPE " + std::to_string(t), 50);
    expected.emplace_back("CAF\xc3\x89", 2);
    expected.emplace_back("", 1);
    EXPECT_EQ(table.type_counts(), expected);
    EXPECT_EQ(table.entry(7).type_descriptor, "TYPE 7");
    EXPECT_EQ(table.entry(12 * 50 + 2).type_descriptor, std::nullopt);
}

// The texts a column is sized to are the texts the list shows in it, whichever way they are
// gathered: from the entries or from the table.
TEST(report_table, column_texts_are_the_texts_the_list_shows)
{
    std::string entries;
    for (int i = 0; i < 300; ++i)
        entries += "File Type: " + std::string(i % 3 ? "PAUSE" : "C64 ROM-TAPE DATA") + "\nLocation: $" +
                   std::to_string(20 + i * 3) + " -> $0 -> $0 -> $" + std::to_string(22 + i * 3 + i % 7) +
                   "\nFile Name: N" + std::to_string(i % 40) + (i % 5 ? "\nCheckbyte Actual/Expected: OK\n" : "\n");
    const report_table table = table_of(with_header(entries));
    std::vector<report_entry> rows;
    for (std::size_t i = 0; i < table.size(); ++i)
        rows.push_back(table.entry(i));

    const entry_column_texts from_rows(rows);
    const entry_column_texts from_table(table);
    entry_column_texts made_distinct(table);
    made_distinct.make_distinct();
    for (int column = 0; column < file_list_column_count; ++column) {
        const std::vector<std::string> shown = report_column_texts(rows, static_cast<file_list_column>(column));
        const std::set<std::string> expected(shown.begin(), shown.end());
        const entry_column_texts *all[] = {&from_rows, &from_table, &made_distinct};
        for (const entry_column_texts *texts : all) {
            const std::vector<std::string> got = texts->texts(static_cast<file_list_column>(column));
            EXPECT_EQ(std::set<std::string>(got.begin(), got.end()), expected) << "column " << column;
            EXPECT_EQ(got.size(), expected.size()) << "column " << column << ": each text once";
        }
    }
    for (int value = 0; value <= 100; ++value) {
        const bool shown = std::any_of(rows.begin(), rows.end(), [value](const report_entry &e) {
            return entry_coverage_shown(e.coverage) == value;
        });
        EXPECT_EQ(from_table.coverage_shown(value), shown) << value;
        EXPECT_EQ(from_rows.coverage_shown(value), shown) << value;
    }
    EXPECT_EQ(from_table.rows(), 300u);
    EXPECT_TRUE(entry_column_texts().texts(col_index).empty());
}

TEST(report_table, a_report_file_gives_everything_the_window_shows_of_it)
{
    scratch_dir folder("report-table");
    const std::string path = folder.file("dvreport.txt");
    std::ofstream(path, std::ios::binary) << with_header(
        "File Type: C64 ROM-TAPE HEADER\nLocation: $14 -> $20 -> $100 -> $1F3\nCheckbyte Actual/Expected: OK\n"
        "File Type: UNRECOGNIZED\nLocation: $1F4 -> $0 -> $0 -> $2FF\n"
        "File Type: C64 ROM-TAPE DATA\nLocation: $300 -> $310 -> $380 -> $3E7\nRead Errors: 1\n");
    report_summary earlier;
    earlier.tape_name = "EARLIER.TAP";
    const report_load_result loaded = report_load(path, earlier);
    ASSERT_TRUE(loaded.read);
    EXPECT_EQ(loaded.summary.tape_name, "T.TAP");
    EXPECT_EQ(loaded.summary.data_size, 980);
    EXPECT_FALSE(loaded.summary.checkbyte_test_passed);
    EXPECT_TRUE(loaded.summary.read_test_passed);
    EXPECT_EQ(loaded.table.size(), 3u);
    EXPECT_EQ(loaded.type_counts.size(), 3u);
    // The bar keeps the entries it paints in a colour of their own: the unrecognised stretch
    // and the copy with read errors.
    ASSERT_EQ(loaded.bar_items.size(), 2u);
    EXPECT_TRUE(loaded.bar_items[0].red);
    EXPECT_DOUBLE_EQ(loaded.bar_items[0].start_fraction, 500.0 / 980.0);
    EXPECT_TRUE(loaded.bar_items[1].yellow);
    EXPECT_FALSE(loaded.bar_items[1].red);
    EXPECT_EQ(loaded.column_texts->rows(), 3u);

    // A report without the header's lines keeps the earlier values of those.
    std::ofstream(path, std::ios::binary) << "Read test         : OK\nFile Type: PAUSE\n";
    const report_load_result bare = report_load(path, earlier);
    EXPECT_EQ(bare.summary.tape_name, "EARLIER.TAP");
    EXPECT_EQ(bare.summary.data_size, 0);

    // No report: nothing of the earlier one either.
    const report_load_result missing = report_load(folder.file("none.txt"), earlier);
    EXPECT_FALSE(missing.read);
    EXPECT_FALSE(missing.summary.tape_name.has_value());
    EXPECT_EQ(missing.table.size(), 0u);
    EXPECT_EQ(missing.column_texts->rows(), 0u);
}

}  // namespace
