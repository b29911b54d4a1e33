// The structure dump: each array under its label, every entry followed by a
// space, written in blocks rather than value by value.
#include "print.h"

#include "matrix_file/text_output.h"

#include <cstddef>
#include <cstdint>
#include <iostream>
#include <utility>

namespace quenlith {

void print_record(const DumpedArrays& arrays) {
    const std::pair<const char*, const IndexList*> sections[] = {
        {"HeadSucc :\n", &arrays.head_succ},
        {"Succ :\n", &arrays.succ},
        {"WeightsSucc :\n", &arrays.weights_succ},
        {"HeadPred :\n", &arrays.head_pred},
        {"Pred :\n", &arrays.pred},
        {"WeightsPred :\n", &arrays.weights_pred},
        {"Demi degre Int :\n", &arrays.demi_degre_int},
        {"Demi degre Ext :\n", &arrays.demi_degre_ext},
    };
    std::size_t entries = 0;
    for (const auto& section : sections) entries += section.second->size();
    std::cout.clear();  // an earlier failure (a full disk, a closed pipe) would drop every write
    TextOutput out(std::cout, 160 + 12 * entries);  // headers, then up to "-2147483648 " per entry
    for (const auto& [header, values] : sections) {
        out.text(header);
        for (const std::int32_t value : *values) out.value_and_space(value);
        out.text("\n");
    }
    out.flush_block();
}

}  // namespace quenlith
