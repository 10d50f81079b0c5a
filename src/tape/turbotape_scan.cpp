// Turbo Tape 250 scanner: follows the bits pulse by pulse until the last eight make a pilot
// byte, then reads byte-aligned from there: the rest of the pilot, the countdown, the block.
#include "tape/turbotape_scan.h"

#include "tape/cbm_rom_format.h"
#include "tape/turbotape_format.h"

#include <algorithm>
#include <array>

namespace
{

enum class byte_result { value, broken_off };

struct byte_read {
    byte_result result = byte_result::broken_off;
    std::uint8_t value = 0;
    bool error = false;      // a pulse that is no Turbo Tape bit
    std::uint32_t first = 0; // position of its first pulse
};

struct header_info {
    bool valid = false;
    std::uint8_t file_type = 0;
    std::uint16_t load = 0;
    std::uint16_t end = 0;
    std::string name;
};

class scanner
{
  public:
    scanner(std::span<const std::uint8_t> image, const tape_header &header,
            const turbotape_scan_options &options)
        : reader_(image, header),
          lowest_(turbotape_pulse_zero > options.tolerance ? turbotape_pulse_zero - options.tolerance : 1),
          highest_(turbotape_pulse_one + options.tolerance)
    {
    }

    std::vector<cbm_tape_entry> run();

  private:
    bool is_bit(const tape_pulse &p) const { return !p.is_long && p.units >= lowest_ && p.units <= highest_; }
    byte_read read_byte();
    bool read_block(std::uint32_t pilot_start, cbm_tape_entry &entry, tape_pulse_reader::mark &resume);
    void describe(cbm_tape_entry &entry);
    std::uint32_t last_byte() const { return static_cast<std::uint32_t>(reader_.position() - 1); }

    tape_pulse_reader reader_;
    std::uint32_t lowest_;
    std::uint32_t highest_;
    header_info last_header_;
    std::vector<cbm_tape_entry> entries_;
};

// Eight pulses; a silence or the end of the tape breaks the byte off, any other pulse that is no
// bit is read by the threshold and marks the byte as misread.
byte_read scanner::read_byte()
{
    byte_read out;
    unsigned value = 0;
    for (unsigned i = 0; i < turbotape_pulses_per_byte; ++i) {
        tape_pulse p;
        if (!reader_.next(p) || p.is_long)
            return out;
        if (i == 0)
            out.first = p.position;
        out.error = out.error || !is_bit(p);
        value = value << 1 | (p.units >= turbotape_threshold ? 1u : 0u);
    }
    out.value = static_cast<std::uint8_t>(value);
    out.result = byte_result::value;
    return out;
}

// On failure resume is where the search goes on: the end of the pilot read, since no other
// lock inside a pilot would read anything different after it.
bool scanner::read_block(std::uint32_t pilot_start, cbm_tape_entry &entry, tape_pulse_reader::mark &resume)
{
    // The pilot and the countdown must be read cleanly: they tell a block from noise.
    unsigned pilot = 1; // the byte that started the lock
    byte_read b;
    for (;;) {
        resume = reader_.save();
        b = read_byte();
        if (b.result != byte_result::value || b.error)
            return false;
        if (b.value != turbotape_pilot_byte)
            break;
        ++pilot;
    }
    if (pilot < turbotape_pilot_min_bytes || b.value != turbotape_countdown_start)
        return false;
    for (unsigned i = 1; i < turbotape_countdown_length; ++i) {
        b = read_byte();
        if (b.result != byte_result::value || b.error || b.value != turbotape_countdown_start - i)
            return false;
    }
    b = read_byte();
    if (b.result != byte_result::value || b.error ||
        (b.value != turbotape_block_header && b.value != turbotape_block_data))
        return false;
    const bool header = b.value == turbotape_block_header;

    std::size_t expected = 0; // block size without the checkbyte; 0 when not known
    if (header)
        expected = turbotape_header_block_size;
    else if (last_header_.valid && last_header_.end > last_header_.load)
        expected = static_cast<std::size_t>(last_header_.end - last_header_.load);

    entry.offset = pilot_start;
    entry.first_copy = true;
    entry.kind = header ? cbm_entry_kind::header : cbm_entry_kind::data;
    std::vector<std::uint8_t> bytes;
    std::uint32_t last_start = 0;
    std::uint32_t last_end = 0;
    bool complete = false;
    for (;;) {
        const tape_pulse_reader::mark before = reader_.save();
        b = read_byte();
        // Without a known size the block ends where the bits end.
        if (b.result != byte_result::value || (expected == 0 && b.error)) {
            reader_.restore(before);
            complete = expected == 0;
            break;
        }
        if (bytes.empty())
            entry.data_start = b.first;
        bytes.push_back(b.value);
        entry.read_errors += b.error ? 1 : 0;
        last_start = b.first;
        last_end = last_byte();
        if (expected && bytes.size() == expected + 1) {
            complete = true;
            break;
        }
    }
    if (bytes.size() < 2)
        return false;
    entry.end_marker = complete;
    entry.data_end = last_start;
    entry.end_offset = last_end;
    entry.checkbyte_read = bytes.back();
    bytes.pop_back();
    entry.checkbyte_computed = cbm_checkbyte(bytes);
    entry.block = std::move(bytes);
    describe(entry);
    return true;
}

void scanner::describe(cbm_tape_entry &entry)
{
    if (entry.kind == cbm_entry_kind::header) {
        if (entry.block.size() != turbotape_header_block_size) {
            last_header_ = {};
            return;
        }
        entry.has_header = true;
        entry.file_type = entry.block[turbotape_header_type];
        entry.load_address = static_cast<std::uint16_t>(entry.block[turbotape_header_load] |
                                                        entry.block[turbotape_header_load + 1] << 8);
        entry.end_address = static_cast<std::uint16_t>(entry.block[turbotape_header_end] |
                                                       entry.block[turbotape_header_end + 1] << 8);
        std::string name(entry.block.begin() + turbotape_header_name,
                         entry.block.begin() + turbotape_header_name + turbotape_header_name_size);
        while (!name.empty() && name.back() == static_cast<char>(turbotape_header_padding))
            name.pop_back();
        entry.name = name;
        last_header_ = {true, entry.file_type, entry.load_address, entry.end_address, entry.name};
        return;
    }
    // One data block per header: a second one is a file of its own, without a header.
    if (last_header_.valid &&
        entry.block.size() == static_cast<std::size_t>(last_header_.end - last_header_.load)) {
        entry.has_header = true;
        entry.file_type = last_header_.file_type;
        entry.load_address = last_header_.load;
        entry.end_address = last_header_.end;
        entry.name = last_header_.name;
    }
    last_header_ = {};
}

std::vector<cbm_tape_entry> scanner::run()
{
    // Positions of the last eight bit pulses, to find where a pilot byte began.
    std::array<std::uint32_t, turbotape_pulses_per_byte> positions{};
    unsigned bits = 0; // bit pulses in a row
    unsigned shift = 0;
    tape_pulse p;
    while (reader_.next(p)) {
        if (!is_bit(p)) {
            bits = 0;
            continue;
        }
        positions[bits % positions.size()] = p.position;
        ++bits;
        shift = (shift << 1 | (p.units >= turbotape_threshold ? 1u : 0u)) & 0xFF;
        if (bits < turbotape_pulses_per_byte || shift != turbotape_pilot_byte)
            continue;
        tape_pulse_reader::mark resume = reader_.save();
        cbm_tape_entry entry;
        const bool found = read_block(positions[bits % positions.size()], entry, resume);
        bits = 0;
        if (found)
            entries_.push_back(std::move(entry));
        else
            reader_.restore(resume);
    }
    return std::move(entries_);
}

cbm_tape_entry unrecognized(std::uint32_t from, std::uint32_t to)
{
    cbm_tape_entry entry;
    entry.kind = cbm_entry_kind::unrecognized;
    entry.offset = from;
    entry.end_offset = to;
    return entry;
}

} // namespace

std::vector<cbm_tape_entry> turbotape_scan(std::span<const std::uint8_t> image, const tape_header &header,
                                           const turbotape_scan_options &options)
{
    if (image.size() <= tape_header_size)
        return {};
    scanner s(image, header, options);
    return s.run();
}

std::vector<tape_scan_entry> turbotape_merge(const std::vector<cbm_tape_entry> &rom,
                                             const std::vector<cbm_tape_entry> &turbo)
{
    std::vector<tape_scan_entry> out;
    out.reserve(rom.size() + 2 * turbo.size());
    std::size_t t = 0;
    for (const cbm_tape_entry &e : rom) {
        if (e.kind != cbm_entry_kind::unrecognized) {
            out.emplace_back(e, tape_entry_format::cbm_rom);
            continue;
        }
        std::uint32_t from = e.offset; // first byte of the stretch not yet listed
        // Blocks that begin before this stretch can no longer fit anywhere.
        while (t < turbo.size() && turbo[t].data_start < e.offset)
            ++t;
        for (; t < turbo.size() && turbo[t].end_offset <= e.end_offset; ++t) {
            cbm_tape_entry block = turbo[t];
            if (block.data_start < from)
                continue;
            block.offset = std::max(block.offset, from);
            if (block.offset > from)
                out.emplace_back(unrecognized(from, block.offset - 1), tape_entry_format::cbm_rom);
            from = block.end_offset + 1;
            out.emplace_back(std::move(block), tape_entry_format::turbotape);
        }
        if (from <= e.end_offset)
            out.emplace_back(unrecognized(from, e.end_offset), tape_entry_format::cbm_rom);
    }
    return out;
}

std::vector<tape_scan_entry> tape_entries_of_rom(const std::vector<cbm_tape_entry> &rom)
{
    return turbotape_merge(rom, {});
}
