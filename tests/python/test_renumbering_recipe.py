# The mapping recipe of examples/mapping_back.py against the library itself and
# against a plain first-in-first-out Kahn queue: on random acyclic graphs, given
# as lists, arrays and sparse matrices with repeated and stored-zero entries, the
# saved file is the input matrix with its rows and columns in the recipe's order,
# and searches read back through the recipe agree with a search in the caller's
# own numbering; on shaped graphs (chains, grids, ladders, stars, forests below
# many levels, graphs with a cycle) the recipe gives the queue's order exactly.
import collections
import inspect
import pathlib
import re
import sys

import numpy as np
import pytest
import scipy.sparse

from quenlith import Graph

ROOT = pathlib.Path(__file__).resolve().parents[2]
sys.path.insert(0, str(ROOT / "examples"))
import mapping_back  # noqa: E402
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


def fifo_kahn(arcs):
    """Kahn's order with a first-in-first-out queue, one node at a time, over the
    rows of a canonical CSR matrix; the rows' order when a cycle stops it."""
    n = arcs.shape[0]
    pending = np.bincount(arcs.indices, minlength=n).tolist()
    queue = collections.deque(v for v in range(n) if pending[v] == 0)
    order = []
    while queue:
        node = queue.popleft()
        order.append(node)
        for target in arcs.indices[arcs.indptr[node] : arcs.indptr[node + 1]].tolist():
            pending[target] -= 1
            if pending[target] == 0:
                queue.append(target)
    return order if len(order) == n else list(range(n))


def canonical(matrix):
    """The arcs as the library reads them, made independently of the recipe."""
    arcs = scipy.sparse.csr_array(scipy.sparse.coo_array(matrix).toarray())
    arcs.sort_indices()
    return arcs


def matrix_of(n, sources, targets, generator, shuffle=True):
    """The n x n int32 matrix of the arcs, each weight distinct so that the saved file
    fixes the numbering; the labels shuffled unless asked not to."""
    sources, targets = np.asarray(sources, np.intp), np.asarray(targets, np.intp)
    labels = generator.permutation(n) if shuffle else np.arange(n)
    dense = np.zeros((n, n), np.int32)
    dense[labels[sources], labels[targets]] = np.arange(1, len(sources) + 1)
    return dense


def chain(n, generator, shuffle=True):
    return matrix_of(n, np.arange(n - 1), np.arange(1, n), generator, shuffle)


def grid(rows, cols, generator, shuffle=True):
    node = np.arange(rows * cols).reshape(rows, cols)
    sources = np.concatenate((node[:, :-1].ravel(), node[:-1, :].ravel()))
    targets = np.concatenate((node[:, 1:].ravel(), node[1:, :].ravel()))
    return matrix_of(rows * cols, sources, targets, generator, shuffle)


def ladder(rungs, generator):
    """Two rails, each rung an arc between them: every level has two nodes and one
    of them waits on both."""
    return grid(rungs, 2, generator)


def out_star(leaves, generator):
    return matrix_of(leaves + 1, np.zeros(leaves, int), np.arange(1, leaves + 1), generator)


def in_star(leaves, generator):
    return matrix_of(leaves + 1, np.arange(1, leaves + 1), np.zeros(leaves, int), generator)


def binary_tree(nodes, generator):
    return matrix_of(nodes, np.arange(1, nodes) // 2, np.arange(1, nodes), generator)


def forest_below_ladder(rungs, generator):
    """A ladder, so that nodes wait on two arcs for many levels, then a forest hanging
    from its last rung: a broom of 30 chains of 60 nodes and a binary tree."""
    node = np.arange(2 * rungs).reshape(rungs, 2)
    broom = 2 * rungs + np.arange(30 * 60).reshape(30, 60)
    tree = broom.size + 2 * rungs + np.arange(700)
    sources = [node[:, :-1].ravel(), node[:-1, :].ravel(), np.full(30, node[-1, 0]), broom[:, :-1].ravel()]
    targets = [node[:, 1:].ravel(), node[1:, :].ravel(), broom[:, 0], broom[:, 1:].ravel()]
    sources += [[node[-1, 1]], tree[np.arange(1, tree.size) // 2]]
    targets += [[tree[0]], tree[1:]]
    return matrix_of(tree[-1] + 1, np.concatenate(sources), np.concatenate(targets), generator)


def beside_a_cycle(dense):
    """The matrix and, apart from it, three nodes in a cycle, each with one arc in."""
    n = len(dense)
    joined = np.zeros((n + 3, n + 3), np.int32)
    joined[:n, :n] = dense
    joined[[n, n + 1, n + 2], [n + 1, n + 2, n]] = [7, 8, 9]
    return joined


def with_arc(dense, source, target):
    """The matrix with one more arc, of a weight of its own."""
    dense = dense.copy()
    dense[source, target] = dense.max() + 1
    return dense


def random_digraph(generator, n):
    """Arcs drawn at random in both directions, so that most have a cycle."""
    return (generator.random((n, n)) < 2 / max(n, 1)) * generator.integers(1, 10, (n, n), dtype=np.int32)


# Each shape is made by its test, from a generator of its own, so that no worker
# holds every matrix at once.
SHAPES = {
    "chain of 3000, shuffled": lambda g: chain(3000, g),
    "chain of 3000, in row order": lambda g: chain(3000, g, shuffle=False),
    "chain of 3000, reversed": lambda g: chain(3000, g)[::-1, ::-1].copy(),
    "grid 40 x 40, shuffled": lambda g: grid(40, 40, g),
    "grid 30 x 50, row by row": lambda g: grid(30, 50, g, shuffle=False),
    "ladder of 1500 rungs": lambda g: ladder(1500, g),
    "star out of one node": lambda g: out_star(500, g),
    "star into one node": lambda g: in_star(500, g),
    "binary tree": lambda g: binary_tree(2000, g),
    "forest below 40 rungs": lambda g: forest_below_ladder(40, g),
    "forest below 3 rungs": lambda g: forest_below_ladder(3, g),
    "nodes without arcs": lambda g: np.zeros((7, 7), np.int32),
    "no node": lambda g: np.zeros((0, 0), np.int32),
    "a self-loop": lambda g: np.array([[0, 0], [2, 3]], np.int32),
    "a cycle of two": lambda g: np.array([[0, 1], [1, 0]], np.int32),
    "a cycle and a DAG beside it": lambda g: np.array(
        [[0, 1, 0, 0], [1, 0, 0, 0], [0, 0, 0, 0], [0, 0, 4, 0]], np.int32
    ),
    "chain closed into a cycle": lambda g: with_arc(chain(3000, g, shuffle=False), 2999, 1500),
    "grid with an arc back": lambda g: with_arc(grid(40, 40, g, shuffle=False), 1599, 800),
    "a self-loop beside a forest": lambda g: with_arc(forest_below_ladder(40, g), 0, 0),
    "a cycle beside a forest": lambda g: beside_a_cycle(forest_below_ladder(40, g)),
    "a cycle beside a chain": lambda g: beside_a_cycle(chain(3000, g)),
    "self-loop at the end of a chain": lambda g: with_arc(chain(3000, g, shuffle=False), 2999, 2999),
    **{f"random digraph of {n}": lambda g, n=n: random_digraph(g, n) for n in [5, 30, 200, 1000]},
}


@pytest.mark.parametrize("shape", SHAPES.values(), ids=SHAPES.keys())
def test_recipe_follows_the_queue_on_shaped_graphs(shape, tmp_path):
    dense = shape(np.random.default_rng(46))
    new_of_old, old_of_new = renumbering(dense)
    assert old_of_new.tolist() == fifo_kahn(canonical(dense))
    assert np.array_equal(new_of_old[old_of_new], np.arange(len(dense)))
    assert np.array_equal(saved_matrix(Graph(dense), tmp_path), dense[np.ix_(old_of_new, old_of_new)])


def unsorted_csr(dense, generator):
    """A CSR matrix whose rows list their columns in no order."""
    arcs = scipy.sparse.csr_array(dense)
    for row in range(arcs.shape[0]):
        stretch = slice(arcs.indptr[row], arcs.indptr[row + 1])
        shuffle = generator.permutation(stretch.stop - stretch.start)
        arcs.indices[stretch], arcs.data[stretch] = arcs.indices[stretch][shuffle], arcs.data[stretch][shuffle]
    arcs.has_sorted_indices = False
    return arcs


def stored_zeros(dense, generator):
    """A CSR matrix that stores zeros beside its arcs: cells of weight 0, and a cell
    whose two entries cancel."""
    rows, cols = np.nonzero(dense)
    spots = generator.integers(0, len(dense), (2, 40))
    values = np.concatenate((dense[rows, cols], np.zeros(40, np.int32), [5, -5]))
    cells = (np.concatenate((rows, spots[0], [1, 1])), np.concatenate((cols, spots[1], [0, 0])))
    return scipy.sparse.coo_array((values.astype(np.int32), cells), shape=dense.shape).tocsr()


SPARSE_FORMS = {
    "CSR with unsorted rows": unsorted_csr,
    "COO listing cells twice": sparse_with_repeats,
    "CSR storing zeros": stored_zeros,
    "CSC": lambda dense, generator: scipy.sparse.csc_array(dense),
    "BSR": lambda dense, generator: scipy.sparse.bsr_array(dense),
    "int64 array": lambda dense, generator: dense.astype(np.int64),
}


@pytest.mark.parametrize("form", SPARSE_FORMS.values(), ids=SPARSE_FORMS.keys())
@pytest.mark.parametrize("shape", ["grid 40 x 40, shuffled", "forest below 40 rungs", "ladder of 1500 rungs"])
def test_recipe_reads_every_form_as_the_library_does(form, shape, tmp_path):
    dense = SHAPES[shape](np.random.default_rng(46))
    matrix = form(dense, np.random.default_rng(7))
    new_of_old, old_of_new = renumbering(matrix)
    assert old_of_new.tolist() == fifo_kahn(canonical(matrix))
    graph = Graph(matrix)
    as_read = canonical(matrix).toarray()
    assert np.array_equal(saved_matrix(graph, tmp_path), as_read[np.ix_(old_of_new, old_of_new)])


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
        assert old_of_new.tolist() == fifo_kahn(canonical(dense))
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


def test_the_node_numbering_page_shows_the_whole_recipe():
    page = (ROOT / "docs" / "node-numbering.md").read_text(encoding="utf-8")
    shown = re.findall(r"^```python\n(.*?)^```$", page, flags=re.MULTILINE | re.DOTALL)
    parts = ["renumbering", "arcs_as_read", "queue_order", "level_targets", "forest_order"]
    assert any(all(inspect.getsource(getattr(mapping_back, part)) in code for part in parts) for code in shown)
