// Tape split.
#include "tape/tape_split.h"

#include <cstdint>
#include <cstdio>

#include <glib.h>
#include <unistd.h>

#include "common/i18n.h"
#include "codec/tape_format.h"
#include "tape/tape_report_check.h"
#include "tape/tape_tools_io.h"

namespace {

constexpr long idx_one_tab_above = 0xFFFFF;      // longer offsets fill the first IDX column
constexpr std::size_t default_name_limit = 255;  // NAME_MAX of the usual file systems

// Missing text and text of nothing but white space both give an empty string, so callers need a
// single test for "no name".
std::string trimmed(const std::optional<std::string> &text)
{
    if (!text)
        return {};
    const char *space = " \t\n\v\f\r";
    std::size_t first = text->find_first_not_of(space);
    if (first == std::string::npos)
        return {};
    std::size_t last = text->find_last_not_of(space);
    return text->substr(first, last - first + 1);
}

// Bytes below the blank and DEL: a name holding them would end a line of the log, move the
// terminal's cursor or break the file name it goes into.
bool is_control(char c)
{
    const auto byte = static_cast<unsigned char>(c);
    return byte < 0x20 || byte == 0x7F;
}

// The C1 controls U+0080 to U+009F as UTF-8: a name the console wrote in ISO-8859-1 brings them
// in, and a terminal takes U+009B for the start of an escape sequence as it takes ESC [.
bool is_c1_control(const std::string &text, std::size_t at)
{
    return static_cast<unsigned char>(text[at]) == 0xC2 && at + 1 < text.size() &&
           static_cast<unsigned char>(text[at + 1]) >= 0x80 && static_cast<unsigned char>(text[at + 1]) <= 0x9F;
}

std::string without_controls(const std::string &text)
{
    std::string kept;
    kept.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (is_c1_control(text, i))
            ++i;
        else if (!is_control(text[i]))
            kept += text[i];
    }
    return kept;
}

// The longest start of text of at most size bytes that ends on a character's boundary.
std::string utf8_cut(const std::string &text, std::size_t size)
{
    if (text.size() <= size)
        return text;
    std::size_t cut = size;
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80)
        --cut;
    return text.substr(0, cut);
}

// The piece behind the source's header, whose size field finish_tap sets to the piece's own.
void piece_write(const split_piece &piece, const tape_source &source, const tape_header &header,
                 const std::string &out_dir, split_result &result)
{
    const long len = piece.end - piece.start;
    const std::string path = tape_output_path(out_dir, piece.name);
    tape_writer out;
    if (out.open(path, source)) {
        out.write(header.raw, sizeof header.raw);
        out.copy(source, piece.start, len);
        out.finish_tap();
    }
    if (out.failed()) {
        result.failed.push_back({path, out.message()});
        return;
    }
    result.written.push_back(path);
    result.log += text_printf("Filename: %s - Start: %ld - End: %ld - Block len: %ld\n",
                              piece.label ? piece.label->c_str() : "(none)", piece.start, piece.end - 1, len);
}

}  // namespace

std::string split_points_analyze(std::vector<report_entry> &rows)
{
    bool after_cut = true;  // the start of the tape counts as a cut
    for (report_entry &row : rows) {
        row.cut_before = false;
        if (entry_is_pause(row)) {
            // pauses neither start nor end a program
        } else if (entry_is_rom_header(row)) {
            if (!after_cut) {
                row.cut_before = true;
                after_cut = true;
            }
        } else if (entry_is_turbotape_header(row)) {
            // every Turbo Tape header after data starts a file of its own
            if (!after_cut)
                row.cut_before = true;
        } else if (entry_looks_unrecognised(row)) {
            // short unrecognised stretches are noise between the copies, not data
            if (row.pulses > 19)
                after_cut = false;
        } else {
            after_cut = false;
        }
    }

    std::string log = "Split offsets as IDX entries:\n";
    for (const report_entry &row : rows) {
        if (row.cut_before)
            break;
        const std::string name = trimmed(without_controls(row.file_name.value_or("")));
        if (!name.empty()) {
            log += text_printf("0x%X\t\t%s\n", static_cast<unsigned>(tape_header_size), name.c_str());
            break;
        }
    }
    for (const report_entry &row : rows) {
        if (!row.cut_before)
            continue;
        // As stored, but a tab or line break of its own would break the IDX line.
        const std::string name = without_controls(row.file_name.value_or(""));
        log += text_printf(row.offset > idx_one_tab_above ? "0x%lX\t%s\n" : "0x%lX\t\t%s\n",
                           static_cast<unsigned long>(row.offset), name.c_str());
    }
    return log;
}

std::optional<std::string> split_chunk_name(const std::optional<std::string> &file_name)
{
    std::string name = trimmed(without_controls(file_name.value_or("")));
    if (name.empty())
        return std::nullopt;
    for (char &c : name)
        if (c != '\0' && std::strchr("\"*/:<>?\\|", c))
            c = '_';
    return name;
}

std::size_t split_name_limit(const std::string &folder)
{
    const long limit = ::pathconf(folder.c_str(), _PC_NAME_MAX);
    return limit > 0 ? static_cast<std::size_t>(limit) : default_name_limit;
}

std::string split_piece_name(int counter, const std::optional<std::string> &chunk_name, std::size_t name_limit,
                             std::optional<std::string> *shown)
{
    std::string name = text_printf(_("splitted-%04d"), counter);
    const std::string extension = _(".tap");
    std::optional<std::string> label;
    if (chunk_name) {
        const std::size_t fixed = name.size() + text_printf(_("-(%s)"), "").size() + extension.size();
        const std::string cut = fixed < name_limit ? utf8_cut(*chunk_name, name_limit - fixed) : std::string();
        if (!cut.empty()) {
            name += text_printf(_("-(%s)"), cut.c_str());
            label = cut;
        }
    }
    if (shown)
        *shown = label;
    return name + extension;
}

std::vector<split_piece> split_pieces(const std::vector<report_entry> &rows, long data_size, std::size_t name_limit)
{
    std::vector<split_piece> pieces;
    std::optional<std::string> chunk_name;
    long start = static_cast<long>(tape_header_size);
    const auto add = [&](long end) {
        split_piece piece;
        piece.name = split_piece_name(static_cast<int>(pieces.size()), chunk_name, name_limit, &piece.label);
        piece.start = start;
        piece.end = end;
        pieces.push_back(std::move(piece));
        start = end;
    };
    for (const report_entry &row : rows) {
        if (row.cut_before && row.index != 1) {
            add(row.offset);
            chunk_name = split_chunk_name(row.file_name);
        } else if (pieces.empty() && !chunk_name) {
            chunk_name = split_chunk_name(row.file_name);
        }
    }
    add(data_size + static_cast<long>(tape_header_size));
    return pieces;
}

split_result split_write(const std::vector<report_entry> &rows, const std::string &tape_file,
                         const std::string &out_dir, long data_size, existing_output existing)
{
    split_result result;
    bool any_cut = false;
    for (const report_entry &row : rows)
        any_cut = any_cut || row.cut_before;
    if (!any_cut) {
        result.status = split_status::no_split_point;
        return result;
    }

    tape_source source;
    if (!tape_source_open(tape_file, source)) {
        result.status = split_status::cannot_read;
        result.message = tape_file + ": " + source.reason;
        return result;
    }
    const report_tape_fit fit = report_tape_check(source, data_size, rows);
    switch (fit.status) {
    case report_tape_status::fits:
        break;
    case report_tape_status::cannot_read:  // not the answer for a tape already open
    case report_tape_status::not_a_tape:
        result.status = split_status::cannot_read;
        result.message = report_tape_refusal_text(tape_file, fit);
        return result;
    case report_tape_status::other_tape:
        result.status = split_status::report_refused;
        result.message = fit.reason;
        return result;
    }
    const std::vector<split_piece> pieces = split_pieces(rows, data_size, split_name_limit(out_dir));
    result.pieces = pieces.size();
    if (existing == existing_output::refuse) {
        // Every name is looked at before any piece is written: a refused split writes nothing.
        for (const split_piece &piece : pieces)
            if (const std::string path = tape_output_path(out_dir, piece.name); tape_output_exists(path))
                result.existing.push_back(path);
        if (!result.existing.empty()) {
            result.status = split_status::output_exists;
            return result;
        }
    }

    result.log = "Results of the split:\n";
    for (const split_piece &piece : pieces)
        piece_write(piece, source, fit.header, out_dir, result);
    return result;
}

std::string split_failure_text(const split_result &result, const std::string &out_dir)
{
    std::string text = text_printf(_("%zu of %zu pieces could not be written into %s."), result.failed.size(),
                                   result.pieces, out_dir.c_str());
    for (const split_failure &failure : result.failed)
        text += "\n" + failure.message;
    return text;
}
