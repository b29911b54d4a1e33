# Matrices that export integer buffers (numpy arrays, memoryviews, lists of
# numpy rows) are read in place; they must give exactly the graph of the same
# matrix as lists, and be refused exactly as the standard conversion refuses.
import array
import os
import sys

import numpy as np
import pytest
import scipy.sparse as sp

from quenlith import Graph
from support import (
    observe,
    output_text,
    quietly,
    raises_exactly,
    range_refusal,
    run_python,
    saved_bytes,
    text_file_bytes,
)

INT32_MIN, INT32_MAX = -(2**31), 2**31 - 1
DTYPES = [np.int8, np.int16, np.int32, np.int64, np.uint8, np.uint16, np.uint32, np.uint64, np.bool_]


def random_matrix(dtype, n, seed):
    """About half the cells zero, with whole zero rows; values span the dtype within 32 bits."""
    rng = np.random.default_rng(seed)
    if dtype is np.bool_:
        values = rng.random((n, n)) < 0.5
    else:
        info = np.iinfo(dtype)
        values = rng.integers(max(info.min, INT32_MIN), min(info.max, INT32_MAX), (n, n), dtype=dtype, endpoint=True)
        values[rng.random((n, n)) < 0.5] = 0
    values[::3] = 0
    return values


def unaligned(a):
    buffer = bytearray(a.nbytes + 1)
    copy = np.frombuffer(buffer, a.dtype, a.size, offset=1).reshape(a.shape)
    copy[...] = a
    return copy


def read_only(a):
    copy = a.copy()
    copy.setflags(write=False)
    return copy


def strided(a):
    n = a.shape[0]
    big = np.zeros((2 * n, 3 * n), a.dtype)
    big[::2, ::3] = a
    return big[::2, ::3]


# Each layout holds the same matrix as `a`, except where it says otherwise.
LAYOUTS = {
    "C order": np.ascontiguousarray,
    "Fortran order": np.asfortranarray,
    "negative strides": lambda a: a[::-1, ::-1].copy()[::-1, ::-1],
    "non-unit strides": strided,
    "read-only": read_only,
    "unaligned": unaligned,
    "first row broadcast (stride 0)": lambda a: np.broadcast_to(a[:1], a.shape),
    "first column broadcast (stride 0)": lambda a: np.broadcast_to(a[:, :1], a.shape),
    "memoryview": lambda a: memoryview(np.ascontiguousarray(a)),
    "memoryview of Fortran order": lambda a: memoryview(np.asfortranarray(a)),
    "list of rows": list,
    "tuple of strided rows": lambda a: tuple(np.asfortranarray(a)),
    "list of memoryview rows": lambda a: [memoryview(row) for row in np.ascontiguousarray(a)],
    "numpy.matrix": lambda a: quietly(np.asmatrix, a),
    "numpy.matrix of Fortran order": lambda a: quietly(np.asmatrix, np.asfortranarray(a)),
}

# 33 cells cross every sixteen-byte step with a tail; 520 rows hold more arcs
# than one of the builder's chunks.
SIZES = [0, 1, 5, 33]


def as_lists(matrix):
    return np.asarray(matrix).tolist()


@pytest.mark.parametrize("layout", LAYOUTS.values(), ids=LAYOUTS.keys())
@pytest.mark.parametrize("dtype", DTYPES, ids=[np.dtype(d).name for d in DTYPES])
def test_buffer_gives_the_graph_of_its_lists(dtype, layout, tmp_path):
    for n in SIZES:
        matrix = layout(random_matrix(dtype, n, seed=n))
        assert observe(Graph(matrix), tmp_path) == observe(Graph(as_lists(matrix)), tmp_path), n


@pytest.mark.parametrize("layout", ["C order", "negative strides", "list of rows"])
def test_large_buffer_gives_the_graph_of_its_lists(layout, tmp_path):
    matrix = LAYOUTS[layout](random_matrix(np.int32, 520, seed=7))
    assert observe(Graph(matrix), tmp_path) == observe(Graph(as_lists(matrix)), tmp_path)


OTHER_ACCEPTED = {
    "no rows, five columns": np.zeros((0, 5), np.int32),
    "32-bit limits in int64": np.array([[0, INT32_MAX], [INT32_MIN, 0]], np.int64),
    "bool bytes other than 1": np.array([[0, 2], [255, 0]], np.uint8).view(np.bool_),
    "big-endian": np.array([[0, 3], [-4, 0]], ">i4"),
    "big-endian int16, strided": np.array([[0, 0, 3, 0], [-4, 0, 0, 0]], ">i2")[:, ::2],
    "big-endian uint64 at the limit": np.array([[0, INT32_MAX], [1, 0]], ">u8"),
    "big-endian rows of 33 cells": list(random_matrix(np.int32, 33, seed=5).astype(">i4")),
    "little-endian named": np.array([[0, 3], [-4, 0]], "<i8"),
    "object array": np.array([[0, 1], [1, 0]], object),
    "2-D memoryview of bytes": memoryview(b"\0\1\2\0").cast("B", (2, 2)),
    "bytearray rows": [bytearray(b"\0\1"), bytearray(b"\2\0")],
    "array.array rows": [array.array("q", [0, 5]), array.array("q", [-5, 0])],
    "rows of mixed dtypes": [np.array([0, 1], np.int8), np.array([2, 0], np.uint64)],
    "csr_matrix.todense()": quietly(sp.csr_matrix(np.array([[0, 3], [-4, 0]], np.int32)).todense),
    "numpy.matrix, no rows": quietly(np.asmatrix, np.zeros((0, 0), np.float64)),
}


@pytest.mark.parametrize("matrix", OTHER_ACCEPTED.values(), ids=OTHER_ACCEPTED.keys())
def test_other_matrices_give_the_graph_of_their_lists(matrix, tmp_path):
    expected = [[int(cell) for cell in row] for row in as_lists(matrix)]
    assert observe(Graph(matrix), tmp_path) == observe(Graph(expected), tmp_path)
    assert observe(Graph(matrix=matrix), tmp_path) == observe(Graph(expected), tmp_path)


# Each value outside 32 bits is refused by its cell, the first row by row.
OUT_OF_RANGE = {
    "int64 above 32 bits": (np.array([[0, 2**31], [0, 0]], np.int64), 2**31, 0, 1),
    "int64 below 32 bits": (np.array([[0, 0], [INT32_MIN - 1, 0]], np.int64), INT32_MIN - 1, 1, 0),
    "int64 at its limits": (np.array([[0, -(2**63)], [2**63 - 1, 0]], np.int64), -(2**63), 0, 1),
    "uint32 above 32 bits": (np.array([[0, 2**31], [0, 0]], np.uint32), 2**31, 0, 1),
    "uint32 in a second group": (np.array([[0] * 20 + [2**32 - 1] * 22] * 42, np.uint32), 2**32 - 1, 0, 20),
    "uint64 above 64-bit signed": (np.array([[0, 2**63], [0, 0]], np.uint64), 2**63, 0, 1),
    "uint64 at its limit, in Fortran order": (np.asfortranarray([[0, 0], [2**64 - 1, 5]], np.uint64), 2**64 - 1, 1, 0),
    "row out of range": ([np.array([0, 1], np.int64), np.array([2**35, 0], np.int64)], 2**35, 1, 0),
    "array row after a list row": (([0, 1], np.array([0, -(2**40)], np.int64)), -(2**40), 1, 1),
    "big-endian above 32 bits": (np.array([[0, 2**31], [0, 0]], ">u4"), 2**31, 0, 1),
    "broadcast column": (np.broadcast_to(np.array([[0], [2**40]], np.int64), (2, 2)), 2**40, 1, 0),
    "memoryview": (memoryview(np.array([[0, 0], [0, 2**40]], np.int64)), 2**40, 1, 1),
    "numpy.matrix": (quietly(np.asmatrix, np.array([[0, 2**40], [0, 0]], np.int64)), 2**40, 0, 1),
}


@pytest.mark.parametrize("matrix, value, row, column", OUT_OF_RANGE.values(), ids=OUT_OF_RANGE.keys())
def test_a_value_outside_32_bits_is_refused_by_its_cell(matrix, value, row, column):
    with raises_exactly(TypeError, range_refusal(value, row, column)):
        Graph(matrix)


REFUSED_TYPES = {
    "one-dimensional": np.array([0, 1], np.int32),
    "three-dimensional": np.ones((2, 2, 2), np.int32),
    # Its cells are one-element arrays, which numpy before 2.4 still turns into
    # ints (with a DeprecationWarning), and so the standard conversion too.
    "three-dimensional of one-element cells": pytest.param(
        np.ones((2, 2, 1), np.int32),
        marks=pytest.mark.skipif(
            tuple(map(int, np.__version__.split(".")[:2])) < (2, 4), reason="numpy before 2.4 converts such cells"
        ),
    ),
    "two-dimensional rows": [np.ones((1, 2), np.int32)] * 2,
    "bytes rows": [b"\0\1", b"\1\0"],
    "masked cell": np.ma.array([[0, 1], [1, 0]], mask=[[0, 1], [0, 0]]),
}


@pytest.mark.parametrize("matrix", REFUSED_TYPES.values(), ids=REFUSED_TYPES.keys())
def test_refused_with_type_error(matrix):
    with pytest.raises(TypeError, match=r"^__init__\(\): incompatible constructor arguments"):
        Graph(matrix)


def zero_strides(dtype, shape):
    """A matrix of any shape over a single cell: no memory, but up to 2**63 bytes' worth of cells."""
    return np.lib.stride_tricks.as_strided(np.ones(1, dtype), shape, (0,) * len(shape))


# The shape alone refuses these, before any cell is read or converted: their
# cells are too many to scan, or their rows too many to list.
NOT_SQUARE = {
    "two by three": np.zeros((2, 3), np.int32),
    "three by none": np.zeros((3, 0), np.uint8),
    "memoryview two by three": memoryview(bytes(6)).cast("B", (2, 3)),
    "a short row": [np.zeros(2, np.int32), np.zeros(1, np.int32)],
    "not square before out of range": np.array([[0, 2**40, 0]], np.int64),
    "not square before float": np.array([[0.5, 1.0, 0.0]]),
    "two by 2**60, zero strides": zero_strides(np.int8, (2, 2**60)),
    "2**59 by two, zero strides": zero_strides(np.int32, (2**59, 2)),
    "float two by 2**59, zero strides": zero_strides(np.float32, (2, 2**59)),
    "rows of 2**59 cells, zero strides": [zero_strides(np.int64, (2**59,))] * 2,
    "2**31 - 1 rows of none": np.empty((2**31 - 1, 0)),
    "10**12 rows of none": np.empty((10**12, 0), np.int8),
    "2**27 rows of none": np.empty((2**27, 0)),
}


@pytest.mark.parametrize("matrix", NOT_SQUARE.values(), ids=NOT_SQUARE.keys())
def test_not_square(matrix):
    with raises_exactly(ValueError, "Adjacency matrix must be square"):
        Graph(matrix)


# Square, but more rows than a 32-bit count holds: refused by the shape alone.
TOO_MANY_ROWS = {
    "int8, zero strides": zero_strides(np.int8, (2**31, 2**31)),
    "bool, zero strides": zero_strides(np.bool_, (2**31 + 7, 2**31 + 7)),
}


@pytest.mark.parametrize("matrix", TOO_MANY_ROWS.values(), ids=TOO_MANY_ROWS.keys())
def test_too_many_rows(matrix):
    with raises_exactly(ValueError, "Adjacency matrix has more than 2147483647 rows"):
        Graph(matrix)


# 46341**2 arcs, one more row than 2**31 - 1 arcs allows, in inputs that take
# almost no memory: each must be refused once counted, before the builder
# takes 17 GB for them, so under a limit of 1 GB more than the child uses.
TOO_MANY_ARCS = """
import resource, sys
import numpy as np
import quenlith
ones = np.broadcast_to(np.int8(1), (46341, 46341))
class Tensor:
    def __dlpack__(self, **options): return ones.__dlpack__(**options)
    def __dlpack_device__(self): return ones.__dlpack_device__()
inputs = {
    "broadcast array": ones,
    "list of one numpy row": [ones[0]] * 46341,
    "list of one list": [[1] * 46341] * 46341,
    "DLPack tensor": Tensor(),
}
used = int(open("/proc/self/statm").read().split()[0]) * resource.getpagesize()
resource.setrlimit(resource.RLIMIT_AS, (used + 2**30, used + 2**30))
for name, matrix in inputs.items():
    try:
        quenlith.Graph(matrix)
    except Exception as error:
        print(f"{name}: {type(error).__name__}: {error}")
"""


def test_too_many_arcs_are_refused_before_memory_is_taken():
    if not sys.platform.startswith("linux"):
        pytest.skip("the address-space limit is read and set through Linux's /proc and RLIMIT_AS")
    if "libasan" in os.environ.get("LD_PRELOAD", ""):
        pytest.skip("AddressSanitizer's shadow memory does not fit an address-space limit")
    finished = run_python(TOO_MANY_ARCS)
    assert finished.returncode == 0, finished.stderr.decode()
    message = "ValueError: Graph has more than 2147483647 arcs: arc counts are 32-bit signed integers"
    names = ["broadcast array", "list of one numpy row", "list of one list", "DLPack tensor"]
    assert output_text(finished.stdout) == "".join(f"{name}: {message}\n" for name in names)


@pytest.mark.parametrize(
    "rows",
    [
        [[0, 1], [1, 0]],
        [[0, 1], [1, 0, 0]],
        [[0, 2**40], [1, 0]],
    ],
    ids=["read", "not square", "out of range"],
)
def test_every_buffer_is_released(rows):
    exporters = [bytearray(array.array("q", row).tobytes()) for row in rows]
    matrix = [np.frombuffer(exporter, np.int64) for exporter in exporters]
    try:
        Graph(matrix)
    except (TypeError, ValueError):
        pass
    del matrix
    for exporter in exporters:
        exporter.append(0)  # BufferError while an export is still held


# A class that takes the name of a type read in place is still converted as
# any other sequence: its __buffer__ (which empties the list holding it, and
# tells other cells) never runs. The first case crashed when the name sufficed.
BORROWED_NAME = """
import array, sys, quenlith
import numpy as np
outer = []
cells = [[0, 1, 0], [0, 0, 1], [1, 0, 0]]
class Row:
    def __init__(self, cells): self.cells = cells
    def __len__(self): return len(self.cells)
    def __getitem__(self, k): return self.cells[k]
    def __buffer__(self, flags):
        outer.clear()
        return memoryview(array.array("i", [0, 0, 0]))
class Matrix(np.ndarray):
    def __buffer__(self, flags): return memoryview(np.zeros(self.shape, self.dtype))
Row.__name__ = Matrix.__name__ = sys.argv[1]
Matrix.__module__ = "numpy"
if sys.argv[2] == "rows":
    outer += [Row(cells[0]), array.array("i", cells[1]), np.array(cells[2], np.int32)]
    matrix = outer
else:
    matrix = np.array(cells, np.int32).view(Matrix)
quenlith.Graph(matrix).save_to_file(sys.argv[3])
assert len(outer) == (3 if sys.argv[2] == "rows" else 0)
"""


@pytest.mark.parametrize(
    "name, form",
    [
        ("array.array", "rows"),
        ("numpy.ndarray", "rows"),
        ("memoryview", "rows"),
        ("numpy.ndarray", "matrix"),
        ("matrix", "matrix"),
    ],
)
def test_a_borrowed_type_name_is_converted_as_any_other(name, form, tmp_path):
    finished = run_python(BORROWED_NAME, name, form, str(tmp_path / "child.txt"))
    assert finished.returncode == 0, finished.stderr.decode()
    assert text_file_bytes(tmp_path / "child.txt") == saved_bytes(Graph([[0, 1, 0], [0, 0, 1], [1, 0, 0]]), tmp_path)


def test_the_array_is_left_as_it_was():
    matrix = random_matrix(np.int32, 33, seed=3)
    before = matrix.copy()
    Graph(matrix)
    assert np.array_equal(matrix, before)
