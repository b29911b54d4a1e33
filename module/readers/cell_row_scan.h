// The two passes over rows of buffer cells, which the buffer and DLPack
// readers share: one counts the arcs (and checks the values), marking the
// 64-byte groups that hold any; the other stores the arcs of the marked
// groups only.
#pragma once

#include <Python.h>

#include <bit>
#include <cstdint>
#include <optional>
#include <type_traits>
#include <variant>
#include <vector>

#include "buffer_cells.h"
#include "graph.h"
#include "matrix_refusals.h"
#include "nonzero_groups.h"
#include "read_outcome.h"
#include "weight_range.h"

namespace quenlith_module {

template <typename C>
bool is_contiguous(const CellRow& row) {
    return row.step == static_cast<Py_ssize_t>(sizeof(typename C::Value));
}

// The whole 64-byte groups of the row, none when it is not contiguous.
inline std::size_t row_groups(const CellRow& row) {
    return std::visit(
        [&]<typename C>(C) {
            return is_contiguous<C>(row) ? static_cast<std::size_t>(row.length / (kGroupBytes / row.step)) : 0;
        },
        row.type);
}

// Cells [from, row.length) one by one, at the row's own step.
template <typename C, typename Visit>
void for_each_cell(const CellRow& row, Py_ssize_t from, Visit visit) {
    for (Py_ssize_t j = from; j < row.length; ++j) visit(j, C::load(row.first + j * row.step));
}

// What the counting pass learns of a row's whole groups.
struct GroupCount {
    std::size_t nonzero = 0;  // cells
    bool fits = true;         // every cell within the 32-bit range
};

// Counts the non-zero cells of the row's whole groups and marks the groups
// that hold any; native 32-bit cells go to the chosen kernel.
template <typename C>
GroupCount count_groups(const char* first, std::size_t groups, std::uint64_t* marks) {
    using Value = typename C::Value;
    if constexpr (sizeof(Value) == 4 && C::kNative) {
        const quenlith::kernels::WordGroupCount count = quenlith::kernels::count_word_groups(first, groups, marks);
        // An unsigned cell fits when no cell has its top bit set.
        return {count.nonzero, std::is_signed_v<Value> || !count.top_bit};
    } else {
        constexpr Py_ssize_t kSize = sizeof(Value), kCells = kGroupBytes / kSize;
        GroupCount count;
        count.nonzero = count_and_mark(groups, marks, [&](std::size_t g) {
            const char* at = first + g * kGroupBytes;
            std::size_t nonzero = 0;
            for (Py_ssize_t k = 0; k < kCells; ++k) {
                const auto value = C::load(at + k * kSize);
                nonzero += value != 0;
                count.fits &= C::fits(value);
            }
            return nonzero;
        });
        return count;
    }
}

// Bit k set when cell k of the group at `at` is non-zero (in either byte order).
template <typename C>
std::uint64_t nonzero_cells(const char* at) {
    constexpr Py_ssize_t kSize = sizeof(typename C::Value), kCells = kGroupBytes / kSize;
    if constexpr (kSize == 4) return quenlith::kernels::nonzero_words(at);
    std::uint64_t mask = 0;
    for (Py_ssize_t k = 0; k < kCells; ++k) mask |= std::uint64_t{C::load(at + k * kSize) != 0} << k;
    return mask;
}

// Adds the row's non-zero cells to `arcs` and marks its non-zero groups;
// false when a cell is outside the 32-bit range. A row of one cell repeated
// (a broadcast column, stride 0) is counted from that cell, so that a
// broadcast matrix of too many arcs is refused in time linear in its rows.
inline bool count_arcs(const CellRow& row, std::uint64_t* marks, std::size_t& arcs) {
    return std::visit(
        [&]<typename C>(C) {
            if (row.step == 0 && row.length > 0) {
                const auto value = C::load(row.first);
                arcs += value != 0 ? static_cast<std::size_t>(row.length) : 0;
                return C::fits(value);
            }
            constexpr Py_ssize_t kCells = kGroupBytes / sizeof(typename C::Value);
            const std::size_t groups = row_groups(row);
            GroupCount count = count_groups<C>(row.first, groups, marks);
            for_each_cell<C>(row, static_cast<Py_ssize_t>(groups) * kCells, [&](Py_ssize_t, auto value) {
                count.nonzero += value != 0;
                count.fits &= C::fits(value);
            });
            arcs += count.nonzero;
            return count.fits;
        },
        row.type);
}

// Stores the row's arcs, reading only the groups that `count_arcs` marked and
// within them only the non-zero cells, without a branch on each cell.
inline void add_row(const CellRow& row, const std::uint64_t* marks, quenlith::SuccessorBuilder& successors) {
    successors.begin_row();
    std::visit(
        [&]<typename C>(C) {
            using Value = typename C::Value;
            constexpr Py_ssize_t kSize = sizeof(Value), kCells = kGroupBytes / kSize;
            const std::size_t groups = row_groups(row);
            for_each_marked(row.first, marks, groups, [&](std::size_t g) {
                const auto j = static_cast<Py_ssize_t>(g) * kCells;
                const char* at = row.first + j * kSize;
                for (std::uint64_t cells = nonzero_cells<C>(at); cells != 0; cells &= cells - 1) {
                    const int k = std::countr_zero(cells);
                    successors.add_cell(static_cast<std::int32_t>(j + k), C::weight(C::load(at + k * kSize)));
                }
            });
            for_each_cell<C>(row, static_cast<Py_ssize_t>(groups) * kCells, [&](Py_ssize_t j, Value value) {
                if (value != 0) successors.add_cell(static_cast<std::int32_t>(j), C::weight(value));
            });
        },
        row.type);
}

// Reads rows of cells in place once their shape is known to be square: a
// first pass counts the arcs (and checks every value), so that too many arcs
// are refused before any arc array is sized, and the builder is sized exactly
// before the second pass stores them.
inline ReadOutcome read_cell_rows(const std::vector<CellRow>& rows,
                                  std::optional<quenlith::SuccessorBuilder>& successors) {
    std::vector<std::size_t> first_words;  // where each row's group bits start
    first_words.reserve(rows.size());
    std::size_t words = 0;
    for (const CellRow& row : rows) {
        first_words.push_back(words);
        words += NonZeroGroups::words_for(row_groups(row));
    }
    NonZeroGroups groups(words);
    std::size_t arcs = 0;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (!count_arcs(rows[i], groups.row(first_words[i]), arcs)) {
            refuse_any_outside_range(rows[i], static_cast<std::int64_t>(i));
            return ReadOutcome::kRefused;  // not reached: count_arcs found such a cell
        }
    }
    if (arcs > static_cast<std::size_t>(quenlith::kMaxCount)) throw quenlith::too_many_arcs();
    successors.emplace(static_cast<std::int32_t>(rows.size()));
    successors->expect_arcs(arcs);
    for (std::size_t i = 0; i < rows.size(); ++i) add_row(rows[i], groups.row(first_words[i]), *successors);
    return ReadOutcome::kRead;
}

}  // namespace quenlith_module
