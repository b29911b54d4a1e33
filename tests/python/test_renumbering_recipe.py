# The mapping recipe of examples/mapping_back.py against the library itself:
# on random acyclic graphs, given as lists, arrays and sparse matrices with
# repeated and stored-zero entries, the saved file is the input matrix with its
# rows and columns in the recipe's order, and searches read back through the
# recipe agree with a search in the caller's own numbering.
import collections
import pathlib
import sys

import numpy as np
import pytest
import scipy.sparse

from quenlith import Graph

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parents[2] / "examples"))
from mapping_back import renumbering  # noqa: E402

sys.path.pop(0)


def random_dag(generator, n):
    """A random acyclic matrix whose topological order is hidden by a random relabelling."""
    upper = np.triu(generator.random((n, n)) < generator.uniform(0, 0.5), k=1)
    weights = upper * generator.integers(-9, 10, (n, n), dtype=np.int32)
    order = generator.permutation(n)
    return weights[np.ix_(order, order)]


def sparse_with_repeats(dense, generator):
    """The same matrix as a COO matrix listing some cells twice and some zeros."""
    rows, cols = np.nonzero(dense)
    values = dense[rows, cols]
    halves = values // 2
    zeros = generator.integers(0, dense.shape[0], (2, 5)) if dense.shape[0] else np.zeros((2, 0), int)
    return scipy.sparse.coo_array(
        (
            np.concatenate([halves, values - halves, np.zeros(zeros.shape[1], np.int32)]),
            (np.concatenate([rows, rows, zeros[0]]), np.concatenate([cols, cols, zeros[1]])),
        ),
        shape=dense.shape,
    )


def saved_matrix(graph, folder):
    path = folder / "saved.txt"
    graph.save_to_file(path)
    numbers = [int(token) for token in path.read_text().split()]
    return np.array(numbers[1:], dtype=np.int32).reshape(numbers[0], numbers[0])


def distances_from(dense, start):
    """Arcs from start to every node, in the matrix's own numbering."""
    distance = {start: 0}
    queue = collections.deque([start])
    while queue:
        node = queue.popleft()
        for target in np.flatnonzero(dense[node]).tolist():
            if target not in distance:
                distance[target] = distance[node] + 1
                queue.append(target)
    return [distance.get(node, 2**31 - 1) for node in range(len(dense))]


INPUTS = {
    "list of lists": lambda dense, generator: dense.tolist(),
    "int32 array": lambda dense, generator: dense,
    "sparse with repeats and zeros": sparse_with_repeats,
}


@pytest.mark.parametrize("kind", INPUTS.values(), ids=INPUTS.keys())
def test_recipe_gives_the_order_of_the_saved_file(kind, tmp_path):
    generator = np.random.default_rng(27)
    for _ in range(300):
        dense = random_dag(generator, int(generator.integers(0, 40)))
        matrix = kind(dense, generator)
        graph = Graph(matrix)
        new_of_old, old_of_new = renumbering(matrix)
        assert np.array_equal(new_of_old[old_of_new], np.arange(len(dense)))
        assert np.array_equal(saved_matrix(graph, tmp_path), dense[np.ix_(old_of_new, old_of_new)])
        if len(dense):
            start = int(generator.integers(0, len(dense)))
            distances, parents = graph.bfs(int(new_of_old[start]))
            assert [distances[new] for new in new_of_old] == distances_from(dense, start)
            for old, new in enumerate(new_of_old):
                if parents[new] != -1:  # the parent, in the caller's numbering, has an arc to the node
                    assert dense[old_of_new[parents[new]], old] != 0


def test_recipe_keeps_the_numbering_of_a_graph_with_a_cycle(tmp_path):
    for matrix in ([[0, 1], [1, 0]], [[0, 0], [2, 3]], [[0, 1, 0, 0], [1, 0, 0, 0], [0, 0, 0, 0], [0, 0, 4, 0]]):
        new_of_old, old_of_new = renumbering(matrix)
        assert new_of_old.tolist() == old_of_new.tolist() == list(range(len(matrix)))
        assert saved_matrix(Graph(matrix), tmp_path).tolist() == matrix


def test_recipe_leaves_the_callers_matrix_as_it_was():
    matrix = scipy.sparse.csr_array(
        (np.array([3, 0, 4], np.int32), np.array([2, 1, 2]), np.array([0, 3, 3, 3])), shape=(3, 3)
    )
    renumbering(matrix)
    assert matrix.indices.tolist() == [2, 1, 2] and matrix.data.tolist() == [3, 0, 4]
