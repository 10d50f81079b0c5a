// Properties every list of tape entries keeps, whichever scanner made it.
#pragma once

#include <string>
#include <vector>

#include "harness_support.h"
#include "tape/cbm_rom_format.h"
#include "tape/cbm_rom_scan.h"
#include "tape/tape_format.h"

inline bool fuzz_is_copy(const cbm_tape_entry &e)
{
    return e.kind == cbm_entry_kind::header || e.kind == cbm_entry_kind::data;
}

// A copy's positions lie inside the image and in order, and its checkbyte is its block's.
inline void fuzz_check_copy(const cbm_tape_entry &e, std::size_t image_size, const std::string &what)
{
    FUZZ_CHECK(e.offset <= e.data_start && e.data_start <= e.data_end && e.data_end <= e.end_offset, what);
    FUZZ_CHECK(e.end_offset < image_size, what);
    FUZZ_CHECK(!e.block.empty(), what);
    FUZZ_CHECK(e.checkbyte_computed == cbm_checkbyte(e.block), what);
}

// The entries follow each other without gaps or overlaps and cover the pulse data exactly.
template <class entry>
void fuzz_check_cover(const std::vector<entry> &entries, std::size_t image_size, const char *list)
{
    if (image_size <= tape_header_size) {
        FUZZ_CHECK(entries.empty(), list);
        return;
    }
    std::size_t next = tape_header_size;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const cbm_tape_entry &e = entries[i];
        const std::string what = std::string(list) + " entry " + std::to_string(i);
        if (!FUZZ_CHECK(e.offset == next && e.offset <= e.end_offset, what))
            return;
        if (fuzz_is_copy(e))
            fuzz_check_copy(e, image_size, what);
        next = static_cast<std::size_t>(e.end_offset) + 1;
    }
    FUZZ_CHECK(next == image_size, std::string(list) + " ends at the image's end");
}
