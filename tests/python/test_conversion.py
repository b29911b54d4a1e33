# Which Python values the bindings accept for a matrix, a file name and a
# search start, and which they refuse with TypeError before the engine runs.
import decimal
import fractions
import pathlib

import numpy as np
import pytest

from quenlith import Graph
from support import Index, saved_bytes

INT_MIN, INT_MAX = -(2**31), 2**31 - 1
TWO_CYCLE = b"2\n0 1 \n1 0 "


class IntOnly:
    """Converts with int() but is not an index."""

    def __init__(self, value):
        self.value = value

    def __int__(self):
        return self.value


class RowSequence:
    """A sequence that is neither a list nor a tuple."""

    def __init__(self, *rows):
        self.rows = rows

    def __len__(self):
        return len(self.rows)

    def __getitem__(self, i):
        return self.rows[i]


class WholeFloat(float):
    pass


def rows(*values):
    return (row for row in values)


# Each factory builds a fresh argument (generators are single use).
ACCEPTED_MATRICES = {
    "list": (lambda: [[0, 1], [1, 0]], TWO_CYCLE),
    "tuple": (lambda: ((0, 1), (1, 0)), TWO_CYCLE),
    "ranges": (lambda: [range(2), range(1, -1, -1)], TWO_CYCLE),
    "other sequence": (lambda: RowSequence([0, 1], [1, 0]), TWO_CYCLE),
    "bytearray rows": (lambda: [bytearray(b"\0\1"), bytearray(b"\1\0")], TWO_CYCLE),
    "generator": (lambda: rows([0, 1], [1, 0]), TWO_CYCLE),
    "generator rows": (lambda: [(x for x in (0, 1)), (x for x in (1, 0))], TWO_CYCLE),
    "map": (lambda: map(tuple, [[0, 1], [1, 0]]), TWO_CYCLE),
    "zip": (lambda: zip((0, 1), (1, 0)), TWO_CYCLE),
    "dict values": (lambda: {"a": (0, 1), "b": (1, 0)}.values(), TWO_CYCLE),
    "dict items": (lambda: {0: 1, 1: 0}.items(), TWO_CYCLE),
    "dict keys": (lambda: {(7,): None}.keys(), b"1\n7 "),
    "set": (lambda: {(7,)}, b"1\n7 "),
    "frozenset": (lambda: frozenset({(7,)}), b"1\n7 "),
    "empty": (lambda: [], b"0\n"),
    "True entries": (lambda: [[0, True], [True, False]], TWO_CYCLE),
    "__index__ entries": (lambda: [[0, Index(1)], [Index(1), 0]], TWO_CYCLE),
    "__int__ entries": (lambda: [[0, IntOnly(1)], [IntOnly(1), 0]], TWO_CYCLE),
    "Decimal entry": (lambda: [[0, decimal.Decimal(1)], [1, 0]], TWO_CYCLE),
    "32-bit limits": (lambda: [[0, INT_MAX], [INT_MIN, 0]], b"2\n0 2147483647 \n-2147483648 0 "),
    # numpy scalars that are not Python floats go through int(), as any number
    # in a list does: the 0.5 is no arc. Arrays of them are refused instead.
    "numpy float32 and longdouble entries, through int()": (
        lambda: [[np.float32(0), np.float32(1.9)], [np.longdouble(1), np.float32(0.5)]],
        TWO_CYCLE,
    ),
    # Both sides of the interpreter's cached small ints (-5 to 256), whose
    # values are told by address; the first row decides between reading the
    # list once or counting its arcs first.
    "small-int edges, first row full": (
        lambda: [[-6, -5, 256, 257], [255, 0, -1, 1], [0, 0, 0, 0], [2**30, -(2**30), 0, 0]],
        b"4\n-6 -5 256 257 \n255 0 -1 1 \n0 0 0 0 \n1073741824 -1073741824 0 0 ",
    ),
    "small-int edges, first row empty": (
        lambda: [[0, 0, 0, 0], [-6, -5, 256, 257], [255, 0, -1, 1], [2**30, -(2**30), 0, 0]],
        b"4\n0 0 0 0 \n-6 -5 256 257 \n255 0 -1 1 \n1073741824 -1073741824 0 0 ",
    ),
}


@pytest.mark.parametrize(("make", "expected"), ACCEPTED_MATRICES.values(), ids=ACCEPTED_MATRICES.keys())
def test_matrix_accepted(make, expected, tmp_path):
    assert saved_bytes(Graph(make()), tmp_path) == expected


def test_a_row_list_repeated_reads_as_its_copies(tmp_path):
    # Two groups of eight cells a row; the repeated rows' counts and marks are the first one's.
    row = [0, 3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 7, 0]
    shared = [[1] * 16] + [row] * 14 + [[0] * 15 + [2]]
    assert saved_bytes(Graph(shared), tmp_path) == saved_bytes(Graph([list(r) for r in shared]), tmp_path)


REFUSED_MATRICES = {
    "float entry": [[0, 1.0], [1, 0]],
    "whole float subclass entry": [[0, WholeFloat(1)], [1, 0]],
    "numpy float64 entry (a float subclass)": [[0, np.float64(1)], [1, 0]],
    "entry 2**31": [[0, 2**31], [1, 0]],
    "entry -2**31-1": [[0, -(2**31) - 1], [1, 0]],
    "__int__ entry out of range": [[0, IntOnly(2**31)], [1, 0]],
    "str entry": [[0, "1"], [1, 0]],
    "None entry": [[0, None], [1, 0]],
    "str rows": ["ab", "cd"],
    "bytes rows": [b"\0\1", b"\1\0"],
    "int rows": [0, 1],
    "list iterator rows": [iter([0, 1]), iter([1, 0])],
    "dict": {0: [0, 1], 1: [1, 0]},
    "int": 3,
    "None": None,
    "float": 2.0,
}


@pytest.mark.parametrize("value", REFUSED_MATRICES.values(), ids=REFUSED_MATRICES.keys())
def test_constructor_argument_refused(value):
    with pytest.raises(TypeError, match=r"^__init__\(\): incompatible constructor arguments"):
        Graph(value)


@pytest.mark.parametrize(
    "call",
    [
        lambda: Graph(matrix="g.txt"),
        lambda: Graph(filename=[[0, 1], [1, 0]]),
        lambda: Graph(rows=[[0]]),
        lambda: Graph([[0]], "g.txt"),
    ],
    ids=["str as matrix", "matrix as filename", "unknown keyword", "two arguments"],
)
def test_constructor_call_shape_refused(call):
    with pytest.raises(TypeError):
        call()


def test_keyword_picks_the_matrix_overload(tmp_path):
    assert saved_bytes(Graph(matrix=[[0, 1], [1, 0]]), tmp_path) == TWO_CYCLE


# Start values on the path 0 - 1 - 2 with arcs both ways.
PATH3 = [[0, 1, 0], [1, 0, 1], [0, 1, 0]]
FROM_1 = ([1, 0, 1], [1, -1, 1])
FROM_0 = ([0, 1, 2], [-1, 0, 1])

ACCEPTED_STARTS = {
    "True": (True, FROM_1),
    "False": (False, FROM_0),
    "__index__": (Index(1), FROM_1),
    "__int__": (IntOnly(1), FROM_1),
    "Fraction 3/2": (fractions.Fraction(3, 2), FROM_1),
}


@pytest.mark.parametrize(("start", "expected"), ACCEPTED_STARTS.values(), ids=ACCEPTED_STARTS.keys())
def test_start_accepted(start, expected):
    assert Graph(PATH3).bfs(start) == expected


REFUSED_STARTS = {
    "float": 1.0,
    "whole float subclass": WholeFloat(1),
    "str": "0",
    "2**31": 2**31,
    "-2**31-1": -(2**31) - 1,
    "__int__ out of range": IntOnly(2**31),
    "None": None,
    "list": [0],
}


@pytest.mark.parametrize("start", REFUSED_STARTS.values(), ids=REFUSED_STARTS.keys())
def test_start_refused_before_the_range_check(start):
    with pytest.raises(TypeError, match=r"^bfs\(\): incompatible function arguments"):
        Graph(PATH3).bfs(start)


REFUSED_FILENAMES = {
    "path object to a lone surrogate": pathlib.PurePosixPath("g\udc80.txt"),
    "int": 5,
    "None": None,
    "lone surrogate": "g\udc80.txt",
    "list": ["g.txt"],
}


@pytest.mark.parametrize("filename", REFUSED_FILENAMES.values(), ids=REFUSED_FILENAMES.keys())
@pytest.mark.parametrize("member", ["__init__", "load_from_file", "save_to_file"])
def test_filename_refused(member, filename, tmp_path, monkeypatch):
    monkeypatch.chdir(tmp_path)
    graph = Graph([[0, 1], [1, 0]])
    call = Graph if member == "__init__" else getattr(graph, member)
    with pytest.raises(TypeError, match=rf"^{member}\(\): incompatible"):
        call(filename)
    assert list(tmp_path.iterdir()) == []
    assert graph.bfs(0) == ([0, 1], [-1, 0])


# An exact list of lists is read in groups of eight cells with a tail: a cell at
# any of those places must be converted, or refused, like any other.
POSITIONS = [(9, 0, 0), (9, 3, 7), (9, 5, 8), (17, 16, 15), (17, 16, 16), (16, 2, 9)]
# True is not an exact int: the standard conversion takes it, as 1.
CONVERTED_CELLS = [INT_MAX, INT_MIN, 2**30, -(2**30) - 1, 7, True]
REFUSED_CELLS = [1.0, 2**31, -(2**31) - 1, None]


@pytest.mark.parametrize(("n", "row", "column"), POSITIONS)
def test_list_cell_anywhere_is_checked(n, row, column, tmp_path):
    matrix = [[0] * n for _ in range(n)]
    for value in CONVERTED_CELLS:
        matrix[row][column] = value
        as_tuples = tuple(tuple(cells) for cells in matrix)
        assert saved_bytes(Graph(matrix), tmp_path) == saved_bytes(Graph(as_tuples), tmp_path), value
    for value in REFUSED_CELLS:
        matrix[row][column] = value
        with pytest.raises(TypeError):
            Graph(matrix)
