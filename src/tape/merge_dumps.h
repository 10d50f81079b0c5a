// Merge Dumps: rebuilding one tape from several dumps of the same cassette. Every dump is read
// with the ROM-loader reader, the files are paired across the dumps by their order and their
// header, each header and data block is decided from all copies of all dumps, and the changes
// to the base dump (the first) are planned. merge_dumps_write.h writes the merged tape.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "codec/cbm_rom_format.h"
#include "codec/cbm_rom_scan.h"
#include "codec/tape_format.h"

// One dump as read: its bytes and what the ROM-loader reader found on it.
struct merge_dump {
    std::string path;
    std::vector<std::uint8_t> image; // the whole file, header included
    tape_header header;
    std::vector<cbm_tape_entry> entries;
};

// Progress of a long job: work done of the whole.
using merge_progress = std::function<void(std::uint64_t done, std::uint64_t total)>;

enum class merge_read_status {
    read,
    cannot_read, // the file cannot be opened or read
    not_a_tape,  // no TAP or DMP signature, or too short for a header
    unknown_version, // a TAP or DMP version the readers do not know
    too_large,   // longer than the 32-bit offsets of the tape tools reach
};

struct merge_read_result {
    merge_read_status status = merge_read_status::read;
    std::string path;   // the dump that failed
    std::string reason; // the system's reason for cannot_read, the version refused for unknown_version
};

// Scans a dump whose path and image are set.
void merge_dump_scan(merge_dump &dump);
// Reads and scans every dump of paths in order; stops at the first that cannot be used. Of
// each dump's entries it keeps the copies and the pauses that part them: what the plan reads.
merge_read_result merge_dumps_load(std::span<const std::string> paths, std::vector<merge_dump> &dumps,
                                   const merge_progress &progress = {});
// The message telling the user why a dump could not be used.
std::string merge_read_message(const merge_read_result &result);

// Where the bytes of a block came from.
enum class merge_source {
    base,          // the base holds it sound: its copies stay as they are
    copy,          // a healthy copy (dump and kind below)
    vote,          // the vote over damaged copies
    unrecoverable, // no bytes pass the checkbyte; the base keeps what it has
    none,          // no dump holds the block, and the header announces none
};

// One block of a file (its header or its data) as the merge decided it.
struct merge_block {
    merge_source source = merge_source::none;
    int dump = 0;                     // copy: number of the dump, 1 for the base
    bool first_copy = false;          // copy: FIRST or REPEAT
    unsigned voters = 0;              // vote: copies of the right length that took part
    unsigned settled = 0;             // vote: bytes without a majority settled by the checkbyte
    bool added = false;               // the base lacks the block: it is written anew
    std::vector<std::uint8_t> bytes;  // the decided bytes, checkbyte left out

    bool decided() const
    {
        return source == merge_source::base || source == merge_source::copy || source == merge_source::vote;
    }
};

// How a block fares in the merged tape, as the page colours it.
enum class merge_health { healthy, recovered, unrecoverable };
merge_health merge_block_health(const merge_block &block);

// One file of the cassette, paired across the dumps.
struct merge_file {
    bool has_fields = false;  // some dump holds a header copy of the file
    cbm_header_fields fields; // the decided header's fields, or those of the best damaged copy
    merge_block header;
    merge_block data;
    bool in_base = false;     // the base holds a copy of the file
    bool added = false;       // a file the base lacks, written into the merged tape whole
    bool recovered = false;   // the file is whole in the merged tape
};

// The health of a file: the worse of its blocks'.
merge_health merge_file_health(const merge_file &file);

// One change to the base: a stretch [start, end) of its bytes is replaced, or (start == end)
// new pulses are put in before start.
enum class merge_change_kind {
    copy,         // a copy of a block the base holds damaged, rewritten as the same copy kind
    header_block, // a header block the base lacks, put before its data
    data_block,   // a data block the base lacks, put after its header
    whole_file,   // a file the base lacks, put before the next file the base holds
};

struct merge_change {
    merge_change_kind kind = merge_change_kind::copy;
    std::uint32_t start = 0;
    std::uint32_t end = 0;
    std::size_t file = 0;     // index into the plan's files
    bool header = false;      // copy: the header's copy, else the data's
    bool first_copy = false;  // copy: FIRST or REPEAT
    std::size_t entry = 0;    // copy: index of the replaced copy in the base's entries
};

struct merge_plan {
    std::vector<merge_file> files;      // in tape order
    std::vector<merge_change> changes;  // in base order, a put-in before a replacement at the same place
    unsigned recovered = 0;             // files whole in the merged tape

    bool all_recovered() const { return recovered == files.size(); }
};

// Files within this many of each other in two dumps' orders may still be paired.
constexpr std::size_t merge_pairing_window = 8;

// Pairs the files of the dumps (the first is the base) and decides every block.
merge_plan merge_dumps_plan(std::span<const merge_dump> dumps);

// The log, the same in the window and the terminal: one line per file, then the summary.
std::string merge_log_text(const merge_plan &plan);
// The text of one block's source, as the log and the page's table show it.
std::string merge_source_text(const merge_block &block);
// The file as the log and the table name it: its name and addresses, and whether the base lacks it.
std::string merge_file_text(const merge_file &file);
