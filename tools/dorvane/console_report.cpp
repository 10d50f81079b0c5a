// Report texts and PRG extraction of the stand-in console.
#include "console_report.h"

#include "codec/cbm_rom_format.h"

#include <glib.h>

#include <algorithm>
#include <cstdio>

namespace
{

// Turns the entries of a tape scan into report text, program files and a checksum for the tape.
// The scan step merges both scanners' results into one list, and the tests, the single-tape report
// and the program extraction each walk that list. The tape checksum is built on the extracted
// programs, so it depends on the same choice of healthy copies. Text is gathered in a string:
// short fields go through a formatter with a fixed buffer, while names and paths are appended
// directly.
void append_format(std::string &out, const char *format, auto... values)
{
    // snprintf cuts a result at 511 characters, so text of unbounded length, such as a path, must
    // be added to out with += instead.
    char line[512];
    std::snprintf(line, sizeof line, format, values...);
    out += line;
}

// Separates entries that carry decoded bytes from pauses and unrecognised stretches, whose
// checkbyte and error fields the tests must not judge.
bool is_copy(const cbm_tape_entry &entry)
{
    return entry.kind == cbm_entry_kind::header || entry.kind == cbm_entry_kind::data;
}

// PETSCII letters and digits are ASCII; other codes are shown as '?' so that the report
// stays readable text.
std::string printable_name(const std::string &name)
{
    std::string out;
    for (char c : name) {
        // Without the unsigned conversion, codes from 0x80 up could be negative where char is
        // signed. 0x41 stays 'A', while 0x0D and 0xC1 become '?'.
        const unsigned char u = static_cast<unsigned char>(c);
        out += u >= 0x20 && u < 0x7F ? c : '?';
    }
    return out;
}

const char *header_type_name(std::uint8_t type)
{
    switch (type) {
    case cbm_type_relocatable:
        return "relocatable program";
    case cbm_type_absolute:
        return "absolute program";
    case cbm_type_seq_header:
        return "data file";
    case cbm_type_end_of_tape:
        return "end of tape";
    default:
        return "unknown";
    }
}

// An entry takes one of three forms, for a pause, an unrecognised stretch or a copy, and each ends
// with the blank line that separates it from the next.
void append_entry(std::string &out, const tape_scan_entry &e, std::uint32_t clock)
{
    append_format(out, "File Type: %s\n", console_type_descriptor(e));
    // Four digits are a minimum: an offset such as 0x12345 prints in full.
    append_format(out, "Location: $%04X -> $%04X -> $%04X -> $%04X\n", e.offset, e.data_start, e.data_end,
                  e.end_offset);
    if (e.kind == cbm_entry_kind::pause) {
        // The clock is that of the tape's own machine, so the same cycle count gives different
        // seconds on PAL and NTSC tapes.
        append_format(out, "Length: %.3f seconds\n", static_cast<double>(e.pause_cycles) / clock);
        out += "\n";
        return;
    }
    if (!is_copy(e)) {
        // Both offsets belong to the entry, so one that starts and ends at the same offset counts
        // as 1 byte.
        append_format(out, "Bytes: %u\n", e.end_offset - e.offset + 1);
        out += "\n";
        return;
    }
    // Addresses and a name come from the header; data found without one can show just its size.
    if (e.has_header) {
        append_format(out, "LA: $%04X  EA: $%04X  SZ: %d\n", e.load_address, e.end_address,
                      static_cast<int>(e.block.size()));
        out += "File Name: " + printable_name(e.name) + "\n";
        if (e.kind == cbm_entry_kind::header)
            append_format(out, "Header Type: %d (%s)\n", e.file_type, header_type_name(e.file_type));
    } else {
        append_format(out, "Size: %d\n", static_cast<int>(e.block.size()));
    }
    append_format(out, "Checkbyte Actual/Expected: $%02X/$%02X, %s\n", e.checkbyte_read, e.checkbyte_computed,
                  e.checkbyte_ok() ? "PASS" : "FAIL");
    append_format(out, "Read Errors: %u\n", e.read_errors);
    // The wording follows the format: a Turbo Tape block without its end counts as broken off and
    // fails the read test, whereas for a ROM copy a missing marker is only reported.
    if (!e.end_marker)
        out += e.format == tape_entry_format::turbotape ? "Block: broken off\n" : "End-of-data marker: missing\n";
    // Computed over the bytes as read, so it is printed for a copy with a failed checkbyte too.
    append_format(out, "CRC32: %08X\n", cbm_crc32(e.block));
    // Turbo Tape records each block once: its only copy is a FIRST copy.
    out += e.first_copy ? " - File ID : FIRST\n" : " - File ID : REPEAT\n";
    out += "\n";
}

// text with its control characters replaced by '?': C0 and DEL, and with c1 also 0x80 to 0x9F
// (in ISO-8859-1 the C1 controls; in UTF-8 bytes of other characters, which must stay).
std::string controls_replaced(std::string text, bool c1)
{
    // In UTF-8 the letter Å is C3 85. With c1 false the byte 85 stays and the letter survives;
    // with c1 true the same byte counts as a control and is replaced.
    for (char &c : text) {
        const unsigned char u = static_cast<unsigned char>(c);
        if (u < 0x20 || u == 0x7F || (c1 && u >= 0x80 && u < 0xA0))
            c = '?';
    }
    return text;
}

// ISO-8859-1 text with its control characters replaced: C0, DEL and C1.
std::string latin1_without_controls(std::string text)
{
    return controls_replaced(std::move(text), true);
}

} // namespace

// Bytes from 0x80 up are left alone, so UTF-8 text passes through intact.
std::string console_line_text(std::string text)
{
    return controls_replaced(std::move(text), false);
}

// Goes from the file system's encoding to UTF-8 and then to ISO-8859-1. Controls are replaced
// last, because before the conversion a byte from 0x80 to 0x9F may be part of a longer character.
std::string console_report_file_name(const std::string &name)
{
    gchar *utf8 =
        g_filename_to_utf8(name.c_str(), static_cast<gssize>(name.size()), nullptr, nullptr, nullptr);
    // A name that is not valid in the file system's encoding is still reported: its raw bytes are
    // taken as ISO-8859-1.
    if (!utf8)
        return latin1_without_controls(name);
    gchar *latin1 = g_convert_with_fallback(utf8, -1, "ISO-8859-1", "UTF-8", "?", nullptr, nullptr, nullptr);
    // GLib allocated both strings, so each is released with g_free, this one before the next test
    // can return.
    g_free(utf8);
    if (!latin1)
        return latin1_without_controls(name);
    std::string out = latin1;
    g_free(latin1);
    return latin1_without_controls(std::move(out));
}

// The ROM scan runs in either case, and its list is moved into the result. The Turbo Tape scan
// gets the same tolerance, and turbotape_merge combines the two lists.
std::vector<tape_scan_entry> console_scan_entries(std::span<const std::uint8_t> image, const tape_header &header,
                                                  const cbm_scan_options &options, bool turbotape)
{
    std::vector<cbm_tape_entry> rom = cbm_rom_scan(image, header, options);
    if (!turbotape)
        return tape_entries_of_rom(std::move(rom));
    return turbotape_merge(std::move(rom), turbotape_scan(image, header, {options.tolerance}));
}

const char *console_type_descriptor(const tape_scan_entry &entry)
{
    const bool turbo = entry.format == tape_entry_format::turbotape;
    switch (entry.kind) {
    case cbm_entry_kind::header:
        return turbo ? "TURBOTAPE-250 HEADER" : "C64 ROM-TAPE HEADER";
    case cbm_entry_kind::data:
        return turbo ? "TURBOTAPE-250 DATA" : "C64 ROM-TAPE DATA";
    case cbm_entry_kind::pause:
        return "PAUSE";
    default:
        return "UNRECOGNIZED";
    }
}

// Entries that are not copies pass, so a tape with no copies, or an empty list, passes as well.
bool console_checksum_test(const std::vector<tape_scan_entry> &entries)
{
    return std::all_of(entries.begin(), entries.end(),
                       [](const tape_scan_entry &e) { return !is_copy(e) || e.checkbyte_ok(); });
}

// Stricter than the checksum test in that one unrecognised stretch fails the whole tape; pauses do
// not count against it. An empty list passes.
bool console_read_test(const std::vector<tape_scan_entry> &entries)
{
    return std::all_of(entries.begin(), entries.end(), [](const tape_scan_entry &e) {
        const bool broken_off = e.format == tape_entry_format::turbotape && !e.end_marker;
        return e.kind != cbm_entry_kind::unrecognized && (!is_copy(e) || (e.read_errors == 0 && !broken_off));
    });
}

std::string console_report_text(const console_scan &scan)
{
    std::string out;
    std::uint64_t recognised = 0;
    unsigned copies = 0;
    for (const tape_scan_entry &e : scan.entries) {
        // Pauses count as recognised, so a tape of copies and pauses alone can reach 100%.
        if (e.kind != cbm_entry_kind::unrecognized)
            recognised += e.end_offset - e.offset + 1;
        copies += is_copy(e) ? 1 : 0;
    }
    // The percentage is measured against the bytes after the header. The comparison keeps the
    // unsigned subtraction from wrapping for a size below the header's. With a 20-byte header, a
    // 1020-byte file with 950 recognised bytes gives 95.00%.
    const std::uint64_t data_size = scan.file_size > tape_header_size ? scan.file_size - tape_header_size : 0;
    const tape_header_texts texts = tape_header_describe(&scan.header);

    out += "DORVANE stand-in console - tape test report\n\n";
    out += "TAP Name    : " + scan.tape_name + "\n";
    append_format(out, "TAP Size    : %llu\n", static_cast<unsigned long long>(scan.file_size));
    out += "TAP Format  : " + texts.kind + ", " + texts.platform + ", " + texts.video + "\n";
    append_format(out, "Tolerance   : %u\n", scan.tolerance);
    append_format(out, "Recognized  : %.2f%%\n",
                  data_size ? 100.0 * static_cast<double>(recognised) / data_size : 0.0);
    append_format(out, "Copies      : %u\n", copies);
    append_format(out, "Checksum test     : %s\n", console_checksum_test(scan.entries) ? "PASS" : "FAIL");
    append_format(out, "Read test         : %s\n", console_read_test(scan.entries) ? "PASS" : "FAIL");
    out += "\n - FILE LIST -\n\n";
    const std::uint32_t clock = tape_cpu_clock(scan.header);
    for (const tape_scan_entry &e : scan.entries)
        append_entry(out, e, clock);
    return out;
}

// Walks the data entries in tape order and takes at most one file from each group of FIRST and
// REPEAT. If the FIRST is damaged and the REPEAT is healthy, the REPEAT supplies the file; if both
// are healthy, the REPEAT is skipped.
std::vector<console_prg> console_prg_files(const std::vector<tape_scan_entry> &entries)
{
    std::vector<console_prg> files;
    // A Turbo Tape data block is a FIRST copy that no REPEAT follows: a group of its own.
    const cbm_tape_entry *group_first = nullptr; // the FIRST data copy waiting for its REPEAT
    bool group_done = false;                     // that group already gave its file
    for (const tape_scan_entry &e : entries) {
        // Skipping other kinds leaves the group open, so a pause or a header between the FIRST and
        // its REPEAT does not split them.
        if (e.kind != cbm_entry_kind::data)
            continue;
        // The addresses must agree too, so a REPEAT whose own FIRST was lost is not mistaken for
        // the twin of the program before it. It then starts a group of its own and can still give
        // a file.
        const bool twin = !e.first_copy && e.format == tape_entry_format::cbm_rom && group_first &&
                          group_first->has_header == e.has_header && group_first->load_address == e.load_address &&
                          group_first->end_address == e.end_address;
        if (!twin) {
            group_first = e.first_copy ? &e : nullptr;
            group_done = false;
        }
        // A header is required because the file's name and load address come from it.
        const bool healthy = e.checkbyte_ok() && e.read_errors == 0 && e.has_header;
        if (healthy && !group_done) {
            files.push_back({e.name, e.load_address, e.block});
            group_done = true;
        }
        // A REPEAT closes its group, and a Turbo Tape block has no REPEAT to wait for.
        if (!e.first_copy || e.format == tape_entry_format::turbotape)
            group_first = nullptr;
    }
    return files;
}

// A joined file keeps the name and load address of its first part and can go on growing: 0x100
// bytes at $0801 end at $0901, so a next file loading at $0901 is added to it. Only neighbours in
// the list are compared.
std::vector<console_prg> console_prg_unite(const std::vector<console_prg> &files)
{
    std::vector<console_prg> united;
    for (const console_prg &f : files) {
        if (!united.empty()) {
            console_prg &last = united.back();
            // The sum is wider than 16 bits, so a file ending at 0x10000 does not match one that
            // loads at $0000.
            if (last.load_address + last.bytes.size() == f.load_address) {
                last.bytes.insert(last.bytes.end(), f.bytes.begin(), f.bytes.end());
                continue;
            }
        }
        united.push_back(f);
    }
    return united;
}

std::string console_prg_file_name(const std::string &tape_name, std::set<std::string> &used)
{
    // Only characters that are safe in a file name on every system, nothing that leaves the folder.
    std::string base;
    // Dots and slashes become '_' as well, so "../A" turns into "___A" and cannot name another
    // folder.
    for (char c : tape_name) {
        const unsigned char u = static_cast<unsigned char>(c);
        const bool safe = (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9') ||
                          u == ' ' || u == '-' || u == '_' || u == '+' || u == '!' || u == '(' || u == ')';
        base += safe ? c : '_';
    }
    // Trailing spaces go, so a name made of nothing but spaces ends up empty and gets the
    // substitute below.
    while (!base.empty() && base.back() == ' ')
        base.pop_back();
    if (base.empty())
        base = "NONAME";
    std::string name = base + ".prg";
    // Numbering starts at 2, since the plain name is the first: "GAME.prg", "GAME (2).prg", "GAME
    // (3).prg". The caller must pass the same set for all files of one folder.
    for (int n = 2; used.count(name); ++n)
        name = base + " (" + std::to_string(n) + ").prg";
    used.insert(name);
    return name;
}

// Works on the files before any joining and leaves out their names, so two tapes holding the same
// programs at the same addresses in the same order agree.
std::uint32_t console_tape_crc(const std::vector<tape_scan_entry> &entries)
{
    const std::vector<console_prg> files = console_prg_files(entries);
    if (files.empty())
        return 0;
    std::vector<std::uint8_t> all;
    for (const console_prg &f : files) {
        // The load address goes in low byte first, as at the start of a PRG file: $0801 adds 01
        // and then 08.
        all.push_back(static_cast<std::uint8_t>(f.load_address));
        all.push_back(static_cast<std::uint8_t>(f.load_address >> 8));
        all.insert(all.end(), f.bytes.begin(), f.bytes.end());
    }
    return cbm_crc32(all);
}

// rows is taken by value, so sorting does not disturb the caller's list.
std::string console_batch_text(const std::string &folder, std::vector<console_batch_row> rows,
                               bool sort_by_crc)
{
    if (sort_by_crc)
        std::stable_sort(
            rows.begin(), rows.end(),
            [](const console_batch_row &a, const console_batch_row &b) { return a.crc < b.crc; });
    std::string out;
    out += "DORVANE stand-in console - batch scan report\n\n";
    out += "Folder      : " + folder + "\n";
    append_format(out, "Tapes       : %u\n", static_cast<unsigned>(rows.size()));
    // Nothing is sorted by name here: without sort_by_crc the rows keep the caller's order, which
    // this label describes.
    append_format(out, "Sorted by   : %s\n\n", sort_by_crc ? "CRC32" : "name");
    // The column widths must match those in the two row formats below, or the table falls out of
    // line.
    append_format(out, "%-8s  %-5s  %-6s  %-8s  %-4s  %s\n", "CRC32", "Files", "Copies", "Checksum", "Read",
                  "Tape");
    for (const console_batch_row &r : rows) {
        // An unreadable tape still gets its row, with dashes for the results and the reason in
        // brackets. Control characters in the reason are replaced so that it cannot break the
        // line.
        if (!r.readable) {
            append_format(out, "%-8s  %-5s  %-6s  %-8s  %-4s  ", "--------", "-", "-", "-", "-");
            out += r.path + " (" + (r.refusal.empty() ? "not a TAP or DMP image" : console_line_text(r.refusal)) + ")\n";
            continue;
        }
        append_format(out, "%08X  %-5u  %-6u  %-8s  %-4s  ", r.crc, r.files, r.copies,
                      r.checksum_ok ? "PASS" : "FAIL", r.read_ok ? "PASS" : "FAIL");
        out += r.path + "\n";
    }
    return out;
}
