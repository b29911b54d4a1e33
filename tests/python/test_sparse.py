# scipy.sparse matrices of every format are read without their dense form;
# each must give exactly the graph of its toarray(), and be refused as that
# dense matrix is refused.
from pathlib import Path

import numpy as np
import pytest
import scipy.sparse as sp

from quenlith import Graph
from support import (
    DUMP_LABELS,
    RaisingIndex,
    observe,
    output_text,
    parse_dumps,
    raises_exactly,
    range_refusal,
    run_python,
    weights_refusal,
)

INT32_MIN, INT32_MAX = -(2**31), 2**31 - 1
FORMATS = ["csr", "csc", "coo", "bsr", "lil", "dok", "dia"]
KINDS = ["array", "matrix"]
INT_DTYPES = [np.int8, np.int16, np.int32, np.int64, np.uint8, np.uint16, np.uint32, np.uint64, np.bool_]
# 0 x 0 up to a few hundred nodes, the largest in one dtype only to keep the suite quick.
SIZES = [0, 1, 2, 7, 40]
LARGE = 300


def sparse(dense_or_parts, fmt, kind, **options):
    return getattr(sp, f"{fmt}_{kind}")(dense_or_parts, **options)


def random_dense(dtype, n, seed, acyclic):
    """About one cell in twelve an arc, values spanning the dtype within 32 bits; no cycle when acyclic."""
    rng = np.random.default_rng(seed)
    if dtype is np.bool_:
        values = np.ones((n, n), bool)
    else:
        info = np.iinfo(dtype)
        values = rng.integers(max(info.min, INT32_MIN), min(info.max, INT32_MAX), (n, n), dtype=dtype, endpoint=True)
    values[rng.random((n, n)) > 1 / 12] = 0
    if acyclic:
        order = rng.permutation(n)
        values = np.triu(values, 1)[np.ix_(order, order)]
    return values


def dense_reference(matrix):
    """What the dense form gives: its lists, or the array itself where lists would hold Python floats."""
    dense = matrix.toarray()
    return dense if np.issubdtype(dense.dtype, np.floating) else dense.tolist()


def outcome(make_graph, folder):
    """The observed graph, or the exception's type (and message, but for pybind11's TypeError)."""
    try:
        return observe(make_graph(), folder)
    except (TypeError, ValueError) as error:
        return type(error), None if isinstance(error, TypeError) else str(error)


def assert_same_as_dense(matrix, folder):
    assert outcome(lambda: Graph(matrix), folder) == outcome(lambda: Graph(dense_reference(matrix)), folder)


@pytest.mark.filterwarnings("ignore::scipy.sparse.SparseEfficiencyWarning")  # dia of a random matrix
@pytest.mark.parametrize("kind", KINDS)
@pytest.mark.parametrize("fmt", FORMATS)
def test_every_format_gives_the_graph_of_its_dense_form(fmt, kind, tmp_path):
    cases = [(dtype, n) for dtype in INT_DTYPES for n in SIZES] + [(np.int32, LARGE)]
    for dtype, n in cases:
        for acyclic in (False, True):
            matrix = sparse(random_dense(dtype, n, seed=n, acyclic=acyclic), fmt, kind)
            assert_same_as_dense(matrix, tmp_path), (dtype, n, acyclic)


def hub_matrix(cyclic):
    """600 nodes, the last few with in-degrees on either side of each carry of a byte-wide count."""
    n, degrees = 600, [255, 256, 257, 511, 512, 513, 599]
    dense = np.zeros((n, n), np.int32)
    for target, degree in zip(range(n - len(degrees), n), degrees):
        dense[:degree, target] = np.arange(1, degree + 1)
    dense[n - 1, 0] = 7 if cyclic else 0
    return dense


@pytest.mark.parametrize("cyclic", [False, True], ids=["acyclic", "cyclic"])
def test_in_degrees_past_a_byte_are_counted_in_full(cyclic, tmp_path):
    # Sparse rows have their in-degrees counted a byte a node, every 256th arc carried.
    dense = hub_matrix(cyclic)
    for fmt in ("csr", "coo"):
        assert_same_as_dense(sparse(dense, fmt, "array"), tmp_path)
    np.save(tmp_path / "hub.npy", dense)
    script = (
        "import sys, numpy as np, scipy.sparse as sp\nfrom quenlith import Graph\n"
        "dense = np.load(sys.argv[1])\nGraph(sp.csr_array(dense)).print()\nGraph(dense.tolist()).print()\n"
    )
    child = run_python(script, str(tmp_path / "hub.npy"))
    assert child.returncode == 0, child.stderr.decode()
    from_sparse, from_lists = parse_dumps(output_text(child.stdout))
    assert from_sparse == from_lists
    in_degrees = from_sparse[DUMP_LABELS.index("Demi degre Int")]
    assert sorted(in_degrees) == sorted((dense != 0).sum(axis=0).tolist())


def csr_parts(rows):
    """CSR arrays of rows of (column, value) pairs, in the order given: unsorted and repeated columns kept."""
    indptr = np.cumsum([0] + [len(row) for row in rows])
    indices = np.array([column for row in rows for column, _ in row], np.int32)
    data = [value for row in rows for _, value in row]
    return data, indices, indptr


# Rows of (column, value) pairs stored as given, and the dtype of their values.
STORED = {
    "stored zeros": ([[(0, 0), (1, 3)], [(0, 0)]], np.int32),
    "unsorted columns": ([[(2, 1), (0, 2)], [(1, 5), (0, 6), (2, 7)], []], np.int32),
    "duplicates summed": ([[(1, 2), (1, 3)], [(0, 4), (0, 4), (0, 4)]], np.int64),
    "duplicates cancelling": ([[(1, 5), (1, -5)], [(0, 1)]], np.int32),
    "int8 duplicates wrapping": ([[(1, 100), (1, 100)], [(0, -128), (0, -128)]], np.int8),
    "bool duplicates": ([[(1, True), (1, True)], [(0, False)]], np.bool_),
    "out of range parts summing into it": ([[(1, 2**32 + 1), (1, -(2**32))], []], np.int64),
    "32-bit limits": ([[(1, INT32_MAX)], [(0, INT32_MIN)]], np.int64),
}


@pytest.mark.parametrize("rows, dtype", STORED.values(), ids=STORED.keys())
@pytest.mark.parametrize("kind", KINDS)
def test_stored_entries_count_as_toarray_sums_them(rows, dtype, kind, tmp_path):
    data, indices, indptr = csr_parts(rows)
    n = len(rows)
    csr = sparse((np.array(data, dtype), indices, indptr), "csr", kind, shape=(n, n))
    coo = csr.tocoo()  # keeps the duplicates
    csc = sparse((np.array(data, dtype), indices, indptr), "csc", kind, shape=(n, n))  # the rows as columns
    # The entries in reverse, as an edge list may give them.
    shuffled = sparse((coo.data[::-1], (coo.row[::-1], coo.col[::-1])), "coo", kind, shape=(n, n))
    for matrix in (csr, coo, csr.tocsc(), csc, shuffled):
        assert_same_as_dense(matrix, tmp_path)


# Rows of (column, value) pairs whose sums leave the 32-bit range, and the cell named.
SUMMED_OUT_OF_RANGE = {
    "two parts above": ([[], [(0, INT32_MAX), (1, 1), (0, 1)]], INT32_MAX + 1, (1, 0)),
    "unsorted, parts below": ([[(1, 5), (0, INT32_MIN), (0, -1)], []], INT32_MIN - 1, (0, 0)),
    "sorted, one entry above": ([[(0, 1), (1, 2**40)], [(0, 2**41)]], 2**40, (0, 1)),
}


@pytest.mark.parametrize("rows, value, cell", SUMMED_OUT_OF_RANGE.values(), ids=SUMMED_OUT_OF_RANGE.keys())
@pytest.mark.parametrize("fmt", ["csr", "csc", "coo"])
def test_a_sum_outside_32_bits_is_refused_by_its_cell(rows, value, cell, fmt):
    data, indices, indptr = csr_parts(rows)
    csr = sp.csr_array((np.array(data, np.int64), indices, indptr), shape=(len(rows), len(rows)))
    matrix = csr.asformat(fmt)
    with raises_exactly(TypeError, range_refusal(value, *cell)):
        Graph(matrix)


def test_canonical_flags_that_do_not_hold_are_not_trusted(tmp_path):
    data, indices, indptr = csr_parts([[(1, 1), (0, 2), (1, 3)], [(0, 4)]])
    matrix = sp.csr_array((np.array(data, np.int32), indices, indptr), shape=(2, 2))
    matrix.has_canonical_format = True
    before = matrix.indices.copy()
    assert observe(Graph(matrix), tmp_path) == observe(Graph([[2, 4], [4, 0]]), tmp_path)
    assert np.array_equal(matrix.indices, before)  # the input is left as it was


def test_int64_indices_and_strided_arrays(tmp_path):
    dense = random_dense(np.int32, 40, seed=3, acyclic=False)
    csr = sp.csr_array(dense)
    wide = sp.csr_array(
        (csr.data, csr.indices.astype(np.int64), csr.indptr.astype(np.int64)), shape=csr.shape, copy=False
    )
    assert wide.indices.dtype == np.int64
    strided = sp.csr_array(dense)
    strided.data = np.repeat(csr.data, 2)[::2]
    strided.indices = np.repeat(csr.indices, 3)[::3]
    for matrix in (wide, strided):
        assert observe(Graph(matrix), tmp_path) == observe(Graph(dense.tolist()), tmp_path)


# Faults of the dense form, each of which the sparse form must refuse alike.
REFUSED = {
    "int64 above 32 bits": (sp.coo_array(np.array([[0, 2**31], [0, 0]], np.int64)), TypeError),
    "uint64 above 32 bits": (sp.csr_array(np.array([[0, 0], [2**40, 0]], np.uint64)), TypeError),
    "float64": (sp.csr_array(np.array([[0, 1.0], [1, 0]])), TypeError),
    "float64 with no stored entry": (sp.csr_array((2, 2), dtype=np.float64), TypeError),
    "float32 halves": (sp.csr_array(np.array([[0, 0.5], [0.25, 0]], np.float32)), TypeError),
    "longdouble whole": (sp.csr_array(np.array([[0, 1.0], [2.0, 0]], np.longdouble)), TypeError),
    "float32 not finite": (sp.csr_array(np.array([[0, np.nan], [1, 0]], np.float32)), TypeError),
    "complex": (sp.csr_array(np.array([[0, 1j], [1, 0]])), TypeError),
    "two by three": (sp.csr_array(np.zeros((2, 3), np.int32)), ValueError),
    "three by none": (sp.csr_array((3, 0), dtype=np.int32), ValueError),
    "float64 three by none": (sp.csr_array((3, 0), dtype=np.float64), ValueError),
}


def counting_tocsr(matrix):
    """A copy of the matrix, of a subclass of its type that counts the calls of its tocsr()."""

    class Counted(type(matrix)):
        calls = 0

        def tocsr(self, *args, **kwargs):
            type(self).calls += 1
            return super().tocsr(*args, **kwargs)

    return Counted(matrix)


@pytest.mark.parametrize("matrix, error", REFUSED.values(), ids=REFUSED.keys())
@pytest.mark.parametrize("fmt", ["csr", "coo", "lil"])
def test_refused_as_the_dense_form(matrix, error, fmt, tmp_path):
    matrix = counting_tocsr(matrix.asformat(fmt))
    expected = outcome(lambda: Graph(dense_reference(matrix)), tmp_path)
    assert expected[0] is error
    type(matrix).calls = 0  # toarray() may call it
    assert outcome(lambda: Graph(matrix), tmp_path) == expected
    # The shape is refused unconverted; a CSR matrix is read in place; the rest once.
    assert type(matrix).calls == (error is TypeError and fmt != "csr")


@pytest.mark.parametrize("fmt", ["csr", "coo", "lil"])
def test_the_shape_is_judged_before_the_values_as_for_an_array(fmt, tmp_path):
    # As toarray() itself; a list of lists would meet the cell out of range first.
    matrix = sp.csr_array(np.array([[0, 2**40, 0]], np.int64)).asformat(fmt)
    expected = outcome(lambda: Graph(matrix.toarray()), tmp_path)
    assert expected[0] is ValueError
    assert outcome(lambda: Graph(matrix), tmp_path) == expected


def test_no_rows_is_the_empty_graph_whatever_the_columns(tmp_path):
    for matrix in (sp.csr_array((0, 0), dtype=np.int32), sp.coo_array((0, 5), dtype=np.float64)):
        assert observe(Graph(matrix), tmp_path) == observe(Graph([]), tmp_path)


def test_a_shape_beyond_32_bits_is_refused_before_conversion():
    huge = sp.coo_array((2**31, 2**31), dtype=np.int32)  # tocsr() would need 16 GB
    with raises_exactly(ValueError, "Adjacency matrix has more than 2147483647 rows"):
        Graph(huge)


def test_a_shape_beyond_32_bits_and_not_square_is_refused_as_a_buffer_is():
    with raises_exactly(ValueError, "Adjacency matrix must be square"):
        Graph(sp.coo_array((2**31, 5), dtype=np.int32))


class FakeCsr:
    """Whatever offers a sparse matrix's attributes is read as one; it counts its tocsr() calls."""

    format = "csr"

    def __init__(self, n, indptr, indices, data, dtype=np.int32, index_dtype=np.int32):
        self.shape = (n, n)
        self.indptr = np.array(indptr, index_dtype)
        self.indices = np.array(indices, index_dtype)
        self.data = np.array(data, dtype)
        self.tocsr_calls = 0

    def tocsr(self):
        self.tocsr_calls += 1
        return self


MALFORMED = {
    "column beyond the shape": (FakeCsr(2, [0, 1, 1], [2], [1]), "a column index lies outside the shape"),
    "negative column": (FakeCsr(2, [0, 1, 1], [-1], [1]), "a column index lies outside the shape"),
    "indptr falling": (FakeCsr(2, [0, 1, 0], [1], [1]), "indptr does not rise within the stored entries"),
    "indptr beyond the entries": (FakeCsr(2, [0, 1, 3], [1], [1]), "indptr does not rise within the stored entries"),
    "indptr too short": (FakeCsr(2, [0, 1], [1], [1]), "indptr does not hold one entry per row and one more"),
    "indptr starting at -2**63": (
        FakeCsr(2, [-(2**63), 1, 1], [1], [1], index_dtype=np.int64),
        "indptr starts below 0",
    ),
    "indptr ending at -2**63": (
        FakeCsr(2, [0, 1, -(2**63)], [1], [1], index_dtype=np.int64),
        "indptr does not rise within the stored entries",
    ),
    "negative shape": (FakeCsr(-2, [0], [], []), "negative shape"),
    "shape below -2**63": (FakeCsr(-(2**70), [0], [], []), "negative shape"),
}


@pytest.mark.parametrize("matrix, message", MALFORMED.values(), ids=MALFORMED.keys())
def test_malformed_arrays_are_refused(matrix, message):
    with raises_exactly(ValueError, f"Sparse matrix is malformed: {message}"):
        Graph(matrix)


def test_a_sparse_lookalike_is_read_in_place(tmp_path):
    assert observe(Graph(FakeCsr(2, [0, 1, 2], [1, 0], [3, 4])), tmp_path) == observe(Graph([[0, 3], [4, 0]]), tmp_path)


def unaligned(values):
    """An int32 array one byte off its alignment."""
    array = np.zeros(4 * len(values) + 1, np.uint8)[1:].view(np.int32)
    array[:] = values
    return array


def with_arrays(matrix, **arrays):
    for name, array in arrays.items():
        setattr(matrix, name, array)
    return matrix


# 32-bit CSR arrays, which a clean matrix has read where they lie (an acyclic
# one renumbered from them), and their dense forms: each must give the graph
# of its dense form, through whichever read takes it, and stay as it was.
ACYCLIC_DENSE = random_dense(np.int32, 40, seed=11, acyclic=True)
INT32_CSR = {
    "acyclic": (sp.csr_array(ACYCLIC_DENSE), ACYCLIC_DENSE.tolist()),
    "cyclic": (sp.csr_array(random_dense(np.int32, 40, seed=12, acyclic=False)), None),
    "rows starting past the first entry": (FakeCsr(2, [1, 2, 3], [0, 1, 0], [9, 3, 4]), [[0, 3], [4, 0]]),
    "a stored zero": (FakeCsr(3, [0, 2, 3, 3], [0, 2, 0], [0, 5, 6]), [[0, 0, 5], [6, 0, 0], [0, 0, 0]]),
    "unsorted columns": (
        sp.csr_array((np.array([5, 6], np.int32), np.array([2, 1], np.int32), np.array([0, 2, 2, 2], np.int32))),
        [[0, 6, 5], [0, 0, 0], [0, 0, 0]],
    ),
    "unaligned arrays": (
        with_arrays(FakeCsr(3, [0, 1, 2, 2], [], []), indices=unaligned([2, 0]), data=unaligned([7, 8])),
        [[0, 0, 7], [8, 0, 0], [0, 0, 0]],
    ),
}


@pytest.mark.parametrize("matrix, dense", INT32_CSR.values(), ids=INT32_CSR.keys())
def test_int32_csr_arrays_give_the_graph_of_their_dense_form(matrix, dense, tmp_path):
    arrays = [np.array(getattr(matrix, name)) for name in ("indptr", "indices", "data")]
    expected = dense if dense is not None else matrix.toarray().tolist()
    assert observe(Graph(matrix), tmp_path) == observe(Graph(expected), tmp_path)
    for name, before in zip(("indptr", "indices", "data"), arrays):
        assert np.array_equal(getattr(matrix, name), before)


def test_int32_csr_arrays_give_the_record_of_their_dense_form():
    # The dumps show what searches and saves do not: every array of the record.
    script = (
        "import sys\nsys.path.insert(0, sys.argv[1])\nfrom test_sparse import INT32_CSR, Graph\n"
        "for matrix, dense in INT32_CSR.values():\n"
        "    Graph(matrix).print()\n    Graph(dense if dense is not None else matrix.toarray().tolist()).print()\n"
    )
    child = run_python(script, str(Path(__file__).parent))
    assert child.returncode == 0, child.stderr.decode()
    dumps = parse_dumps(output_text(child.stdout))
    assert dumps[0::2] == dumps[1::2]


class FakeCsc(FakeCsr):
    """A CSC look-alike of `dense`, whose tocsr() gives a CSR look-alike of it."""

    format = "csc"

    def __init__(self, dense, indptr, indices, data, dtype=np.int32):
        super().__init__(len(dense), indptr, indices, data, dtype)
        self.dense = dense

    def tocsr(self):
        self.tocsr_calls += 1
        csr = sp.csr_array(np.array(self.dense, np.int64))
        return FakeCsr(len(self.dense), csr.indptr, csr.indices, csr.data, np.int64)


# CSC look-alikes, and how many times each must be converted: a clean one is
# read in place, and any other through its tocsr(), whose result is then read.
CSC_LOOKALIKES = {
    "clean": (FakeCsc([[0, 4], [3, 0]], [0, 1, 2], [1, 0], [3, 4]), 0),
    "a stored zero": (FakeCsc([[0, 0], [3, 0]], [0, 1, 2], [1, 0], [3, 0]), 0),
    "int64 values at the limits": (
        FakeCsc([[0, INT32_MIN], [INT32_MAX, 0]], [0, 1, 2], [1, 0], [INT32_MAX, INT32_MIN], np.int64),
        0,
    ),
    "rows unsorted in a column": (FakeCsc([[2, 0], [1, 0]], [0, 2, 2], [1, 0], [1, 2]), 1),
    "a row repeated in a column": (FakeCsc([[0, 0], [5, 0]], [0, 2, 2], [1, 1], [2, 3]), 1),
    "a row beyond the shape": (FakeCsc([[0, 0], [0, 0]], [0, 1, 1], [2], [1]), 1),
    "a value beyond 32 bits": (FakeCsc([[0, 0], [2**40, 0]], [0, 1, 1], [1], [2**40], np.int64), 1),
}


class FakeCoo:
    """A COO look-alike of `dense`, whose tocsr() gives a CSR look-alike of it."""

    format = "coo"

    def __init__(self, dense, row, col, data, dtype=np.int32, index_dtype=np.int64):
        self.shape = (len(dense), len(dense))
        self.row = np.array(row, index_dtype)
        self.col = np.array(col, index_dtype)
        self.data = np.array(data, dtype)
        self.dense = dense
        self.tocsr_calls = 0

    def tocsr(self):
        self.tocsr_calls += 1
        csr = sp.csr_array(np.array(self.dense, np.int64))
        return FakeCsr(len(self.dense), csr.indptr, csr.indices, csr.data, np.int64)


# COO look-alikes: entries in no order with clean values are sorted into rows
# in place; entries row by row go through tocsr(), which only copies them,
# and so does anything else (a cell given twice sums in the matrix's dtype).
COO_LOOKALIKES = {
    "in no order": (FakeCoo([[0, 4, 0], [3, 0, 0], [0, 5, 0]], [2, 1, 0], [1, 0, 1], [5, 3, 4]), 0),
    "a stored zero": (FakeCoo([[0, 0], [3, 0]], [1, 0], [0, 1], [3, 0]), 0),
    "int32 indices and int64 values at the limits": (
        FakeCoo([[0, INT32_MIN], [INT32_MAX, 0]], [1, 0], [0, 1], [INT32_MAX, INT32_MIN], np.int64, np.int32),
        0,
    ),
    "row by row": (FakeCoo([[0, 4], [3, 0]], [0, 1], [1, 0], [4, 3]), 1),
    "a cell given twice": (FakeCoo([[0, 0], [5, 0]], [1, 0, 1], [0, 1, 0], [2, 0, 3]), 1),
    "a row beyond the shape": (FakeCoo([[0, 0], [0, 0]], [2, 0], [0, 1], [1, 0]), 1),
    "a negative column": (FakeCoo([[0, 0], [0, 0]], [1, 0], [-1, 1], [1, 0]), 1),
    "a value beyond 32 bits": (FakeCoo([[0, 0], [2**40, 0]], [1, 0], [0, 1], [2**40, 0], np.int64), 1),
    "fewer columns than rows": (FakeCoo([[0, 0], [0, 0]], [1, 0], [0], [1, 0]), 1),
}


class ThroughTocsr:
    """A look-alike with no arrays of its own: only its tocsr() has them."""

    shape = (2, 2)

    def __init__(self, fmt):
        self.format = fmt

    def tocsr(self):
        return FakeCsr(2, [0, 1, 2], [1, 0], [3, 4])


@pytest.mark.parametrize("fmt", ["csc", "coo", "csr"])
def test_a_lookalike_without_arrays_is_read_through_tocsr(fmt, tmp_path):
    assert observe(Graph(ThroughTocsr(fmt)), tmp_path) == observe(Graph([[0, 3], [4, 0]]), tmp_path)


class Returns:
    """A look-alike whose tocsr() gives what it is told."""

    format, shape = "bsr", (3, 3)

    def __init__(self, result):
        self.result = result

    def tocsr(self):
        return self.result


def not_a_csr(returned):
    return (
        f"Sparse matrix of format 'bsr': tocsr() returned {returned}, "
        "not a CSR matrix of shape (3, 3) with indptr, indices and data"
    )


# What a look-alike's tocsr() may return that is not a CSR matrix of its shape.
NOT_CSR = {
    "None": (None, "NoneType"),
    "a list": ([[0] * 3] * 3, "list"),
    "a dense array": (np.zeros((3, 3), np.int32), "numpy.ndarray"),
    "a str": ("csr", "str"),
    "a CSR matrix of another shape": (
        sp.csr_array((2, 2), dtype=np.int32),
        "scipy.sparse._csr.csr_array of format 'csr' and shape (2, 2)",
    ),
    "a CSC matrix": (
        sp.csc_array((3, 3), dtype=np.int32),
        "scipy.sparse._csc.csc_array of format 'csc' and shape (3, 3)",
    ),
    "a CSR look-alike without arrays": (
        ThroughTocsr("csr"),
        "test_sparse.ThroughTocsr of format 'csr' and shape (2, 2)",
    ),
}


@pytest.mark.parametrize("result, returned", NOT_CSR.values(), ids=NOT_CSR.keys())
def test_a_tocsr_that_gives_no_csr_matrix_is_refused_by_what_it_gave(result, returned):
    with raises_exactly(TypeError, not_a_csr(returned)):
        Graph(Returns(result))


@pytest.mark.parametrize(
    "matrix, conversions",
    [*CSC_LOOKALIKES.values(), *COO_LOOKALIKES.values()],
    ids=[*(f"csc {name}" for name in CSC_LOOKALIKES), *(f"coo {name}" for name in COO_LOOKALIKES)],
)
def test_clean_columns_and_entries_are_read_in_place_and_any_other_through_tocsr(matrix, conversions, tmp_path):
    assert outcome(lambda: Graph(matrix), tmp_path) == outcome(lambda: Graph(matrix.dense), tmp_path)
    assert matrix.tocsr_calls == conversions


@pytest.mark.parametrize("dtype", [">i2", ">i4", ">u4", ">i8", "<i8", ">u8", "=u2"])
def test_a_lookalike_follows_the_dense_rules_in_any_byte_order(dtype, tmp_path):
    # scipy holds no big-endian values; a look-alike may, and the dense form reads them.
    dense = np.array([[0, 7, 300], [5, 0, 0], [0, 0, 0]], dtype)
    matrix = FakeCsr(3, [0, 2, 3, 3], [1, 2, 0], [7, 300, 5], dtype)
    assert (
        observe(Graph(matrix), tmp_path) == observe(Graph(dense), tmp_path) == observe(Graph(dense.tolist()), tmp_path)
    )


def test_big_endian_values_out_of_range_are_refused_as_dense():
    with raises_exactly(TypeError, range_refusal(2**40, 0, 1)):
        Graph(FakeCsr(2, [0, 1, 1], [1], [2**40], ">i8"))


class Hostile(FakeCsr):
    """A look-alike whose shape, or whose attributes, are what the case says."""

    def __init__(self, shape=(2, 2), raising=(), without=(), unsorted=False):
        super().__init__(2, [0, 2, 2], [1, 0] if unsorted else [0, 1], [1, 1])
        self.shape = shape
        self.raising = raising
        self.without = without

    def __getattribute__(self, name):
        if name in object.__getattribute__(self, "raising"):
            raise OSError(f"{name} cannot be read")
        if name in object.__getattribute__(self, "without"):
            raise AttributeError(name)
        return object.__getattribute__(self, name)

    def copy(self):
        return FakeCsr(2, [0, 2, 2], [1, 0], [1, 1])  # with no sum_duplicates()


def no_sort_methods(name):
    return f"Sparse matrix has unsorted or repeated columns and no {name}() method to sort them"


# Forged look-alikes: each gets the documented exception, or its own one unchanged.
HOSTILE = {
    "shape of 2**63": (Hostile(shape=(2**63, 2**63)), ValueError, "Adjacency matrix has more than 2147483647 rows"),
    "shape of 2**31": (Hostile(shape=(2**31, 2**31)), ValueError, "Adjacency matrix has more than 2147483647 rows"),
    "shape of floats": (Hostile(shape=(2.0, 2.0)), TypeError, "'float' object cannot be interpreted as an integer"),
    "shape of strings": (Hostile(shape=("2", "2")), TypeError, "'str' object cannot be interpreted as an integer"),
    "shape not a sequence": (Hostile(shape=2), TypeError, "'int' object is not iterable"),
    "shape whose __index__ raises": (Hostile(shape=(RaisingIndex(), 2)), OSError, "no index here"),
    "shape that raises": (Hostile(raising=("shape",)), OSError, "shape cannot be read"),
    "format that raises": (Hostile(raising=("format",)), OSError, "format cannot be read"),
    "tocsr that raises": (Hostile(raising=("tocsr",)), OSError, "tocsr cannot be read"),
    "unsorted, without copy": (Hostile(unsorted=True, without=("copy",)), TypeError, no_sort_methods("copy")),
    "unsorted, a copy without sum_duplicates": (Hostile(unsorted=True), TypeError, no_sort_methods("sum_duplicates")),
    "float16 values": (FakeCsr(2, [0, 1, 1], [1], [0.5], np.float16), TypeError, weights_refusal("float16")),
}


@pytest.mark.parametrize("matrix, error, message", HOSTILE.values(), ids=HOSTILE.keys())
def test_forged_lookalikes_get_the_documented_exception(matrix, error, message):
    with raises_exactly(error, message):
        Graph(matrix)
    assert object.__getattribute__(matrix, "tocsr_calls") == 0  # a CSR is read in place


class Reentrant(FakeCsr):
    """A look-alike whose shape builds a graph of itself, down to a fixed depth."""

    def __init__(self, depth):
        super().__init__(2, [0, 0, 0], [], [])
        self.depth = depth
        self.reads = 0

    @property
    def shape(self):
        self.reads += 1
        if self.depth > 0:
            self.depth -= 1
            with pytest.raises(TypeError):
                Graph(self)
        return ("not", "a", "shape")

    @shape.setter
    def shape(self, value):
        pass


def test_a_property_that_builds_a_graph_of_itself_is_read_once_a_level():
    matrix = Reentrant(depth=12)
    with pytest.raises(TypeError):
        Graph(matrix)
    assert matrix.reads == 13  # twice a level would be 2**13
