# Objects that offer only DLPack (__dlpack__ and __dlpack_device__), as torch
# and jax tensors do, are read in place; the capsule's deleter must run however
# the read ends. A numpy array stands behind each one, so no tensor library is needed.
import ctypes
import sys

import numpy as np
import pytest

from quenlith import Graph
from support import observe, raises_exactly

DTYPES = [np.int8, np.int16, np.int32, np.int64, np.uint8, np.uint16, np.uint32, np.uint64, np.bool_]


class Tensor:
    """A DLPack producer over a numpy array; `versioned=False` is one that predates max_version."""

    def __init__(self, array, versioned=True, device=None):
        self.array = array
        self.versioned = versioned
        self.device = device
        self.calls = []

    def __dlpack__(self, **options):
        self.calls.append(options)
        if not self.versioned and options:
            raise TypeError("__dlpack__() got an unexpected keyword argument")
        return self.array.__dlpack__(**options)

    def __dlpack_device__(self):
        return self.device or self.array.__dlpack_device__()


def random_matrix(dtype, n, seed):
    rng = np.random.default_rng(seed)
    info = np.iinfo(np.int32 if dtype is np.bool_ else dtype)
    values = rng.integers(max(info.min, -(2**31)), min(info.max, 2**31 - 1), (n, n), endpoint=True)
    values[rng.random((n, n)) < 0.6] = 0
    return values.astype(dtype)


LAYOUTS = {
    "C order": np.ascontiguousarray,
    "Fortran order": np.asfortranarray,
    "negative strides": lambda a: a[::-1, ::-1].copy()[::-1, ::-1],
    "non-unit strides": lambda a: np.repeat(np.repeat(a, 2, axis=0), 3, axis=1)[::2, ::3],
    "read-only broadcast row": lambda a: np.broadcast_to(a[:1], a.shape),
}


@pytest.mark.parametrize("versioned", [True, False], ids=["versioned", "unversioned"])
@pytest.mark.parametrize("layout", LAYOUTS.values(), ids=LAYOUTS.keys())
@pytest.mark.parametrize("dtype", DTYPES, ids=[np.dtype(d).name for d in DTYPES])
def test_tensor_gives_the_graph_of_its_lists(dtype, layout, versioned, tmp_path):
    for n in [0, 1, 5, 70]:
        array = layout(random_matrix(dtype, n, seed=n))
        if not versioned and not array.flags.writeable:
            continue  # numpy exports read-only arrays through versioned capsules only
        tensor = Tensor(array, versioned)
        assert observe(Graph(tensor), tmp_path) == observe(Graph(array.tolist()), tmp_path), n
        assert tensor.calls[0] == {"max_version": (1, 0)}


# Each outcome, with the deleter expected to have given the array back.
OUTCOMES = {
    "read": (np.array([[0, 1], [1, 0]], np.int64), None),
    "not square": (np.zeros((2, 3), np.int32), ValueError),
    "out of range": (np.array([[0, 2**40], [0, 0]], np.int64), TypeError),
    "float, left to the standard conversion": (np.array([[0, 1.0], [1, 0]], np.float32), TypeError),
    "one-dimensional": (np.zeros(3, np.int32), TypeError),
}


@pytest.mark.parametrize("versioned", [True, False], ids=["versioned", "unversioned"])
@pytest.mark.parametrize("array, error", OUTCOMES.values(), ids=OUTCOMES.keys())
def test_the_deleter_runs_however_the_read_ends(array, error, versioned):
    before = sys.getrefcount(array)
    tensor = Tensor(array, versioned)
    if error is None:
        Graph(tensor)
    else:
        with pytest.raises(error):
            Graph(tensor)
    del tensor
    assert sys.getrefcount(array) == before


def test_a_tensor_on_another_device_is_refused_unread():
    tensor = Tensor(np.zeros((2, 2), np.int32), device=(2, 1))
    with raises_exactly(TypeError, "Graph(matrix) reads DLPack tensors on the CPU only, not on device cuda:1"):
        Graph(tensor)
    assert tensor.calls == []


def test_buffers_keep_their_own_path(tmp_path):
    # numpy arrays offer DLPack too; a masked array's buffer would ignore its mask.
    masked = np.ma.array([[0, 1], [1, 0]], mask=[[0, 1], [0, 0]])
    with pytest.raises(TypeError):
        Graph(masked)


class Producer:
    """A CPU tensor whose __dlpack__ returns what it is given."""

    def __init__(self, capsule):
        self.capsule = capsule

    def __dlpack__(self, **options):
        return self.capsule

    def __dlpack_device__(self):
        return (1, 0)


def versioned_capsule(major):
    """A "dltensor_versioned" capsule whose structure claims the given major version, and nothing else."""
    header = (ctypes.c_uint32 * 2)(major, 0)
    new_capsule = ctypes.pythonapi.PyCapsule_New
    new_capsule.restype = ctypes.py_object
    new_capsule.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_void_p]
    return new_capsule(ctypes.addressof(header), b"dltensor_versioned", None), header


def test_a_later_major_version_is_refused_and_left_to_its_producer():
    capsule, header = versioned_capsule(2)
    with raises_exactly(TypeError, "DLPack version 2 is not supported: only 1.x and 0.x are"):
        Graph(Producer(capsule))
    assert b"dltensor_versioned" in repr(capsule).encode()  # not marked as used


def test_anything_but_an_unused_capsule_is_refused():
    used = np.zeros((2, 2), np.int32).__dlpack__()
    Graph(Producer(used))  # consumes it
    for returned in (object(), used):
        with raises_exactly(TypeError, "__dlpack__() did not return an unused DLPack capsule"):
            Graph(Producer(returned))
