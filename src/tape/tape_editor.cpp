// Tape editor.
#include "tape/tape_editor.h"

#include <glib.h>

#include <cstdio>

#include "common/i18n.h"
#include "codec/tape_format.h"
#include "tape/tape_report_check.h"
#include "tape/tape_tools_io.h"

// Walks the rows in list order and merges neighbouring kept ones into one inclusive byte range, so
// bytes between two kept entries stay, while those around an excluded run go with it. Kept 20-99,
// excluded 100-199 and kept 200-299 give 0-99 and 200-299.
std::vector<keep_range> editor_keep_ranges(const std::vector<report_entry> &rows)
{
    std::vector<keep_range> ranges;
    keep_range range{0, static_cast<long>(tape_header_size) - 1};  // the header always stays
    // True while range holds bytes not yet pushed, so several excluded rows in a row push the
    // range before them once.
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
                // Before any exclusion the start stays 0, which joins the header to the first kept
                // entries.
                range.range_start = row.offset;
                in_excluded_run = false;
            }
            range.range_end = row.end_offset;
            range_pending = true;
        }
    }
    // A list ending in an excluded row has already pushed its last range; an empty list gives the
    // header alone.
    if (!in_excluded_run)
        ranges.push_back(range);
    return ranges;
}

bool editor_is_unrecognized(const report_entry &row) { return entry_looks_unrecognised(row); }

std::string editor_output_name(const std::string &tape_file)
{
    // The format is translated, so a translation must keep its one %s.
    return text_printf(_("edited_%s"), tape_base_name(tape_file).c_str());
}

editor_result editor_save(const std::vector<report_entry> &rows, const std::string &tape_file,
                          const std::string &out_dir, existing_output existing)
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
        result.message = tape_file + ": " + source.reason;
        return result;
    }
    result.output_name = editor_output_name(tape_file);
    // Ranges between entries that run backwards would drop whole runs of kept entries.
    if (std::optional<std::string> problem = report_entries_check(rows, source.length)) {
        result.status = editor_status::report_refused;
        result.message = std::move(*problem);
        return result;
    }
    const std::string path = tape_output_path(out_dir, result.output_name);
    // Tested before the writer opens the path, so a refusal leaves the existing file as it was.
    if (existing == existing_output::refuse && tape_output_exists(path)) {
        result.status = editor_status::output_exists;
        result.message = path;
        return result;
    }
    tape_writer out;
    if (out.open(path, source)) {
        for (const keep_range &range : editor_keep_ranges(rows))
            out.copy(source, range.range_start, range.range_end - range.range_start + 1);
        out.finish_tap();
    }
    // Failures are collected here instead of after each copy; a failed open skips the copying and
    // lands on this same test.
    if (out.failed()) {
        result.status = editor_status::cannot_create_output;
        result.message = out.message();
    }
    return result;
}
