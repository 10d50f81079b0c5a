// The newest report's entries for the pages that act on them (the tape tools), without the
// Report page's widgets: plain copies in, flags out. The Report page gives the functions behind
// them at start-up (report_rows_provide); a reader called before then is a programming error:
// GLib warns and the reader answers as if no report were loaded.
#pragma once

#include <functional>
#include <optional>
#include <vector>

#include "report/report_entry.h"

// What the Report page lends: its list of entries as the tools see it.
struct report_rows_source {
    // Every entry in report order (by index), with the marks the tools set on it.
    std::vector<report_entry> (*entries)() = nullptr;
    // The entry whose index is index, if there is one.
    std::optional<report_entry> (*entry)(int index) = nullptr;
    // TAP Size minus the header, 0 without a usable report.
    long (*data_size)() = nullptr;
    // Sets the boolean column column (col_cut_before, col_first_copy, col_exclude) of every entry
    // to value(its index, its current value).
    void (*flags_set)(int column, const std::function<bool(int index, bool current)> &value) = nullptr;
};

void report_rows_provide(const report_rows_source &source);

std::vector<report_entry> report_rows();
std::optional<report_entry> report_row(int index);
long report_rows_data_size();
// A report is loaded: report_rows_data_size() above 0.
bool report_rows_loaded();
void report_rows_flags_set(int column, const std::function<bool(int index, bool current)> &value);
