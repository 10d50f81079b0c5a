// Small tape images and report rows for the tape tools' tests.
#pragma once

#include <glib.h>
#include <glib/gstdio.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "cbm_test_file.h"
#include "report/report_entry.h"
#include "scratch_dir.h"
#include "small_fs.h"
#include "test_files.h"
#include "codec/cbm_rom_encode.h"
#include "codec/cbm_rom_scan.h"
#include "codec/tape_format.h"

using bytes = std::vector<std::uint8_t>;

// A TAP v1 image of length bytes: a C64 header with a nonzero reserved byte (so a copied
// header is told from a rebuilt one), a size field that lies, and data bytes that differ at
// every offset mod 251 so that any misplaced byte shows.
inline bytes tools_tape_image(std::size_t length)
{
    bytes image(length);
    const char signature[] = "C64-TAPE-RAW";
    for (std::size_t i = 0; i < 12 && i < length; ++i)
        image[i] = static_cast<std::uint8_t>(signature[i]);
    const std::uint8_t rest[] = {1, 0, 0, 0x5A, 0xEE, 0xEE, 0xEE, 0x0E};
    for (std::size_t i = 12; i < 20 && i < length; ++i)
        image[i] = rest[i - 12];
    for (std::size_t i = 20; i < length; ++i)
        image[i] = static_cast<std::uint8_t>(1 + i % 251);
    return image;
}

inline bytes slice(const bytes &source, long from, long length)
{
    return bytes(source.begin() + from, source.begin() + from + length);
}

inline void append(bytes &to, const bytes &more)
{
    to.insert(to.end(), more.begin(), more.end());
}

// The header a writer leaves: the source's first 16 bytes and the real data size.
inline bytes with_size_field(bytes image)
{
    std::uint32_t size = static_cast<std::uint32_t>(image.size() - 20);
    for (int i = 0; i < 4; ++i)
        image[16 + i] = static_cast<std::uint8_t>(size >> (8 * i));
    return image;
}

// Writes bytes to path as a test sets a file up (no writer of the program's own).
inline void file_put(const std::string &path, const bytes &content)
{
    g_file_set_contents(path.c_str(), reinterpret_cast<const gchar *>(content.data()),
                        static_cast<gssize>(content.size()), nullptr);
}

// An earlier output of a tool, told apart from anything a tool writes.
inline bytes earlier_output(const std::string &tag) { return bytes(tag.begin(), tag.end()); }

// A report row spanning [offset, end_offset].
inline report_entry tools_row(int index, const char *type, long offset, long end_offset,
                              std::optional<std::string> name = std::nullopt)
{
    report_entry row;
    row.index = index;
    report_entry_set_type(row, type);
    row.file_name = std::move(name);
    row.offset = offset;
    row.end_offset = end_offset;
    row.pulses = end_offset - offset + 1;
    return row;
}

// The report rows the console would list for a scanned image (the fields the tools read).
inline std::vector<report_entry> tools_rows_of_scan(const std::vector<cbm_tape_entry> &entries)
{
    std::vector<report_entry> rows;
    for (const cbm_tape_entry &e : entries) {
        const char *type = "UNRECOGNIZED";
        if (e.kind == cbm_entry_kind::header)
            type = "C64 ROM-TAPE HEADER";
        else if (e.kind == cbm_entry_kind::data)
            type = "C64 ROM-TAPE DATA";
        else if (e.kind == cbm_entry_kind::pause)
            type = "PAUSE";
        report_entry row = tools_row(static_cast<int>(rows.size()) + 1, type, e.offset, e.end_offset);
        if (e.kind == cbm_entry_kind::header || e.kind == cbm_entry_kind::data) {
            row.data_start = e.data_start;
            row.data_end = e.data_end;
            row.first_copy = e.first_copy;
            row.checkbyte = e.checkbyte_ok() ? "OK" : "FAIL";
            char address[8];
            std::snprintf(address, sizeof address, "%04X", e.load_address);
            row.load_address = address;
            std::snprintf(address, sizeof address, "%04X", e.end_address);
            row.end_address = address;
            row.file_name = e.name;
        }
        rows.push_back(std::move(row));
    }
    return rows;
}

inline std::vector<cbm_tape_entry> tools_scan(const bytes &image)
{
    tape_header header;
    if (!tape_header_parse(image, header))
        return {};
    return cbm_rom_scan(image, header, {});
}

// Kinds of the scanned entries in order: H1/H2 headers, D1/D2 data, P pauses, U unreadable stretches.
inline std::string tools_kinds(const std::vector<cbm_tape_entry> &entries)
{
    std::string text;
    for (const cbm_tape_entry &e : entries) {
        switch (e.kind) {
        case cbm_entry_kind::header: text += e.first_copy ? "H1 " : "H2 "; break;
        case cbm_entry_kind::data: text += e.first_copy ? "D1 " : "D2 "; break;
        case cbm_entry_kind::pause: text += "P "; break;
        case cbm_entry_kind::unrecognized: text += "U "; break;
        }
    }
    return text;
}
