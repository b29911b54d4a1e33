# Weights are 32-bit integers: every array input of a floating-point or
# complex type is refused whatever its values, with a message that names the
# type and the cure, so that no weight such as 0.5 is truncated into no arc,
# and so is every integer value outside 32 bits, by its cell. Integer and bool
# arrays of every input kind keep every arc.
import numpy as np
import pytest
import scipy.sparse as sp
from test_array_method import ArrayLike
from test_dlpack import Tensor
from test_sparse import FakeCsr

from quenlith import Graph
from support import observe, quietly, raises_exactly, range_refusal, weights_refusal

FLOAT_DTYPES = [np.float16, np.float32, np.float64, np.longdouble, np.complex64, np.complex128]
KEPT_DTYPES = [np.int8, np.uint16, np.int32, np.int64, np.bool_]
VALUES = {
    "whole": [[0, 1, 2], [3, 0, 0], [0, -4, 0]],
    "not whole": [[0, 0.5, 2], [3.25, 0, 0], [0, -0.75, 0]],
}


def lookalike(a):
    csr = sp.csr_array(a.astype(np.int64) if a.dtype == np.float16 else a)
    return FakeCsr(a.shape[0], csr.indptr, csr.indices, a[a != 0], a.dtype)


# Every array input kind, made from a square numpy array; numpy's DLPack
# carries no longdouble, and scipy holds no float16 (a look-alike does).
KINDS = {
    "array": lambda a: a,
    "Fortran-order array": np.asfortranarray,
    "memoryview": memoryview,
    "list of array rows": list,
    "tuple of array rows after a list row": lambda a: (a[0].tolist(), *a[1:]),
    "csr_array": lambda a: sp.csr_array(a) if a.dtype != np.float16 else lookalike(a),
    "coo_matrix": lambda a: sp.coo_matrix(a) if a.dtype != np.float16 else lookalike(a),
    "sparse look-alike": lookalike,
    "DLPack tensor": lambda a: Tensor(a) if a.dtype != np.longdouble else pytest.skip("numpy exports no longdouble"),
    "numpy.matrix": lambda a: quietly(np.asmatrix, a),
    "object with __array__": ArrayLike,
}


def refused_name(dtype):
    return np.dtype(dtype).name


@pytest.mark.parametrize("values", VALUES.values(), ids=VALUES.keys())
@pytest.mark.parametrize("kind", KINDS.values(), ids=KINDS.keys())
@pytest.mark.parametrize("dtype", FLOAT_DTYPES, ids=[np.dtype(d).name for d in FLOAT_DTYPES])
def test_floating_point_arrays_are_refused_whatever_their_values(dtype, kind, values):
    with raises_exactly(TypeError, weights_refusal(refused_name(dtype))):
        Graph(kind(np.array(values, dtype)))


@pytest.mark.parametrize("kind", KINDS.values(), ids=KINDS.keys())
@pytest.mark.parametrize("dtype", KEPT_DTYPES, ids=[np.dtype(d).name for d in KEPT_DTYPES])
def test_integer_arrays_keep_every_arc(dtype, kind, tmp_path):
    array = np.array(VALUES["whole"]).astype(dtype)
    assert observe(Graph(kind(array)), tmp_path) == observe(Graph(array.tolist()), tmp_path)


# By dtype, the first value outside 32 bits (row by row) and one after it.
OUTSIDE = {
    "int64": (np.int64, 2**40, -(2**31) - 1),
    "uint32": (np.uint32, 2**31, 2**32 - 1),
    "uint64": (np.uint64, 2**63, 2**64 - 1),
}


@pytest.mark.parametrize("kind", KINDS.values(), ids=KINDS.keys())
@pytest.mark.parametrize("dtype, first, later", OUTSIDE.values(), ids=OUTSIDE.keys())
def test_a_value_outside_32_bits_is_refused_by_its_cell(dtype, first, later, kind):
    values = np.array([[0, 1, 2], [3, 0, 0], [0, first, later]], dtype)
    with raises_exactly(TypeError, range_refusal(first, 2, 1)):
        Graph(kind(values))


def test_a_float64_csr_as_networkx_gives_it_is_told_the_cure(tmp_path):
    # networkx.to_scipy_sparse_array builds this: float64 weights of 1.0 by default.
    edges = np.array([[0, 1], [1, 2], [2, 0]])
    matrix = sp.csr_array((np.ones(len(edges)), (edges[:, 0], edges[:, 1])), shape=(3, 3))
    with raises_exactly(TypeError, weights_refusal("float64")):
        Graph(matrix)
    weighted = observe(Graph(matrix.astype(np.int32)), tmp_path)
    assert weighted == observe(Graph((matrix != 0).astype(np.int32)), tmp_path)
    assert weighted == observe(Graph([[0, 1, 0], [0, 0, 1], [1, 0, 0]]), tmp_path)
