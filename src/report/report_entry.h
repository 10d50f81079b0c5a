// One entry of the console's report (a file, pause or unrecognised stretch on the tape),
// as the file list model holds it, the column numbers of that model, and what kind of entry
// it is with the questions the report views and the tape tools ask of it.
#pragma once

#include <algorithm>
#include <climits>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Columns of file_list_store, in model order.
enum file_list_column : int {
    col_index = 0,            // entry number, 1 for the first entry
    col_coverage = 1,         // share of the tape data the entry spans, whole percent
    col_type_descriptor = 2,  // the console's name for the entry's type
    col_file_name = 3,        // file name the console reports
    col_offset = 4,           // offset in the image where the entry starts
    col_data_start = 5,       // start of the entry's data (can be 0)
    col_data_end = 6,         // end of the entry's data
    col_end_offset = 7,       // offset of the entry's last byte, inclusive
    col_pulses = 8,           // end_offset - offset + 1
    col_start_fraction = 9,   // offset / report_data_size
    col_end_fraction = 10,    // end_offset / report_data_size
    col_load_address = 11,    // load address word, hex digits without "$"
    col_end_address = 12,     // end address word
    col_crc32 = 13,           // text of the CRC32 line
    col_read_errors = 14,     // unset when the text is exactly "0"
    col_checkbyte = 15,       // "FAIL" or "OK"; unset without a Checkbyte line
    col_cut_before = 16,      // the split tool's mark
    col_first_copy = 17,      // File ID line contains "FIRST"
    col_exclude = 18,         // the tape editor's mark
    file_list_column_count = 19
};

// What an entry is, told by the start of its type text as the console names it. Three kinds
// share the word UNRECOGNIZED because the report's readers look at it to different depths: the
// recognition count, the layout bar and the CBM file repair want the whole word, the HTML
// summary the bare word alone, and the split and the editor take its first nine letters, so a
// type cut short ("UNRECOGNI") still counts there.
enum class entry_kind : unsigned char {
    other,                // any other type text (another loader's file), or none at all
    pause,                // begins with "PAUSE"
    rom_header,           // begins with "C64 ROM-TAPE HEADER": a header copy of the ROM loader
    rom_data,             // begins with "C64 ROM-TAPE" otherwise: a data copy of the ROM loader
    turbotape_header,     // begins with "TURBOTAPE-250 HEADER"
    turbotape_data,       // begins with "TURBOTAPE-250 DATA"
    unrecognized,         // exactly "UNRECOGNIZED": a stretch the console could not read
    unrecognized_more,    // "UNRECOGNIZED" and more text after it
    unrecognized_partly,  // begins with "UNRECOGNI" but not with the whole word
};

// The kind of an entry whose type text is type (absent or empty: other). Upper case only and
// no blanks skipped, as the console writes its types.
entry_kind entry_kind_of(std::string_view type);
entry_kind entry_kind_of(const std::optional<std::string> &type);

// A row of file_list_store as plain data; unset strings are std::nullopt.
struct report_entry {
    int index = 0;
    int coverage = 0;
    std::optional<std::string> type_descriptor;  // set with report_entry_set_type, which sets kind too
    std::optional<std::string> file_name;
    long offset = 0;
    long data_start = 0;
    long data_end = 0;
    long end_offset = 0;
    long pulses = 0;
    double start_fraction = 0.0;
    double end_fraction = 0.0;
    std::optional<std::string> load_address;
    std::optional<std::string> end_address;
    std::optional<std::string> crc32;
    std::optional<std::string> read_errors;
    std::optional<std::string> checkbyte;
    bool cut_before = false;
    bool first_copy = false;
    bool exclude = false;
    entry_kind kind = entry_kind::other;  // from type_descriptor; the model has no column for it
};

// The columns of file_list_store that hold a whole number of the entry, and that number (the
// store holds it within the range of int).
struct entry_number_column {
    file_list_column column;
    long (*value)(const report_entry &);

    // The number as the store holds it, and so as the views show it.
    int stored(const report_entry &e) const { return static_cast<int>(std::clamp<long>(value(e), INT_MIN, INT_MAX)); }
};
constexpr entry_number_column entry_number_columns[] = {
    {col_index, [](const report_entry &e) -> long { return e.index; }},
    {col_coverage, [](const report_entry &e) -> long { return e.coverage; }},
    {col_offset, [](const report_entry &e) { return e.offset; }},
    {col_data_start, [](const report_entry &e) { return e.data_start; }},
    {col_data_end, [](const report_entry &e) { return e.data_end; }},
    {col_end_offset, [](const report_entry &e) { return e.end_offset; }},
    {col_pulses, [](const report_entry &e) { return e.pulses; }},
};

// The coverage a list's bar shows: a progress cell takes 0 to 100 only (positions past the
// tape's end, or an end before the start, give others).
inline int entry_coverage_shown(int coverage) { return std::clamp(coverage, 0, 100); }

// The columns that hold a text of the entry, and the field it is (unset: no text).
struct entry_text_column {
    file_list_column column;
    std::optional<std::string> report_entry::*field;
};
constexpr entry_text_column entry_text_columns[] = {
    {col_type_descriptor, &report_entry::type_descriptor},
    {col_file_name, &report_entry::file_name},
    {col_load_address, &report_entry::load_address},
    {col_end_address, &report_entry::end_address},
    {col_crc32, &report_entry::crc32},
    {col_read_errors, &report_entry::read_errors},
    {col_checkbyte, &report_entry::checkbyte},
};

// The text a list view shows of column for each entry: a number column's value in decimal as
// the model holds it (limited to the range of int), a text column's text, empty when unset.
// Columns that are not shown as text (fractions, flags) give empty texts.
std::vector<std::string> report_column_texts(const std::vector<report_entry> &entries, file_list_column column);

// Sets the entry's type text and the kind that goes with it.
void report_entry_set_type(report_entry &e, std::optional<std::string> type);

// A pause: neither starts nor ends a program, and is no damage in a file chain.
inline bool entry_is_pause(const report_entry &e) { return e.kind == entry_kind::pause; }

// A stretch the console could not read (the type begins with the whole word UNRECOGNIZED):
// its pulses are not counted as recognised, the layout bar paints it red and the CBM file
// repair takes a long one as damage after a faulty copy.
inline bool entry_is_unrecognised(const report_entry &e)
{
    return e.kind == entry_kind::unrecognized || e.kind == entry_kind::unrecognized_more;
}

// The type is the bare word UNRECOGNIZED: the only unrecognised entry the HTML summary flags.
inline bool entry_is_bare_unrecognised(const report_entry &e) { return e.kind == entry_kind::unrecognized; }

// The type begins with the first nine letters of UNRECOGNIZED: what the tape split passes over
// as noise when short and what the tape editor's "Exclude Unrecognized" ticks.
inline bool entry_looks_unrecognised(const report_entry &e)
{
    return entry_is_unrecognised(e) || e.kind == entry_kind::unrecognized_partly;
}

// A copy written by the C64 ROM loader (header or data), the copies the CBM file repair pairs.
inline bool entry_is_rom_copy(const report_entry &e)
{
    return e.kind == entry_kind::rom_header || e.kind == entry_kind::rom_data;
}

// A header copy of the ROM loader: the first one after data starts a new program.
inline bool entry_is_rom_header(const report_entry &e) { return e.kind == entry_kind::rom_header; }

// A Turbo Tape header: every one after data starts a file of its own.
inline bool entry_is_turbotape_header(const report_entry &e)
{
    return e.kind == entry_kind::turbotape_header;
}

// The entry has a checkbyte and it is not OK.
inline bool entry_checkbyte_failed(const report_entry &e)
{
    return e.checkbyte && !std::string_view(*e.checkbyte).starts_with("OK");
}

// Any sign of a fault, as the layout bar paints it yellow: a read errors text of any kind
// (the list leaves it unset for none), or a checkbyte that is not OK.
inline bool entry_fault_suspected(const report_entry &e)
{
    return e.read_errors.has_value() || entry_checkbyte_failed(e);
}

// A fault the console states, as the HTML summary marks a row "warning": a read errors text
// that is not empty, or the checkbyte "FAIL".
inline bool entry_fault_reported(const report_entry &e)
{
    return (e.read_errors && !e.read_errors->empty()) || (e.checkbyte && *e.checkbyte == "FAIL");
}
