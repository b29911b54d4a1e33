// Building a record: the default record, the whole record built from small
// matrices, and the matrices refused for not being square.
#include "test_support.h"

#include <algorithm>
#include <cstddef>
#include <functional>
#include <limits>
#include <optional>
#include <stdexcept>

namespace quenlith::test {
namespace {

// Only a zero cell means "no arc", so both ends of the weight range must pass through construction
// unchanged. ExtremeWeights places one on each arc of a two-node cycle.
constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();
constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();

TEST(DefaultRecord, HasNoNodesAndEightEmptyArrays) {
    const Graph graph;
    // A value-initialised Record is the expected result, so this also fails if a default graph
    // starts with a single 0 in its head arrays, as a graph built from an empty matrix does.
    EXPECT_EQ(record_of(graph), Record{});
    EXPECT_EQ(graph.get_num_nodes(), 0);
    EXPECT_FALSE(graph.get_is_directed());
    expect_invariants(graph);
}

// The expected record is in the numbering the graph ends up with, not the matrix's. Fields left
// out of an initialiser keep Record's defaults: Zeros names no succ or pred because those lists
// are to be empty.
struct BuildCase : NamedCase {
    AdjacencyMatrix matrix;
    Record expected;
};

class MatrixConstruction : public ::testing::TestWithParam<BuildCase> {};

TEST_P(MatrixConstruction, BuildsTheWholeRecord) {
    const Graph graph(GetParam().matrix);
    EXPECT_EQ(record_of(graph), GetParam().expected);
    expect_invariants(graph);
}

// In ThreeNodePathBothWays, node 1's arcs fill succ[1] and succ[2], since head_succ goes from 1 to
// 3 there, with targets 0 and 2. Its predecessor block has the same bounds but lists sources in
// decreasing order, 2 then 0. Each degree is the difference of two neighbouring head entries, here
// 3 - 1 = 2. In ExtremeWeights the two weights swap places between the lists, because weights_pred
// is ordered by target.
INSTANTIATE_TEST_SUITE_P(Examples, MatrixConstruction,
                         ::testing::Values(
                             // Unlike the default record, HeadSucc and HeadPred hold one entry.
                             BuildCase{{"EmptyMatrix"}, {}, {.num_nodes = 0, .head_succ = {0}, .head_pred = {0}}},
                             BuildCase{{"Zeros"},
                                       {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}},
                                       {.num_nodes = 3,
                                        .head_succ = {0, 0, 0, 0},
                                        .head_pred = {0, 0, 0, 0},
                                        .demi_degre_int = {0, 0, 0},
                                        .demi_degre_ext = {0, 0, 0}}},
                             BuildCase{{"TwoCycle"},
                                       {{0, 1}, {1, 0}},
                                       {.num_nodes = 2,
                                        .head_succ = {0, 1, 2},
                                        .succ = {1, 0},
                                        .weights_succ = {1, 1},
                                        .head_pred = {0, 1, 2},
                                        .pred = {1, 0},
                                        .weights_pred = {1, 1},
                                        .demi_degre_int = {1, 1},
                                        .demi_degre_ext = {1, 1}}},
                             BuildCase{{"ThreeNodePathBothWays"},
                                       {{0, 1, 0}, {1, 0, 1}, {0, 1, 0}},
                                       {.num_nodes = 3,
                                        .head_succ = {0, 1, 3, 4},
                                        .succ = {1, 0, 2, 1},
                                        .weights_succ = {1, 1, 1, 1},
                                        .head_pred = {0, 1, 3, 4},
                                        .pred = {1, 2, 0, 1},
                                        .weights_pred = {1, 1, 1, 1},
                                        .demi_degre_int = {1, 2, 1},
                                        .demi_degre_ext = {1, 2, 1}}},
                             BuildCase{{"SelfLoop"},
                                       {{5}},
                                       {.num_nodes = 1,
                                        .head_succ = {0, 1},
                                        .succ = {0},
                                        .weights_succ = {5},
                                        .head_pred = {0, 1},
                                        .pred = {0},
                                        .weights_pred = {5},
                                        .demi_degre_int = {1},
                                        .demi_degre_ext = {1}}},
                             BuildCase{{"NegativeWeight"},
                                       {{0, -3}, {0, 0}},
                                       {.num_nodes = 2,
                                        .head_succ = {0, 1, 1},
                                        .succ = {1},
                                        .weights_succ = {-3},
                                        .head_pred = {0, 0, 1},
                                        .pred = {0},
                                        .weights_pred = {-3},
                                        .demi_degre_int = {0, 1},
                                        .demi_degre_ext = {1, 0}}},
                             // The single arc 1 -> 0 is renumbered into 0 -> 1.
                             BuildCase{{"ArcBackwardsIsRenumbered"},
                                       {{0, 0}, {7, 0}},
                                       {.num_nodes = 2,
                                        .head_succ = {0, 1, 1},
                                        .succ = {1},
                                        .weights_succ = {7},
                                        .head_pred = {0, 0, 1},
                                        .pred = {0},
                                        .weights_pred = {7},
                                        .demi_degre_int = {0, 1},
                                        .demi_degre_ext = {1, 0}}},
                             BuildCase{{"ExtremeWeights"},
                                       {{0, kMin}, {kMax, 0}},
                                       {.num_nodes = 2,
                                        .head_succ = {0, 1, 2},
                                        .succ = {1, 0},
                                        .weights_succ = {kMin, kMax},
                                        .head_pred = {0, 1, 2},
                                        .pred = {1, 0},
                                        .weights_pred = {kMax, kMin},
                                        .demi_degre_int = {1, 1},
                                        .demi_degre_ext = {1, 1}}}),
                         case_name<BuildCase>);

struct ShapeCase : NamedCase {
    AdjacencyMatrix matrix;
};

class NonSquareMatrix : public ::testing::TestWithParam<ShapeCase> {};

TEST_P(NonSquareMatrix, IsRefused) {
    EXPECT_EQ(thrown_message<std::invalid_argument>([this] { Graph graph(GetParam().matrix); }),
              "Adjacency matrix must be square");
}

// OneEmptyRow has one row and no columns, so it is refused, while a matrix without rows builds an
// empty graph. AllRowsTooShort has rows that agree with each other, so comparing rows only among
// themselves would miss it; each length has to be held against the number of rows.
INSTANTIATE_TEST_SUITE_P(Shapes, NonSquareMatrix,
                         ::testing::Values(ShapeCase{{"OneEmptyRow"}, {{}}}, ShapeCase{{"OneRowTooLong"}, {{0, 0}}},
                                           ShapeCase{{"LaterRowShorter"}, {{0, 1}, {0}}},
                                           ShapeCase{{"LaterRowLonger"}, {{0, 1}, {0, 1, 0}}},
                                           ShapeCase{{"AllRowsTooShort"}, {{0}, {0}}},
                                           ShapeCase{{"MiddleRowEmpty"}, {{0, 1, 0}, {}, {0, 1, 0}}}),
                         case_name<ShapeCase>);

// The builder's arrays hold exactly the arcs added, whatever count it was
// told to expect: none, the exact one, too few (it grows) or too many (it
// trims), and its in-degrees are right whether counted at full width or a
// byte a node. Runs of four cells, as the file reader writes them (every
// other one through keep), run up against the end of the arrays.
struct ExpectedArcsCase : NamedCase {
    std::function<AdjacencyMatrix()> matrix;              // large ones are made only by their own test
    // Signed, so that a case can expect fewer arcs than there are. Added to the real count it must
    // not go below zero, because the sum is cast to an unsigned size.
    std::optional<std::ptrdiff_t> expected_minus_actual;  // no call when empty
};

class ExpectedArcs : public ::testing::TestWithParam<ExpectedArcsCase> {};

// Counts nonzero cells, negative ones and the diagonal included, which is the builder's own rule
// for what becomes an arc.
std::size_t arcs_in(const AdjacencyMatrix& matrix) {
    std::size_t arcs = 0;
    for (const IndexList& row : matrix)
        arcs += row.size() - static_cast<std::size_t>(std::count(row.begin(), row.end(), 0));
    return arcs;
}

// Four cells through the run's free arrays, as a kernel writes them.
void keep_four(SuccessorBuilder::CellRun& run, const std::int32_t* cell, std::int32_t column) {
    // Arcs are packed at the front of the free arrays, with this as the next free place. Cells {0,
    // 5, 0, 2} from column 4 give targets 5, 7 and weights 5, 2, and then keep(2).
    std::size_t arcs = 0;
    for (std::int32_t k = column; k < column + 4; ++k) {
        if (cell[k] == 0) continue;
        run.free_targets()[arcs] = k;
        run.free_weights()[arcs++] = cell[k];
        // The pointer may be null, and then there is nothing to count here. Otherwise the writer
        // must count each arc's target itself, as the run is told only how many arcs were written.
        if (std::int32_t* const in_degrees = run.counted_in_degrees()) ++in_degrees[k];
    }
    // Takes the number of arcs, not of cells read; passing 4 would also keep places that zero
    // cells left unwritten.
    run.keep(arcs);
}

TEST_P(ExpectedArcs, GiveTheMatrixRecordWithExactSizes) {
    const AdjacencyMatrix matrix = GetParam().matrix();
    const auto n = static_cast<std::int32_t>(matrix.size());
    // The column kind reaches the builder only through expect_arcs, so for cases without an
    // expected count both rounds do the same work.
    for (const auto columns : {SuccessorBuilder::Columns::dense, SuccessorBuilder::Columns::scattered}) {
        SCOPED_TRACE(columns == SuccessorBuilder::Columns::dense ? "dense" : "scattered");
        SuccessorBuilder successors(n);
        // The expected count is given before the first row is begun. The sum is formed in a signed
        // type, since the offset may be negative: FarTooFew has 81 arcs and an offset of -80, so
        // the builder is told 1.
        if (const auto offset = GetParam().expected_minus_actual) {
            const auto arcs = static_cast<std::ptrdiff_t>(arcs_in(matrix)) + *offset;
            successors.expect_arcs(static_cast<std::size_t>(arcs), columns);
        }
        for (const IndexList& row : matrix) {
            successors.begin_row();
            const std::int32_t* const cell = row.data();
            std::int32_t j = 0;
            // Whole groups of four go through runs and the remaining n % 4 cells through add_cell.
            // With nine columns, cells 0 to 3 use put, cells 4 to 7 use keep_four and cell 8 is
            // added alone.
            for (; j + 4 <= n; j += 4) {
                SuccessorBuilder::CellRun run = successors.begin_run();
                // Room is asked for all four cells, zeros included, so close to the end of the
                // arrays a run can be turned down although its arcs would fit. The answer is
                // stored once so that the whole group takes one path, even after put has used up
                // some of the room.
                const bool room = run.room() >= 4;
                if (room && j % 8 == 4) keep_four(run, cell, j);
                // Zero cells are handed to put as well, and to add_cell below; leaving them out is
                // the callee's work, whereas keep_four skips them itself.
                for (std::int32_t k = j; room && j % 8 == 0 && k < j + 4; ++k) run.put(k, cell[k]);
                // The run is ended even when nothing was written, and before add_cell is called,
                // so that the run and the builder never add arcs by turns.
                successors.end_run(run);
                for (std::int32_t k = j; !room && k < j + 4; ++k) successors.add_cell(k, cell[k]);
            }
            for (; j < n; ++j) successors.add_cell(j, cell[j]);
        }
        // Building the graph consumes the builder, which is why each round starts with a new one.
        const Graph graph(std::move(successors));
        EXPECT_EQ(record_of(graph), record_of(Graph(matrix)));
        for (const IndexList* list : {&graph.head_succ(), &graph.succ(), &graph.weights_succ()}) {
            // Equal contents would not show leftover space, so capacity is checked too: a count
            // set too high must be trimmed, and growth after one set too low must leave no slack.
            EXPECT_EQ(list->capacity(), list->size());
        }
    }
}

// Nine cells a row, all arcs: the last cells of a full array come four at a time.
AdjacencyMatrix full() { return random_matrix(9, 1.0, false, 11); }
// The fixed seed gives the same matrix on every call. ZeroForArcs relies on this: its offset is
// computed from one call and cancels the arc count of another, so the builder is told 0.
AdjacencyMatrix half() { return random_matrix(9, 0.5, false, 12); }

// FewManyArcs has roughly 600 * 600 * 0.9 = 324000 arcs, so its offset leaves a positive count of
// about 24000, far below the real one. A smaller matrix or density there could push the sum below
// zero.
INSTANTIATE_TEST_SUITE_P(
    Counts, ExpectedArcs,
    ::testing::Values(ExpectedArcsCase{{"NoneFull"}, full, std::nullopt}, ExpectedArcsCase{{"ExactFull"}, full, 0},
                      ExpectedArcsCase{{"ExactHalf"}, half, 0}, ExpectedArcsCase{{"OneTooFew"}, half, -1},
                      ExpectedArcsCase{{"FarTooFew"}, full, -80}, ExpectedArcsCase{{"TooMany"}, half, 7},
                      ExpectedArcsCase{{"ZeroForArcs"}, half, -static_cast<std::ptrdiff_t>(arcs_in(half()))},
                      ExpectedArcsCase{{"ZeroForNone"}, [] { return AdjacencyMatrix(5, IndexList(5, 0)); }, 0},
                      ExpectedArcsCase{{"EmptyMatrix"}, [] { return AdjacencyMatrix{}; }, 0},
                      // More arcs than the builder holds before it first grows.
                      ExpectedArcsCase{
                          {"NoneManyArcs"}, [] { return random_matrix(600, 0.9, false, 13); }, std::nullopt},
                      ExpectedArcsCase{{"FewManyArcs"}, [] { return random_matrix(600, 0.9, false, 14); }, -300000}),
    case_name<ExpectedArcsCase>);

// A builder whose rows were not all begun would give a HeadSucc too short for
// its node count; the record is refused instead of built from it.
class UnfinishedBuilder : public ::testing::TestWithParam<std::int32_t> {};

// Too few rows cannot be noticed while rows are still being added, so the refusal comes only when
// a graph is built from the builder. Each begun row gets one self-loop, so the builder holds arcs
// in the cases 1 and 2 and none in case 0.
TEST_P(UnfinishedBuilder, IsRefused) {
    SuccessorBuilder successors(3);
    for (std::int32_t row = 0; row < GetParam(); ++row) {
        successors.begin_row();
        successors.add_cell(row, 4);
    }
    EXPECT_EQ(thrown_message<std::logic_error>([&] { Graph graph(std::move(successors)); }),
              "SuccessorBuilder: " + std::to_string(GetParam()) + " of 3 rows begun");
}

// These are all the counts short of the three rows promised; with 3 the builder would be complete
// and nothing would be thrown.
INSTANTIATE_TEST_SUITE_P(RowsBegun, UnfinishedBuilder, ::testing::Values(0, 1, 2));

// Unlike a missing row, an extra one is refused at once, by the begin_row call that goes past the
// node count, before any graph is built. The 1 in the message is that node count.
TEST(SuccessorBuilderRows, OneRowTooManyIsRefused) {
    SuccessorBuilder successors(1);
    successors.begin_row();
    EXPECT_EQ(thrown_message<std::logic_error>([&] { successors.begin_row(); }),
              "SuccessorBuilder: more than 1 rows begun");
}

}  // namespace
}  // namespace quenlith::test
