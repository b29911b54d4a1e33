"""Read quenlith's results in your own node names. An acyclic graph is
renumbered into topological order and the mapping is not kept, so this
recipe computes it again from the same input, with numpy and scipy only:
new_of_old[v] is the number quenlith gives to matrix row v, old_of_new[p]
the row that node p was. It walks Kahn's queue a level at a time, each level
in a few whole-array steps, so that it keeps pace with quenlith's own build."""

# scipy has no type hints: pyright, reading its code, takes a sparse array's
# shape for None.
# pyright: reportOptionalSubscript=false

from collections.abc import Callable

import numpy as np
import numpy.typing as npt
import scipy.sparse  # type: ignore[import-untyped]
import scipy.sparse.csgraph  # type: ignore[import-untyped]

import quenlith

Numbering = npt.NDArray[np.intp]

# The queue is checked for having only a forest left below it at its first
# level, then at this one and at every doubling after: a check reads every
# node, so the checks grow rarer as the levels go by.
SECOND_FOREST_CHECK = 16


def renumbering(matrix: object) -> tuple[Numbering, Numbering]:
    """(new_of_old, old_of_new) for a list of lists, numpy array or scipy.sparse matrix."""
    arcs = arcs_as_read(matrix)
    n = arcs.shape[0]
    old_of_new = queue_order(arcs)
    if old_of_new is None:  # a cycle: quenlith keeps the rows' numbering
        old_of_new = np.arange(n)
    new_of_old = np.empty(n, dtype=np.intp)
    new_of_old[old_of_new] = np.arange(n)
    return new_of_old, old_of_new


def arcs_as_read(matrix: object) -> scipy.sparse.csr_array:
    """The arcs as quenlith reads them: columns in order within each row, a repeated
    entry summed into one, and a zero, stored or summed, no arc. A clean CSR matrix
    is used as it is; anything else is converted, never the caller's matrix changed."""
    if not scipy.sparse.issparse(matrix):
        cells = np.asarray(matrix)
        return scipy.sparse.csr_array(cells.reshape(len(cells), len(cells)))
    arcs = scipy.sparse.csr_array(matrix)
    if arcs.has_canonical_format and np.count_nonzero(arcs.data) == arcs.nnz:
        return arcs
    arcs = arcs.copy()
    arcs.sum_duplicates()
    arcs.eliminate_zeros()
    return arcs


def queue_order(arcs: scipy.sparse.csr_array) -> Numbering | None:
    """The nodes in the order they leave Kahn's first-in-first-out queue, or None
    when a cycle empties the queue early.

    The queue holds the sources in increasing order, then the nodes freed while
    they leave, and so on: one level after another. A node joins at its last arc,
    so each level is its nodes in the order of those arcs, which is the order in
    which the previous level's rows list them, row after row."""
    n = arcs.shape[0]
    # Each node's arcs still to come; once a node joins the queue it holds
    # -1 - the place of its last arc among its level's arcs.
    pending = np.bincount(arcs.indices, minlength=n).astype(np.int32)
    levels: list[Numbering] = []
    level = (pending == 0).nonzero()[0]
    targets_of = None  # made for the first level that needs it: a forest from the start needs none
    forest_check = 1
    while level.size:
        levels.append(level)
        if len(levels) == forest_check:
            forest_check = max(2 * forest_check, SECOND_FOREST_CHECK)
            if pending.max() <= 1:  # each node left has one arc to come: none waits on a second
                levels[-1] = forest_order(arcs, level)
                break
        targets_of = targets_of or level_targets(arcs)
        targets = targets_of(level)
        if not targets.size:
            break
        np.subtract.at(pending, targets, np.int32(1))
        freeing = (pending.take(targets) == 0).nonzero()[0]
        freed = targets.take(freeing)
        # A node freed by several of the level's arcs keeps the place of the last.
        marks = np.int32(-1) - freeing.astype(np.int32)
        np.minimum.at(pending, freed, marks)
        level = freed[pending.take(freed) == marks]
    order = np.concatenate(levels) if levels else np.arange(0)
    return order if order.size == n else None


def level_targets(arcs: scipy.sparse.csr_array) -> Callable[[Numbering], Numbering]:
    """A function giving the targets of a level's arcs, row after row. Rows about as
    long as each other are padded to the longest, so that a level's rows come in one
    step, a cache line for a short row; otherwise each level's stretches of arcs are
    gathered through the rows' bounds."""
    n = arcs.shape[0]
    degrees = np.diff(arcs.indptr)
    width = int(degrees.max(initial=0))
    if n * width <= 2 * arcs.nnz:
        table = np.full((n, width), -1, np.int32)
        table[np.arange(width) < degrees[:, None]] = arcs.indices

        def padded(level: Numbering) -> Numbering:
            rows = table.take(level, axis=0)
            return rows[rows >= 0].astype(np.intp)

        return padded

    # A row's start and end side by side: one cache line for both.
    bounds = np.column_stack((arcs.indptr[:-1], arcs.indptr[1:]))
    targets: Numbering = arcs.indices.astype(np.intp, copy=False)
    ramp = np.arange(n)

    def gathered(level: Numbering) -> Numbering:
        nonlocal ramp
        rows = bounds.take(level, axis=0)
        row_ends = rows[:, 1]
        counts = row_ends - rows[:, 0]
        ends = counts.cumsum()
        if ends[-1] > ramp.size:
            ramp = np.arange(2 * ends[-1])
        # Each row's places are its end minus the arcs still to come in it.
        np.subtract(row_ends, ends, out=ends)
        places: Numbering = ends.repeat(counts)
        places += ramp[: places.size]
        return targets.take(places)

    return gathered


def forest_order(arcs: scipy.sparse.csr_array, level: Numbering) -> Numbering:
    """The queue from `level` on, when every node not yet queued has one arc to
    come: each node is freed by the first arc that reaches it, so the queue is a
    breadth-first search that meets `level` first. scipy's search takes each row's
    columns in increasing order, so the search starts from a root of its own with
    one more node for each of the level's, numbered in the level's order."""
    n, width = arcs.shape[0], level.size
    rows = np.concatenate((arcs.indptr, arcs.nnz + width + np.arange(width + 1)))
    targets = np.concatenate((arcs.indices, n + 1 + np.arange(width), level))
    tree = scipy.sparse.csr_array((np.ones(targets.size, np.int8), targets, rows), shape=(n + 1 + width,) * 2)
    reached = scipy.sparse.csgraph.breadth_first_order(tree, n, directed=True, return_predecessors=False)
    return np.asarray(reached[1 + width :], dtype=np.intp)


def main() -> None:
    names = ["soil", "seed", "sprout", "tree", "fruit"]
    arcs = [("seed", "sprout"), ("soil", "seed"), ("sprout", "tree"), ("soil", "tree"), ("tree", "fruit")]
    index = {name: i for i, name in enumerate(names)}
    matrix = np.zeros((len(names), len(names)), dtype=np.int32)
    for source, target in arcs:
        matrix[index[source], index[target]] = 1

    graph = quenlith.Graph(matrix)
    new_of_old, old_of_new = renumbering(matrix)
    distances, parents = graph.bfs(int(new_of_old[index["soil"]]))
    for name in names:
        node = new_of_old[index[name]]
        parent = parents[node]
        came_from = names[old_of_new[parent]] if parent != -1 else "-"
        print(f"{name:>6}: {distances[node]} arcs from soil, reached from {came_from}")


if __name__ == "__main__":
    main()
