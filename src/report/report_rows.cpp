// The Report page's entries as the tools read them, through the functions it lends.
#include "report/report_rows.h"

#include <glib.h>

namespace {

// Every member is null until report_rows_provide fills it, so each call through it goes behind a
// provided() test.
report_rows_source source;

bool provided(bool given, const char *name)
{
    if (given)
        return true;
    g_warning("report rows read (%s) before the Report page provided them", name);
    return false;
}

}  // namespace

// Replaces the whole set at once: a member left null in given puts its reader back on the fallback
// answer.
void report_rows_provide(const report_rows_source &given) { source = given; }

std::vector<report_entry> report_rows()
{
    return provided(source.entries != nullptr, "entries") ? source.entries() : std::vector<report_entry>{};
}

std::optional<report_entry> report_row(int index)
{
    return provided(source.entry != nullptr, "entry") ? source.entry(index) : std::nullopt;
}

long report_rows_data_size()
{
    return provided(source.data_size != nullptr, "data_size") ? source.data_size() : 0;
}

// With no data_size function the size reads as 0, so this warns and gives false.
bool report_rows_loaded() { return report_rows_data_size() > 0; }

void report_rows_flags_set(int column, const std::function<bool(int index, bool current)> &value)
{
    // When the function is missing, value is never called and no flag changes.
    if (provided(source.flags_set != nullptr, "flags_set"))
        source.flags_set(column, value);
}
