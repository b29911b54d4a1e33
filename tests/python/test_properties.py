"""Property tests: random matrices against the plain Python model of the
library (model.py); the library must agree with it on the saved file, on every
search and on the dumped arrays.
"""

import array
import json
import subprocess
import sys

import numpy as np
import pytest
import scipy.sparse
from hypothesis import assume, given, settings
from hypothesis import strategies as st
from model import model, renumbered, saved_text, search, successor_index

import quenlith
from support import observe, parse_dumps, text_file_bytes

INT32_MIN, INT32_MAX = -(2**31), 2**31 - 1


# ---- helpers --------------------------------------------------------------


def has_cycle(matrix):
    """Depth-first colouring, independent of the queue-based order."""
    n = len(matrix)
    state = [0] * n  # 0 unseen, 1 on the current path, 2 done

    def visit(node):
        state[node] = 1
        for target in range(n):
            if matrix[node][target] and (state[target] == 1 or (state[target] == 0 and visit(target))):
                return True
        state[node] = 2
        return False

    return any(state[v] == 0 and visit(v) for v in range(n))


# ---- random matrices ------------------------------------------------------

arc_weights = st.integers(INT32_MIN, INT32_MAX).filter(bool)


@st.composite
def matrices(draw, max_nodes=30):
    """Square matrices, half of them acyclic under a hidden topological order."""
    n = draw(st.integers(0, max_nodes))
    acyclic = draw(st.booleans())
    rank = draw(st.permutations(range(n)))
    matrix = [[0] * n for _ in range(n)]
    for source in range(n):
        cells = st.tuples(st.integers(0, n - 1), arc_weights)
        for target, weight in draw(st.lists(cells, max_size=n, unique_by=lambda cell: cell[0])):
            if not acyclic or rank[source] < rank[target]:
                matrix[source][target] = weight
    return matrix


def as_argument(matrix, container):
    """The matrix as lists (the direct path) or as tuples (the generic conversion)."""
    return container(container(row) for row in matrix)


@pytest.fixture(scope="module")
def workdir(tmp_path_factory):
    return tmp_path_factory.mktemp("properties")


# ---- properties -----------------------------------------------------------


@given(matrix=matrices(), container=st.sampled_from([list, tuple]))
def test_construction_and_search_follow_the_model(workdir, matrix, container):
    graph = quenlith.Graph(as_argument(matrix, container))
    head, succ, weights = renumbered(*successor_index(matrix))
    path = workdir / "built.txt"
    graph.save_to_file(str(path))

    assert graph.get_num_nodes() == len(matrix)
    assert text_file_bytes(path) == saved_text(head, succ, weights).encode()
    for start in range(len(matrix)):
        assert graph.bfs(start) == search(head, succ, start)


@given(matrix=matrices(), fmt=st.sampled_from(["csr", "csc", "coo"]), seed=st.integers(0, 2**32 - 1))
def test_sparse_rows_and_columns_follow_the_model(workdir, matrix, fmt, seed):
    # A CSC matrix is read as columns and turned into rows by the engine, a
    # COO matrix's entries (here in a shuffled order) sorted into rows.
    dense = np.array(matrix, np.int64).reshape(len(matrix), len(matrix))
    sparse = scipy.sparse.csr_array(dense).asformat(fmt)
    if fmt == "coo":
        order = np.random.default_rng(seed).permutation(sparse.nnz)
        sparse = scipy.sparse.coo_array((sparse.data[order], (sparse.row[order], sparse.col[order])), shape=dense.shape)
    graph = quenlith.Graph(sparse)
    head, succ, weights = renumbered(*successor_index(matrix))
    path = workdir / "sparse.txt"
    graph.save_to_file(str(path))

    assert text_file_bytes(path) == saved_text(head, succ, weights).encode()
    for start in range(len(matrix)):
        assert graph.bfs(start) == search(head, succ, start)


@given(matrix=matrices())
def test_saved_matrix_is_strictly_upper_triangular_exactly_when_acyclic(workdir, matrix):
    path = workdir / "triangular.txt"
    quenlith.Graph(matrix).save_to_file(str(path))
    rows = [[int(cell) for cell in line.split()] for line in path.read_text().splitlines()[1:]]

    upper = all(cell == 0 for i, row in enumerate(rows) for cell in row[: i + 1])
    assert upper == (not has_cycle(matrix))


@given(matrix=matrices(), previous=matrices(max_nodes=8))
def test_save_load_save_gives_the_same_bytes(workdir, matrix, previous):
    first, second, third = (workdir / f"round_{k}.txt" for k in range(3))
    quenlith.Graph(matrix).save_to_file(str(first))
    quenlith.Graph(str(first)).save_to_file(str(second))
    holder = quenlith.Graph(previous)
    holder.load_from_file(str(first))
    holder.save_to_file(str(third))

    assert second.read_bytes() == first.read_bytes()
    assert third.read_bytes() == first.read_bytes()


# ---- rows and shapes that the in-place read must not trust ----------------

# Names of the types whose buffers are read in place.
BORROWED_NAMES = ["array.array", "numpy.ndarray", "memoryview", "bytearray"]


class BorrowedNameRow:
    """A sequence of cells whose buffer would change the list holding it and tell other cells."""

    def __init__(self, cells, outer):
        self.cells, self.outer = cells, outer

    def __len__(self):
        return len(self.cells)

    def __getitem__(self, k):
        return self.cells[k]

    def __buffer__(self, flags):
        self.outer.clear()
        return memoryview(array.array("q", [1] * len(self.cells)))


def row_as(form, cells, outer, name):
    if form == "borrowed name":
        row_type = type(name, (BorrowedNameRow,), {})
        return row_type(cells, outer)
    if form == "array.array":
        return array.array("q", cells)
    return np.array(cells, np.int64) if form == "numpy" else list(cells)


@given(
    matrix=matrices(max_nodes=8),
    forms=st.lists(st.sampled_from(["borrowed name", "array.array", "numpy", "list"]), min_size=8, max_size=8),
    names=st.lists(st.sampled_from(BORROWED_NAMES), min_size=8, max_size=8),
)
def test_rows_of_borrowed_type_names_are_converted(workdir, matrix, forms, names):
    outer = []
    outer += [row_as(form, row, outer, name) for row, form, name in zip(matrix, forms, names)]
    rows = list(outer)
    assert observe(quenlith.Graph(outer), workdir) == observe(quenlith.Graph(matrix), workdir)
    assert outer == rows


# Sides small enough to read, and sides whose products only the shape may decide.
sides = st.one_of(st.integers(0, 6), st.integers(0, 2**59))
ZERO_STRIDE_DTYPES = [np.int8, np.int32, np.int64, np.uint8, np.bool_, np.float64]


@given(rows=sides, columns=sides, dtype=st.sampled_from(ZERO_STRIDE_DTYPES), as_rows=st.booleans())
def test_zero_stride_shapes_are_decided_by_their_shape(workdir, rows, columns, dtype, as_rows):
    assume(rows * columns < 2**59 and (rows != columns or rows <= 6))  # numpy's limit: 2**63 bytes
    # Rows of floats are left to the standard conversion, which converts before it measures.
    assume(not as_rows or (rows <= 6 and dtype is not np.float64))
    matrix = np.lib.stride_tricks.as_strided(np.ones(1, dtype), (rows, columns), (0, 0))
    if as_rows:
        matrix = list(matrix)
    if rows != 0 and rows != columns:
        with pytest.raises(ValueError, match="^Adjacency matrix must be square$"):
            quenlith.Graph(matrix)
    elif dtype is np.float64 and rows != 0:
        with pytest.raises(TypeError):
            quenlith.Graph(matrix)
    else:
        assert observe(quenlith.Graph(matrix), workdir) == observe(quenlith.Graph([[1] * rows] * rows), workdir)


# The dump goes to the C++ standard output, which only a child process's exit
# reliably flushes; one child dumps a whole batch of graphs.
DUMP_BATCH = "import json, sys, quenlith\nfor m in json.load(sys.stdin): quenlith.Graph(m).print()\n"


def dumped_arrays(batch):
    result = subprocess.run(
        [sys.executable, "-c", DUMP_BATCH], input=json.dumps(batch), capture_output=True, text=True, check=True
    )
    return parse_dumps(result.stdout)


@settings(max_examples=20)
@given(batch=st.lists(matrices(), min_size=1, max_size=8))
def test_dumped_arrays_follow_the_model(batch):
    assert dumped_arrays(batch) == [model(matrix) for matrix in batch]
