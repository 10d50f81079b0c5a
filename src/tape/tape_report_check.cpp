// Checking a console report against the tape it is said to describe.
#include "tape/tape_report_check.h"

#include <vector>

#include "common/i18n.h"
#include "common/text_printf.h"
#include "codec/tape_format.h"
#include "tape/tape_tools_io.h"

// Decides whether a report's entries and data size belong to a given tape, before other code uses
// the report's offsets. The path overload opens the tape and hands it to the overload for an open
// source, which checks the header, then the sizes, then the entries through report_entries_check.
// The first failure sets the status and ends the check, and report_tape_refusal_text words the
// refusal for a file that is no usable tape.
std::optional<std::string> report_entries_check(std::span<const report_entry> rows, long tape_length)
{
    constexpr long first_pulse = static_cast<long>(tape_header_size);
    const report_entry *before = nullptr;
    for (const report_entry &row : rows) {
        if (row.offset < first_pulse)
            return text_printf(_("Entry %d starts at offset %ld, inside the tape's header."), row.index, row.offset);
        if (row.end_offset < row.offset)
            return text_printf(_("Entry %d ends at offset %ld, before it starts at offset %ld."), row.index,
                               row.end_offset, row.offset);
        // Offsets count from the start of the file and end_offset is inclusive: on a tape of 120
        // bytes an entry may end at 119, but 120 is refused.
        if (row.end_offset >= tape_length)
            return text_printf(_("Entry %d ends at offset %ld, past the end of the tape (%ld bytes)."), row.index,
                               row.end_offset, tape_length);
        // Sharing a single byte is already an overlap: after an entry ending at 99 the next may
        // start at 100 at the earliest. Gaps between entries pass.
        if (before && row.offset <= before->end_offset)
            return text_printf(_("Entry %d starts at offset %ld, before entry %d ends at offset %ld."), row.index,
                               row.offset, before->index, before->end_offset);
        before = &row;
    }
    return std::nullopt;
}

report_tape_fit report_tape_check(const std::string &tape, long data_size, std::span<const report_entry> rows)
{
    tape_source source;
    if (!tape_source_open(tape, source)) {
        report_tape_fit fit;
        fit.status = report_tape_status::cannot_read;
        fit.reason = source.reason;
        return fit;
    }
    return report_tape_check(source, data_size, rows);
}

report_tape_fit report_tape_check(const tape_source &source, long data_size, std::span<const report_entry> rows)
{
    report_tape_fit fit;
    fit.length = source.length;
    std::vector<std::uint8_t> head;
    tape_header &header = fit.header;
    // The order matters, as each step uses what the one before it filled in. The reason stays
    // empty here, which selects the general message in report_tape_refusal_text.
    if (!tape_source_read(source, 0, static_cast<long>(tape_header_size), head) || !tape_header_parse(head, header) ||
        !tape_header_is_known(header)) {
        fit.status = report_tape_status::not_a_tape;
        return fit;
    }
    if (const tape_image_fault fault = tape_image_check(header); fault != tape_image_fault::none) {
        fit.status = report_tape_status::not_a_tape;
        fit.reason = tape_image_fault_text(header, fault);
        return fit;
    }
    const long pulse_bytes = source.length - static_cast<long>(tape_header_size);
    // The first test also refuses a tape that is nothing but a header, where 0 would equal 0.
    if (data_size <= 0 || data_size != pulse_bytes) {
        fit.status = report_tape_status::other_tape;
        fit.reason = text_printf(_("The report gives %ld bytes of pulse data, the tape holds %ld."), data_size,
                                 pulse_bytes);
        return fit;
    }
    if (std::optional<std::string> problem = report_entries_check(rows, source.length)) {
        fit.status = report_tape_status::other_tape;
        fit.reason = std::move(*problem);
    }
    return fit;
}

std::string report_tape_refusal_text(const std::string &tape, const report_tape_fit &fit)
{
    if (fit.reason.empty())
        return text_printf(_("%s is not a TAP or DMP image."), tape.c_str());
    return tape + ": " + fit.reason;
}
