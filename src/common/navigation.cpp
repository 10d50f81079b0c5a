// The slots of the calls between pages, and the warning for a slot not filled.
#include "common/navigation.h"

#include <glib.h>

// Defines the shared slot table and forwards each navigate_ call through it, reading the slot at
// call time, so a replaced slot takes effect from the next call.
navigation_slots navigation;

namespace {

template <typename Slot, typename... Args>
void call_slot(Slot slot, const char *name, Args &&...args)
{
    if (!slot) {
        g_warning("navigation slot %s called before the shell filled it", name);
        return;
    }
    // The cast does what std::forward does: path and run pass on as references, with no copy made
    // here.
    slot(static_cast<Args &&>(args)...);
}

}  // namespace

void navigate_show_in_analysis(long offset, long end_offset)
{
    call_slot(navigation.show_in_analysis, "show_in_analysis", offset, end_offset);
}

void navigate_attach(const std::string &path) { call_slot(navigation.attach, "attach", path); }

void navigate_attached() { call_slot(navigation.attached, "attached"); }

void navigate_run_start() { call_slot(navigation.run_start, "run_start"); }

void navigate_run_end(const run_end_info &run) { call_slot(navigation.run_end, "run_end", run); }
