// The decision of one block from its copies: healthy copies, the byte vote, the checkbyte search
// and its limits.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "codec/cbm_rom_format.h"
#include "tape/merge_dumps_vote.h"

namespace
{

using bytes = std::vector<std::uint8_t>;

// Sixteen bytes, so position 16 in a damage list falls on the checkbyte and 0 to 15 fall on the
// block. The vote cases expect exactly these bytes back, whichever copies were damaged.
const bytes sound = {0x10, 0x21, 0x32, 0x43, 0x54, 0x65, 0x76, 0x87, 0x98, 0xA9, 0xBA, 0xCB, 0xDC, 0xED, 0xFE, 0x0F};

// A copy of `block` as read, with these bytes XORed after its checkbyte was made (position
// block.size() is the checkbyte itself).
struct damage {
    std::size_t position;
    // Set bits are flipped, so copies given the same mask at the same position agree with each
    // other on the wrong value.
    std::uint8_t mask;
};

struct held_copy {
    bytes block;
    std::uint8_t checkbyte;
};

held_copy copy_of(const bytes &block, std::vector<damage> damages = {})
{
    // The checkbyte is taken from the block before the damage goes in; taken afterwards, it would
    // match the damaged bytes and no copy would count as damaged.
    held_copy c{block, cbm_checkbyte(block)};
    for (const damage &d : damages) {
        // The block's own size decides, so for a block one byte shorter than sound position 15
        // already means the checkbyte.
        if (d.position < c.block.size())
            c.block[d.position] ^= d.mask;
        else
            c.checkbyte ^= d.mask;
    }
    return c;
}

merge_decision decide(const std::vector<held_copy> &held, std::optional<std::size_t> length = std::nullopt,
                      std::size_t limit = merge_combination_limit)
{
    std::vector<merge_copy> copies;
    // Health is worked out from the bytes as damaged, not from whether damage was asked for: a
    // block that still matches its checkbyte goes in as healthy.
    for (const held_copy &h : held)
        copies.push_back({h.block, h.checkbyte, cbm_checkbyte(h.block) == h.checkbyte});
    return merge_decide(copies, length, limit);
}

// Turns the kind into a word so that a failed comparison prints a readable name instead of a
// number.
const char *kind_name(merge_decision_kind kind)
{
    switch (kind) {
    case merge_decision_kind::healthy: return "healthy";
    case merge_decision_kind::vote: return "vote";
    case merge_decision_kind::unrecoverable: return "unrecoverable";
    }
    return "?";
}

bytes other_block()
{
    bytes b = sound;
    // The checkbyte is unchanged because the same mask goes in twice: 0x43 and 0x54 become 0x52
    // and 0x45, and either pair XORs to 0x17.
    b[3] ^= 0x11;
    b[4] ^= 0x11; // two changes that keep the checkbyte: a second "healthy" reading
    return b;
}

} // namespace

TEST(merge_decide, picks_the_bytes_the_copies_support)
{
    struct decide_case {
        const char *what;
        std::vector<held_copy> copies;
        std::optional<std::size_t> length;
        merge_decision_kind kind;
        // Counted from 0 in the case's list. When several healthy copies agree, this is the first
        // of them.
        std::size_t copy = 0;   // healthy: which copy's bytes
        // Only copies of the length voted on count: with one shorter copy among four, 3 vote.
        unsigned voters = 0;    // vote
        // Places without a majority that the checkbyte had to decide. The checkbyte's own place
        // counts too, so one damaged byte and one damaged checkbyte make 2.
        unsigned settled = 0;   // vote
    };
    // Open places are settled by trying the values the copies offer. With masks 0x40 at place 0
    // and 2 at place 12, the four combinations miss the checkbyte by 0, 0x40, 2 and 0x42, so one
    // passes. With mask 4 at both place 3 and place 10, taking both wrong values cancels out and
    // passes as well, so the block is given up.
    const decide_case cases[] = {
        {"a healthy copy wins over damaged ones",
         {copy_of(sound, {{2, 1}}), copy_of(sound), copy_of(sound, {{2, 1}})}, {}, merge_decision_kind::healthy, 1},
        {"healthy copies that disagree: the bytes most of them hold",
         {copy_of(other_block()), copy_of(sound), copy_of(sound)}, {}, merge_decision_kind::healthy, 1},
        {"healthy copies as many each way: the earlier",
         {copy_of(sound), copy_of(other_block())}, {}, merge_decision_kind::healthy, 0},
        {"damage at different places: the majority settles every byte",
         {copy_of(sound, {{1, 4}}), copy_of(sound, {{6, 8}}), copy_of(sound, {{9, 1}})}, {},
         merge_decision_kind::vote, 0, 3, 0},
        {"two copies each way at two places: the checkbyte picks the one combination",
         {copy_of(sound, {{5, 1}}), copy_of(sound, {{5, 1}}), copy_of(sound, {{9, 8}}), copy_of(sound, {{9, 8}})}, {},
         merge_decision_kind::vote, 0, 4, 2},
        {"two copies, one fault each: the checkbyte settles both places",
         {copy_of(sound, {{0, 0x40}}), copy_of(sound, {{12, 2}})}, {}, merge_decision_kind::vote, 0, 2, 2},
        {"a damaged checkbyte is one more open place",
         {copy_of(sound, {{16, 0x20}}), copy_of(sound, {{7, 2}})}, {}, merge_decision_kind::vote, 0, 2, 2},
        {"copies of another length stay out of the vote",
         {copy_of(bytes(sound.begin(), sound.end() - 1), {{0, 1}}), copy_of(sound, {{1, 4}}), copy_of(sound, {{6, 8}}),
          copy_of(sound, {{9, 1}})},
         sound.size(), merge_decision_kind::vote, 0, 3, 0},
        {"without a length, the length most copies have",
         {copy_of(bytes(sound.begin(), sound.end() - 1), {{0, 1}}), copy_of(sound, {{1, 4}}),
          copy_of(sound, {{6, 8}}), copy_of(sound, {{9, 1}})},
         {}, merge_decision_kind::vote, 0, 3, 0},
        {"the same fault in every copy: nothing passes the checkbyte",
         {copy_of(sound, {{4, 2}}), copy_of(sound, {{4, 2}}), copy_of(sound, {{4, 2}})}, {},
         merge_decision_kind::unrecoverable},
        {"different faults at the same place: no copy offers the right byte",
         {copy_of(sound, {{4, 2}}), copy_of(sound, {{4, 8}}), copy_of(sound, {{4, 0x80}})}, {},
         merge_decision_kind::unrecoverable},
        {"the same bit at two open places: two combinations pass, none is sure",
         {copy_of(sound, {{3, 4}}), copy_of(sound, {{10, 4}})}, {}, merge_decision_kind::unrecoverable},
        {"one damaged copy alone", {copy_of(sound, {{3, 4}})}, {}, merge_decision_kind::unrecoverable},
        {"no copy of the length asked for",
         {copy_of(sound, {{1, 4}}), copy_of(sound, {{6, 8}}), copy_of(sound, {{9, 1}})}, sound.size() + 1,
         merge_decision_kind::unrecoverable},
        {"no copies", {}, {}, merge_decision_kind::unrecoverable},
    };
    for (const decide_case &c : cases) {
        const merge_decision d = decide(c.copies, c.length);
        EXPECT_STREQ(kind_name(d.kind), kind_name(c.kind)) << c.what;
        // The remaining checks read fields that belong to the expected kind, so they would only
        // add noise after a mismatch.
        if (d.kind != c.kind)
            continue;
        if (c.kind == merge_decision_kind::healthy) {
            EXPECT_EQ(d.copy, c.copy) << c.what;
            // Compared with the chosen copy's own block rather than with sound, since a healthy
            // copy may hold the other reading.
            EXPECT_EQ(d.bytes, c.copies[c.copy].block) << c.what;
        }
        if (c.kind == merge_decision_kind::vote) {
            EXPECT_EQ(d.bytes, sound) << c.what;
            EXPECT_EQ(d.voters, c.voters) << c.what;
            EXPECT_EQ(d.settled, c.settled) << c.what;
        }
        if (c.kind == merge_decision_kind::unrecoverable) {
            // A block that cannot be decided hands back no bytes at all, not a best guess.
            EXPECT_TRUE(d.bytes.empty()) << c.what;
        }
    }
}

TEST(merge_decide, tries_no_more_combinations_than_the_limit)
{
    // Two copies that differ at eight places, each the other's fault at a bit of its own: the
    // checkbyte tells the 256 combinations apart, and only the right one passes.
    std::vector<damage> a, b;
    // Odd places are damaged in a and even ones in b, each with its own bit: place 5 gets 0x20 in
    // a. No set of wrong choices can cancel out, so only the undamaged combination matches.
    for (std::size_t p = 0; p < 8; ++p)
        (p % 2 ? a : b).push_back({p, static_cast<std::uint8_t>(1u << p)});
    const std::vector<held_copy> copies = {copy_of(sound, a), copy_of(sound, b)};
    // Eight places with two values each make 2^8 = 256 combinations, so a limit of exactly 256
    // still lets the search run.
    const merge_decision within = decide(copies, std::nullopt, 256);
    EXPECT_EQ(within.kind, merge_decision_kind::vote);
    // With two copies, every place where they differ is a tie, so all eight are left to the
    // checkbyte.
    EXPECT_EQ(within.settled, 8u);
    EXPECT_EQ(within.bytes, sound);
    // One below the number of combinations, the block is given up even though a single right
    // answer exists.
    EXPECT_EQ(decide(copies, std::nullopt, 255).kind, merge_decision_kind::unrecoverable);
}

TEST(merge_decide, more_open_places_than_the_checkbyte_has_bits_are_never_sure)
{
    // Nine places with two values each: the 512 combinations give only 256 checkbytes, so more
    // than one passes and the vote cannot choose.
    std::vector<damage> a, b;
    // The bit wraps round at place 8, which gets mask 1 like place 0, both in b. Taking b's value
    // at both places cancels out and matches the checkbyte just as the undamaged bytes do.
    for (std::size_t p = 0; p < 9; ++p)
        (p % 2 ? a : b).push_back({p, static_cast<std::uint8_t>(1u << (p % 8))});
    EXPECT_EQ(decide({copy_of(sound, a), copy_of(sound, b)}).kind, merge_decision_kind::unrecoverable);
}
