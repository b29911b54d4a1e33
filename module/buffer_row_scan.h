// The two passes over rows of buffer cells: one counts the arcs (and checks
// the values), marking the 64-byte groups that hold any; the other stores the
// arcs of the marked groups only.
#pragma once

#include <Python.h>

#include <bit>
#include <cstdint>
#include <type_traits>
#include <variant>
#include <vector>

#include "buffer_cells.h"
#include "graph.h"
#include "nonzero_groups.h"
#include "sse2.h"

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

template <typename C>
GroupCount count_groups(const char* first, std::size_t groups, MarkWriter& marks) {
    constexpr Py_ssize_t kSize = sizeof(typename C::Value), kCells = kGroupBytes / kSize;
    GroupCount count;
    for (std::size_t g = 0; g < groups; ++g) {
        const char* at = first + g * kGroupBytes;
        unsigned nonzero = 0;
        for (Py_ssize_t k = 0; k < kCells; ++k) {
            const auto value = C::load(at + k * kSize);
            nonzero += value != 0;
            count.fits &= C::fits(value);
        }
        count.nonzero += nonzero;
        marks.push(nonzero != 0);
    }
    return count;
}

#ifdef QUENLITH_SSE2
// The common case, 32-bit cells, in SSE2 (every x86-64 has it): sixteen cells a
// step, where the compiler would compare them one by one.
template <typename C>
    requires(sizeof(typename C::Value) == 4)
GroupCount count_groups(const char* first, std::size_t groups, MarkWriter& marks) {
    const __m128i zero = _mm_setzero_si128();
    __m128i zero_cells = zero, ored = zero;  // zero_cells counts down, -1 a zero cell
    for (std::size_t g = 0; g < groups; ++g) {
        const auto* at = reinterpret_cast<const __m128i*>(first + g * kGroupBytes);
        const __m128i a = _mm_loadu_si128(at), b = _mm_loadu_si128(at + 1);
        const __m128i c = _mm_loadu_si128(at + 2), d = _mm_loadu_si128(at + 3);
        const __m128i zero_ab = _mm_add_epi32(_mm_cmpeq_epi32(a, zero), _mm_cmpeq_epi32(b, zero));
        const __m128i zero_cd = _mm_add_epi32(_mm_cmpeq_epi32(c, zero), _mm_cmpeq_epi32(d, zero));
        zero_cells = _mm_add_epi32(zero_cells, _mm_add_epi32(zero_ab, zero_cd));
        const __m128i any = _mm_or_si128(_mm_or_si128(a, b), _mm_or_si128(c, d));
        ored = _mm_or_si128(ored, any);
        marks.push(_mm_movemask_epi8(_mm_cmpeq_epi8(any, zero)) != 0xFFFF);
    }
    std::uint32_t lanes[4], bits[4];
    _mm_storeu_si128(reinterpret_cast<__m128i*>(lanes), zero_cells);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(bits), ored);
    std::size_t zeros = 0;
    for (const std::uint32_t lane : lanes) zeros += 0u - lane;
    // An unsigned cell fits when no cell has its top bit set.
    const bool fits = std::is_signed_v<typename C::Value> || ((bits[0] | bits[1] | bits[2] | bits[3]) >> 31) == 0;
    return GroupCount{groups * 16 - zeros, fits};
}
#endif

// Bit k set when cell k of the group at `at` is non-zero.
template <typename C>
std::uint64_t nonzero_cells(const char* at) {
    constexpr Py_ssize_t kSize = sizeof(typename C::Value), kCells = kGroupBytes / kSize;
    std::uint64_t mask = 0;
    for (Py_ssize_t k = 0; k < kCells; ++k) mask |= std::uint64_t{C::load(at + k * kSize) != 0} << k;
    return mask;
}

#ifdef QUENLITH_SSE2
template <typename C>
    requires(sizeof(typename C::Value) == 4)
std::uint64_t nonzero_cells(const char* at) {
    const __m128i zero = _mm_setzero_si128();
    unsigned zeros = 0;
    for (int block = 0; block < 4; ++block) {
        const __m128i cells = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at) + block);
        zeros |= static_cast<unsigned>(_mm_movemask_ps(_mm_castsi128_ps(_mm_cmpeq_epi32(cells, zero)))) << (4 * block);
    }
    return ~zeros & 0xFFFFu;
}
#endif

// Adds the row's non-zero cells to `arcs` and marks its non-zero groups;
// false when a cell is outside the 32-bit range.
inline bool count_arcs(const CellRow& row, std::uint64_t* marks, std::size_t& arcs) {
    return std::visit(
        [&]<typename C>(C) {
            constexpr Py_ssize_t kCells = kGroupBytes / sizeof(typename C::Value);
            const std::size_t groups = row_groups(row);
            GroupCount count;
            {
                MarkWriter writer(marks);
                count = count_groups<C>(row.first, groups, writer);
            }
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

}  // namespace quenlith_module
