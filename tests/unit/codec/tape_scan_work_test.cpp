// Both scanners read every pulse a bounded number of times, whatever the tape holds: a copy
// that is given up never makes the scan read the same pulses again and again.
#include "adversarial_tapes.h"

#include "codec/cbm_rom_scan.h"
#include "codec/tape_format.h"
#include "codec/turbotape_scan.h"

#include <gtest/gtest.h>

namespace
{

// Reads per pulse that no input may exceed: the walk itself, one reading of a copy that is
// tried (its countdown and bytes), the look-ahead for a copy's trailer. A scan that read a copy
// given up for its missing end again from each of its bytes would make hundreds of reads per
// pulse on the countdown image.
constexpr double reads_per_pulse_bound = 3.0;

TEST(tape_scan_work, every_pulse_is_read_a_bounded_number_of_times)
{
    constexpr std::size_t size = 128 * 1024;
    for (const adversarial_case &c : adversarial_cases) {
        const std::vector<std::uint8_t> image = adversarial_tape(c.kind, size);
        tape_header header;
        ASSERT_TRUE(tape_header_parse(image, header));
        const double pulses = static_cast<double>(tape_pulses_decode(image, header).size());

        for (const bool mandatory : {true, false}) {
            tape_scan_work work;
            cbm_scan_options options;
            options.end_marker_mandatory = mandatory;
            cbm_rom_scan(image, header, options, work);
            EXPECT_LE(static_cast<double>(work.pulses_read), reads_per_pulse_bound * pulses)
                << c.name << (mandatory ? ", end marker mandatory" : ", end marker optional");
        }
        tape_scan_work work;
        turbotape_scan(image, header, {}, work);
        EXPECT_LE(static_cast<double>(work.pulses_read), reads_per_pulse_bound * pulses)
            << c.name << ", Turbo Tape";
    }
}

} // namespace
