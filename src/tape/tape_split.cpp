// Tape split.
#include "tape/tape_split.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

#include <glib.h>

#include "shell/i18n.h"
#include "tape/tape_format.h"
#include "tape/tape_tools_io.h"

namespace {

constexpr std::size_t copied_header_bytes = 16;  // signature, version, platform, video, reserved
constexpr long idx_one_tab_above = 0xFFFFF;      // longer offsets fill the first IDX column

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

struct split_state {
    std::optional<std::string> chunk_name;
    int chunk_counter = 0;
    long chunk_start = static_cast<long>(tape_header_size);
    long chunk_end = 0;
    std::uint8_t source_header[copied_header_bytes] = {};
    tape_source source;
};

void chunk_write(split_state &state, const std::string &tape_file, const std::string &out_dir,
                 split_result &result)
{
    ++result.pieces;
    long len = state.chunk_end - state.chunk_start;
    std::vector<std::uint8_t> bytes;
    if (!tape_source_read(state.source, state.chunk_start, len, bytes))
        return;

    std::string name = text_printf(_("splitted-%04d"), state.chunk_counter++);
    if (state.chunk_name)
        name += text_printf(_("-(%s)"), state.chunk_name->c_str());
    name += _(".tap");
    std::string path = tape_output_path(out_dir, name);
    tape_output out = tape_output_create(path, tape_file);
    if (!out.file)
        return;

    std::uint8_t size_field[4] = {
        static_cast<std::uint8_t>(len), static_cast<std::uint8_t>(len >> 8),
        static_cast<std::uint8_t>(len >> 16), static_cast<std::uint8_t>(len >> 24)};
    tape_output_write(out, state.source_header, sizeof state.source_header);
    tape_output_write(out, size_field, sizeof size_field);
    tape_output_write(out, bytes.data(), bytes.size());
    // a piece that did not reach the disk whole is left out like one that could not be created
    if (!tape_output_finish(out))
        return;
    result.written.push_back(path);

    result.log += text_printf("Filename: %s - Start: %ld - End: %ld - Block len: %ld\n",
                         state.chunk_name ? state.chunk_name->c_str() : "(none)", state.chunk_start,
                         state.chunk_end - 1, len);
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
        std::string name = trimmed(row.file_name);
        if (!name.empty()) {
            log += text_printf("0x%X\t\t%s\n", static_cast<unsigned>(tape_header_size), name.c_str());
            break;
        }
    }
    for (const report_entry &row : rows) {
        if (!row.cut_before)
            continue;
        const char *name = row.file_name ? row.file_name->c_str() : "";
        log += text_printf(row.offset > idx_one_tab_above ? "0x%lX\t%s\n" : "0x%lX\t\t%s\n",
                      static_cast<unsigned long>(row.offset), name);
    }
    return log;
}

std::optional<std::string> split_chunk_name(const std::optional<std::string> &file_name)
{
    std::string name = trimmed(file_name);
    if (name.empty())
        return std::nullopt;
    for (char &c : name)
        if (c != '\0' && std::strchr("\"*/:<>?\\|", c))
            c = '_';
    return name;
}

split_result split_write(const std::vector<report_entry> &rows, const std::string &tape_file,
                         const std::string &out_dir, long data_size)
{
    split_result result;
    bool any_cut = false;
    for (const report_entry &row : rows)
        any_cut = any_cut || row.cut_before;
    if (!any_cut) {
        result.status = split_status::no_split_point;
        return result;
    }

    split_state state;
    tape_header header;
    if (!tape_header_read(tape_file, header) || !tape_source_open(tape_file, state.source)) {
        result.status = split_status::cannot_read;
        return result;
    }
    std::memcpy(state.source_header, header.raw, copied_header_bytes);

    result.log = "Results of the split:\n";
    for (const report_entry &row : rows) {
        if (row.cut_before && row.index != 1) {
            state.chunk_end = row.offset;
            chunk_write(state, tape_file, out_dir, result);
            state.chunk_name = split_chunk_name(row.file_name);
            state.chunk_start = state.chunk_end;
        } else if (state.chunk_counter == 0 && !state.chunk_name) {
            state.chunk_name = split_chunk_name(row.file_name);
        }
    }
    state.chunk_end = data_size + static_cast<long>(tape_header_size);
    chunk_write(state, tape_file, out_dir, result);
    return result;
}
