// The structure dump behind Graph::print: the eight arrays under their labels
// on the process's standard output (std::cout, not Python's sys.stdout). It
// reads the arrays it is given, never the record itself.
#pragma once

#include "index_list.h"

namespace quenlith {

// The record's eight arrays, in the dump's order.
struct DumpedArrays {
    const IndexList& head_succ;
    const IndexList& succ;
    const IndexList& weights_succ;
    const IndexList& head_pred;
    const IndexList& pred;
    const IndexList& weights_pred;
    const IndexList& demi_degre_int;
    const IndexList& demi_degre_ext;
};

// Writes the dump without flushing std::cout; a failed dump reports nothing
// but must not silence the next ones.
void print_record(const DumpedArrays& arrays);

}  // namespace quenlith
