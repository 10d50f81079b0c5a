// Merge Dumps: reading the dumps, pairing their files and deciding every block.
#include "tape/merge_dumps.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <limits>
#include <map>

#include <glib.h>

#include "common/i18n.h"
#include "common/text_encoding.h"
#include "common/text_printf.h"
#include "tape/merge_dumps_vote.h"
#include "tape/tape_tools_io.h"

namespace
{

// A header copy whose checkbyte fails may still name its file: this many of its field bytes
// may differ from another copy's.
constexpr std::size_t damaged_field_bytes_max = 3;

// Pieces in which a dump is read, so that progress moves on a slow disk.
constexpr std::size_t read_piece = 1 << 20;

// A saved block as one dump holds it: its FIRST and REPEAT copies, either of them missing.
struct dump_block {
    std::array<const cbm_tape_entry *, 2> copies{};
    std::array<std::size_t, 2> entries{}; // their indexes in the dump's entries
    bool header = false;                  // the reader took a copy of it for a header

    const cbm_tape_entry &any() const { return copies[0] ? *copies[0] : *copies[1]; }
    std::size_t size() const { return any().block.size(); }
};

struct dump_file {
    std::optional<dump_block> header;
    std::optional<dump_block> data;
};

// What pairs files across dumps: the header's field bytes and the size of the data.
struct file_key {
    bool has_header = false;
    bool trusted = false; // the fields come from a copy whose checkbyte passes
    std::array<std::uint8_t, cbm_header_fields_size> fields{};
    std::optional<std::size_t> data_size; // announced by a trusted header, else the data block's own
};

std::size_t announced_size(std::span<const std::uint8_t> block)
{
    return cbm_header_read(block).data_size();
}

// The copies of a dump paired into blocks: a REPEAT copy belongs to the FIRST copy right
// before it when both have the same size and no pause lies between them.
std::vector<dump_block> blocks_of(const std::vector<cbm_tape_entry> &entries)
{
    std::vector<dump_block> blocks;
    bool first_open = false; // the last block holds a FIRST copy still waiting for its REPEAT
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const cbm_tape_entry &e = entries[i];
        if (e.kind == cbm_entry_kind::pause) {
            first_open = false;
            continue;
        }
        if (e.kind != cbm_entry_kind::header && e.kind != cbm_entry_kind::data)
            continue;
        const bool is_header = e.kind == cbm_entry_kind::header;
        if (!e.first_copy && first_open && blocks.back().size() == e.block.size()) {
            blocks.back().copies[1] = &e;
            blocks.back().entries[1] = i;
            blocks.back().header = blocks.back().header || is_header;
            first_open = false;
            continue;
        }
        dump_block b;
        const std::size_t slot = e.first_copy ? 0 : 1;
        b.copies[slot] = &e;
        b.entries[slot] = i;
        b.header = is_header;
        blocks.push_back(b);
        first_open = e.first_copy;
    }
    return blocks;
}

// A header block whose file type byte is damaged in every copy reads as data: such a block is
// taken for a header when no file waits for its data and it announces exactly the data block
// that follows it.
bool damaged_header(const dump_block &b, const dump_block *next, const std::vector<dump_file> &files)
{
    if (b.header || b.size() != cbm_header_block_size || !next || next->header)
        return false;
    if (!files.empty()) {
        const dump_file &last = files.back();
        if (last.header && !last.data && announced_size(last.header->any().block) == b.size())
            return false;
    }
    for (const cbm_tape_entry *c : b.copies)
        if (c && announced_size(c->block) == next->size())
            return true;
    return false;
}

// A header starts a file; data belong to the file before them when it has a header and no
// data yet, else they are a file of their own (its header lost on this dump).
std::vector<dump_file> files_of(const std::vector<cbm_tape_entry> &entries)
{
    const std::vector<dump_block> blocks = blocks_of(entries);
    std::vector<dump_file> files;
    for (std::size_t k = 0; k < blocks.size(); ++k) {
        const dump_block &b = blocks[k];
        const dump_block *next = k + 1 < blocks.size() ? &blocks[k + 1] : nullptr;
        if (b.header || damaged_header(b, next, files)) {
            files.push_back({b, std::nullopt});
            continue;
        }
        if (!files.empty() && files.back().header && !files.back().data)
            files.back().data = b;
        else
            files.push_back({std::nullopt, b});
    }
    return files;
}

file_key key_of(const dump_file &f)
{
    file_key key;
    if (f.header) {
        const cbm_tape_entry *chosen = nullptr;
        for (const cbm_tape_entry *c : f.header->copies)
            if (c && c->checkbyte_ok() && !chosen)
                chosen = c;
        key.trusted = chosen != nullptr;
        if (!chosen)
            chosen = &f.header->any();
        key.has_header = true;
        std::copy_n(chosen->block.begin(), cbm_header_fields_size, key.fields.begin());
        if (key.trusted)
            key.data_size = announced_size(chosen->block);
    }
    if (!key.data_size && f.data)
        key.data_size = f.data->size();
    return key;
}

enum class match_kind { none, weak, strong };

match_kind match(const file_key &a, const file_key &b)
{
    if (a.has_header && b.has_header) {
        if (a.trusted && b.trusted)
            return a.fields == b.fields ? match_kind::strong : match_kind::none;
        std::size_t differ = 0;
        for (std::size_t i = 0; i < a.fields.size(); ++i)
            differ += a.fields[i] != b.fields[i] ? 1 : 0;
        if (differ > damaged_field_bytes_max)
            return match_kind::none;
        if (a.data_size && b.data_size && *a.data_size != *b.data_size)
            return match_kind::none;
        return match_kind::weak;
    }
    return a.data_size && b.data_size && *a.data_size == *b.data_size ? match_kind::weak : match_kind::none;
}

// A file of the merged tape: the file of each dump that holds it.
struct paired_file {
    std::vector<const dump_file *> members; // one per dump, null where a dump lacks the file
    file_key key;
};

void adopt(paired_file &into, const dump_file &f, const file_key &k, std::size_t dump)
{
    into.members[dump] = &f;
    if (k.has_header && (!into.key.has_header || (k.trusted && !into.key.trusted))) {
        into.key.has_header = true;
        into.key.trusted = k.trusted;
        into.key.fields = k.fields;
        if (k.trusted)
            into.key.data_size = k.data_size;
    }
    if (!into.key.data_size)
        into.key.data_size = k.data_size;
}

paired_file new_paired(const dump_file &f, const file_key &k, std::size_t dump, std::size_t dump_count)
{
    paired_file p;
    p.members.assign(dump_count, nullptr);
    adopt(p, f, k, dump);
    return p;
}

// Where the merged list and the dump's list meet again: skip files of the merged list (the
// dump lacks them) or of the dump (the others lack them) before a pair.
struct resync {
    std::size_t skip_merged = 0;
    std::size_t skip_dump = 0;
};

// The files of a list with a sound header, by their header fields: where a dump that starts
// late, or a base that does, meets the other list again however far on.
class sure_index
{
  public:
    template <class key_at> sure_index(std::size_t count, key_at &&key)
    {
        for (std::size_t k = 0; k < count; ++k)
            if (const file_key &f = key(k); f.trusted)
                places_[f.fields].push_back(k);
    }
    // The first file at or after `from` whose sound header is this key's.
    std::optional<std::size_t> find(const file_key &key, std::size_t from) const
    {
        if (!key.trusted)
            return std::nullopt;
        const auto found = places_.find(key.fields);
        if (found == places_.end())
            return std::nullopt;
        const auto at = std::lower_bound(found->second.begin(), found->second.end(), from);
        return at == found->second.end() ? std::nullopt : std::optional<std::size_t>(*at);
    }

  private:
    std::map<std::array<std::uint8_t, cbm_header_fields_size>, std::vector<std::size_t>> places_;
};

// The nearest pair within the window whose match is at least `least`, skipping merged files
// first at the same distance.
std::optional<resync> look_ahead(const std::vector<paired_file> &merged, std::size_t i,
                                 const std::vector<file_key> &keys, std::size_t j, match_kind least)
{
    for (std::size_t d = 1; d <= merge_pairing_window; ++d) {
        if (i + d < merged.size() && match(merged[i + d].key, keys[j]) >= least)
            return resync{d, 0};
        if (j + d < keys.size() && match(merged[i].key, keys[j + d]) >= least)
            return resync{0, d};
    }
    return std::nullopt;
}

// The nearest pair of two sound headers that are the same, at any distance.
std::optional<resync> sure_ahead(const sure_index &in_merged, std::size_t i, const file_key &dump_key,
                                 const sure_index &in_dump, std::size_t j, const file_key &merged_key)
{
    const auto m = in_merged.find(dump_key, i + 1);
    const auto g = in_dump.find(merged_key, j + 1);
    if (m && (!g || *m - i <= *g - j))
        return resync{*m - i, 0};
    if (g)
        return resync{0, *g - j};
    return std::nullopt;
}

// Pairs the files of one more dump with the merged list, keeping both orders.
std::vector<paired_file> pair_dump(std::vector<paired_file> merged, const std::vector<dump_file> &files,
                                   std::size_t dump, std::size_t dump_count)
{
    std::vector<file_key> keys;
    keys.reserve(files.size());
    for (const dump_file &f : files)
        keys.push_back(key_of(f));
    const sure_index in_merged(merged.size(), [&merged](std::size_t k) -> const file_key & { return merged[k].key; });
    const sure_index in_dump(keys.size(), [&keys](std::size_t k) -> const file_key & { return keys[k]; });

    std::vector<paired_file> out;
    out.reserve(merged.size() + files.size());
    std::size_t i = 0;
    std::size_t j = 0;
    const auto pair_here = [&] {
        adopt(merged[i], files[j], keys[j], dump);
        out.push_back(std::move(merged[i]));
        ++i;
        ++j;
    };
    // A file of the dump that the merged list lacks: a file of its own.
    const auto dump_alone = [&] {
        out.push_back(new_paired(files[j], keys[j], dump, dump_count));
        ++j;
    };
    const auto skip = [&](const resync &r) {
        for (std::size_t d = 0; d < r.skip_merged; ++d)
            out.push_back(std::move(merged[i++]));
        for (std::size_t d = 0; d < r.skip_dump; ++d)
            dump_alone();
        pair_here();
    };
    while (i < merged.size() || j < files.size()) {
        if (j == files.size()) {
            out.push_back(std::move(merged[i++]));
            continue;
        }
        if (i == merged.size()) {
            dump_alone();
            continue;
        }
        const match_kind here = match(merged[i].key, keys[j]);
        if (here == match_kind::strong) {
            pair_here();
            continue;
        }
        // A weak pair gives way to a sure one close by. Without a pair here, the same sound
        // header further on (a dump that starts late) comes first, then any pair close by.
        std::optional<resync> ahead;
        if (here == match_kind::weak)
            ahead = look_ahead(merged, i, keys, j, match_kind::strong);
        else if (!(ahead = sure_ahead(in_merged, i, keys[j], in_dump, j, merged[i].key)))
            ahead = look_ahead(merged, i, keys, j, match_kind::weak);
        if (ahead) {
            skip(*ahead);
            continue;
        }
        // Two files that match nothing near, between the same neighbours, are the same file
        // damaged beyond telling; two sound headers that differ are two files.
        const bool both_sure = merged[i].key.trusted && keys[j].trusted;
        const bool next_pair = (i + 1 == merged.size() && j + 1 == files.size()) ||
                               (i + 1 < merged.size() && j + 1 < files.size() &&
                                match(merged[i + 1].key, keys[j + 1]) != match_kind::none);
        if (here == match_kind::weak || (next_pair && !both_sure)) {
            pair_here();
            continue;
        }
        dump_alone();
    }
    return out;
}

// Where a copy of a block comes from.
struct copy_origin {
    int dump = 0; // from 0
    bool first_copy = false;
};

// The copies of a block as the vote takes them, and beside them where each comes from.
struct block_copies {
    std::vector<merge_copy> copies;
    std::vector<copy_origin> origins;
};

block_copies copies_of(const paired_file &p, bool header)
{
    block_copies found;
    for (std::size_t d = 0; d < p.members.size(); ++d) {
        const dump_file *f = p.members[d];
        const std::optional<dump_block> &b = f ? (header ? f->header : f->data) : std::nullopt;
        if (!b)
            continue;
        for (const cbm_tape_entry *c : b->copies)
            if (c) {
                found.copies.push_back({c->block, c->checkbyte_read, c->checkbyte_ok()});
                found.origins.push_back({static_cast<int>(d), c->first_copy});
            }
    }
    return found;
}

// A copy the base holds that needs no rewriting: missing, or passing its checkbyte with the
// decided bytes.
bool holds_soundly(const cbm_tape_entry *c, std::span<const std::uint8_t> bytes)
{
    return !c || (c->checkbyte_ok() && std::ranges::equal(c->block, bytes));
}

merge_block decide_block(const paired_file &p, bool header, std::optional<std::size_t> length)
{
    merge_block block;
    const dump_file *base = p.members.front();
    const std::optional<dump_block> &base_block = base ? (header ? base->header : base->data) : std::nullopt;

    const block_copies found = copies_of(p, header);
    if (found.copies.empty())
        return block;
    merge_decision decision = merge_decide(found.copies, length);
    switch (decision.kind) {
    case merge_decision_kind::unrecoverable:
        block.source = merge_source::unrecoverable;
        block.voters = decision.voters;
        return block;
    case merge_decision_kind::healthy:
        block.source = merge_source::copy;
        block.dump = found.origins[decision.copy].dump + 1;
        block.first_copy = found.origins[decision.copy].first_copy;
        break;
    case merge_decision_kind::vote:
        block.source = merge_source::vote;
        block.voters = decision.voters;
        block.settled = decision.settled;
        break;
    }
    block.bytes = std::move(decision.bytes);
    if (base_block) {
        bool sound = true;
        for (const cbm_tape_entry *c : base_block->copies)
            sound = sound && holds_soundly(c, block.bytes);
        if (sound)
            block.source = merge_source::base;
    } else {
        block.added = true;
    }
    return block;
}

// Whether a file with these header fields is followed by data on tape.
bool announces_data(const cbm_header_fields &fields)
{
    return fields.data_size() > 0 && fields.file_type != cbm_type_end_of_tape;
}

// The first byte of the base's copies of a file, when the base holds any.
std::optional<std::uint32_t> base_start(const paired_file &p)
{
    const dump_file *f = p.members.front();
    if (!f)
        return std::nullopt;
    std::optional<std::uint32_t> start;
    for (const std::optional<dump_block> *b : {&f->header, &f->data})
        if (*b)
            for (const cbm_tape_entry *c : (*b)->copies)
                if (c && (!start || c->offset < *start))
                    start = c->offset;
    return start;
}

std::uint32_t block_start(const dump_block &b)
{
    return b.copies[0] ? b.copies[0]->offset : b.copies[1]->offset;
}

std::uint32_t block_end(const dump_block &b)
{
    return (b.copies[1] ? b.copies[1]->end_offset : b.copies[0]->end_offset) + 1;
}

// The changes to the base that one file needs.
void plan_changes(const paired_file &p, std::size_t index, const merge_file &file,
                  std::optional<std::uint32_t> next_base_start, std::uint32_t base_end,
                  std::vector<merge_change> &changes)
{
    const dump_file *base = p.members.front();
    if (!base) {
        if (file.added) {
            const std::uint32_t at = next_base_start.value_or(base_end);
            changes.push_back({merge_change_kind::whole_file, at, at, index});
        }
        return;
    }
    for (const bool header : {true, false}) {
        const merge_block &block = header ? file.header : file.data;
        const std::optional<dump_block> &held = header ? base->header : base->data;
        if (!block.decided() || block.source == merge_source::base)
            continue;
        if (!held) {
            // Only a block the base lacks whose partner it holds gets here.
            const std::uint32_t at = header ? block_start(*base->data) : block_end(*base->header);
            changes.push_back({header ? merge_change_kind::header_block : merge_change_kind::data_block, at, at, index,
                               header});
            continue;
        }
        for (std::size_t k = 0; k < 2; ++k) {
            const cbm_tape_entry *c = held->copies[k];
            if (holds_soundly(c, block.bytes))
                continue;
            changes.push_back({merge_change_kind::copy, c->offset, c->end_offset + 1, index, header, c->first_copy,
                               held->entries[k]});
        }
    }
}

std::string format_name(const std::string &petscii)
{
    // Control codes would break the log's lines; the rest shows as the report shows names.
    std::string shown;
    for (char c : petscii) {
        const unsigned char u = static_cast<unsigned char>(c);
        shown += (u < 0x20 || (u >= 0x7F && u < 0xA0)) ? '?' : c;
    }
    return text_latin1_to_utf8(shown);
}

// Keeps what the plan reads of a dump's entries: its copies, and one pause where pauses part
// them (a pause keeps a REPEAT copy from pairing with the FIRST copy before it). Noise gives an
// entry for nearly every byte of a dump, and every dump is held until the merge is written.
void keep_copies_and_parting_pauses(std::vector<cbm_tape_entry> &entries)
{
    std::size_t kept = 0;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const cbm_entry_kind kind = entries[i].kind;
        const bool copy = kind == cbm_entry_kind::header || kind == cbm_entry_kind::data;
        const bool parting = kind == cbm_entry_kind::pause && kept > 0 && entries[kept - 1].kind != cbm_entry_kind::pause;
        if (!copy && !parting)
            continue;
        if (kept != i)
            entries[kept] = std::move(entries[i]);
        ++kept;
    }
    entries.resize(kept);
    entries.shrink_to_fit();
}

} // namespace

void merge_dump_scan(merge_dump &dump)
{
    dump.entries = cbm_rom_scan(dump.image, dump.header, cbm_scan_options{});
}

merge_read_result merge_dumps_load(std::span<const std::string> paths, std::vector<merge_dump> &dumps,
                                   const merge_progress &progress)
{
    // Every dump's header is read and checked before any dump is read further: a file that is
    // no tape, or of a version not known, is refused however large it is.
    std::uint64_t total = 0; // reading counts once and scanning once for every byte
    std::vector<tape_file_handle> files;
    std::vector<long> lengths;
    std::vector<tape_header> headers;
    for (const std::string &path : paths) {
        tape_source source;
        if (!tape_source_open(path, source))
            return {merge_read_status::cannot_read, path, source.reason};
        std::uint8_t head[tape_header_size];
        const std::size_t got = std::fread(head, 1, sizeof head, source.file.get());
        if (got < sizeof head && std::ferror(source.file.get()))
            return {merge_read_status::cannot_read, path, g_strerror(errno)};
        tape_header header;
        if (!tape_header_parse(std::span(head, got), header))
            return {merge_read_status::not_a_tape, path, {}};
        switch (const tape_image_fault fault = tape_image_check(header)) {
        case tape_image_fault::none:
            break;
        case tape_image_fault::not_a_tape:
            return {merge_read_status::not_a_tape, path, {}};
        case tape_image_fault::unknown_version:
            return {merge_read_status::unknown_version, path, tape_image_fault_text(header, fault)};
        }
        if (static_cast<unsigned long>(source.length) > std::numeric_limits<std::uint32_t>::max())
            return {merge_read_status::too_large, path, {}};
        total += 2 * static_cast<std::uint64_t>(source.length);
        lengths.push_back(source.length);
        headers.push_back(header);
        files.push_back(std::move(source.file));
    }
    std::uint64_t done = 0;
    dumps.clear();
    dumps.reserve(paths.size());
    for (std::size_t n = 0; n < paths.size(); ++n) {
        merge_dump dump;
        dump.path = paths[n];
        dump.header = headers[n];
        // The rest as a stream in pieces, after the header already read and checked, which the
        // image keeps as its first bytes; a file that grew or shrank meanwhile is read as far as
        // it went when it was opened.
        std::FILE *file = files[n].get();
        const std::size_t length = std::max(static_cast<std::size_t>(lengths[n]), tape_header_size);
        dump.image.reserve(length);
        dump.image.assign(dump.header.raw, dump.header.raw + tape_header_size);
        for (std::size_t at = 0; at < length;) {
            const std::size_t piece = std::min(read_piece, length - at);
            const std::size_t from = std::max(at, tape_header_size);
            dump.image.resize(at + piece);
            if (std::fread(dump.image.data() + from, 1, at + piece - from, file) != at + piece - from)
                return {merge_read_status::cannot_read, paths[n],
                        g_strerror(std::ferror(file) ? errno : EIO)};
            at += piece;
            done += piece;
            if (progress)
                progress(done, total);
        }
        files[n].reset();
        merge_dump_scan(dump);
        keep_copies_and_parting_pauses(dump.entries);
        done += dump.image.size();
        if (progress)
            progress(done, total);
        dumps.push_back(std::move(dump));
    }
    return {};
}

std::string merge_read_message(const merge_read_result &result)
{
    switch (result.status) {
    case merge_read_status::read:
        break;
    case merge_read_status::cannot_read:
        return text_printf(_("Could not read %s: %s"), result.path.c_str(), result.reason.c_str());
    case merge_read_status::not_a_tape:
        return text_printf(_("%s is not a TAP or DMP image."), result.path.c_str());
    case merge_read_status::unknown_version:
        return result.path + ": " + result.reason;
    case merge_read_status::too_large:
        return text_printf(_("%s is too large for a tape image."), result.path.c_str());
    }
    return {};
}

merge_health merge_block_health(const merge_block &block)
{
    switch (block.source) {
    case merge_source::base:
    case merge_source::none:
        return merge_health::healthy;
    case merge_source::copy:
    case merge_source::vote:
        return merge_health::recovered;
    case merge_source::unrecoverable:
        break;
    }
    return merge_health::unrecoverable;
}

merge_health merge_file_health(const merge_file &file)
{
    if (!file.recovered)
        return merge_health::unrecoverable;
    const merge_health header = merge_block_health(file.header);
    const merge_health data = merge_block_health(file.data);
    return header == merge_health::healthy && data == merge_health::healthy && !file.added ? merge_health::healthy
                                                                                           : merge_health::recovered;
}

merge_plan merge_dumps_plan(std::span<const merge_dump> dumps)
{
    merge_plan plan;
    if (dumps.empty())
        return plan;
    std::vector<std::vector<dump_file>> files;
    files.reserve(dumps.size());
    for (const merge_dump &d : dumps)
        files.push_back(files_of(d.entries));

    std::vector<paired_file> paired;
    for (const dump_file &f : files.front())
        paired.push_back(new_paired(f, key_of(f), 0, dumps.size()));
    for (std::size_t d = 1; d < dumps.size(); ++d)
        paired = pair_dump(std::move(paired), files[d], d, dumps.size());

    // The first base byte of the next file the base holds, for each file: where a file the
    // base lacks is put.
    std::vector<std::optional<std::uint32_t>> next_start(paired.size() + 1);
    for (std::size_t k = paired.size(); k-- > 0;) {
        const auto start = base_start(paired[k]);
        next_start[k] = start ? start : next_start[k + 1];
    }

    const std::uint32_t base_end = static_cast<std::uint32_t>(dumps.front().image.size());
    for (std::size_t k = 0; k < paired.size(); ++k) {
        const paired_file &p = paired[k];
        merge_file file;
        file.in_base = p.members.front() != nullptr;
        file.header = decide_block(p, true, cbm_header_block_size);
        if (file.header.source == merge_source::none)
            file.header.source = merge_source::unrecoverable; // every file needs its header
        if (file.header.decided()) {
            file.has_fields = true;
            file.fields = cbm_header_read(file.header.bytes);
        } else if (p.key.has_header) {
            file.has_fields = true;
            file.fields = cbm_header_read(p.key.fields);
        }
        const bool expects_data = file.header.decided() && announces_data(file.fields);
        const std::optional<std::size_t> length =
            expects_data ? std::optional<std::size_t>(file.fields.data_size()) : std::nullopt;
        file.data = decide_block(p, false, length);
        if (file.data.source == merge_source::none && expects_data)
            file.data.source = merge_source::unrecoverable;
        const bool whole = file.header.decided() && (file.data.decided() || file.data.source == merge_source::none);
        // A file the base lacks is put in whole or not at all; its log line says which.
        if (!file.in_base) {
            file.added = whole;
            file.header.added = false;
            file.data.added = false;
        }
        file.recovered = whole;
        plan_changes(p, k, file, next_start[k + 1], base_end, plan.changes);
        plan.recovered += file.recovered ? 1 : 0;
        plan.files.push_back(std::move(file));
    }
    std::ranges::stable_sort(plan.changes, [](const merge_change &a, const merge_change &b) {
        // At the same place, what is put in goes before what is replaced.
        const bool a_puts = a.start == a.end;
        const bool b_puts = b.start == b.end;
        return a.start != b.start ? a.start < b.start : a_puts && !b_puts;
    });
    return plan;
}

std::string merge_source_text(const merge_block &block)
{
    std::string text;
    switch (block.source) {
    case merge_source::base:
        text = _("base");
        break;
    case merge_source::copy:
        text = text_printf(block.first_copy ? _("dump %d copy FIRST") : _("dump %d copy REPEAT"), block.dump);
        break;
    case merge_source::vote:
        text = text_printf(ngettext("vote over %u copies, %u byte settled by the checkbyte",
                                    "vote over %u copies, %u bytes settled by the checkbyte", block.settled),
                           block.voters, block.settled);
        break;
    case merge_source::unrecoverable:
        text = _("unrecoverable");
        break;
    case merge_source::none:
        text = _("none");
        break;
    }
    if (block.added)
        text += _(" (missing from the base, added)");
    return text;
}

std::string merge_file_text(const merge_file &file)
{
    std::string text = file.has_fields ? text_printf("\"%s\" $%04X-$%04X", format_name(file.fields.name).c_str(),
                                                     file.fields.load_address, file.fields.end_address)
                                       : _("(no header)");
    if (file.added)
        text += _(" (missing from the base, added)");
    else if (!file.in_base)
        text += _(" (missing from the base, left out)");
    return text;
}

std::string merge_log_text(const merge_plan &plan)
{
    std::string log;
    for (const merge_file &file : plan.files) {
        log += text_printf(_("File: %s"), merge_file_text(file).c_str());
        log += text_printf(_(" - Header: %s - Data: %s\n"), merge_source_text(file.header).c_str(),
                           merge_source_text(file.data).c_str());
    }
    log += text_printf(_("Files recovered: %u of %zu found\n"), plan.recovered, plan.files.size());
    return log;
}
