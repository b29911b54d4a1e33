// The record snapshots: views and copies taken through the read-only accessors.
#include "record.h"

namespace quenlith {

// The initializers are matched to RecordView's fields by position. The array fields share one
// type, so a swapped pair would compile and only show as wrong results. The spans own nothing, so
// the view must not outlive the arrays it refers to.
RecordView view_of(const Graph& graph) {
    return {graph.get_num_nodes(),  graph.head_succ(),      graph.succ(),         graph.weights_succ(),
            graph.head_pred(),      graph.pred(),           graph.weights_pred(), graph.demi_degre_int(),
            graph.demi_degre_ext(), graph.get_is_directed()};
}

// Same positional order as above, but into owning lists, so the result can serve as a "before"
// state while the graph is changed.
Record record_of(const Graph& graph) {
    return {graph.get_num_nodes(),  graph.head_succ(),      graph.succ(),         graph.weights_succ(),
            graph.head_pred(),      graph.pred(),           graph.weights_pred(), graph.demi_degre_int(),
            graph.demi_degre_ext(), graph.get_is_directed()};
}

// The spans point into `record`, which must stay alive and unchanged in size while the view is
// used.
RecordView view_of(const Record& record) {
    return {record.num_nodes, record.head_succ,    record.succ,           record.weights_succ,   record.head_pred,
            record.pred,      record.weights_pred, record.demi_degre_int, record.demi_degre_ext, record.is_directed};
}

// GoogleTest finds this overload by argument-dependent lookup, so it has to stay in Record's
// namespace.
void PrintTo(const Record& record, std::ostream* out) {
    const auto list = [out](const char* name, const IndexList& values) {
        *out << "\n  " << name << ":";
        for (const std::int32_t value : values) *out << ' ' << value;
    };
    *out << "{num_nodes " << record.num_nodes << ", is_directed " << record.is_directed;
    list("HeadSucc", record.head_succ);
    list("Succ", record.succ);
    list("WeightsSucc", record.weights_succ);
    list("HeadPred", record.head_pred);
    list("Pred", record.pred);
    list("WeightsPred", record.weights_pred);
    list("DemiDegreInt", record.demi_degre_int);
    list("DemiDegreExt", record.demi_degre_ext);
    *out << "\n}";
}

}  // namespace quenlith
