// The ROM-loader scanner on any image, with any read tolerance and either end-marker rule.
#include "fuzz_targets.h"
#include "scan_checks.h"

#include "codec/turbotape_scan.h"

int fuzz_rom_scan(const std::uint8_t *data, std::size_t size)
{
    fuzz_input in(data, size);
    const std::span<const std::uint8_t> image = in.rest();
    // The image's last byte also chooses the options.
    fuzz_input controls = in;
    const std::uint8_t choice = controls.take_byte();
    cbm_scan_options options;
    options.tolerance = choice & 0x1F;
    options.end_marker_mandatory = (choice & 0x80) == 0;

    tape_header header;
    if (!tape_header_parse(image, header))
        return 0;
    const std::vector<cbm_tape_entry> entries = cbm_rom_scan(image, header, options);
    fuzz_check_cover(entries, image.size(), "ROM scan");
    for (const cbm_tape_entry &e : entries) {
        if (e.kind == cbm_entry_kind::header)
            FUZZ_CHECK(e.block.size() == cbm_header_block_size && e.has_header,
                       "a header holds a header block");
        if (fuzz_is_copy(e) && options.end_marker_mandatory)
            FUZZ_CHECK(e.end_marker, "a copy without its end marker is not taken");
        if (e.kind == cbm_entry_kind::pause)
            FUZZ_CHECK(e.pause_cycles > 0, "a pause lasts");
    }

    // A half-wave copy of a whole-wave tape reads the same.
    if (const std::vector<std::uint8_t> twin = fuzz_half_wave_twin(image, header); !twin.empty()) {
        tape_header twin_header;
        tape_header_parse(twin, twin_header);
        fuzz_check_twin(entries, cbm_rom_scan(twin, twin_header, options), image, twin, "ROM scan");
    }

    // The whole tape's list of a ROM-only scan is the scan itself.
    const std::vector<tape_scan_entry> whole = tape_entries_of_rom(entries);
    if (FUZZ_CHECK(whole.size() == entries.size(), ""))
        for (std::size_t i = 0; i < whole.size(); ++i)
            FUZZ_CHECK(whole[i].offset == entries[i].offset && whole[i].end_offset == entries[i].end_offset &&
                           whole[i].kind == entries[i].kind && whole[i].format == tape_entry_format::cbm_rom,
                       "entry " + std::to_string(i));
    return 0;
}
