// The canonical copy of a CSR matrix with unsorted or repeated columns: its
// columns sorted and repeated ones summed by the matrix's own methods, so that
// each cell is what toarray() would hold.
#pragma once

#include <pybind11/pybind11.h>

#include "foreign_values.h"

namespace quenlith_module {

// A copy of the CSR matrix with its columns sorted and repeated ones summed,
// through the methods scipy's matrices have; a look-alike without them is
// told what it lacks.
inline pybind11::object canonical_copy(pybind11::handle csr) {
    const pybind11::object copy_method = optional_attr(csr, "copy");
    if (!copy_method)
        throw pybind11::type_error("Sparse matrix has unsorted or repeated columns and no copy() method to sort them");
    pybind11::object copy = copy_method();
    const pybind11::object sum_duplicates = optional_attr(copy, "sum_duplicates");
    if (!sum_duplicates) {
        throw pybind11::type_error(
            "Sparse matrix has unsorted or repeated columns and no sum_duplicates() method to sort them");
    }
    // The flags may claim a canonical form that the arrays do not have.
    copy.attr("has_canonical_format") = false;
    copy.attr("has_sorted_indices") = false;
    sum_duplicates();
    return copy;
}

}  // namespace quenlith_module
