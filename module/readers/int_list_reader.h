// Matrices given as an exact list of exact lists of exact ints, read straight
// into a successor index without pybind11's n x n intermediate copy. A dense
// matrix gets a first pass that counts the arcs (cells that are not the cached
// zero, by pointer) and marks the groups of cells that hold any, so the builder
// is sized exactly and the second pass, which checks and stores the cells,
// skips what is empty. A sparse one is read in one pass: there the count
// would cost more than the single copy the builder makes without it.
#pragma once

#include <Python.h>

#include <algorithm>
#include <cstdint>
#include <optional>

#include "graph.h"
#include "matrix_refusals.h"
#include "nonzero_groups.h"
#include "python_compat.h"
#include "small_ints.h"

namespace quenlith_module {

inline constexpr Py_ssize_t kGroupCells = kGroupBytes / static_cast<Py_ssize_t>(sizeof(PyObject*));

// The row's cells that are not `zero`, by pointer (no cell is read); marks its
// groups that hold any.
inline Py_ssize_t count_not_zero(PyObject* const* cells, Py_ssize_t n, PyObject* zero, std::uint64_t* marks) {
    const Py_ssize_t groups = n / kGroupCells;
    auto nonzero = static_cast<Py_ssize_t>(count_and_mark(static_cast<std::size_t>(groups), marks, [&](std::size_t g) {
        return static_cast<std::size_t>(kGroupCells) -
               quenlith::kernels::count_equal_pointers(cells + static_cast<Py_ssize_t>(g) * kGroupCells, zero);
    }));
    for (Py_ssize_t j = groups * kGroupCells; j < n; ++j) nonzero += cells[j] != zero;
    return nonzero;
}

// Stores the cell in column `column`; false when it is not an exact int in the
// 32-bit range. A zero cell stores nothing.
inline bool add_int_cell(quenlith::SuccessorBuilder& successors, Py_ssize_t column, PyObject* cell,
                         const SmallInts& small) {
    std::int32_t small_value = 0;
    if (small.decode(cell, small_value)) {
        successors.add_cell(static_cast<std::int32_t>(column), small_value);
        return true;
    }
    if (!PyLong_CheckExact(cell)) return false;
    auto* number = reinterpret_cast<PyLongObject*>(cell);
    long long value = 0;
    if (PyUnstable_Long_IsCompact(number)) {
        value = PyUnstable_Long_CompactValue(number);  // below 2**30: always in range
    } else {
        int overflow = 0;
        value = PyLong_AsLongLongAndOverflow(cell, &overflow);
        if (overflow != 0 || value < quenlith::kMinWeight || value > quenlith::kMaxWeight) return false;
    }
    successors.add_cell(static_cast<std::int32_t>(column), static_cast<std::int32_t>(value));
    return true;
}

// Stores one row's cells, reading only its marked groups; in those about as
// many cells are zero as not, so zero goes through the same branch-free store
// as any small int. False when a cell is not an exact int in the 32-bit range.
inline bool add_int_row(quenlith::SuccessorBuilder& successors, PyObject* const* cells, Py_ssize_t n,
                        const std::uint64_t* marks, const SmallInts& small) {
    successors.begin_row();
    bool valid = true;
    const auto add = [&](Py_ssize_t j) { valid &= add_int_cell(successors, j, cells[j], small); };
    const Py_ssize_t groups = n / kGroupCells;
    for_each_marked(reinterpret_cast<const char*>(cells), marks, static_cast<std::size_t>(groups), [&](std::size_t g) {
        const auto first = static_cast<Py_ssize_t>(g) * kGroupCells;
        for (Py_ssize_t j = first; j < first + kGroupCells; ++j) add(j);
    });
    for (Py_ssize_t j = groups * kGroupCells; j < n; ++j) add(j);
    return valid;
}

// Stores one row's cells, every one read; false as add_int_row.
// Most of a sparse row is the cached zero, skipped by address alone.
inline bool add_int_row_in_one_pass(quenlith::SuccessorBuilder& successors, PyObject* const* cells, Py_ssize_t n,
                                    PyObject* zero, const SmallInts& small) {
    successors.begin_row();
    bool valid = true;
    for (Py_ssize_t j = 0; j < n; ++j) valid &= cells[j] == zero || add_int_cell(successors, j, cells[j], small);
    return valid;
}

// Returns nothing when `src` is not a square list of lists of exact ints in the
// 32-bit range: the standard conversion then decides, and reports, as usual.
// No Python code runs in here, so the list cannot change between the passes.
inline std::optional<quenlith::SuccessorBuilder> read_exact_int_matrix(PyObject* src) {
    if (!PyList_CheckExact(src)) return std::nullopt;
    const Py_ssize_t n = PyList_GET_SIZE(src);
    if (n > quenlith::kMaxCount) return std::nullopt;
    for (Py_ssize_t i = 0; i < n; ++i) {
        PyObject* row = PyList_GET_ITEM(src, i);
        if (!PyList_CheckExact(row) || PyList_GET_SIZE(row) != n) return std::nullopt;
    }
    const auto row_cells = [src](Py_ssize_t i) {
        return reinterpret_cast<PyListObject*>(PyList_GET_ITEM(src, i))->ob_item;
    };
    static PyObject* const zero = PyLong_FromLong(0);  // the interpreter's cached, immortal 0
    const std::size_t row_words = NonZeroGroups::words_for(static_cast<std::size_t>(n / kGroupCells));
    NonZeroGroups groups(row_words * static_cast<std::size_t>(n));
    const SmallInts& small = SmallInts::cached();
    quenlith::SuccessorBuilder successors(static_cast<std::int32_t>(n));
    // The first row stands for the matrix: counting pays from about a quarter
    // full. Past 46340 rows the cells may hold too many arcs, which must be
    // refused before the builder takes memory for them.
    std::size_t arcs = n > 0 ? static_cast<std::size_t>(count_not_zero(row_cells(0), n, zero, groups.row(0))) : 0;
    const bool may_hold_too_many =
        static_cast<std::uint64_t>(n) * static_cast<std::uint64_t>(n) > static_cast<std::uint64_t>(quenlith::kMaxCount);
    if (!may_hold_too_many && !quenlith::SuccessorBuilder::counting_first_pays(arcs, static_cast<std::size_t>(n), 4)) {
        for (Py_ssize_t i = 0; i < n; ++i) {
            if (!add_int_row_in_one_pass(successors, row_cells(i), n, zero, small)) return std::nullopt;
        }
        return successors;
    }
    // A row that is the previous row's list again ([row] * n) is counted once.
    std::size_t row_arcs = arcs;
    for (Py_ssize_t i = 1; i < n; ++i) {
        std::uint64_t* marks = groups.row(static_cast<std::size_t>(i) * row_words);
        if (PyList_GET_ITEM(src, i) == PyList_GET_ITEM(src, i - 1)) {
            std::copy(marks - row_words, marks, marks);
        } else {
            row_arcs = static_cast<std::size_t>(count_not_zero(row_cells(i), n, zero, marks));
        }
        arcs += row_arcs;
    }
    if (arcs > static_cast<std::size_t>(quenlith::kMaxCount)) throw quenlith::too_many_arcs();
    successors.expect_arcs(arcs);
    for (Py_ssize_t i = 0; i < n; ++i) {
        if (!add_int_row(successors, row_cells(i), n, groups.row(static_cast<std::size_t>(i) * row_words), small))
            return std::nullopt;
    }
    return successors;
}

}  // namespace quenlith_module
