// The invariant checker itself: it accepts every record the engine builds,
// names the statement that a corrupt record breaks, and notices any change
// to a single entry of a valid record without reading outside the arrays.
#include "test_support.h"

#include <algorithm>
#include <functional>
#include <limits>

namespace quenlith::test {
namespace {

// Tests invariant_violations from both sides: it must stay silent on records built from matrices
// and speak up on damaged ones. The damage starts from record_of a valid graph, is made on a plain
// Record, and reaches the checker through view_of; the checker answers with lines of text. One
// table pairs a chosen corruption with part of the line expected for it, while a sweep alters one
// entry, array length or node count at a time and asks only that something be reported. The joined
// lines serve as the failure message.
std::string joined(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) text += "\n  " + line;
    return text;
}

TEST(InvariantChecker, AcceptsRandomGraphs) {
    // Raised before each use, so the 24 small graphs take seeds 1 to 24 and the large one takes
    // 25; adding a size or density shifts the seeds of the graphs after it.
    unsigned seed = 0;
    for (const std::int32_t n : {1, 2, 5, 30}) {
        for (const double density : {0.1, 0.5, 1.0}) {
            for (const bool acyclic : {true, false}) {
                const Graph graph(random_matrix(n, density, acyclic, ++seed));
                SCOPED_TRACE(::testing::Message() << "n " << n << ", density " << density << ", acyclic " << acyclic);
                expect_invariants(graph);
            }
        }
    }
    // Thousands of nodes with several arcs each, sparse and cyclic.
    expect_invariants(Graph(random_matrix(3000, 0.003, false, ++seed)));
}

// Every node linked to every other: cyclic, two arcs in each block.
const AdjacencyMatrix kComplete = {{0, 2, 3}, {4, 0, 5}, {6, 7, 0}};
// Renumbered into the arcs 0 -> 3, 0 -> 2 and 1 -> 3.
const AdjacencyMatrix kAcyclic = {{0, 4, 6, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}, {0, 9, 0, 0}};

// The matrix gives the valid record to start from. A case that needs a record no matrix would give
// leaves the matrix empty and has `corrupt` overwrite the whole record.
struct CorruptionCase : NamedCase {
    AdjacencyMatrix matrix;
    std::function<void(Record&)> corrupt;
    std::string violation;  // part of the line that must report it
};

class CorruptRecord : public ::testing::TestWithParam<CorruptionCase> {};

TEST_P(CorruptRecord, IsReported) {
    // The graph is a temporary that ends with this statement; the record keeps its own arrays,
    // which can then be edited freely.
    Record record = record_of(Graph(GetParam().matrix));
    GetParam().corrupt(record);
    const std::vector<std::string> lines = invariant_violations(view_of(record));
    const std::string& violation = GetParam().violation;
    // One corruption can break several rules, so the expected text may stand in any line.
    // DuplicateArc, for example, turns Succ[1] from 2 into 1, which doubles the arc 0 -> 1 but
    // also takes an arc away from node 2.
    const bool found = std::any_of(lines.begin(), lines.end(),
                                   [&](const std::string& line) { return line.find(violation) != std::string::npos; });
    EXPECT_TRUE(found) << "reported:" << joined(lines);
}

// The expected texts quote indices and values, so they depend on the exact layout of the two
// matrices' records. For kComplete both head arrays are 0 2 4 6, Succ is 1 2 0 2 0 1 and Pred is 2
// 1 2 0 1 0. PredecessorArcNotInSucc thus writes to Pred[2], the first entry of node 1's block,
// and gets the arc 1 -> 1 with the weight 7 already there. InDegreeAgainstSucc exchanges the
// in-degrees 1 and 2 of kAcyclic's last two nodes, so their sum still equals the arc count and
// only a count per node can tell.
INSTANTIATE_TEST_SUITE_P(
    Rules, CorruptRecord,
    ::testing::Values(
        CorruptionCase{{"Directed"}, kComplete, [](Record& r) { r.is_directed = true; }, "is_directed is true"},
        CorruptionCase{{"NegativeNodeCount"}, kComplete, [](Record& r) { r.num_nodes = -1; }, "num_nodes is -1"},
        CorruptionCase{{"NodesWithoutArrays"},
                       {},
                       [](Record& r) { r = Record{.num_nodes = 1}; },
                       "HeadSucc has 0 entries, but num_nodes + 1 is 2"},
        CorruptionCase{{"ShortHeadSucc"},
                       kComplete,
                       [](Record& r) { r.head_succ.pop_back(); },
                       "HeadSucc has 3 entries, but num_nodes + 1 is 4"},
        CorruptionCase{{"LongWeightsPred"},
                       kComplete,
                       [](Record& r) { r.weights_pred.push_back(1); },
                       "WeightsPred has 7 entries"},
        CorruptionCase{{"ShortOutDegrees"},
                       kComplete,
                       [](Record& r) { r.demi_degre_ext.pop_back(); },
                       "DemiDegreExt has 2 entries, but num_nodes is 3"},
        CorruptionCase{
            {"HeadStartsAbove0"}, kComplete, [](Record& r) { r.head_succ[0] = 1; }, "HeadSucc[0] is 1, not 0"},
        CorruptionCase{{"HeadDecreases"},
                       kComplete,
                       [](Record& r) { r.head_succ = {0, 4, 2, 6}; },
                       "HeadSucc decreases from HeadSucc[1] = 4 to HeadSucc[2] = 2"},
        CorruptionCase{{"HeadEndsPastTheArcs"},
                       kComplete,
                       [](Record& r) { r.head_pred[3] = 7; },
                       "HeadPred[3] is 7, but there are 6 arcs"},
        CorruptionCase{{"TargetOutOfRange"}, kComplete, [](Record& r) { r.succ[0] = 3; }, "Succ[0] is 3, not a node"},
        CorruptionCase{{"SourceOutOfRange"}, kComplete, [](Record& r) { r.pred[0] = -1; }, "Pred[0] is -1, not a node"},
        CorruptionCase{{"ZeroWeight"}, kComplete, [](Record& r) { r.weights_succ[2] = 0; }, "WeightsSucc[2] is 0"},
        CorruptionCase{
            {"ZeroPredecessorWeight"}, kComplete, [](Record& r) { r.weights_pred[5] = 0; }, "WeightsPred[5] is 0"},
        CorruptionCase{{"OutDegree"},
                       kComplete,
                       [](Record& r) { r.demi_degre_ext[1] = 1; },
                       "DemiDegreExt[1] is 1, but HeadSucc gives node 1 an out-degree of 2"},
        CorruptionCase{{"InDegreeAgainstSucc"},
                       kAcyclic,
                       [](Record& r) { r.demi_degre_int = {0, 0, 2, 1}; },
                       "DemiDegreInt[2] is 2, but Succ gives node 2 an in-degree of 1"},
        CorruptionCase{{"InDegreeAgainstPred"},
                       kComplete,
                       [](Record& r) { r.head_pred = {0, 1, 4, 6}; },
                       "DemiDegreInt[0] is 2, but HeadPred gives node 0 an in-degree of 1"},
        CorruptionCase{
            {"DuplicateArc"}, kComplete, [](Record& r) { r.succ[1] = 1; }, "Succ holds the arc 0 -> 1 more than once"},
        CorruptionCase{{"PredecessorWeight"},
                       kComplete,
                       [](Record& r) { r.weights_pred[0] = 99; },
                       "the arc 2 -> 0 of weight 6 stands fewer times in the predecessor index"},
        CorruptionCase{{"PredecessorArcNotInSucc"},
                       kComplete,
                       [](Record& r) { r.pred[2] = 1; },
                       "the arc 1 -> 1 of weight 7 stands more times in the predecessor index"},
        CorruptionCase{{"SourcesIncrease"},
                       kComplete,
                       [](Record& r) {
                           // Node 0 is entered from 2 and then 1, with weights 6 and 4. Exchanging
                           // both arrays keeps each source with its weight, so the arcs stay right
                           // and only their order is wrong.
                           std::swap(r.pred[0], r.pred[1]);
                           std::swap(r.weights_pred[0], r.weights_pred[1]);
                       },
                       "the sources entering node 0 do not strictly decrease"},
        // A consistent record of the single arc 1 -> 0, which renumbering would have reversed.
        CorruptionCase{{"AcyclicButNotRenumbered"},
                       {},
                       [](Record& r) { r = Record{2, {0, 0, 1}, {0}, {7}, {0, 1, 1}, {1}, {7}, {1, 0}, {0, 1}}; },
                       "the graph has no cycle, but the arc 1 -> 0 (Succ[0]) does not lead to a larger number"}),
    case_name<CorruptionCase>);

using Array = IndexList Record::*;
// Pointers to members let the sweep treat the arrays alike. An array missing from this list would
// go unswept; num_nodes is not an array and has its own loop.
constexpr Array kArrays[] = {&Record::head_succ,      &Record::succ,          &Record::weights_succ,
                             &Record::head_pred,      &Record::pred,          &Record::weights_pred,
                             &Record::demi_degre_int, &Record::demi_degre_ext};

// Values that break each kind of entry: out of range both ways, zero, neighbours.
std::vector<std::int32_t> replacements(std::int32_t value, std::int32_t num_nodes) {
    constexpr std::int64_t kMin = std::numeric_limits<std::int32_t>::min();
    constexpr std::int64_t kMax = std::numeric_limits<std::int32_t>::max();
    std::vector<std::int32_t> values;
    // The neighbours are computed in 64 bits, so that value + 1 cannot overflow when the value is
    // already 2147483647; the range test below then drops the result.
    const std::int64_t wide = value;
    for (const std::int64_t candidate : {kMin, std::int64_t{-1}, std::int64_t{0}, std::int64_t{1}, wide - 1, wide + 1,
                                         std::int64_t{num_nodes}, kMax}) {
        // The value itself must be dropped, since an unchanged record is valid and would fail the
        // sweep. Repeats may stay, as they only check the same thing again: value 2 among 3 nodes
        // gives the minimum, -1, 0, 1, 1, 3, 3 and the maximum.
        if (candidate != value && candidate >= kMin && candidate <= kMax) {
            values.push_back(static_cast<std::int32_t>(candidate));
        }
    }
    return values;
}

class SingleEntryChange : public ::testing::TestWithParam<AdjacencyMatrix> {};

// Every entry of a valid record is pinned down by some invariant.
TEST_P(SingleEntryChange, IsAlwaysReported) {
    const Record valid = record_of(Graph(GetParam()));
    // A missed change is a non-fatal failure that prints the record, so one run lists them all.
    const auto expect_reported = [](const Record& changed) {
        EXPECT_FALSE(invariant_violations(view_of(changed)).empty()) << ::testing::PrintToString(changed);
    };
    for (const Array array : kArrays) {
        for (std::size_t k = 0; k < (valid.*array).size(); ++k) {
            for (const std::int32_t value : replacements((valid.*array)[k], valid.num_nodes)) {
                // A fresh copy for each value keeps the changes from adding up; every record
                // checked differs from the valid one in a single place.
                Record changed = valid;
                (changed.*array)[k] = value;
                expect_reported(changed);
            }
        }
        // Length is tested apart from content, and before the test for emptiness, because an empty
        // array can be made too long as well.
        Record longer = valid;
        (longer.*array).push_back(1);
        expect_reported(longer);
        // pop_back on an empty array is undefined, and the record of the empty matrix has several
        // of them.
        if ((valid.*array).empty()) continue;
        Record shorter = valid;
        (shorter.*array).pop_back();
        expect_reported(shorter);
    }
    // Here the arrays stay as they are and the count stops matching them. The counts tried include
    // negative ones and 2147483647, for which num_nodes + 1 does not fit in 32 bits.
    for (const std::int32_t count : replacements(valid.num_nodes, valid.num_nodes)) {
        Record changed = valid;
        changed.num_nodes = count;
        expect_reported(changed);
    }
}

// The matrices run from no nodes, where only the head arrays have an entry to change, through a
// single node with a diagonal cell, to a cyclic, an acyclic and a random graph. The random one has
// a fixed seed, so a failure repeats. No name generator is given, so GoogleTest numbers the
// instances from 0 in this order.
INSTANTIATE_TEST_SUITE_P(ValidRecords, SingleEntryChange,
                         ::testing::Values(AdjacencyMatrix{}, AdjacencyMatrix{{5}}, kComplete, kAcyclic,
                                           random_matrix(8, 0.4, false, 7)));

}  // namespace
}  // namespace quenlith::test
