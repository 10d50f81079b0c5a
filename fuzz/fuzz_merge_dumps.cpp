// Merge Dumps on real files: two to four dumps of one cassette written to a folder, merged as
// the window and dorvanefe-tape merge them (merge_run), twice.
//
// Input, before the 45 control bytes at its end (a mode byte, then eleven bytes a dump):
// - pieces joined by "\n--dump--\n": each piece is a dump as it is (a tape or not);
// - else one TAP or DMP image: every dump is a copy of it with damage of its own (bytes
//   changed, the start or the end cut off);
// - else program bytes: up to three files recorded on every dump with the project's encoder,
//   each dump at a speed and with faults of its own (flipped bits, lost REPEAT copies, noise,
//   files it lacks, a cut end), as TAP version 0, 1 or DMP.
// The control bytes also choose an output name that already leads somewhere: a dump (hard or
// symbolic link), a folder, or an earlier merged tape; and a dump given twice.
//
// Whatever the dumps hold: no dump changes; a written tape is a known image whose size field
// is its data size (a DMP keeps the base's header) and is the base itself when nothing needs
// changing; every change of the plan is made (none overlaps another or lies outside the
// base); every block of a file it says it recovered reads back from the written tape as a
// sound copy; the log has a line per file, the summary and the line of the written tape; a
// second run gives the same log and the same tape; a merge that fails leaves the folder as it
// was.
#include "fuzz_targets.h"
#include "harness_support.h"

#include <glib.h>
#include <glib/gstdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <set>

#include "codec/cbm_rom_encode.h"
#include "codec/cbm_rom_format.h"
#include "tape/merge_dumps_write.h"
#include "codec/tape_format.h"

namespace
{

using bytes = std::vector<std::uint8_t>;

constexpr std::string_view dump_separator = "\n--dump--\n";
constexpr std::size_t dumps_max = 4;
constexpr std::size_t files_max = 3;
// Program bytes recorded at most, over all files: a dump of a few files stays small enough to
// be merged hundreds of times a second.
constexpr std::size_t recorded_bytes_max = 1024;
// Runs of equal pulses (the pilots) are kept this long, as in the seeds: the reader finds the
// copies after them all the same.
constexpr std::size_t pilot_kept = 80;

// What the control bytes say about one dump.
struct dump_control {
    std::uint8_t recording = 0; // bits 0-1 jitter, 2-4 speed, 5 cut end, 6-7 format (0: the base's)
    std::uint32_t damage = 0;   // one image: bit 0 cut start, 1 cut end, 2-4 changed bytes, rest a seed
    // Per recorded file: bits 0-3 flip header FIRST, REPEAT, data FIRST, REPEAT; 4 no REPEAT
    // copies; 5 file missing; 6 noise after; 7 parity broken too. Then the flipped byte.
    std::array<std::array<std::uint8_t, 2>, files_max> files{};
};

enum class trap_kind { none, hard_link_to_dump, symlink_to_base, folder, earlier_file };

struct noise {
    std::uint32_t state;
    std::uint32_t next()
    {
        state = state * 1664525u + 1013904223u;
        return state >> 8;
    }
};

// A recorded dump's format: 1 TAP version 0, 2 DMP, 3 TAP version 2 (half waves), else TAP version 1.
bytes tape_bytes(const cbm_pulse_track &track, unsigned format)
{
    switch (format) {
    case 1:
        return cbm_track_to_tap(track, 0);
    case 2:
        return cbm_track_to_dmp(track);
    case 3:
        return cbm_track_to_tap(track, tap_version_half_waves);
    default:
        return cbm_track_to_tap(track, 1);
    }
}

// One dump recorded from the program bytes with its own faults.
bytes recorded_dump(std::span<const std::uint8_t> program, std::size_t file_count, const dump_control &c,
                    unsigned format, std::size_t dump)
{
    std::vector<cbm_file> files;
    const std::size_t used = std::min(program.size(), recorded_bytes_max);
    for (std::size_t k = 0; k < file_count; ++k) {
        const std::uint8_t flags = c.files[k][0];
        const std::uint8_t at = c.files[k][1];
        if (flags & 0x20)
            continue;
        cbm_file file;
        file.name = "FILE " + std::to_string(k + 1);
        file.file_type = (k & 1) ? cbm_type_absolute : cbm_type_relocatable;
        const std::uint16_t load = static_cast<std::uint16_t>(0x0801 + 0x1000 * k);
        file.prg = {static_cast<std::uint8_t>(load), static_cast<std::uint8_t>(load >> 8)};
        file.prg.insert(file.prg.end(), program.begin() + used * k / file_count,
                        program.begin() + used * (k + 1) / file_count);
        const std::size_t data_size = file.prg.size() - 2;
        const cbm_copy copies[] = {cbm_copy::header_first, cbm_copy::header_repeat, cbm_copy::data_first,
                                   cbm_copy::data_repeat};
        for (unsigned n = 0; n < 4; ++n) {
            if (!(flags & (1u << n)))
                continue;
            // The byte flipped, up to the checkbyte; its bit differs from dump to dump.
            const std::size_t block_size = n < 2 ? cbm_header_block_size : data_size;
            file.faults.flips.push_back({copies[n], at * (block_size + 1) / 256,
                                         static_cast<unsigned>(at + dump + n) & 7, !(flags & 0x80)});
        }
        file.faults.no_repeat = (flags & 0x10) != 0;
        file.faults.noise_after = (flags & 0x40) ? 1 + at % 64 : 0;
        files.push_back(std::move(file));
    }
    cbm_encode_options options;
    options.seed = static_cast<std::uint32_t>(dump + 1);
    cbm_pulse_track recorded = cbm_encode_files(files, options);
    // 1 to 3 percent fast, or 1 to 4 percent slow.
    const int step = (c.recording >> 2) & 7;
    const int speed = step < 4 ? step : 3 - step;
    if (speed != 0)
        cbm_track_speed_change(recorded, speed);

    cbm_pulse_track track;
    noise jitter{static_cast<std::uint32_t>(dump * 7919 + c.recording)};
    const std::uint32_t most = c.recording & 3;
    std::size_t run = 0;
    for (std::size_t i = 0; i < recorded.cycles.size(); ++i) {
        std::uint32_t cycles = recorded.cycles[i];
        run = i > 0 && cycles == recorded.cycles[i - 1] ? run + 1 : 1;
        if (run > pilot_kept)
            continue;
        if (most && cycles < 256 * tape_cycles_per_unit) {
            const std::uint32_t off = jitter.next() % (2 * most + 1);
            cycles = cycles + off * tape_cycles_per_unit - most * tape_cycles_per_unit;
        }
        track.cycles.push_back(cycles);
    }
    // A dump that stopped early: the last third of its pulses lost.
    if (c.recording & 0x20)
        track.cycles.resize(track.cycles.size() - track.cycles.size() / 3);
    return tape_bytes(track, format);
}

// One dump made from a tape image: some bytes changed, the start or the end cut off (whole
// samples of a DMP).
bytes damaged_dump(std::span<const std::uint8_t> image, std::uint32_t damage, bool dmp)
{
    bytes out(image.begin(), image.end());
    const std::size_t data = out.size() - tape_header_size;
    if (data == 0)
        return out;
    noise at{damage >> 5};
    const std::size_t changed = (damage >> 2) & 7;
    for (std::size_t n = 0; n < changed; ++n) {
        const std::uint32_t r = at.next();
        out[tape_header_size + r % data] ^= static_cast<std::uint8_t>(1 + (r >> 16) % 255);
    }
    const std::size_t step = dmp ? 2 : 1;
    const auto cut = [&](std::size_t most) { return at.next() % (most + 1) / step * step; };
    if (damage & 2)
        out.resize(out.size() - cut(data / 2));
    if (damage & 1) {
        const std::size_t drop = cut((out.size() - tape_header_size) / 2);
        out.erase(out.begin() + tape_header_size, out.begin() + tape_header_size + drop);
    }
    if (!dmp)
        tap_size_field_set(out);
    return out;
}

// A TAP or DMP image of a version the readers know.
bool known_tape(std::span<const std::uint8_t> image)
{
    tape_header header;
    return tape_header_parse(image, header) && tape_image_check(header) == tape_image_fault::none;
}

// The merged tape as written: a known image with the base's header.
void check_merged_tape(const bytes &merged, const bytes &base, const merge_plan &plan)
{
    tape_header merged_header;
    if (!FUZZ_CHECK(tape_header_parse(merged, merged_header) && tape_header_is_known(merged_header),
                    "the merged tape is a TAP or DMP image"))
        return;
    tape_header header;
    tape_header_parse(base, header);
    if (tape_header_is_dmp(header)) {
        FUZZ_CHECK(std::equal(merged.begin(), merged.begin() + tape_header_size, base.begin()),
                   "a merged DMP keeps the base's header");
    } else {
        FUZZ_CHECK(std::equal(merged.begin(), merged.begin() + 16, base.begin()),
                   "a merged TAP keeps the base's header");
        FUZZ_CHECK(merged_header.data_size == merged.size() - tape_header_size,
                   "the size field " + std::to_string(merged_header.data_size) + " is the data size of " +
                       std::to_string(merged.size()) + " bytes");
    }
    if (plan.changes.empty()) {
        bytes same = base;
        if (!tape_header_is_dmp(header))
            tap_size_field_set(same);
        FUZZ_CHECK(merged == same, "a merge that changes nothing writes the base");
    }
}

// Every block of a file the merge recovered is on the merged tape as a copy that passes its
// checkbyte: a merge that says it recovered a file has written it readable.
void check_recovered_readable(const bytes &merged, const merge_plan &plan)
{
    merge_dump again;
    again.image = merged;
    tape_header_parse(again.image, again.header);
    merge_dump_scan(again);
    std::set<std::vector<std::uint8_t>> sound;
    for (const cbm_tape_entry &e : again.entries)
        if ((e.kind == cbm_entry_kind::header || e.kind == cbm_entry_kind::data) && e.checkbyte_ok())
            sound.insert(e.block);
    for (std::size_t k = 0; k < plan.files.size(); ++k) {
        const merge_file &file = plan.files[k];
        if (!file.recovered)
            continue;
        for (const merge_block *block : {&file.header, &file.data})
            FUZZ_CHECK(!block->decided() || sound.count(block->bytes) == 1,
                       "the " + std::string(block == &file.header ? "header" : "data") +
                           " of recovered file " + std::to_string(k + 1) + " (" + merge_source_text(*block) +
                           ") reads back from the merged tape");
    }
}

// Each change lies inside the base and after the one before: the writer makes every one.
void check_changes(const merge_plan &plan, std::size_t base_size)
{
    std::size_t position = 0;
    for (std::size_t k = 0; k < plan.changes.size(); ++k) {
        const merge_change &c = plan.changes[k];
        FUZZ_CHECK(
            position <= c.start && c.start <= c.end && c.end <= base_size && c.file < plan.files.size(),
            "change " + std::to_string(k) + " [" + std::to_string(c.start) + ", " + std::to_string(c.end) +
                ") after " + std::to_string(position) + " in a base of " + std::to_string(base_size));
        position = std::max<std::size_t>(position, c.end);
    }
}

} // namespace

int fuzz_merge_dumps(const std::uint8_t *data, std::size_t size)
{
    fuzz_input in(data, size);
    // Bits 0-1: dumps made from one image or program bytes (2 to 4); 2-4: the output's trap;
    // 5: the base given twice; 6-7: the format of the recorded base.
    const std::uint8_t mode = in.take_byte();
    std::array<dump_control, dumps_max> controls;
    for (dump_control &c : controls) {
        c.recording = in.take_byte();
        c.damage = in.take_u32();
        for (auto &f : c.files)
            f = {in.take_byte(), in.take_byte()};
    }
    const std::size_t wanted = 2 + (mode & 3) % 3;
    const trap_kind trap = static_cast<trap_kind>(((mode >> 2) & 7u) % 5);
    const bool given_twice = (mode & 0x20) != 0;
    const unsigned base_format = (mode >> 6) & 3;

    // The dumps' bytes.
    std::vector<bytes> images;
    std::string_view rest = in.rest_text();
    for (;;) {
        const auto [piece, after] = fuzz_split(rest, dump_separator);
        if (!after && images.empty())
            break;
        const std::span<const std::uint8_t> b = as_bytes(piece);
        images.emplace_back(b.begin(), b.end());
        if (!after || images.size() == dumps_max)
            break;
        rest = *after;
    }
    const std::span<const std::uint8_t> payload = in.rest();
    if (images.empty() && known_tape(payload)) {
        tape_header header;
        tape_header_parse(payload, header);
        for (std::size_t d = 0; d < wanted; ++d)
            images.push_back(damaged_dump(payload, controls[d].damage, tape_header_is_dmp(header)));
    } else if (images.empty()) {
        const std::size_t file_count = 1 + controls[0].damage % files_max;
        for (std::size_t d = 0; d < wanted; ++d) {
            const unsigned own = controls[d].recording >> 6;
            images.push_back(
                recorded_dump(payload, file_count, controls[d], d == 0 || own == 0 ? base_format : own, d));
        }
    }

    fuzz_scratch::empty();
    std::vector<fuzz_kept_file> dumps;
    std::vector<std::string> paths;
    for (std::size_t d = 0; d < images.size(); ++d) {
        tape_header header;
        const bool dmp = tape_header_parse(images[d], header) && tape_header_is_dmp(header);
        const std::string name = "dump" + std::to_string(d + 1) + (dmp ? ".dmp" : ".tap");
        fuzz_kept_file dump{fuzz_scratch::path(name), images[d], 0};
        struct stat status;
        if (!fuzz_scratch::write(name, images[d]) || lstat(dump.path.c_str(), &status) != 0)
            return 0;
        dump.inode = status.st_ino;
        paths.push_back(dump.path);
        dumps.push_back(std::move(dump));
    }
    const std::vector<std::string> dump_names = fuzz_scratch::names();
    std::set<std::string> names(dump_names.begin(), dump_names.end());
    if (given_twice) {
        const std::string twice = fuzz_scratch::path("twice.tap");
        if (link(paths.front().c_str(), twice.c_str()) == 0) {
            paths.push_back(twice);
            names.insert("twice.tap");
        }
    }

    // An output name that already leads somewhere.
    const std::string output = merge_output_path(paths.front());
    gchar *output_base = g_path_get_basename(output.c_str());
    const std::string output_name = output_base;
    g_free(output_base);
    const bytes earlier = {'e', 'a', 'r', 'l', 'i', 'e', 'r'};
    bool trapped = true;
    switch (trap) {
    case trap_kind::none:
        trapped = false;
        break;
    case trap_kind::hard_link_to_dump:
        trapped = link(paths[1].c_str(), output.c_str()) == 0;
        break;
    case trap_kind::symlink_to_base:
        trapped = symlink(paths[0].c_str(), output.c_str()) == 0;
        break;
    case trap_kind::folder:
        trapped = g_mkdir(output.c_str(), 0700) == 0;
        break;
    case trap_kind::earlier_file:
        trapped = fuzz_scratch::write(output_name, earlier);
        break;
    }
    if (trapped)
        names.insert(output_name);

    // What the merge must come to.
    merge_status expected = merge_status::done;
    if (paths.size() < 2)
        expected = merge_status::too_few_dumps;
    else if (given_twice && paths.size() > images.size())
        expected = merge_status::duplicate_dump;
    else if (trapped && (trap == trap_kind::hard_link_to_dump || trap == trap_kind::symlink_to_base))
        expected = merge_status::output_is_input;
    else if (trapped && trap == trap_kind::folder)
        expected = merge_status::cannot_write; // the output's name is taken before the dumps are read
    else if (!std::all_of(images.begin(), images.end(), [](const bytes &b) { return known_tape(b); }))
        expected = merge_status::cannot_read;

    merge_request request;
    request.dumps = paths;
    std::optional<merge_outcome> first;
    bytes first_tape;
    for (int run = 0; run < 2; ++run) {
        const char *when = run == 0 ? "the merge" : "the second merge";
        merge_outcome outcome = merge_run(request);
        for (const fuzz_kept_file &dump : dumps)
            fuzz_check_kept(dump, when, dump.path);
        FUZZ_CHECK(outcome.status == expected, std::string(when) + " ends with status " +
                                                   std::to_string(static_cast<int>(outcome.status)) +
                                                   ", not " + std::to_string(static_cast<int>(expected)) +
                                                   ": " + outcome.message);
        FUZZ_CHECK(outcome.message.empty() == (outcome.status == merge_status::done), outcome.message);
        FUZZ_CHECK(fuzz_utf8_valid(outcome.log) && outcome.log.find('\0') == std::string::npos,
                   "the log is UTF-8 without NUL");
        const bool written = outcome.status == merge_status::done;
        // A name refused before the dumps were read leaves no log; a write that failed, the whole log.
        if (outcome.status == merge_status::done ||
            (outcome.status == merge_status::cannot_write && !outcome.log.empty())) {
            const std::size_t lines =
                static_cast<std::size_t>(std::count(outcome.log.begin(), outcome.log.end(), '\n'));
            FUZZ_CHECK(lines == outcome.plan.files.size() + 1 + (written ? 1 : 0) &&
                           (outcome.log.empty() || outcome.log.back() == '\n'),
                       std::to_string(lines) + " log lines for " + std::to_string(outcome.plan.files.size()) +
                           " files");
            check_changes(outcome.plan, images.front().size());
        }

        // Nothing left but the dumps, the traps and a finished merged tape.
        std::set<std::string> allowed = names;
        if (written)
            allowed.insert(output_name);
        for (const std::string &left : fuzz_scratch::names())
            FUZZ_CHECK(allowed.count(left) == 1, std::string(when) + " leaves " + left);
        bytes tape;
        if (written) {
            FUZZ_CHECK(outcome.output == output, outcome.output);
            const auto merged = fuzz_scratch::read_file(output);
            if (FUZZ_CHECK(merged, "the merged tape reads back")) {
                tape = *merged;
                check_merged_tape(tape, images.front(), outcome.plan);
                if (run == 0)
                    check_recovered_readable(tape, outcome.plan);
            }
        } else if (trapped && trap == trap_kind::earlier_file) {
            FUZZ_CHECK(fuzz_scratch::read_file(output) == earlier,
                       "a failed merge keeps the earlier merged tape");
        }

        if (!first) {
            first = std::move(outcome);
            first_tape = std::move(tape);
            continue;
        }
        FUZZ_CHECK(outcome.status == first->status && outcome.log == first->log,
                   "the second merge logs the same");
        FUZZ_CHECK(tape == first_tape, "the second merge writes the same tape");
    }
    return 0;
}
