// The whole record at sizes where the predecessor index is placed by bands
// (by row groups when rows list their targets in increasing order): from a
// matrix, from its file (counted first, and read once from a stream that
// cannot seek), it must be the record whose predecessor index a plain
// counting sort gives.
#include "matrix_file/matrix_file_reader.h"
#include "predecessors/build_predecessors.h"
#include "stream_inputs.h"
#include "test_support.h"

namespace quenlith::test {
namespace {

// The record of `graph` with its predecessor index placed anew, plainly: each
// target's block lists its sources in decreasing order.
Record with_plain_predecessors(const Graph& graph) {
    Record record = record_of(graph);
    const auto n = static_cast<std::size_t>(record.num_nodes);
    IndexList slot_end(n + 1, 0);
    for (const std::int32_t t : record.succ) ++slot_end[static_cast<std::size_t>(t) + 1];
    for (std::size_t t = 0; t < n; ++t) slot_end[t + 1] += slot_end[t];
    record.head_pred = IndexList(slot_end.begin(), slot_end.end());
    for (std::size_t t = 0; t < n; ++t) slot_end[t] = slot_end[t + 1];
    for (std::size_t i = 0; i < n; ++i) {
        for (std::int32_t k = record.head_succ[i]; k < record.head_succ[i + 1]; ++k) {
            const std::int32_t slot = --slot_end[static_cast<std::size_t>(record.succ[k])];
            record.pred[slot] = static_cast<std::int32_t>(i);
            record.weights_pred[slot] = record.weights_succ[k];
        }
    }
    return record;
}

struct LargeCase : NamedCase {
    std::int32_t n;
    double density;
    bool acyclic;
    PredecessorPlacement placement;  // the path every input's record is to take
};

class BandedRecord : public TempDirTest, public ::testing::WithParamInterface<LargeCase> {};

TEST_P(BandedRecord, IsThePlainRecordFromEveryInput) {
    const AdjacencyMatrix matrix = random_matrix(GetParam().n, GetParam().density, GetParam().acyclic, 31);
    const Graph from_matrix(matrix);
    ASSERT_EQ(last_predecessor_placement(), GetParam().placement);
    const Record expected = with_plain_predecessors(from_matrix);
    EXPECT_EQ(record_of(from_matrix), expected);
    const std::string text = matrix_text(matrix);
    EXPECT_EQ(record_of(Graph(write_file("graph.txt", text))), expected);
    EXPECT_EQ(last_predecessor_placement(), GetParam().placement);
    UnsizedInput unsized(text);
    std::istream input(&unsized);
    EXPECT_EQ(record_of(Graph(read_matrix_text(input, "graph.txt", InputLength::unknown))), expected);
    EXPECT_EQ(last_predecessor_placement(), GetParam().placement);
}

INSTANTIATE_TEST_SUITE_P(
    LargeGraphs, BandedRecord,
    // About two million arcs each; the acyclic one is renumbered.
    ::testing::Values(LargeCase{{"Cyclic"}, 2000, 0.5, false, PredecessorPlacement::bands_by_row_groups},
                      LargeCase{{"Acyclic"}, 2100, 0.9, true, PredecessorPlacement::bands}),
    case_name<LargeCase>);

}  // namespace
}  // namespace quenlith::test
