// Merge Dumps: deciding the bytes of one block (a header or a data block) from every copy of it
// that the dumps of one cassette hold.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

// One copy of a block as a dump holds it.
struct merge_copy {
    std::span<const std::uint8_t> block; // the bytes after the countdown, checkbyte left out
    std::uint8_t checkbyte = 0;          // as read from the tape
    bool checkbyte_ok = false;           // the checkbyte matches the bytes read
};

enum class merge_decision_kind {
    healthy,       // taken from copies whose checkbyte passes
    vote,          // voted byte by byte over damaged copies, open positions settled by the checkbyte
    unrecoverable, // nothing gives bytes that pass the checkbyte
};

struct merge_decision {
    merge_decision_kind kind = merge_decision_kind::unrecoverable;
    std::size_t copy = 0;            // healthy: the first copy holding the bytes most healthy copies hold
    unsigned voters = 0;             // vote: the copies of the right length that took part
    unsigned settled = 0;            // vote: positions without a majority that the checkbyte settled
    std::vector<std::uint8_t> bytes; // the decided block, checkbyte left out; empty when unrecoverable
};

// Combinations of the alternatives at open positions tried at most; a block that offers more is
// unrecoverable. Eleven open positions with two alternatives each are 2 048.
constexpr std::size_t merge_combination_limit = 4096;

// Decides a block from its copies, in the order given (the base's first: ties go to the earlier
// copy). Healthy copies win; where they disagree, the bytes most of them hold. Otherwise a vote
// over the copies of length bytes (when given; else of the length most copies have): a position
// where more than half of them agree takes that value, the others try the values the copies
// offer there until the checkbyte matches. A vote that more than one combination passes cannot
// tell the right bytes from wrong ones and is unrecoverable too.
merge_decision merge_decide(std::span<const merge_copy> copies, std::optional<std::size_t> length,
                            std::size_t combination_limit = merge_combination_limit);
