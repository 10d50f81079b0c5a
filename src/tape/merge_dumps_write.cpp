// Merge Dumps: recording the decided blocks into the base, and writing the merged tape.
#include "tape/merge_dumps_write.h"

#include <glib.h>
#include <glib/gstdio.h>

#include <new>

#include "common/i18n.h"
#include "common/text_printf.h"
#include "codec/cbm_rom_encode.h"
#include "codec/cbm_rom_format.h"
#include "tape/tape_tools_io.h"

namespace
{

// The silences the ROM routines leave between a header and its data and after a file.
const cbm_encode_options recording{};

// Pulses before a copy's first data byte that are its countdown, and after its checkbyte that
// are its end-of-data marker; what else lies between its first and last pulse is pilot and trailer.
constexpr std::size_t countdown_pulses = cbm_countdown_length * cbm_pulses_per_byte;
constexpr std::size_t checkbyte_and_marker_pulses = cbm_pulses_per_byte + cbm_marker_pulses;

// Appends pulses coded as the base codes its own.
class pulse_writer
{
  public:
    pulse_writer(const tape_header &header, std::vector<std::uint8_t> &out)
        : header_(header), out_(out), dmp_(tape_header_is_dmp(header)),
          one_byte_pulses_(!dmp_ && !tape_header_is_half_waves(header)), clock_(tape_cpu_clock(header))
    {
    }

    void cycles(std::uint32_t cycles)
    {
        if (dmp_)
            dmp_pulse_append(out_, cycles, header_);
        else
            tap_pulse_append(out_, cycles, header_.version);
    }
    void shorts(std::size_t count)
    {
        if (one_byte_pulses_) {
            out_.insert(out_.end(), count, cbm_pulse_short);
            return;
        }
        for (std::size_t i = 0; i < count; ++i)
            cycles(cbm_pulse_short * tape_cycles_per_unit);
    }
    void copy(std::span<const std::uint8_t> block, bool first_copy)
    {
        units_.clear();
        cbm_encode_block(units_, block, first_copy);
        recorded_units();
    }
    void pause(std::uint32_t ms) { cycles(static_cast<std::uint32_t>(std::uint64_t{ms} * clock_ / 1000)); }
    // A block as the ROM routines save it: pilot, FIRST copy, gap, REPEAT copy, trailer.
    void saved_block(std::span<const std::uint8_t> block, std::size_t pilot)
    {
        shorts(pilot);
        units_.clear();
        cbm_encode_saved_block(units_, block);
        recorded_units();
    }

  private:
    void recorded_units()
    {
        if (one_byte_pulses_) {
            // Every pulse of a recorded block fits one byte of a TAP image.
            out_.insert(out_.end(), units_.begin(), units_.end());
            return;
        }
        for (std::uint32_t u : units_)
            cycles(u * tape_cycles_per_unit);
    }

    const tape_header &header_;
    std::vector<std::uint8_t> &out_;
    bool dmp_;
    bool one_byte_pulses_; // a TAP image of whole waves: every short pulse is its byte
    std::uint32_t clock_;
    std::vector<std::uint32_t> units_; // the pulses of the block being recorded
};

// Pulses (whole waves, as the copies were read) whose coding starts in [from, to).
std::size_t pulses_between(const merge_dump &base, std::uint32_t from, std::uint32_t to)
{
    tape_wave_reader reader(base.image, base.header);
    reader.seek(from);
    tape_pulse pulse;
    std::size_t count = 0;
    while (reader.position() < to && reader.next(pulse))
        ++count;
    return count;
}

std::size_t less(std::size_t a, std::size_t b)
{
    return a > b ? a - b : 0;
}

void record_change(const merge_dump &base, const merge_plan &plan, const merge_change &change, pulse_writer &out)
{
    const merge_file &file = plan.files[change.file];
    switch (change.kind) {
    case merge_change_kind::copy: {
        const cbm_tape_entry &copy = base.entries[change.entry];
        const std::size_t pilot = less(pulses_between(base, copy.offset, copy.data_start), countdown_pulses);
        const std::size_t trailer =
            less(pulses_between(base, copy.data_end, copy.end_offset + 1), checkbyte_and_marker_pulses);
        out.shorts(pilot);
        out.copy(change.header ? file.header.bytes : file.data.bytes, change.first_copy);
        out.shorts(trailer);
        return;
    }
    case merge_change_kind::header_block:
        out.saved_block(file.header.bytes, cbm_pilot_header);
        out.pause(recording.header_data_pause_ms);
        return;
    case merge_change_kind::data_block:
        out.pause(recording.header_data_pause_ms);
        out.saved_block(file.data.bytes, cbm_pilot_data);
        return;
    case merge_change_kind::whole_file:
        // At the end of the base, after whatever it ends with.
        if (change.start >= base.image.size())
            out.pause(recording.file_gap_ms);
        out.saved_block(file.header.bytes, cbm_pilot_header);
        if (file.data.decided()) {
            out.pause(recording.header_data_pause_ms);
            out.saved_block(file.data.bytes, cbm_pilot_data);
        }
        out.pause(recording.file_gap_ms);
        return;
    }
}

} // namespace

std::string merge_output_path(const std::string &base_path)
{
    const std::string base_name = tape_base_name(base_path);
    const std::string name = text_printf(_("merged_%s"), base_name.c_str());
    // A base named without its folder gets its merged tape named so too.
    if (base_name == base_path)
        return name;
    gchar *folder = g_path_get_dirname(base_path.c_str());
    std::string path = tape_output_path(folder, name);
    g_free(folder);
    return path;
}

std::uint64_t merge_tape_emit(const merge_dump &base, const merge_plan &plan, const merge_tape_sink &put)
{
    const bool dmp = tape_header_is_dmp(base.header);
    std::uint64_t length = 0;
    const auto base_stretch = [&](std::size_t from, std::size_t to) {
        put(std::span(base.image).subspan(from, to - from));
        length += to - from;
    };
    // The pulses of one change, handed on once recorded: never more than a few blocks at once.
    std::vector<std::uint8_t> recorded;
    pulse_writer writer(base.header, recorded);
    std::size_t position = 0;
    bool end_completed = false;
    for (const merge_change &change : plan.changes) {
        if (change.start < position || change.end > base.image.size())
            continue; // a plan made for another base
        base_stretch(position, change.start);
        recorded.clear();
        // A DMP dump that stops inside its last sample ends in a lone byte, read as a sample by
        // itself: a 0 high byte makes it the same sample whole, so that what follows is read
        // from its first byte, not one byte off.
        if (dmp && (length - tape_header_size) % 2 != 0)
            recorded.push_back(0);
        // A TAP dump may stop inside a pulse too; only what is put at its end comes after that.
        if (!dmp && !end_completed && change.start == base.image.size()) {
            tap_end_complete(recorded, base.image, base.header);
            end_completed = true;
        }
        record_change(base, plan, change, writer);
        put(recorded);
        length += recorded.size();
        position = change.end;
    }
    base_stretch(position, base.image.size());
    return length;
}

std::vector<std::uint8_t> merge_tape_bytes(const merge_dump &base, const merge_plan &plan)
{
    std::vector<std::uint8_t> out;
    out.reserve(base.image.size() + base.image.size() / 8);
    merge_tape_emit(base, plan, [&out](std::span<const std::uint8_t> bytes) {
        out.insert(out.end(), bytes.begin(), bytes.end());
    });
    if (!tape_header_is_dmp(base.header))
        tap_size_field_set(out);
    return out;
}

merge_write_result merge_tape_write(const merge_dump &base, const merge_plan &plan, file_writer &out,
                                    std::span<const std::string> inputs)
{
    for (const std::string &input : inputs)
        if (tape_same_file(out.path(), input))
            return {merge_write_status::output_is_input, {}};

    // Straight into the file: the merged tape is never held whole beside the dumps.
    const std::uint64_t length = merge_tape_emit(
        base, plan, [&out](std::span<const std::uint8_t> bytes) { out.write(bytes); });
    if (!tape_header_is_dmp(base.header) && length >= tape_header_size)
        tap_size_field_write(out);
    if (!out.commit())
        return {merge_write_status::cannot_write, out.reason()};
    return {};
}

namespace
{

merge_outcome merge_run_checked(const merge_request &request, const merge_progress &progress)
{
    merge_outcome outcome;
    if (request.dumps.size() < 2) {
        outcome.status = merge_status::too_few_dumps;
        outcome.message = _("Merging needs at least two dumps of the same cassette.");
        return outcome;
    }
    // A dump given twice would count its copies twice in every vote.
    for (std::size_t i = 0; i < request.dumps.size(); ++i)
        for (std::size_t j = i + 1; j < request.dumps.size(); ++j)
            if (tape_same_file(request.dumps[i], request.dumps[j])) {
                outcome.status = merge_status::duplicate_dump;
                outcome.message = text_printf(_("%s is given twice: each dump counts once."), request.dumps[j].c_str());
                return outcome;
            }
    outcome.output = request.output.empty() ? merge_output_path(request.dumps.front()) : request.output;
    const auto refuse_output = [&outcome] {
        outcome.status = merge_status::output_is_input;
        outcome.message = text_printf(_("%s is one of the dumps being merged: the merge never writes over a dump."),
                                      outcome.output.c_str());
        return outcome;
    };
    // Said before the dumps are read, and checked again as the tape is written.
    if (request.write)
        for (const std::string &dump : request.dumps)
            if (tape_same_file(outcome.output, dump))
                return refuse_output();
    const auto cannot_write = [&outcome](const std::string &reason) {
        outcome.status = merge_status::cannot_write;
        outcome.message =
            text_printf(_("Could not write the merged tape %s: %s"), outcome.output.c_str(), reason.c_str());
    };
    // The output's name is taken before the dumps are read: a folder that takes no file, or a
    // device at the name, is told at once, not after minutes of reading.
    file_writer out;
    if (request.write && !out.open(outcome.output)) {
        cannot_write(out.reason());
        return outcome;
    }

    std::vector<merge_dump> dumps;
    const merge_read_result read = merge_dumps_load(request.dumps, dumps, progress);
    if (read.status != merge_read_status::read) {
        outcome.status = merge_status::cannot_read;
        outcome.message = merge_read_message(read);
        return outcome;
    }
    outcome.plan = merge_dumps_plan(dumps);
    outcome.log = merge_log_text(outcome.plan);
    if (!request.write)
        return outcome;

    const merge_write_result written = merge_tape_write(dumps.front(), outcome.plan, out, request.dumps);
    switch (written.status) {
    case merge_write_status::written:
        outcome.log += text_printf(_("Merged tape written: %s\n"), outcome.output.c_str());
        break;
    case merge_write_status::output_is_input:
        outcome.log.clear();
        return refuse_output();
    case merge_write_status::cannot_write:
        cannot_write(written.reason);
        break;
    }
    return outcome;
}

} // namespace

merge_outcome merge_run(const merge_request &request, const merge_progress &progress)
{
    // Crafted noise can ask the reader for far more memory than its size; the window's worker
    // thread must not end the program for it.
    try {
        return merge_run_checked(request, progress);
    } catch (const std::bad_alloc &) {
        merge_outcome outcome;
        outcome.status = merge_status::no_memory;
        outcome.message = _("There is not enough memory to merge these dumps.");
        return outcome;
    }
}
