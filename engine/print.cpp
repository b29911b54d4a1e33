// The structure dump: the eight arrays under their labels on the process's
// standard output (std::cout, not Python's sys.stdout), never flushed.
// Nothing is reported, but a failed dump must not silence the next ones.
#include "graph.h"
#include "matrix_file/text_output.h"

#include <iostream>

namespace quenlith {

void Graph::print() const {
    const std::pair<const char*, const IndexList*> sections[] = {
        {"HeadSucc :\n", &HeadSucc},
        {"Succ :\n", &Succ},
        {"WeightsSucc :\n", &WeightsSucc},
        {"HeadPred :\n", &HeadPred},
        {"Pred :\n", &Pred},
        {"WeightsPred :\n", &WeightsPred},
        {"Demi degre Int :\n", &DemiDegreInt},
        {"Demi degre Ext :\n", &DemiDegreExt},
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
