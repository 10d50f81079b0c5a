// Refinement of the code/data split, label flags and the cross reference at the top of a listing.
#include "prg/dasm_refine.h"

#include <cstdio>

#include "common/text_printf.h"
#include "prg/dasm_opcodes.h"

namespace
{

// A code island this short between two data bytes is taken for data (one byte more at the start).
constexpr int island_reach = 9;
// This many equal bytes in a row are taken for data; NOP slides are left alone.
constexpr int run_length = 5;
constexpr std::uint8_t nop_opcode = 0xEA;

void mark_data(dasm_build &b, int first, int last)
{
    for (int l = first; l <= last; ++l)
        b.flags[l] |= dasm_is_data;
}

// Short code islands become data; returns whether more than a lone first byte changed.
bool island_pass(dasm_build &b)
{
    bool changed = false;
    int l = 0;
    while (l < b.n) {
        if (l != 0 && b.is_code(l)) {
            ++l;
            continue;
        }
        int next = l + island_reach + 1;
        for (int k = 1; k <= island_reach; ++k) {
            if (l + k == b.n) {
                next = l + k;
                break;
            }
            if (b.is_data(l + k)) {
                b.flags[l] |= dasm_is_data;
                if (k >= 2) {
                    mark_data(b, l + 1, l + k - 1);
                    changed = true;
                }
                next = l + k;
                break;
            }
        }
        l = next;
    }
    return changed;
}

// Runs of equal code bytes become data; returns whether anything changed.
bool run_pass(dasm_build &b)
{
    bool changed = false;
    for (int p = 0; p < b.n; ++p) {
        const std::uint8_t c = b.data[p];
        if (c == nop_opcode)
            continue;
        bool whole_run = true;
        for (int q = p + 1; q < p + run_length; ++q) {
            if (q == b.n) {
                // A shorter run that ends the file counts as well.
                if (q >= p + 2) {
                    mark_data(b, p, q - 1);
                    changed = true;
                }
                whole_run = false;
                break;
            }
            if (b.is_data(q) || b.data[q] != c) {
                whole_run = false;
                break;
            }
        }
        if (whole_run) {
            mark_data(b, p, p + run_length - 1);
            changed = true;
        }
    }
    return changed;
}

// Sources per target as one compact index: sources of target t are
// sources[first[t]] .. sources[first[t + 1] - 1], in ascending order.
struct source_index {
    std::vector<int> first;
    std::vector<int> sources;
};

// Builds the index from (target, source) pairs listed in ascending source order.
source_index make_index(int n, const std::vector<std::pair<int, int>> &pairs)
{
    source_index index;
    index.first.assign(static_cast<std::size_t>(n) + 1, 0);
    for (const auto &[target, source] : pairs)
        ++index.first[target + 1];
    for (int t = 0; t < n; ++t)
        index.first[t + 1] += index.first[t];
    index.sources.resize(pairs.size());
    std::vector<int> fill(index.first.begin(), index.first.end() - 1);
    for (const auto &[target, source] : pairs)
        index.sources[fill[target]++] = source;
    return index;
}

// Conditional branch sources per branch target, within the window the listing searches.
source_index branch_sources(const dasm_build &b)
{
    std::vector<std::pair<int, int>> pairs;
    for (int s = 0; s <= b.n - 2; ++s) {
        if (!b.is_code(s) || !dasm_is_branch(b.data[s]))
            continue;
        const int t = s + 2 + static_cast<std::int8_t>(b.data[s + 1]);
        if (t < 0 || t >= b.n || (b.flags[t] & dasm_branch_target) == 0)
            continue;
        const int start = t <= 125 ? 0 : t - 125;
        if (start >= b.n - 1 || s < start || s > t + 129)
            continue;
        pairs.emplace_back(t, s);
    }
    return make_index(b.n, pairs);
}

// Call or jump sources (opcode JSR or JMP) per target flagged target_flag.
source_index absolute_sources(const dasm_build &b, std::uint8_t opcode, std::uint8_t target_flag)
{
    std::vector<std::pair<int, int>> pairs;
    // An instruction in the last three bytes has its whole operand in the file too: a program
    // that ends in "JMP loop" lists that jump as the label's source.
    for (int p = 0; p <= b.n - 3; ++p) {
        if (b.data[p] != opcode || !b.is_code(p))
            continue;
        const int t = b.offset_of(b.word_at(p));
        if (t >= 0 && (b.flags[t] & target_flag) != 0)
            pairs.emplace_back(t, p);
    }
    return make_index(b.n, pairs);
}

void append_section(const dasm_build &b, const source_index &index, std::uint8_t target_flag,
                    std::size_t min_sources, std::string &out)
{
    for (int t = 0; t < b.n; ++t) {
        if ((b.flags[t] & target_flag) == 0)
            continue;
        const int first = index.first[t];
        const int last = index.first[t + 1];
        if (static_cast<std::size_t>(last - first) < min_sources)
            continue;
        append_format(out, "\n;   %04X: ", b.address(t));
        for (int i = first; i < last; ++i)
            append_format(out, "%04X ", b.address(index.sources[i]));
    }
}

} // namespace

int dasm_refine(dasm_build &b)
{
    int count = 0;
    if (b.n == 0)
        return count;
    for (;;) {
        const bool islands = island_pass(b);
        if (islands)
            ++count;
        const bool runs = run_pass(b);
        if (!islands && !runs)
            break;
        ++count;
        if (count > dasm_max_optimizations)
            break;
    }
    return count;
}

void dasm_mark_labels(dasm_build &b)
{
    int l = 0;
    while (l < b.n) {
        const std::uint8_t op = b.data[l];
        const dasm_opcode &row = dasm_opcode_table[op];
        const int len = row.operand_length;
        if (op == 0 || row.has(dasm_op_flag::undocumented) || b.is_data(l) || l + len >= b.n) {
            ++l;
            continue;
        }
        if (row.has(dasm_op_flag::branch)) {
            const int d = static_cast<std::int8_t>(b.data[l + 1]);
            if (d < dasm_short_branch_min || d > dasm_short_branch_max) {
                const int t = b.offset_of(b.address(l) + 2 + static_cast<unsigned>(d));
                if (t >= 0)
                    b.flags[t] |= dasm_branch_target;
            }
        } else if (row.has(dasm_op_flag::call) || row.has(dasm_op_flag::jump)) {
            const int t = b.offset_of(b.word_at(l));
            if (t >= 0)
                b.flags[t] |= row.has(dasm_op_flag::call) ? dasm_call_target : dasm_jump_target;
        } else if (row.has(dasm_op_flag::data_ref)) {
            const int t = b.offset_of(b.word_at(l));
            if (t >= 0 && b.is_data(t))
                b.flags[t] |= dasm_data_ref;
        }
        l += len + 1;
    }
}

void dasm_cross_reference(const dasm_build &b, int optimizations, std::string &out)
{
    char text[64];
    const int length = std::snprintf(text, sizeof text, "\n;\n; DASM performed %d ", optimizations);
    out.append(text, static_cast<std::size_t>(length));
    out += optimizations == 1 ? "optimization\n;" : "optimizations\n;";
    out += "\n; Cross reference:";

    out += "\n;\n;  Conditional branches (B) with more than one ref:";
    if (b.n > 0)
        append_section(b, branch_sources(b), dasm_branch_target, 2, out);
    out += "\n;\n;  Subroutine calls (S):";
    if (b.n > 0)
        append_section(b, absolute_sources(b, dasm_sole_opcode(dasm_op_flag::call), dasm_call_target),
                       dasm_call_target, 0, out);
    out += "\n;\n;  Jumps (J):";
    if (b.n > 0)
        append_section(b, absolute_sources(b, dasm_sole_opcode(dasm_op_flag::jump), dasm_jump_target),
                       dasm_jump_target, 0, out);
}
