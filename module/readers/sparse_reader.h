// Sparse matrices (scipy.sparse arrays and matrices of every format) read in
// O(n + stored entries), never in their dense form. The module does not import
// scipy: a sparse matrix is whatever offers `format`, `shape` and `tocsr`.
// This reader checks the shape and sends each format to its own: CSR
// (csr_reader.h), a clean CSC (csc_reader.h) or COO (coo_reader.h), and every
// other format through its own tocsr(), as a CSR look-alike without its
// arrays, whose result must be a CSR matrix of the same shape; a CSR with
// unsorted or repeated columns through its canonical copy (canonical_copy.h),
// so that each cell is what toarray() would hold.
#pragma once

#include <pybind11/pybind11.h>

#include <cstdint>
#include <optional>
#include <string>

#include "canonical_copy.h"
#include "compressed_arrays.h"
#include "coo_reader.h"
#include "csc_reader.h"
#include "csr_reader.h"
#include "foreign_values.h"
#include "graph.h"
#include "matrix_refusals.h"
#include "read_outcome.h"

namespace quenlith_module {

inline bool has_csr_arrays(pybind11::handle matrix) {
    return optional_attr(matrix, "indptr") && optional_attr(matrix, "indices") && optional_attr(matrix, "data");
}

// tocsr()'s result, refused unless it is a CSR matrix of the shape asked for,
// with its arrays: a look-alike's tocsr() may return anything.
inline pybind11::object checked_tocsr(pybind11::object csr, const std::string& kind, std::int64_t rows) {
    namespace py = pybind11;
    const py::object format = optional_attr(csr, "format");
    const py::object shape = optional_attr(csr, "shape");
    const auto is_rows = [rows](py::handle length) {
        return PyIndex_Check(length.ptr()) && saturated_index(length) == rows;
    };
    if (format && PyUnicode_Check(format.ptr()) && format.cast<std::string>() == "csr" && shape &&
        PyTuple_Check(shape.ptr()) && py::len(shape) == 2 && is_rows(shape[py::int_(0)]) &&
        is_rows(shape[py::int_(1)]) && has_csr_arrays(csr)) {
        return csr;
    }
    std::string returned = type_name(csr);
    if (format && shape) {
        returned +=
            " of format " + py::repr(format).cast<std::string>() + " and shape " + py::repr(shape).cast<std::string>();
    }
    const std::string n = std::to_string(rows);
    throw py::type_error("Sparse matrix of format '" + kind + "': tocsr() returned " + returned +
                         ", not a CSR matrix of shape (" + n + ", " + n + ") with indptr, indices and data");
}

// Reads a sparse matrix, as read_buffer_matrix reads a buffer: the same
// refusals, in the same order (the shape, then the values). A sparse matrix
// is whatever offers `format`, `shape` and `tocsr` and exports no buffer.
inline ReadOutcome read_sparse_matrix(PyObject* src, std::optional<quenlith::SuccessorBuilder>& successors) {
    namespace py = pybind11;
    if (PyObject_CheckBuffer(src)) return ReadOutcome::kNotTaken;
    const py::handle matrix(src);
    const py::object format = optional_attr(matrix, "format");
    if (!format) return ReadOutcome::kNotTaken;
    const py::object shape_attribute = optional_attr(matrix, "shape");
    if (!shape_attribute) return ReadOutcome::kNotTaken;
    const py::object tocsr = optional_attr(matrix, "tocsr");
    if (!tocsr) return ReadOutcome::kNotTaken;
    const py::tuple shape(shape_attribute);
    if (shape.size() != 2) return ReadOutcome::kNotTaken;
    const std::int64_t rows = saturated_index(shape[0]), columns = saturated_index(shape[1]);
    if (rows < 0 || columns < 0) refuse_malformed("negative shape");
    // Checked before tocsr(), which would allocate an entry per row. A matrix
    // with no rows is empty, whatever its columns.
    if (quenlith::checked_shape(rows, columns) == quenlith::MatrixShape::empty) {
        successors.emplace(0);
        return ReadOutcome::kRead;
    }
    const std::string kind = py::str(format).cast<std::string>();
    if (kind == "csc" && read_csc(matrix, rows, successors)) return ReadOutcome::kRead;
    if (kind == "coo" && read_coo(matrix, rows, successors)) return ReadOutcome::kRead;
    py::object csr = kind == "csr" && has_csr_arrays(matrix) ? py::reinterpret_borrow<py::object>(matrix)
                                                             : checked_tocsr(tocsr(), kind, rows);
    CsrPass pass = read_csr(csr, rows, successors);
    if (pass == CsrPass::kUnsorted) {
        pass = read_csr(canonical_copy(csr), rows, successors);
        if (pass == CsrPass::kUnsorted) refuse_malformed("sum_duplicates() left columns unsorted");
    }
    return pass == CsrPass::kOutOfRange ? ReadOutcome::kRefused : ReadOutcome::kRead;
}

}  // namespace quenlith_module
