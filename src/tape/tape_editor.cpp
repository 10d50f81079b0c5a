// Tape editor.
#include "tape/tape_editor.h"

#include <cstdio>

#include "shell/i18n.h"
#include "tape/tape_format.h"
#include "tape/tape_tools_io.h"

std::vector<keep_range> editor_keep_ranges(const std::vector<report_entry> &rows)
{
    std::vector<keep_range> ranges;
    keep_range range{0, static_cast<long>(tape_header_size) - 1};  // the header always stays
    bool range_pending = true;
    bool in_excluded_run = false;
    for (const report_entry &row : rows) {
        if (row.exclude) {
            if (range_pending) {
                ranges.push_back(range);
                range_pending = false;
            }
            in_excluded_run = true;
        } else {
            if (in_excluded_run) {
                range.range_start = row.offset;
                in_excluded_run = false;
            }
            range.range_end = row.end_offset;
            range_pending = true;
        }
    }
    if (!in_excluded_run)
        ranges.push_back(range);
    return ranges;
}

bool editor_is_unrecognized(const report_entry &row) { return entry_looks_unrecognised(row); }

editor_result editor_save(const std::vector<report_entry> &rows, const std::string &tape_file,
                          const std::string &out_dir)
{
    editor_result result;
    bool any_excluded = false;
    for (const report_entry &row : rows)
        any_excluded = any_excluded || row.exclude;
    if (!any_excluded) {
        result.status = editor_status::no_changes;
        return result;
    }

    tape_source source;
    if (!tape_source_open(tape_file, source)) {
        result.status = editor_status::cannot_open_source;
        return result;
    }
    result.output_name = text_printf(_("edited_%s"), tape_base_name(tape_file).c_str());
    tape_output out = tape_output_create(tape_output_path(out_dir, result.output_name), tape_file);
    if (!out.file) {
        result.status = editor_status::cannot_create_output;
        return result;
    }
    const std::vector<keep_range> ranges = editor_keep_ranges(rows);
    // The first range is the one from the source's start, the header's.
    tape_source_copy_front(source, ranges.front().range_end + 1, out);
    // a stretch that cannot be read is left out; the size field still matches what was written
    for (std::size_t i = 1; i < ranges.size(); ++i)
        tape_source_copy(source, ranges[i].range_start, ranges[i].range_end - ranges[i].range_start + 1, out);
    tap_size_field_fix(out.file.get());
    if (!tape_output_finish(out))
        result.status = editor_status::cannot_create_output;
    return result;
}
