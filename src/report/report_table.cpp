// A report's entries held compactly, and the reading of a report file into them.
#include "report/report_table.h"

#include <algorithm>
#include <string>
#include <unordered_map>
#include <unordered_set>

#include "common/text_encoding.h"

namespace {

// A report of more entries than this has its column texts made distinct as it is read.
constexpr std::size_t distinct_at_once_rows = 100000;

}  // namespace

// The row arrays take their sizes from the two column tables, but entry() names the seven numbers
// one by one. A number column added to the table would fit in a row and be lost on the way back,
// so the build stops here until entry() is extended too.
static_assert(std::size(entry_number_columns) == 7 && std::size(entry_text_columns) == 7,
              "a table row has a place for every number and text column");

// Gives the id that stands for text in a row: 0 when unset, else its place in texts_ plus one.
// Only the last few texts of the same column are searched, so a text that returns after eight
// newer ones, or that also stands in another column, gets a second id. Equal ids mean equal texts,
// but different ids don't mean different texts.
std::uint32_t report_table::text_id(std::size_t t, const std::optional<std::string> &text)
{
    if (!text)
        return 0;
    // The comparison is with the text as the report wrote it, so a repeat costs no conversion.
    // Slots still unused have id 0 and must be skipped, or an empty text would match one and come
    // back as unset.
    for (const recent_text &r : recent_[t])
        if (r.id && r.text == *text)
            return r.id;
    // The store keeps a text up to its first NUL.
    std::string utf8 = text_latin1_to_utf8(*text);
    // Without a NUL, find gives npos, the largest size there is, and min keeps the whole text.
    utf8.resize(std::min(utf8.size(), utf8.find('\0')));
    texts_->push_back(std::move(utf8));
    // The slots form a ring: the ninth new text overwrites the first. A hit doesn't move a text
    // forward, so even a frequent one is dropped in its turn and then kept again under a new id.
    recent_text &slot = recent_[t][recent_next_[t]];
    recent_next_[t] = (recent_next_[t] + 1) % recent_count;
    slot.text = *text;
    // The size is taken after the push, so the first text gets id 1 and 0 stays free for unset.
    slot.id = static_cast<std::uint32_t>(texts_->size());
    return slot.id;
}

void report_table::append(const report_entry &e)
{
    // True for rows 0, 16384, 32768 and so on, when the last block is full or there is none yet.
    // Row 20000 then lies in block 1 at place 3616, which is where at() looks for it.
    if ((size_ & (block_rows - 1)) == 0)
        blocks_.push_back(std::make_unique<row[]>(block_rows));
    row &r = blocks_.back()[size_ & (block_rows - 1)];
    for (std::size_t n = 0; n < number_count; ++n)
        r.numbers[n] = entry_number_columns[n].stored(e);
    for (std::size_t t = 0; t < text_count; ++t)
        r.texts[t] = text_id(t, e.*entry_text_columns[t].field);
    r.start_fraction = e.start_fraction;
    r.end_fraction = e.end_fraction;
    r.first_copy = e.first_copy;
    // The type text the store holds tells the kind, as it does for every row read back.
    const std::uint32_t type = r.texts[text_slot(col_type_descriptor)];
    r.kind = type ? entry_kind_of(std::string_view((*texts_)[type - 1])) : entry_kind::other;
    // Raised last, since the block and the place within it are both worked out from the old size.
    ++size_;
}

// Undoes append: an id of 0 leaves the field unset, while a text that was set but empty has an id
// of its own and comes back set. The numbers are taken by fixed place, which the assertion below
// ties to the column table.
report_entry report_table::entry(std::size_t i) const
{
    const row &r = at(i);
    report_entry e;
    e.index = r.numbers[0];
    e.coverage = r.numbers[1];
    e.offset = r.numbers[2];
    e.data_start = r.numbers[3];
    e.data_end = r.numbers[4];
    e.end_offset = r.numbers[5];
    e.pulses = r.numbers[6];
    for (std::size_t t = 0; t < text_count; ++t)
        if (r.texts[t])
            e.*entry_text_columns[t].field = (*texts_)[r.texts[t] - 1];
    e.kind = r.kind;
    e.start_fraction = r.start_fraction;
    e.end_fraction = r.end_fraction;
    e.first_copy = r.first_copy;
    return e;
}

static_assert(entry_number_columns[0].column == col_index && entry_number_columns[1].column == col_coverage &&
                  entry_number_columns[2].column == col_offset &&
                  entry_number_columns[3].column == col_data_start &&
                  entry_number_columns[4].column == col_data_end &&
                  entry_number_columns[5].column == col_end_offset &&
                  entry_number_columns[6].column == col_pulses,
              "report_table::entry reads the numbers in this order");

std::vector<std::pair<std::string, int>> report_table::type_counts() const
{
    // Counted by text id, then merged by text: two report texts can make the same UTF-8 text.
    std::vector<int> per_id(texts_->size() + 1, 0);
    // Ids in the order their first row appears, which gives the result its order.
    std::vector<std::uint32_t> order;
    for (std::size_t i = 0; i < size_; ++i) {
        const std::uint32_t id = at(i).texts[text_slot(col_type_descriptor)];
        if (per_id[id]++ == 0)
            order.push_back(id);
    }
    std::vector<std::pair<std::string, int>> counts;
    // The keys are views into texts_, valid because nothing is added to it during this call.
    std::unordered_map<std::string_view, std::size_t> slot;
    for (std::uint32_t id : order) {
        const std::string_view text = id ? std::string_view((*texts_)[id - 1]) : std::string_view();
        // The size of counts before the insertion is the place the new pair gets. If ids 1 and 12
        // hold the same text with 5 and 2 rows, id 1 makes the pair and id 12 adds to it, giving
        // 7. Unset rows and rows with an empty text merge in the same way.
        auto [it, added] = slot.try_emplace(text, counts.size());
        if (added)
            counts.emplace_back(std::string(text), 0);
        counts[it->second].second += per_id[id];
    }
    return counts;
}

// Distinct by id only: a text kept under two ids is listed twice, so a caller who needs distinct
// texts must still compare them.
std::vector<std::uint32_t> report_table::distinct_text_ids(std::size_t t) const
{
    std::vector<bool> seen(texts_->size() + 1, false);
    std::vector<std::uint32_t> ids;
    for (std::size_t i = 0; i < size_; ++i) {
        const std::uint32_t id = at(i).texts[t];
        if (!seen[id]) {
            seen[id] = true;
            ids.push_back(id);
        }
    }
    return ids;
}

// Call it after the last append and before keeping pointers from text(), because shrinking may
// move the strings. A later append would still work, but would keep again texts the table already
// has.
void report_table::seal()
{
    recent_ = {};
    texts_->shrink_to_fit();
}

entry_column_texts::entry_column_texts(const std::vector<report_entry> &entries) : rows_(entries.size())
{
    for (const entry_number_column &n : entry_number_columns) {
        std::vector<int> &values = numbers_[n.column];
        values.reserve(entries.size());
        for (const report_entry &e : entries)
            values.push_back(n.stored(e));
    }
    auto pool = std::make_shared<std::vector<std::string>>();
    // One map serves all the text columns, so a text found in two of them is pooled once.
    std::unordered_map<std::string, std::uint32_t> ids;  // text -> place in pool + 1
    for (const entry_text_column &t : entry_text_columns) {
        std::vector<std::uint32_t> &column = text_ids_[t.column];
        // Marks the ids this column already lists, id 0 included. It grows along the way because
        // the pool is still growing.
        std::vector<bool> seen;
        for (const report_entry &e : entries) {
            std::uint32_t id = 0;
            if (const std::optional<std::string> &text = e.*t.field) {
                auto [it, added] = ids.try_emplace(*text, 0);
                if (added) {
                    pool->push_back(*text);
                    it->second = static_cast<std::uint32_t>(pool->size());
                }
                id = it->second;
            }
            if (seen.size() <= id)
                seen.resize(id + 1, false);
            if (!seen[id]) {
                seen[id] = true;
                column.push_back(id);
            }
        }
    }
    pool_ = std::move(pool);
    // The array has 101 places, so entry_coverage_shown must give a value from 0 to 100 here.
    for (const report_entry &e : entries)
        coverages_[static_cast<std::size_t>(entry_coverage_shown(e.coverage))] = true;
}

// Shares the table's pool instead of copying it, so the table's ids are used unchanged.
entry_column_texts::entry_column_texts(const report_table &table)
    : rows_(table.size()), pool_(table.text_pool())
{
    for (std::size_t n = 0; n < std::size(entry_number_columns); ++n) {
        std::vector<int> &values = numbers_[entry_number_columns[n].column];
        values.resize(table.size());
        for (std::size_t i = 0; i < table.size(); ++i)
            values[i] = table.number(i, n);
    }
    for (std::size_t t = 0; t < std::size(entry_text_columns); ++t) {
        // A text can be kept more than once in the table: each text once here.
        std::vector<std::uint32_t> &ids = text_ids_[entry_text_columns[t].column];
        std::unordered_set<std::string_view> seen;
        for (std::uint32_t id : table.distinct_text_ids(t))
            if (seen.insert(id ? std::string_view((*pool_)[id - 1]) : std::string_view()).second)
                ids.push_back(id);
    }
    // Place 1 is the coverage column, as the assertion after report_table::entry guarantees.
    for (std::size_t i = 0; i < table.size(); ++i)
        coverages_[static_cast<std::size_t>(entry_coverage_shown(table.number(i, 1)))] = true;
}

// Sorts first because unique removes only neighbouring repeats: 5, 3, 5 becomes 3, 5. The flag
// makes later calls return at once.
void entry_column_texts::make_distinct(file_list_column column) const
{
    if (numbers_distinct_[column])
        return;
    std::vector<int> &numbers = numbers_[column];
    std::sort(numbers.begin(), numbers.end());
    numbers.erase(std::unique(numbers.begin(), numbers.end()), numbers.end());
    numbers.shrink_to_fit();
    numbers_distinct_[column] = true;
}

// Text columns need no such step: the constructors already left their repeated ids out.
void entry_column_texts::make_distinct()
{
    for (const entry_number_column &n : entry_number_columns)
        make_distinct(n.column);
}

std::vector<std::string> entry_column_texts::texts(file_list_column column) const
{
    std::vector<std::string> texts;
    if (column < 0 || column >= file_list_column_count || rows_ == 0)
        return texts;
    const std::vector<int> &numbers = numbers_[column];
    // With at least one row, a number column holds at least one value, so an empty vector means
    // the column is not a number column.
    if (!numbers.empty()) {
        make_distinct(column);
        texts.reserve(numbers.size());
        for (int value : numbers)
            texts.push_back(std::to_string(value));
        return texts;
    }
    const std::vector<std::uint32_t> &ids = text_ids_[column];
    // Columns not shown as text (fractions, flags) show an empty text in every row.
    if (ids.empty())
        return {std::string()};
    texts.reserve(ids.size());
    for (std::uint32_t id : ids)
        texts.push_back(id ? (*pool_)[id - 1] : std::string());
    return texts;
}

report_load_result report_load(const std::string &path, const report_summary &earlier,
                               const std::function<bool(std::uint64_t, std::uint64_t)> &progress)
{
    report_load_result result;
    result.summary = earlier;
    report_table &table = result.table;
    {
        // Each entry goes into the table as soon as it is read and is not kept as a report_entry.
        report_reader reader(result.summary, [&table](report_entry &&e) { table.append(e); });
        std::string reason;
        result.read = report_read_file(path, reader, progress, reason);
    }
    if (!result.read) {
        // No report: nothing of an earlier one stays either.
        result.summary = report_summary();
        result.table = report_table();
        return result;
    }
    table.seal();
    result.type_counts = table.type_counts();
    for (std::size_t i = 0; i < table.size(); ++i) {
        // Filled with the same columns that bar_entry in report_view_ui.cpp reads from a list row.
        // The two must stay in step, or the bar would change with the model it is drawn from.
        report_entry e;
        e.start_fraction = table.start_fraction(i);
        e.end_fraction = table.end_fraction(i);
        e.kind = table.kind(i);
        if (const char *errors = table.text(i, report_table::text_slot(col_read_errors)))
            e.read_errors = errors;
        if (const char *check = table.text(i, report_table::text_slot(col_checkbyte)))
            e.checkbyte = check;
        const bar_item item = layout_bar_item(e);
        // Other entries can be left out because the bar is first painted green all over.
        if (item.yellow || item.red)
            result.bar_items.push_back(item);
    }
    auto texts = std::make_shared<entry_column_texts>(table);
    // A large report is read on a worker, and its repeats take room while it is put in.
    if (table.size() > distinct_at_once_rows)
        texts->make_distinct();
    result.column_texts = std::move(texts);
    return result;
}
