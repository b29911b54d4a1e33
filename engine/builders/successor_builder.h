// The successor index under construction, filled row by row in column order
// by the matrix constructor, the file reader and the Python fast paths.
#pragma once

#include "in_degree_tally.h"
#include "index_list.h"
#include "page_prefault.h"
#include "prefetch.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace quenlith {

// One builder behind every source, so that each meets the same arc-count
// guard as its arcs arrive (the module's sparse reader also refuses, before
// building, a matrix whose stored entries show too many arcs). A caller that
// counts its arcs first (expect_arcs) gets them written once, straight into
// the record's arrays of exactly that size (for a large graph, with room left
// past the arcs, never written unless a renumbering frees the arrays for the
// predecessor index to use). Without a count, or past it, arcs
// go into further blocks of growing size that are copied once into exact-size
// arrays at the end; a block's unused room is never written, so it costs no
// memory. Once the count is given, the in-degrees are counted as the arcs
// arrive, which spares the record a pass over its arcs.
class SuccessorBuilder {
public:
    // Whether a source should count its arcs before adding them: a sample of
    // `units` (cells, bytes) held `arcs` arcs, and reading a unit again costs
    // 1 / `units_per_arc_copied` of copying an arc out of unsized blocks. A
    // matrix whose cells are cheap to read (a C++ matrix, a buffer) always
    // counts; a list of Python ints and a file only when dense enough.
    static bool counting_first_pays(std::size_t arcs, std::size_t units, std::size_t units_per_arc_copied) {
        return arcs * units_per_arc_copied >= units;
    }

    explicit SuccessorBuilder(std::int32_t num_nodes);
    // A copy would write into the original's arrays.
    SuccessorBuilder(const SuccessorBuilder&) = delete;
    SuccessorBuilder& operator=(const SuccessorBuilder&) = delete;
    SuccessorBuilder(SuccessorBuilder&&) noexcept = default;
    SuccessorBuilder& operator=(SuccessorBuilder&&) noexcept = default;

    // Sizes the arc storage for `arcs` arcs in all (an exact count or an upper
    // bound), best called before the first cell; trusts the node count. More
    // arcs than that still fit, and fewer leave arrays of exactly the arcs added.
    // Called before the first cell, it also has the in-degrees counted: at
    // full width for rows of dense cells, whose columns reach the counters in
    // runs, and a byte a node for sparse rows, whose columns are scattered.
    enum class Columns { dense, scattered };
    void expect_arcs(std::size_t arcs, Columns columns = Columns::dense);

    // What the record still has to do about the numbering: try the
    // renumbering; nothing but give the targets of rows renumbered already
    // the new numbers that may come with them; or nothing, the rows being
    // known to hold a cycle.
    enum class Renumbering { to_try, done, impossible };

    // Takes every row at once, made elsewhere (a transpose of columns, a sort
    // of coordinates, rows read in place), in a builder that has begun none:
    // `head` has an entry per row and then the arc count, and `in_degrees` is
    // every node's count of arcs in. Rows renumbered already (done) whose
    // targets keep their old numbers come with `new_numbers`, each old node's
    // new one.
    void take_whole_rows(IndexList head, IndexList targets, IndexList weights, IndexList in_degrees,
                         Renumbering renumbering = Renumbering::to_try, IndexList new_numbers = {});

    // Starts the next row; rows are started in order 0, 1, ..., n - 1, and
    // starting one more throws std::logic_error.
    void begin_row() {
        if (row_starts.size() == static_cast<std::size_t>(num_nodes)) refuse_extra_row();
        row_starts.push_back(static_cast<std::int32_t>(arcs_before_block + block_arcs));
        if (block_arcs + kPrefaultArcs / 2 > prefaulted_arcs && prefaulted_arcs < block_capacity) prefault_ahead();
    }
    // Records the cell in column `column` of the current row; zero means no
    // arc. Columns rise within a row and stay below the node count.
    void add_cell(std::int32_t column, std::int32_t weight) {
        if (block_arcs == block_capacity) {
            if (weight == 0) return;
            grow(column);
        }
        put(column, weight);
    }

    // Cells of the current row written straight into the current block, as
    // many as it has room for: the run keeps its place where the caller's loop
    // can hold it in a register, and end_run hands it back. Cells beyond its
    // room go through add_cell, which makes more.
    class CellRun {
    public:
        // How many more cells the run may take.
        std::size_t room() const { return capacity - arcs; }
        // As add_cell, within the run's room. Branch-free: a zero cell is
        // written and then overwritten by the next arc.
        void put(std::int32_t column, std::int32_t weight) {
            targets[arcs] = column;
            weights[arcs] = weight;
            const bool arc = weight != 0;
            if (tally != nullptr) {
                tally->raise(column, arc);
            } else {
                in_degrees[column & column_mask] += arc;
            }
            arcs += arc;
        }
        // Asks for the counter of `column` ahead of the cell that raises it.
        void request_count(std::int32_t column) const {
            prefetch(tally != nullptr ? tally->entry(column) : in_degrees + (column & column_mask));
        }
        // For writers of many cells at once: up to room() entries may be
        // written from here on, and keep(count) makes the first `count` arcs,
        // whose targets' in-degrees the writer has raised in
        // counted_in_degrees(), unless that is null (a byte-wide count is
        // raised by keep itself).
        std::int32_t* free_targets() const { return targets + arcs; }
        std::int32_t* free_weights() const { return weights + arcs; }
        std::int32_t* counted_in_degrees() const { return column_mask == kSpareMask ? nullptr : in_degrees; }
        void keep(std::size_t count) {
            for (std::size_t k = arcs; tally != nullptr && k < arcs + count; ++k) tally->raise(targets[k], true);
            arcs += count;
        }

    private:
        friend class SuccessorBuilder;
        CellRun(std::int32_t* targets, std::int32_t* weights, std::size_t arcs, std::size_t capacity,
                std::int32_t* in_degrees, std::int32_t column_mask, InDegreeTally* tally)
            : targets(targets), weights(weights), arcs(arcs), capacity(capacity), in_degrees(in_degrees),
              column_mask(column_mask), tally(tally) {}
        std::int32_t* targets;
        std::int32_t* weights;
        std::size_t arcs;  // in the block, this run's included
        std::size_t capacity;
        std::int32_t* in_degrees;
        std::int32_t column_mask;
        InDegreeTally* tally;  // when the in-degrees are counted a byte a node
    };
    CellRun begin_run() {
        return CellRun(target_data, weight_data, block_arcs, block_capacity, in_degrees.data(), column_mask,
                       tally ? &*tally : nullptr);
    }
    void end_run(const CellRun& run) { block_arcs = run.arcs; }

private:
    friend class Graph;
    struct Block {
        IndexList targets;
        IndexList weights;
    };

    // With room in the block, as a run of one cell.
    void put(std::int32_t column, std::int32_t weight) {
        CellRun run = begin_run();
        run.put(column, weight);
        end_run(run);
    }

    // Starts a block with room for at least one more arc; `column` is the
    // cell being added.
    void grow(std::int32_t column);
    // Faults in the current block's pages for the next kPrefaultArcs arcs,
    // when the block is sized by the caller's count.
    void prefault_ahead();
    static constexpr std::size_t kPrefaultArcs = kPrefaultBytes / sizeof(std::int32_t);
    [[noreturn]] void refuse_extra_row() const;
    // Moves the successor arrays out at their exact sizes, and the in-degrees
    // into `in` when they were counted (else leaves it as it is), or throws
    // std::logic_error when a row was never begun; the builder is left empty.
    void take(IndexList& head, IndexList& targets, IndexList& weights, IndexList& in);

    std::int32_t num_nodes;
    std::size_t expected_arcs = 0;
    std::size_t arcs_before_block = 0;  // in the full blocks before the current one
    std::size_t block_arcs = 0;         // in the current block
    std::size_t block_capacity = 0;
    std::size_t prefaulted_arcs = 0;  // of the current block, faulted in ahead of the writes
    IndexList row_starts;             // where each begun row's arcs start
    std::vector<Block> blocks;
    std::int32_t* target_data = nullptr;  // the current block's arrays
    std::int32_t* weight_data = nullptr;
    // Until the in-degrees are counted, the cells' counts go to a few spare
    // entries, without a branch: the mask keeps a column's low bits, so
    // that consecutive cells do not wait on one entry.
    static constexpr std::int32_t kSpareMask = 63;
    IndexList in_degrees = IndexList(kSpareMask + 1, 0);
    std::int32_t column_mask = kSpareMask;
    std::optional<InDegreeTally> tally;
    Renumbering renumbering = Renumbering::to_try;
    IndexList new_numbers;  // with Renumbering::done, when the targets are to be renumbered
};

}  // namespace quenlith
