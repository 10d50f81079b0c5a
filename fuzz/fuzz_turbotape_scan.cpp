// The Turbo Tape scanner on any image, and its blocks fitted into the ROM scanner's list.
#include "fuzz_targets.h"
#include "scan_checks.h"

#include "codec/turbotape_format.h"
#include "codec/turbotape_scan.h"

int fuzz_turbotape_scan(const std::uint8_t *data, std::size_t size)
{
    fuzz_input in(data, size);
    const std::span<const std::uint8_t> image = in.rest();
    // The image's last byte also chooses the read tolerance.
    fuzz_input controls = in;
    const unsigned tolerance = controls.take_byte() & 0x1F;

    tape_header header;
    if (!tape_header_parse(image, header))
        return 0;
    const std::vector<cbm_tape_entry> turbo = turbotape_scan(image, header, {tolerance});
    std::size_t free_from = tape_header_size; // blocks never overlap
    for (std::size_t i = 0; i < turbo.size(); ++i) {
        const cbm_tape_entry &e = turbo[i];
        const std::string what = "Turbo Tape block " + std::to_string(i);
        if (!FUZZ_CHECK(fuzz_is_copy(e) && e.first_copy && e.offset >= free_from, what))
            break;
        fuzz_check_copy(e, image.size(), what);
        if (e.kind == cbm_entry_kind::header && e.has_header)
            FUZZ_CHECK(e.block.size() == turbotape_header_block_size, what);
        free_from = static_cast<std::size_t>(e.end_offset) + 1;
    }

    cbm_scan_options options;
    options.tolerance = tolerance;
    const std::vector<cbm_tape_entry> rom = cbm_rom_scan(image, header, options);
    const std::vector<tape_scan_entry> merged = turbotape_merge(rom, turbo);
    fuzz_check_cover(merged, image.size(), "merged list");

    // The ROM scanner's findings stay as they were, in their order; Turbo Tape blocks only take
    // the place of what it could not read.
    std::size_t r = 0;
    for (const tape_scan_entry &e : merged) {
        if (e.format == tape_entry_format::turbotape) {
            FUZZ_CHECK(fuzz_is_copy(e) && e.data_start >= e.offset, "");
            continue;
        }
        if (e.kind == cbm_entry_kind::unrecognized)
            continue;
        while (r < rom.size() && rom[r].kind == cbm_entry_kind::unrecognized)
            ++r;
        if (!FUZZ_CHECK(r < rom.size() && rom[r].offset == e.offset && rom[r].end_offset == e.end_offset &&
                            rom[r].kind == e.kind,
                        "ROM entry at " + std::to_string(e.offset)))
            break;
        ++r;
    }
    while (r < rom.size() && rom[r].kind == cbm_entry_kind::unrecognized)
        ++r;
    FUZZ_CHECK(r == rom.size(), "every ROM finding is kept");

    // A half-wave copy of a whole-wave tape reads the same.
    if (const std::vector<std::uint8_t> twin = fuzz_half_wave_twin(image, header); !twin.empty()) {
        tape_header twin_header;
        tape_header_parse(twin, twin_header);
        fuzz_check_twin(turbo, turbotape_scan(twin, twin_header, {tolerance}), image, twin, "Turbo Tape scan");
    }
    return 0;
}
