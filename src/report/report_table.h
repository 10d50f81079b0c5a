// A report's entries held compactly while the window fills its list from them, and what the
// window needs of them besides the list: the type counts, the layout bar's coloured stretches
// and the texts its columns are sized to. All of it is made from the report file away from the
// display (on a worker for a large report); the file is read in chunks, never whole.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "report/layout_bar.h"
#include "report/report_entry.h"
#include "report/report_parse.h"

// The entries of one report as file_list_store holds them: numbers limited to the range of int,
// texts in UTF-8 and cut at a NUL byte, a text that repeats kept once. A million entries take
// about 80 MB here, where a vector of report_entry would take several times as much.
class report_table {
public:
    // Appends e, its texts made UTF-8 as report_entry_texts_to_utf8 makes them.
    void append(const report_entry &e);
    std::size_t size() const { return size_; }

    // The number of column n.column (n one of entry_number_columns) of row, as the store holds it.
    int number(std::size_t row, std::size_t n) const { return at(row).numbers[n]; }
    // The text of column t.column (t one of entry_text_columns) of row; null when unset.
    const char *text(std::size_t row, std::size_t t) const
    {
        const std::uint32_t id = at(row).texts[t];
        return id ? (*texts_)[id - 1].c_str() : nullptr;
    }
    double start_fraction(std::size_t row) const { return at(row).start_fraction; }
    double end_fraction(std::size_t row) const { return at(row).end_fraction; }
    bool first_copy(std::size_t row) const { return at(row).first_copy; }
    // The kind, as the store's type text tells it.
    entry_kind kind(std::size_t row) const { return at(row).kind; }

    // Row as plain data, as report_entry_from_row would read it from the store.
    report_entry entry(std::size_t row) const;

    // Every text the table keeps; a text's id is its place in them plus one.
    std::shared_ptr<const std::vector<std::string>> text_pool() const { return texts_; }
    // The ids of the texts of text column t, each once; 0 among them when a row has no text.
    std::vector<std::uint32_t> distinct_text_ids(std::size_t t) const;

    // Entries per type text (unset counted under the empty text), in order of first appearance.
    std::vector<std::pair<std::string, int>> type_counts() const;

    // Drops what only appending needs.
    void seal();

    // The place of column in entry_text_columns.
    static constexpr std::size_t text_slot(file_list_column column)
    {
        std::size_t t = 0;
        while (t < std::size(entry_text_columns) && entry_text_columns[t].column != column)
            ++t;
        return t;
    }

private:
    static constexpr std::size_t number_count = std::size(entry_number_columns);
    static constexpr std::size_t text_count = std::size(entry_text_columns);
    struct row {
        std::int32_t numbers[number_count];  // by entry_number_columns
        std::uint32_t texts[text_count];     // by entry_text_columns: 0 unset, else a place in texts_ + 1
        double start_fraction;
        double end_fraction;
        bool first_copy;
        entry_kind kind;
    };
    // Rows come in blocks, so a growing table never copies what it holds.
    static constexpr std::size_t block_shift = 14;
    static constexpr std::size_t block_rows = std::size_t{1} << block_shift;

    const row &at(std::size_t i) const { return blocks_[i >> block_shift][i & (block_rows - 1)]; }
    std::uint32_t text_id(std::size_t t, const std::optional<std::string> &text);

    std::vector<std::unique_ptr<row[]>> blocks_;
    std::size_t size_ = 0;
    std::shared_ptr<std::vector<std::string>> texts_ = std::make_shared<std::vector<std::string>>();
    // The texts a column had last, as the report wrote them, and their ids: a column's texts
    // either repeat a few values (types, checkbytes) or differ from row to row (names, CRCs),
    // so a few kept are as good as a look-up of every text there was, at a fraction of its cost.
    struct recent_text {
        std::string text;
        std::uint32_t id = 0;
    };
    static constexpr std::size_t recent_count = 8;
    std::array<std::array<recent_text, recent_count>, text_count> recent_{};
    std::array<std::size_t, text_count> recent_next_{};
};

// The texts the list views of a report's entries show, each distinct text of a column about
// once: what sizing the columns needs, in less room than the entries whenever texts repeat.
// Used on one thread at a time: a number column is sorted the first time its texts are asked for.
class entry_column_texts {
public:
    entry_column_texts() = default;
    explicit entry_column_texts(const std::vector<report_entry> &entries);
    explicit entry_column_texts(const report_table &table);

    // How many entries there are.
    std::size_t rows() const { return rows_; }
    // The texts of column as report_column_texts gives them, repeats mostly left out, in no
    // particular order.
    std::vector<std::string> texts(file_list_column column) const;
    // Whether an entry's coverage bar shows value (0 to 100).
    bool coverage_shown(int value) const
    {
        return value >= 0 && value <= 100 && coverages_[static_cast<std::size_t>(value)];
    }
    // Leaves out the repeats of every number column now rather than when its texts are asked for.
    void make_distinct();

private:
    void make_distinct(file_list_column column) const;

    std::size_t rows_ = 0;
    mutable std::array<std::vector<int>, file_list_column_count> numbers_;  // a number column's values
    mutable std::array<bool, file_list_column_count> numbers_distinct_{};  // sorted, repeats gone
    std::shared_ptr<const std::vector<std::string>> pool_;  // the texts, by id - 1
    std::array<std::vector<std::uint32_t>, file_list_column_count> text_ids_;  // a text column's ids, 0: none
    std::array<bool, 101> coverages_{};
};

// Everything the window shows of one report file besides its plain text.
struct report_load_result {
    bool read = false;  // the file could be read
    report_summary summary;
    report_table table;
    std::vector<std::pair<std::string, int>> type_counts;
    std::vector<bar_item> bar_items;  // only the entries the bar paints yellow or red
    std::shared_ptr<const entry_column_texts> column_texts = std::make_shared<const entry_column_texts>();
};

// Reads the report at path. The summary starts from earlier (a report without a tape name or
// test lines keeps those values). progress, when given, gets the bytes read and the file's
// size as the reading goes on and stops it by returning false (read is then false).
report_load_result report_load(const std::string &path, const report_summary &earlier,
                               const std::function<bool(std::uint64_t, std::uint64_t)> &progress = {});
