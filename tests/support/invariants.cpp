// The record's invariants, checked one statement at a time. Each statement is
// reported once, at its first offending position, so a corrupt record of any
// size gives a short report. Index-based checks run only once the sizes and
// ranges they rely on have been confirmed.
#include "invariants.h"

#include <algorithm>
#include <cstddef>
#include <string_view>
#include <utility>

namespace quenlith {
namespace {

using Span = std::span<const std::int32_t>;
using Lines = std::vector<std::string>;

// Builds the position text used in the messages: entry("Succ", 3) gives "Succ[3]".
std::string entry(std::string_view array, std::size_t index) {
    return std::string(array) + "[" + std::to_string(index) + "]";
}

// The state with zero nodes and no entries at all, not even in the head arrays. check_sizes would
// refuse it, since it wants num_nodes + 1 = 1 entry in each head array, so invariant_violations
// tests for this state first.
bool is_default_record(const RecordView& r) {
    return r.num_nodes == 0 && r.head_succ.empty() && r.succ.empty() && r.weights_succ.empty() && r.head_pred.empty() &&
           r.pred.empty() && r.weights_pred.empty() && r.demi_degre_int.empty() && r.demi_degre_ext.empty();
}

// Returns whether the later checks may index the arrays by node and by arc. The length of Succ is
// taken as the arc count, so a Succ of the wrong length shows as mismatches of the other arc
// arrays. A negative num_nodes ends the check at once, because the cast to std::size_t would wrap
// it to a huge size.
bool check_sizes(const RecordView& r, Lines& out) {
    if (r.num_nodes < 0) {
        out.push_back("num_nodes is " + std::to_string(r.num_nodes) + ", negative");
        return false;
    }
    const std::size_t n = static_cast<std::size_t>(r.num_nodes);
    const std::size_t m = r.succ.size();
    bool ok = true;
    const auto expect_size = [&](std::string_view name, Span values, std::string_view what, std::size_t size) {
        // A mismatch only clears `ok`, so one call can report several arrays of the wrong size.
        if (values.size() == size) return;
        out.push_back(std::string(name) + " has " + std::to_string(values.size()) + " entries, but " +
                      std::string(what) + " is " + std::to_string(size));
        ok = false;
    };
    expect_size("HeadSucc", r.head_succ, "num_nodes + 1", n + 1);
    expect_size("WeightsSucc", r.weights_succ, "the number of arcs (entries of Succ)", m);
    expect_size("HeadPred", r.head_pred, "num_nodes + 1", n + 1);
    expect_size("Pred", r.pred, "the number of arcs (entries of Succ)", m);
    expect_size("WeightsPred", r.weights_pred, "the number of arcs (entries of Succ)", m);
    expect_size("DemiDegreInt", r.demi_degre_int, "num_nodes", n);
    expect_size("DemiDegreExt", r.demi_degre_ext, "num_nodes", n);
    return ok;
}

// Starts at 0, never decreases, ends at the arc count.
bool check_head(std::string_view name, Span head, std::size_t m, Lines& out) {
    // Needs at least one entry, which check_sizes has confirmed (num_nodes + 1). The three tests
    // together put every entry within 0..m, which is what lets block() hand out positions without
    // a range check. For example, {0, 3, 2} with m = 2 starts and ends correctly but is reported
    // for decreasing from entry 1 to entry 2.
    bool ok = true;
    if (head.front() != 0) {
        out.push_back(entry(name, 0) + " is " + std::to_string(head.front()) + ", not 0");
        ok = false;
    }
    for (std::size_t i = 0; i + 1 < head.size(); ++i) {
        if (head[i] > head[i + 1]) {
            out.push_back(std::string(name) + " decreases from " + entry(name, i) + " = " + std::to_string(head[i]) +
                          " to " + entry(name, i + 1) + " = " + std::to_string(head[i + 1]));
            ok = false;
            break;
        }
    }
    // Both sides are compared as signed 64-bit numbers; a direct comparison with `m` would convert
    // a negative last entry to a large unsigned value.
    if (static_cast<std::int64_t>(head.back()) != static_cast<std::int64_t>(m)) {
        out.push_back(entry(name, head.size() - 1) + " is " + std::to_string(head.back()) + ", but there are " +
                      std::to_string(m) + " arcs");
        ok = false;
    }
    return ok;
}

// Stops at the first entry outside 0..n - 1; an empty array passes, and with n = 0 any entry
// fails. The result matters beyond the report: later checks use these entries as indexes into
// arrays of n elements.
bool check_nodes(std::string_view name, Span nodes, std::int32_t n, Lines& out) {
    for (std::size_t k = 0; k < nodes.size(); ++k) {
        if (nodes[k] < 0 || nodes[k] >= n) {
            out.push_back(entry(name, k) + " is " + std::to_string(nodes[k]) +
                          ", not a node (0 to num_nodes - 1 = " + std::to_string(n - 1) + ")");
            return false;
        }
    }
    return true;
}

// Returns nothing, unlike the head and node checks, because no later check uses a weight as an
// index; a zero weight need not stop them.
void check_weights(std::string_view name, Span weights, Lines& out) {
    const auto zero = std::find(weights.begin(), weights.end(), 0);
    if (zero != weights.end()) {
        out.push_back(entry(name, static_cast<std::size_t>(zero - weights.begin())) +
                      " is 0, but an arc's weight is never 0");
    }
}

// Positions of node i's block in a head array already known to be valid.
std::pair<std::size_t, std::size_t> block(Span head, std::size_t i) {
    // The range is half-open and may be empty: with head {0, 2, 2}, node 0 has positions 0 and 1,
    // and node 1 gets {2, 2}. Node i must be below num_nodes, so that entry i + 1 exists.
    return {static_cast<std::size_t>(head[i]), static_cast<std::size_t>(head[i + 1])};
}

// Reports the first node whose recorded degree differs from what `source` gives.
void compare_degrees(std::string_view name, Span recorded, const std::vector<std::int64_t>& actual,
                     std::string_view source, std::string_view kind, Lines& out) {
    // Indexes `recorded` by the length of `actual`, so it relies on check_sizes having matched
    // both to num_nodes.
    for (std::size_t i = 0; i < actual.size(); ++i) {
        if (recorded[i] != actual[i]) {
            out.push_back(entry(name, i) + " is " + std::to_string(recorded[i]) + ", but " + std::string(source) +
                          " gives node " + std::to_string(i) + " an " + std::string(kind) + " of " +
                          std::to_string(actual[i]));
            return;
        }
    }
}

// Turns a head array into one length per node: {0, 2, 2, 3} gives {2, 0, 1}. The first operand is
// widened so that the subtraction is done in 64 bits, and the head must not be empty or size() - 1
// would wrap.
std::vector<std::int64_t> block_sizes(Span head) {
    std::vector<std::int64_t> sizes(head.size() - 1);
    for (std::size_t i = 0; i < sizes.size(); ++i) sizes[i] = std::int64_t{head[i + 1]} - head[i];
    return sizes;
}

// The in-degree is compared with two separate sources, the targets counted in Succ and the block
// lengths of HeadPred. A wrong DemiDegreInt can therefore give two lines, while a fault in one
// index alone gives a line naming that source.
void check_degrees(const RecordView& r, Lines& out) {
    std::vector<std::int64_t> in_degree(static_cast<std::size_t>(r.num_nodes), 0);
    for (const std::int32_t t : r.succ) ++in_degree[static_cast<std::size_t>(t)];
    compare_degrees("DemiDegreExt", r.demi_degre_ext, block_sizes(r.head_succ), "HeadSucc", "out-degree", out);
    compare_degrees("DemiDegreInt", r.demi_degre_int, in_degree, "Succ", "in-degree", out);
    compare_degrees("DemiDegreInt", r.demi_degre_int, block_sizes(r.head_pred), "HeadPred", "in-degree", out);
}

// last_source[t] holds the latest source whose block contained t, and -1 until there is one.
// Because each source has its own number, nothing is cleared between blocks and one pass over the
// arcs is enough. If node 2's block is {4, 1, 4}, the first 4 stores 2 in last_source[4] and the
// second finds it there, so 2 -> 4 is reported.
void check_one_arc_per_pair(const RecordView& r, Lines& out) {
    const std::size_t n = static_cast<std::size_t>(r.num_nodes);
    std::vector<std::int64_t> last_source(n, -1);
    for (std::size_t i = 0; i < n; ++i) {
        const auto [first, last] = block(r.head_succ, i);
        for (std::size_t k = first; k < last; ++k) {
            const auto t = static_cast<std::size_t>(r.succ[k]);
            if (last_source[t] == static_cast<std::int64_t>(i)) {
                out.push_back("Succ holds the arc " + std::to_string(i) + " -> " + std::to_string(r.succ[k]) +
                              " more than once (again at " + entry("Succ", k) + ")");
                return;
            }
            last_source[t] = static_cast<std::int64_t>(i);
        }
    }
}

// The defaulted comparison follows the member order: target, then source, then weight. The brace
// lists in check_predecessor_arcs depend on the same order, and all three members have one type,
// so a swap would still compile.
struct Arc {
    std::int32_t target;
    std::int32_t source;
    std::int32_t weight;
    auto operator<=>(const Arc&) const = default;
};

std::string describe(const Arc& arc) {
    return "the arc " + std::to_string(arc.source) + " -> " + std::to_string(arc.target) + " of weight " +
           std::to_string(arc.weight);
}

// Compares the two indexes as multisets of arcs.
void check_predecessor_arcs(const RecordView& r, Lines& out) {
    // In a successor block the block number is the source and the entry is the target; in a
    // predecessor block it is the reverse. Both are brought to the same Arc form and sorted, so
    // the order of arcs inside a block plays no part here. An arc whose weight differs between the
    // indexes counts as two different arcs.
    const std::size_t n = static_cast<std::size_t>(r.num_nodes);
    std::vector<Arc> by_source;
    std::vector<Arc> by_target;
    by_source.reserve(r.succ.size());
    by_target.reserve(r.pred.size());
    for (std::size_t i = 0; i < n; ++i) {
        const auto [first, last] = block(r.head_succ, i);
        for (std::size_t k = first; k < last; ++k) {
            by_source.push_back({r.succ[k], static_cast<std::int32_t>(i), r.weights_succ[k]});
        }
        const auto [pred_first, pred_last] = block(r.head_pred, i);
        for (std::size_t p = pred_first; p < pred_last; ++p) {
            by_target.push_back({static_cast<std::int32_t>(i), r.pred[p], r.weights_pred[p]});
        }
    }
    std::sort(by_source.begin(), by_source.end());
    std::sort(by_target.begin(), by_target.end());
    const auto [in_succ, in_pred] =
        std::mismatch(by_source.begin(), by_source.end(), by_target.begin(), by_target.end());
    // At the first difference of two sorted lists, the smaller arc is the one the other list lacks
    // at that point. If the successor side reads A, B and the predecessor side A, C with B < C,
    // then B is short in the predecessor index; with C < B, C is surplus there.
    if (in_succ != by_source.end() && (in_pred == by_target.end() || *in_succ < *in_pred)) {
        out.push_back(describe(*in_succ) + " stands fewer times in the predecessor index than in the successor index");
    } else if (in_pred != by_target.end()) {
        out.push_back(describe(*in_pred) + " stands more times in the predecessor index than in the successor index");
    }
}

void check_sources_decrease(const RecordView& r, Lines& out) {
    const std::size_t n = static_cast<std::size_t>(r.num_nodes);
    for (std::size_t j = 0; j < n; ++j) {
        const auto [first, last] = block(r.head_pred, j);
        // Writing the bound as p + 1 < last skips empty and one-entry blocks without a subtraction
        // that could wrap. Only neighbours within one block are compared, so sources may rise from
        // one node's block to the next.
        for (std::size_t p = first; p + 1 < last; ++p) {
            if (r.pred[p] <= r.pred[p + 1]) {
                out.push_back("the sources entering node " + std::to_string(j) +
                              " do not strictly decrease: " + entry("Pred", p) + " = " + std::to_string(r.pred[p]) +
                              ", " + entry("Pred", p + 1) + " = " + std::to_string(r.pred[p + 1]));
                return;
            }
        }
    }
}

// Depth-first search with three colours; independent of the engine's own pass.
bool has_cycle(const RecordView& r) {
    // The path is kept in a vector instead of recursive calls, so a long chain of nodes cannot
    // exhaust the call stack. Meeting a node that is still on the path closes a cycle; this covers
    // a self-loop, since a node stays on_path while its own arcs are followed.
    const std::size_t n = static_cast<std::size_t>(r.num_nodes);
    enum : unsigned char { unseen, on_path, done };
    std::vector<unsigned char> state(n, unseen);
    std::vector<std::pair<std::size_t, std::size_t>> path;  // node, next arc to follow
    for (std::size_t root = 0; root < n; ++root) {
        if (state[root] != unseen) continue;
        state[root] = on_path;
        path.emplace_back(root, block(r.head_succ, root).first);
        while (!path.empty()) {
            // These are references into the last element, so k++ below saves where to resume once
            // the child is popped. They must not be used after emplace_back or pop_back, which can
            // invalidate them.
            auto& [u, k] = path.back();
            if (k == block(r.head_succ, u).second) {
                state[u] = done;
                path.pop_back();
                continue;
            }
            const auto v = static_cast<std::size_t>(r.succ[k++]);
            if (state[v] == on_path) return true;
            if (state[v] == unseen) {
                state[v] = on_path;
                path.emplace_back(v, block(r.head_succ, v).first);
            }
        }
    }
    return false;
}

// Only a graph without cycles has to number its nodes so that arcs lead upwards. The search for a
// cycle runs at most once, at the first arc that does not rise; if every arc rises there can be no
// cycle and no search is needed.
void check_topological_order(const RecordView& r, Lines& out) {
    const std::size_t n = static_cast<std::size_t>(r.num_nodes);
    for (std::size_t i = 0; i < n; ++i) {
        const auto [first, last] = block(r.head_succ, i);
        for (std::size_t k = first; k < last; ++k) {
            if (r.succ[k] <= static_cast<std::int64_t>(i)) {
                if (has_cycle(r)) return;
                out.push_back("the graph has no cycle, but the arc " + std::to_string(i) + " -> " +
                              std::to_string(r.succ[k]) + " (" + entry("Succ", k) +
                              ") does not lead to a larger number");
                return;
            }
        }
    }
}

}  // namespace

std::vector<std::string> invariant_violations(const RecordView& record) {
    Lines out;
    if (record.is_directed) out.push_back("is_directed is true, but it is false in every state");
    // The default record must be tested before check_sizes, which would report its empty head
    // arrays.
    if (is_default_record(record) || !check_sizes(record, out)) return out;

    const std::size_t m = record.succ.size();
    // Every check below reports, even when an earlier one already failed.
    const bool succ_head_ok = check_head("HeadSucc", record.head_succ, m, out);
    const bool pred_head_ok = check_head("HeadPred", record.head_pred, m, out);
    const bool succ_nodes_ok = check_nodes("Succ", record.succ, record.num_nodes, out);
    const bool pred_nodes_ok = check_nodes("Pred", record.pred, record.num_nodes, out);
    check_weights("WeightsSucc", record.weights_succ, out);
    check_weights("WeightsPred", record.weights_pred, out);
    // A wrong head or node number ends the work here, because the checks below use both as
    // indexes.
    if (!succ_head_ok || !pred_head_ok || !succ_nodes_ok || !pred_nodes_ok) return out;

    check_degrees(record, out);
    check_one_arc_per_pair(record, out);
    check_predecessor_arcs(record, out);
    check_sources_decrease(record, out);
    check_topological_order(record, out);
    return out;
}

std::vector<std::string> invariant_violations(const Graph& graph) { return invariant_violations(view_of(graph)); }

}  // namespace quenlith
