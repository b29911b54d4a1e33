"""Read quenlith's results in your own node names. An acyclic graph is
renumbered into topological order and the mapping is not kept, so this
recipe computes it again from the same input, with numpy and scipy only:
new_of_old[v] is the number quenlith gives to matrix row v, old_of_new[p]
the row that node p was."""

import numpy as np
import numpy.typing as npt
import scipy.sparse  # type: ignore[import-untyped]

import quenlith

Numbering = npt.NDArray[np.intp]


def renumbering(matrix: object) -> tuple[Numbering, Numbering]:
    """(new_of_old, old_of_new) for a list of lists, numpy array or scipy.sparse matrix."""
    arcs = scipy.sparse.csr_array(matrix, copy=True)  # a copy: the caller's matrix stays as it is
    arcs.sum_duplicates()  # sorted columns, repeated entries summed, as quenlith reads them
    arcs.eliminate_zeros()  # a zero, stored or summed, is no arc
    n = arcs.shape[0]  # pyright: ignore[reportOptionalSubscript] (scipy has no type hints)
    indptr, targets = arcs.indptr.tolist(), arcs.indices.tolist()
    remaining = np.bincount(arcs.indices, minlength=n).tolist()
    queue = [v for v in range(n) if remaining[v] == 0]
    for node in queue:  # the queue grows as nodes are freed: first in, first out
        for target in targets[indptr[node] : indptr[node + 1]]:
            remaining[target] -= 1
            if remaining[target] == 0:
                queue.append(target)
    if len(queue) < n:  # a cycle: quenlith keeps the rows' numbering
        queue = list(range(n))
    old_of_new = np.array(queue, dtype=np.intp)
    new_of_old = np.empty(n, dtype=np.intp)
    new_of_old[old_of_new] = np.arange(n)
    return new_of_old, old_of_new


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
