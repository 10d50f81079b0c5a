// CBM file repair: pairing of the ROM-loader copies, faulty regions and the repaired tape.
#include "tape/cbm_repair.h"

#include <glib.h>

#include <cstdint>
#include <cstdio>
#include <span>
#include <unordered_map>
#include <vector>

#include "common/i18n.h"
#include "codec/cbm_rom_format.h"
#include "codec/tape_format.h"
#include "tape/tape_report_check.h"
#include "tape/tape_tools_io.h"

namespace {

constexpr std::size_t address_chars = 4;         // addresses are compared as four hex digits
constexpr long chain_unrecognized_min = 21;      // shorter unrecognised stretches are gaps, not damage
constexpr long twin_data_extra = cbm_pulses_per_byte; // pulses of the checkbyte after the data
constexpr std::uint8_t end_of_data_pulses[] = {cbm_pulse_long, cbm_pulse_short};  // closes the replaced data
constexpr std::size_t repeat_trailer_pulses = cbm_trailer_after_repeat;  // trailer after a REPEAT copy's data
constexpr std::uint8_t trailer_pulse = cbm_pulse_short;

// CRC32 values of REPEAT copies whose checkbyte is wrong on the original tape (Booga-Boo).
constexpr const char *known_exception_crcs[] = {"F66703CD", "2E15A09F"};

// Text shorter than four characters is kept whole, and an absent address stays absent.
std::optional<std::string> cut_address(const std::optional<std::string> &address)
{
    if (!address)
        return std::nullopt;
    return address->substr(0, address_chars);
}

// Two absent addresses do not match, so copies without a load address are not paired.
bool same_address(const std::optional<std::string> &a, const std::optional<std::string> &b)
{
    return a && b && *a == *b;
}

bool known_exception(const report_entry &row)
{
    for (const char *crc : known_exception_crcs)
        if (row.crc32 && row.crc32->starts_with(crc))
            return true;
    return false;
}

const char *file_id(const report_entry &row)
{
    return row.first_copy ? "FIRST" : "REPEAT";
}

// The faulty copy, at position start of rows, and the damaged stretches that follow it. The
// chain holds the rows the walk passed, whatever their index numbers say, so the chains of all
// regions together hold no more rows than the report.
void region_build_chain(const std::vector<report_entry> &rows, std::size_t start, repair_region &region)
{
    if (start >= rows.size())
        return;
    bool faulty_is_first = rows[start].first_copy;
    std::size_t last = start;
    for (std::size_t i = start + 1; i < rows.size(); ++i) {
        const report_entry &row = rows[i];
        if (faulty_is_first && row.index >= region.healthy_index)
            break;
        if (entry_is_pause(row))
            continue;
        if (entry_is_unrecognised(row)) {
            if (row.pulses >= chain_unrecognized_min)
                last = i;
            continue;
        }
        break;
    }
    region.row_count = static_cast<int>(last - start + 1);

    for (std::size_t i = start; i <= last; ++i) {
        const report_entry &row = rows[i];
        repair_chain_row chain;
        chain.index = row.index;
        chain.pulses = row.pulses;
        if (entry_is_rom_copy(row))
            chain.file_id = file_id(row);
        chain.type_descriptor = row.type_descriptor.value_or("");
        chain.data_start = row.data_start;
        chain.end_offset = row.end_offset;
        chain.data_pulses = row.data_start == 0 ? row.pulses : row.end_offset + 1 - row.data_start;
        chain.offset = row.offset;
        region.chain_rows.push_back(std::move(chain));
    }
    region.chain_size = repair_chain_size(region);
}

void add_region(repair_state_record &state, const std::vector<report_entry> &rows, int faulty_index,
                std::size_t faulty_position, int healthy_index)
{
    repair_region region;
    region.faulty_index = faulty_index;
    region.healthy_index = healthy_index;
    region_build_chain(rows, faulty_position, region);
    state.regions.push_back(std::move(region));
    ++state.fixable_count;
}

}  // namespace

void repair_state_clear(repair_state_record &state)
{
    // This also puts pending_first_index back to -1, which means that no FIRST copy is waiting for
    // its REPEAT.
    state = repair_state_record{};
}

std::string repair_analyze(const std::vector<report_entry> &rows, repair_state_record &state)
{
    repair_state_clear(state);
    std::string log;
    std::size_t pending_first_position = 0;

    for (std::size_t position = 0; position < rows.size(); ++position) {
        const report_entry &row = rows[position];
        if (!entry_is_rom_copy(row))
            continue;
        bool header = entry_is_rom_header(row);
        bool faulty = entry_checkbyte_failed(row);
        // headers of one file carry the same load address; the end address is compared for data only
        bool matches = state.pending_first_index != -1 && same_address(row.load_address, state.pending_load) &&
                       (header || same_address(row.end_address, state.pending_end));

        if (faulty) {
            ++state.faulty_count;
            log += text_printf("Index: %d - ", row.index) + row.type_descriptor.value_or("") +
                   " - File ID: " + file_id(row) + "\n";
        }

        if (row.first_copy) {
            state.pending_first_index = row.index;
            pending_first_position = position;
            state.pending_first_faulty = faulty;
            state.pending_load = cut_address(row.load_address);
            state.pending_end = cut_address(row.end_address);
            continue;
        }

        if (!faulty && matches && state.pending_first_faulty) {
            log += text_printf(" - can be fixed using its REPEAT copy at index %d\n", row.index);
            add_region(state, rows, state.pending_first_index, pending_first_position, row.index);
        } else if (faulty && matches && !state.pending_first_faulty) {
            if (known_exception(row)) {
                --state.faulty_count;
                log += " - doesn't need to be fixed as this is a known exception (Booga-Boo)\n";
            } else {
                log += text_printf(" - can be fixed using its FIRST copy at index %d\n", state.pending_first_index);
                add_region(state, rows, row.index, position, state.pending_first_index);
            }
        }
        state.pending_first_index = -1;
    }

    if (state.faulty_count == 0) {
        log += "Faulty CBM region count: 0 - Hurray!\n";
        return log;
    }
    log += text_printf("Faulty CBM region count: %d - Can be fixed: %d\n", state.faulty_count, state.fixable_count);
    state.current_region = 0;
    return log;
}

long repair_chain_size(const repair_region &region)
{
    long size = 0;
    for (const repair_chain_row &row : region.chain_rows) {
        // Rows of 500, 300 and 200 pulses with only the middle one unticked give 500, because
        // counting stops at the first gap.
        if (!row.include)
            break;
        size += row.data_pulses;
    }
    return size;
}

void repair_chain_toggle(repair_region &region, std::size_t row, bool include)
{
    // the faulty copy itself is always replaced
    if (row == 0 || row >= region.chain_rows.size())
        return;
    // Ticking row 3 also ticks rows 0 to 2, and unticking row 2 also unticks all rows below it.
    // The replaced stretch is therefore one unbroken run, as repair_write expects.
    if (include) {
        for (std::size_t i = 0; i <= row; ++i)
            region.chain_rows[i].include = true;
    } else {
        for (std::size_t i = row; i < region.chain_rows.size(); ++i)
            region.chain_rows[i].include = false;
    }
    region.chain_size = repair_chain_size(region);
}

void repair_chain_select_all(repair_region &region)
{
    for (repair_chain_row &row : region.chain_rows)
        row.include = true;
    region.chain_size = repair_chain_size(region);
}

namespace {

// The report's rows by index number: a long report has as many regions as rows, and each
// region looks up its faulty copy and its twin.
using rows_by_index = std::unordered_map<int, const report_entry *>;

rows_by_index index_rows(const std::vector<report_entry> &rows)
{
    rows_by_index by_index;
    by_index.reserve(rows.size());
    for (const report_entry &row : rows)
        by_index.emplace(row.index, &row);
    return by_index;
}

std::optional<std::string> regions_check(const rows_by_index &by_index, const repair_state_record &state,
                                         long bytes_per_pulse)
{
    for (const repair_region &region : state.regions) {
        if (!region.fix || region.chain_rows.empty())
            continue;
        const auto faulty_at = by_index.find(region.faulty_index);
        if (faulty_at == by_index.end())
            return text_printf(_("Entry %d is not in the report."), region.faulty_index);
        const auto twin_at = by_index.find(region.healthy_index);
        if (twin_at == by_index.end())
            return text_printf(_("Entry %d, the twin of entry %d, is not in the report."), region.healthy_index,
                               region.faulty_index);
        const report_entry &faulty = *faulty_at->second;
        const report_entry &twin = *twin_at->second;
        if (faulty.data_start < faulty.offset || faulty.data_start > faulty.end_offset)
            return text_printf(_("Entry %d has its data at offset %ld, outside the entry (offsets %ld to %ld)."),
                               faulty.index, faulty.data_start, faulty.offset, faulty.end_offset);
        // The checkbyte as the writer copies it: its pulses take two bytes each on a half-wave tape.
        const long twin_last = twin.data_end + twin_data_extra * bytes_per_pulse - 1;
        if (twin.data_start < twin.offset || twin.data_end < twin.data_start || twin_last > twin.end_offset)
            return text_printf(
                _("Entry %d has its data and checkbyte at offsets %ld to %ld, outside the entry (offsets %ld to %ld)."),
                twin.index, twin.data_start, twin_last, twin.offset, twin.end_offset);
        // A header's bytes in place of a data block (or the other way round) would load garbage.
        if (entry_is_rom_header(faulty) && !entry_is_rom_header(twin))
            return text_printf(_("Entry %d is a header and its twin, entry %d, is not."), faulty.index, twin.index);
        if (!entry_is_rom_header(faulty) && (!entry_is_rom_copy(twin) || entry_is_rom_header(twin)))
            return text_printf(_("Entry %d holds data and its twin, entry %d, does not."), faulty.index, twin.index);
    }
    return std::nullopt;
}

// How a tape codes the pulses the repair writes into it.
enum class repair_coding {
    whole_waves,  // a TAP image: one byte a pulse
    half_waves,   // a TAP image of half waves: two bytes a pulse
    samples,      // a DMP image, whatever its name: samples of two bytes, which the repair does not write
};

// The coding of source, told by its header.
repair_coding repair_coding_of(const tape_source &source)
{
    std::vector<std::uint8_t> head;
    tape_header header;
    if (!tape_source_read(source, 0, static_cast<long>(tape_header_size), head) || !tape_header_parse(head, header))
        return repair_coding::whole_waves;  // too short for a header: the checks refuse it
    if (tape_header_is_dmp(header))
        return repair_coding::samples;
    return tape_header_is_half_waves(header) ? repair_coding::half_waves : repair_coding::whole_waves;
}

// What the checks before writing found out, for the writing.
struct repair_checked {
    tape_source source;
    bool half_waves = false;
    long bytes_per_pulse = 1;
    rows_by_index by_index;
};

// Every check made before anything is written: status done (output_name set, checked filled
// in) when the repair may write.
repair_result repair_prepare(const std::vector<report_entry> &rows, const repair_state_record &state,
                             const std::string &tape_file, repair_checked &checked)
{
    repair_result result;
    if (state.fixable_count == 0) {
        result.status = repair_status::no_file;
        return result;
    }
    if (!tape_source_open(tape_file, checked.source)) {
        result.status = repair_status::cannot_open_source;
        result.message = tape_file + ": " + checked.source.reason;
        return result;
    }
    result.output_name = repair_output_name(tape_file);
    // The closing pulses are TAP pulses: written into a DMP image they would garble it.
    const repair_coding coding = repair_coding_of(checked.source);
    if (coding == repair_coding::samples) {
        result.status = repair_status::not_a_tap;
        return result;
    }
    // A half-wave tape holds every pulse as two values: twice the bytes per pulse, and the
    // closing pulses written as half waves too.
    checked.half_waves = coding == repair_coding::half_waves;
    checked.bytes_per_pulse = checked.half_waves ? 2 : 1;
    std::optional<std::string> problem = report_entries_check(rows, checked.source.length);
    if (!problem) {
        checked.by_index = index_rows(rows);
        problem = regions_check(checked.by_index, state, checked.bytes_per_pulse);
    }
    if (problem) {
        result.status = repair_status::report_refused;
        result.message = std::move(*problem);
    }
    return result;
}

}  // namespace

std::optional<std::string> repair_regions_check(const std::vector<report_entry> &rows,
                                                const repair_state_record &state, long bytes_per_pulse)
{
    return regions_check(index_rows(rows), state, bytes_per_pulse);
}

std::string repair_output_name(const std::string &tape_file)
{
    return text_printf(_("repaired_%s"), tape_base_name(tape_file).c_str());
}

repair_result repair_check(const std::vector<report_entry> &rows, const repair_state_record &state,
                           const std::string &tape_file)
{
    repair_checked checked;
    return repair_prepare(rows, state, tape_file, checked);
}

repair_result repair_write(const std::vector<report_entry> &rows, const repair_state_record &state,
                           const std::string &tape_file, const std::string &out_dir, existing_output existing)
{
    repair_checked checked;
    repair_result result = repair_prepare(rows, state, tape_file, checked);
    if (result.status != repair_status::done)
        return result;
    const tape_source &source = checked.source;
    const bool half_waves = checked.half_waves;
    const long bytes_per_pulse = checked.bytes_per_pulse;
    const std::string path = tape_output_path(out_dir, result.output_name);
    if (existing == existing_output::refuse && tape_output_exists(path)) {
        result.status = repair_status::output_exists;
        result.message = path;
        return result;
    }
    tape_writer out;
    if (!out.open(path, source)) {
        result.status = repair_status::cannot_create_output;
        result.message = out.message();
        return result;
    }

    const auto write_pulses = [&](std::span<const std::uint8_t> units) {
        if (!half_waves) {
            out.write(units.data(), units.size());
            return;
        }
        std::vector<std::uint8_t> halves;
        for (std::uint8_t u : units)
            tap_pulse_append(halves, u * tape_cycles_per_unit, tap_version_half_waves);
        out.write(halves.data(), halves.size());
    };

    long position = 0;  // the first source byte not yet dealt with
    for (const repair_region &region : state.regions) {
        if (!region.fix || region.chain_rows.empty())
            continue;
        const long chain_start = region.chain_rows.front().data_start;
        long chain_end = region.chain_rows.front().end_offset;
        for (const repair_chain_row &row : region.chain_rows) {
            if (!row.include)
                break;
            chain_end = row.end_offset;
        }
        // The checked entries lie in order, so the chains do too; copy() refuses anything else.
        out.copy(source, position, chain_start - position);
        position = chain_end + 1;

        const auto twin = checked.by_index.find(region.healthy_index);
        if (twin == checked.by_index.end())
            continue;  // not reached: the regions were checked above
        const report_entry *healthy = twin->second;
        out.copy(source, healthy->data_start,
                 healthy->data_end - healthy->data_start + twin_data_extra * bytes_per_pulse);
        write_pulses(end_of_data_pulses);
        if (healthy->first_copy)
            write_pulses(std::vector<std::uint8_t>(repeat_trailer_pulses, trailer_pulse));
    }
    out.copy(source, position, source.length - position);
    if (!out.finish_tap()) {
        result.status = repair_status::cannot_create_output;
        result.message = out.message();
    }
    return result;
}
