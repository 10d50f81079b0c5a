// What kind of entry a type text names.
#include "report/report_entry.h"

#include <algorithm>
#include <climits>
#include <utility>

namespace {

struct kind_prefix {
    std::string_view prefix;
    entry_kind kind;
};

// The console's type texts by their beginning; a longer prefix comes before a shorter one it
// begins with, so the first match is the right one.
constexpr kind_prefix kind_prefixes[] = {
    {"PAUSE", entry_kind::pause},
    {"C64 ROM-TAPE HEADER", entry_kind::rom_header},
    {"C64 ROM-TAPE", entry_kind::rom_data},
    {"TURBOTAPE-250 HEADER", entry_kind::turbotape_header},
    {"TURBOTAPE-250 DATA", entry_kind::turbotape_data},
    {"UNRECOGNIZED", entry_kind::unrecognized_more},
    {"UNRECOGNI", entry_kind::unrecognized_partly},
};

constexpr std::string_view unrecognized_word = "UNRECOGNIZED";

}  // namespace

entry_kind entry_kind_of(std::string_view type)
{
    // The bare word is tested before the table, whose UNRECOGNIZED prefix would also match it and
    // give unrecognized_more.
    if (type == unrecognized_word)
        return entry_kind::unrecognized;
    for (const kind_prefix &k : kind_prefixes)
        if (type.starts_with(k.prefix))
            return k.kind;
    return entry_kind::other;
}

entry_kind entry_kind_of(const std::optional<std::string> &type)
{
    return type ? entry_kind_of(std::string_view(*type)) : entry_kind::other;
}

void report_entry_set_type(report_entry &e, std::optional<std::string> type)
{
    // The kind is read from type before the next line moves the text away; setting both here keeps
    // them in step.
    e.kind = entry_kind_of(type);
    e.type_descriptor = std::move(type);
}

std::vector<std::string> report_column_texts(const std::vector<report_entry> &entries, file_list_column column)
{
    // One text per entry, at the entry's own position, all empty at first; a column in neither
    // table, such as col_cut_before, returns them that way.
    std::vector<std::string> texts(entries.size());
    // A column stands in at most one of the two tables, so only one of the two loops fills texts.
    // A number above INT_MAX comes out as INT_MAX, as stored clamps it.
    for (const entry_number_column &n : entry_number_columns)
        if (n.column == column)
            for (std::size_t i = 0; i < entries.size(); ++i)
                texts[i] = std::to_string(n.stored(entries[i]));
    for (const entry_text_column &t : entry_text_columns)
        if (t.column == column)
            for (std::size_t i = 0; i < entries.size(); ++i)
                if (const std::optional<std::string> &text = entries[i].*t.field)
                    texts[i] = *text;
    return texts;
}
