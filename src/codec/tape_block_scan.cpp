// Block assembly and header fields shared by the ROM-loader and Turbo Tape scanners.
#include "codec/tape_block_scan.h"

#include <utility>

// Finishes a copy by splitting its gathered bytes into block and checkbyte, and labels entries
// with header fields.
bool scan_block_bytes::close(cbm_tape_entry &entry)
{
    if (bytes_.size() < 2)
        return false;
    entry.data_start = data_start_;
    entry.data_end = last_start_;
    entry.read_errors = read_errors_;
    entry.checkbyte_read = bytes_.back();
    // Popped before the XOR, which must cover the block alone: $12 $34 $26 leaves $12 $34,
    // computing $26.
    bytes_.pop_back();
    entry.checkbyte_computed = cbm_checkbyte(bytes_);
    entry.block = std::move(bytes_);
    // A moved-from vector has unspecified contents; clearing makes it empty.
    bytes_.clear();
    return true;
}

void scan_entry_describe(cbm_tape_entry &entry, const cbm_header_fields &fields)
{
    // Fields are copied, so one header can describe several entries.
    entry.has_header = true;
    entry.file_type = fields.file_type;
    entry.load_address = fields.load_address;
    entry.end_address = fields.end_address;
    entry.name = fields.name;
}
