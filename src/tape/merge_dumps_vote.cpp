// Merge Dumps: the decision of one block from all its copies.
#include "tape/merge_dumps_vote.h"

#include "codec/cbm_rom_format.h"

#include <algorithm>
#include <array>
#include <map>

namespace
{

bool same_bytes(const merge_copy &a, const merge_copy &b)
{
    return a.checkbyte == b.checkbyte && std::ranges::equal(a.block, b.block);
}

// The healthy copy whose bytes most healthy copies hold; the earliest wins a tie. Copies are
// grouped by their CRC first, so that many dumps of a long block stay quick.
std::optional<std::size_t> healthy_majority(std::span<const merge_copy> copies)
{
    struct group {
        std::uint32_t crc;
        std::size_t first; // the earliest copy holding these bytes
        std::size_t count;
    };
    std::vector<group> groups;
    for (std::size_t i = 0; i < copies.size(); ++i) {
        if (!copies[i].checkbyte_ok)
            continue;
        const std::uint32_t crc = cbm_crc32(copies[i].block);
        bool placed = false;
        for (group &g : groups)
            if (!placed && g.crc == crc && same_bytes(copies[g.first], copies[i])) {
                ++g.count;
                placed = true;
            }
        if (!placed)
            groups.push_back({crc, i, 1});
    }
    std::optional<std::size_t> best;
    std::size_t best_count = 0;
    for (const group &g : groups)
        if (g.count > best_count) {
            best = g.first;
            best_count = g.count;
        }
    return best;
}

// The length most copies have; the earliest copy's among lengths as common.
std::size_t common_length(std::span<const merge_copy> copies)
{
    std::map<std::size_t, std::size_t> counts;
    for (const merge_copy &c : copies)
        ++counts[c.block.size()];
    std::size_t best = copies.front().block.size();
    for (const merge_copy &c : copies)
        if (counts[c.block.size()] > counts[best])
            best = c.block.size();
    return best;
}

// The byte of a voter at a position; the position after the block is its checkbyte.
std::uint8_t byte_at(const merge_copy &c, std::size_t position)
{
    return position < c.block.size() ? c.block[position] : c.checkbyte;
}

// A position where no value holds a majority, with the values the copies offer there, the most
// common first.
struct open_position {
    std::size_t position = 0;
    std::vector<std::uint8_t> values;
};

} // namespace

merge_decision merge_decide(std::span<const merge_copy> copies, std::optional<std::size_t> length,
                            std::size_t combination_limit)
{
    merge_decision decision;
    if (copies.empty())
        return decision;
    if (const auto healthy = healthy_majority(copies)) {
        decision.kind = merge_decision_kind::healthy;
        decision.copy = *healthy;
        decision.bytes.assign(copies[*healthy].block.begin(), copies[*healthy].block.end());
        return decision;
    }

    const std::size_t size = length ? *length : common_length(copies);
    std::vector<const merge_copy *> voters;
    for (const merge_copy &c : copies)
        if (c.block.size() == size)
            voters.push_back(&c);
    decision.voters = static_cast<unsigned>(voters.size());
    if (voters.empty())
        return decision;

    // The bytes and the checkbyte together XOR to 0 in a sound block.
    std::vector<std::uint8_t> bytes(size + 1);
    std::vector<open_position> open;
    std::uint8_t fixed_xor = 0;
    std::size_t combinations = 1;
    std::array<unsigned, 256> counts{};
    for (std::size_t p = 0; p <= size; ++p) {
        const std::uint8_t first = byte_at(*voters.front(), p);
        bool agree = true;
        for (const merge_copy *v : voters)
            agree = agree && byte_at(*v, p) == first;
        if (agree) {
            bytes[p] = first;
            fixed_xor ^= first;
            continue;
        }
        open_position o;
        o.position = p;
        for (const merge_copy *v : voters) {
            const std::uint8_t value = byte_at(*v, p);
            if (counts[value]++ == 0)
                o.values.push_back(value);
        }
        // Stable: among values as common, the one the earlier copy holds comes first.
        std::ranges::stable_sort(o.values, [&counts](std::uint8_t a, std::uint8_t b) { return counts[a] > counts[b]; });
        const bool majority = 2 * counts[o.values.front()] > voters.size();
        for (const merge_copy *v : voters)
            counts[byte_at(*v, p)] = 0;
        if (majority) {
            bytes[p] = o.values.front();
            fixed_xor ^= bytes[p];
            continue;
        }
        combinations *= o.values.size();
        if (combinations > combination_limit)
            return decision;
        open.push_back(std::move(o));
    }

    // Every combination of the open positions' values, counting those the checkbyte passes.
    std::vector<std::size_t> choice(open.size(), 0);
    std::vector<std::size_t> found;
    std::size_t matches = 0;
    for (std::size_t n = 0; n < combinations && matches < 2; ++n) {
        std::uint8_t x = fixed_xor;
        for (std::size_t k = 0; k < open.size(); ++k)
            x ^= open[k].values[choice[k]];
        if (x == 0) {
            ++matches;
            found = choice;
        }
        for (std::size_t k = 0; k < open.size(); ++k) {
            if (++choice[k] < open[k].values.size())
                break;
            choice[k] = 0;
        }
    }
    if (matches != 1)
        return decision;
    for (std::size_t k = 0; k < open.size(); ++k)
        bytes[open[k].position] = open[k].values[found[k]];
    bytes.pop_back();
    decision.kind = merge_decision_kind::vote;
    decision.settled = static_cast<unsigned>(open.size());
    decision.bytes = std::move(bytes);
    return decision;
}
