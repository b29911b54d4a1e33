// The structure dump: each array under its label, every entry followed by a
// space, written in blocks rather than value by value.
#include "print.h"

#include "matrix_file/text_output.h"

#include <iostream>

namespace quenlith {

void print_record(const Graph& graph) {
    const std::pair<const char*, const IndexList*> sections[] = {
        {"HeadSucc :\n", &graph.head_succ()},
        {"Succ :\n", &graph.succ()},
        {"WeightsSucc :\n", &graph.weights_succ()},
        {"HeadPred :\n", &graph.head_pred()},
        {"Pred :\n", &graph.pred()},
        {"WeightsPred :\n", &graph.weights_pred()},
        {"Demi degre Int :\n", &graph.demi_degre_int()},
        {"Demi degre Ext :\n", &graph.demi_degre_ext()},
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
