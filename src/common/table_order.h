// A compile-time check for tables indexed by an enum: each row names the value it stands for.
#pragma once

#include <cstddef>

// True when the row at each position of table holds, in its field `which`, the enum value of
// that position (so the table can be indexed by the enum).
template <typename Table, typename Row, typename Enum>
constexpr bool rows_in_enum_order(const Table &table, Enum Row::*which)
{
    std::size_t i = 0;
    for (const Row &row : table)
        if (static_cast<std::size_t>(row.*which) != i++)
            return false;
    return true;
}
