"""The module driven like a fuzzer: a hypothesis state machine builds graphs
from decoded matrix-like objects (lists, tuples, numpy arrays in several
dtypes and layouts, lists of rows, memoryviews, __index__ cells, and inputs
that must be refused), then searches, saves, loads and dumps them, holding
every result to the Python model (model.py)."""

import os
import pathlib
import shutil
import sys
import tempfile

import numpy as np
import pytest
from hypothesis import settings
from hypothesis import strategies as st
from hypothesis.stateful import RuleBasedStateMachine, invariant, precondition, rule
from model import model, renumbered, saved_text, search, successor_index

import quenlith
from support import Index, c_runtime, output_text, parse_dumps, text_file_bytes

INT32_MIN, INT32_MAX = -(2**31), 2**31 - 1
DTYPES = [np.int8, np.int16, np.int32, np.int64, np.uint8, np.uint16, np.uint32, np.uint64, np.bool_]


class Raising:
    def __index__(self):
        raise ValueError("a cell that cannot be read")


# Each takes the matrix as a C-order array and gives the same matrix in another form.
ARRAY_FORMS = {
    "C order": lambda a: a,
    "Fortran order": np.asfortranarray,
    "negative strides": lambda a: a[::-1, ::-1].copy()[::-1, ::-1],
    "list of rows": list,
    "memoryview": memoryview,
}
LIST_FORMS = {
    "lists": lambda m: [list(row) for row in m],
    "tuples": lambda m: tuple(tuple(row) for row in m),
    "__index__ cells": lambda m: [[Index(cell) for cell in row] for row in m],
}


def as_array(matrix, dtype):
    n = len(matrix)
    if dtype is np.bool_:
        return np.array(matrix, dtype=np.bool_).reshape(n, n)
    info = np.iinfo(dtype)
    fits = all(info.min <= cell <= info.max for row in matrix for cell in row)
    return np.array(matrix, dtype=dtype if fits else np.int64).reshape(n, n)


def with_fault(fault, matrix, form, dtype):
    """A broken version of the matrix and the exception it must raise."""
    if fault == "raising cell":
        broken = [list(row) for row in matrix]
        broken[-1][0] = Raising()
        return broken, TypeError
    if fault == "out of range":
        broken = [list(row) for row in matrix]
        broken[0][-1] = INT32_MAX + 1
        return (as_array(broken, np.int64) if form in ARRAY_FORMS else broken), TypeError
    if form in ARRAY_FORMS:  # not square
        return ARRAY_FORMS[form](as_array(matrix, dtype)[:, :-1]), ValueError
    return LIST_FORMS[form](matrix[:-1] + [matrix[-1][:-1]]), ValueError


@st.composite
def matrix_likes(draw):
    """(object, expected): the matrix the model builds, or the exception to raise."""
    n = draw(st.integers(0, 10))
    cells = st.one_of(st.just(0), st.just(0), st.integers(-9, 9), st.integers(INT32_MIN, INT32_MAX))
    matrix = draw(st.lists(st.lists(cells, min_size=n, max_size=n), min_size=n, max_size=n))
    form = draw(st.sampled_from(sorted(ARRAY_FORMS) + sorted(LIST_FORMS)))
    dtype = draw(st.sampled_from(DTYPES))
    fault = draw(st.sampled_from([None, None, None, "raising cell", "out of range", "not square"]))
    if fault is not None and n > 0:
        return with_fault(fault, matrix, form, dtype)
    if form in LIST_FORMS:
        return LIST_FORMS[form](matrix), matrix
    array = as_array(matrix, dtype)
    return ARRAY_FORMS[form](array), array.astype(np.int64).tolist()


def dumped(graph):
    """What print() writes to file descriptor 1, captured around the call."""
    libc = c_runtime()
    sys.stdout.flush()
    libc.fflush(None)
    with tempfile.TemporaryFile() as captured:
        saved_fd = os.dup(1)
        os.dup2(captured.fileno(), 1)
        try:
            graph.print()
            libc.fflush(None)
        finally:
            os.dup2(saved_fd, 1)
            os.close(saved_fd)
        captured.seek(0)
        return output_text(captured.read())


def saved_matrix(matrix):
    """The matrix that save_to_file writes for the graph built from `matrix`."""
    lines = saved_text(*renumbered(*successor_index(matrix))).split("\n")[1:]
    return [[int(cell) for cell in line.split()] for line in lines if line]


class ModuleMachine(RuleBasedStateMachine):
    def __init__(self):
        super().__init__()
        self.folder = tempfile.mkdtemp(prefix="quenlith-machine-")
        self.graph = quenlith.Graph()
        self.matrix = None  # what the model builds the current graph from; None for Graph()
        self.saved = []  # (path, the matrix in that file)

    def teardown(self):
        shutil.rmtree(self.folder)

    @rule(case=matrix_likes())
    def build(self, case):
        argument, expected = case
        if isinstance(expected, type):
            with pytest.raises(expected):
                quenlith.Graph(argument)
            return
        self.graph = quenlith.Graph(argument)
        self.matrix = expected

    @rule(data=st.data())
    def search(self, data):
        n = len(self.matrix or [])
        start = data.draw(st.integers(-2, n + 1))
        if not 0 <= start < n:
            with pytest.raises(IndexError):
                self.graph.bfs(start)
            return
        head, succ, _ = renumbered(*successor_index(self.matrix))
        assert self.graph.bfs(start) == search(head, succ, start)

    @rule()
    def save(self):
        path = os.path.join(self.folder, f"saved-{len(self.saved)}.txt")
        self.graph.save_to_file(path)
        matrix = self.matrix or []
        assert text_file_bytes(pathlib.Path(path)) == saved_text(*renumbered(*successor_index(matrix))).encode()
        self.saved.append((path, saved_matrix(matrix)))

    @precondition(lambda self: self.saved)
    @rule(data=st.data(), into_existing=st.booleans())
    def load(self, data, into_existing):
        path, matrix = data.draw(st.sampled_from(self.saved))
        if into_existing:
            self.graph.load_from_file(path)
        else:
            self.graph = quenlith.Graph(path)
        self.matrix = matrix

    @rule()
    def failed_load_keeps_the_graph(self):
        with pytest.raises(RuntimeError):
            self.graph.load_from_file(os.path.join(self.folder, "missing.txt"))

    @rule()
    def dump(self):
        # Graph() holds eight empty arrays; a graph of no nodes built from data has HeadSucc [0].
        expected = ([],) * 8 if self.matrix is None else model(self.matrix)
        assert parse_dumps(dumped(self.graph)) == [expected]

    @invariant()
    def node_count(self):
        assert self.graph.get_num_nodes() == len(self.matrix or [])
        assert self.graph.get_is_directed() is False


ModuleMachine.TestCase.settings = settings(max_examples=25, stateful_step_count=12, deadline=None)
test_module_machine = ModuleMachine.TestCase
