# Objects that offer only DLPack (__dlpack__ and __dlpack_device__), as torch
# and jax tensors do, are read in place; the capsule's deleter must run however
# the read ends. A numpy array stands behind each one, so no tensor library is needed.
import ctypes
import sys

import numpy as np
import pytest

from quenlith import Graph
from support import RaisingIndex, observe, raises_exactly, weights_refusal

DTYPES = [np.int8, np.int16, np.int32, np.int64, np.uint8, np.uint16, np.uint32, np.uint64, np.bool_]


class Tensor:
    """A DLPack producer over a numpy array; `versioned=False` is one that predates max_version."""

    def __init__(self, array, versioned=True, device=None):
        self.array = array
        self.versioned = versioned
        self.device = device
        self.calls = []
        self.exports = 0

    def __dlpack__(self, **options):
        self.calls.append(options)
        if not self.versioned and options:
            raise TypeError("__dlpack__() got an unexpected keyword argument")
        self.exports += 1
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
    "float32": (np.array([[0, 1.0], [1, 0]], np.float32), TypeError),
    "one-dimensional": (np.zeros(3, np.int32), TypeError),
    "no rows, float64": (np.zeros((0, 4)), None),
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
    assert tensor.exports == 1  # pybind11's second overload pass does not read it again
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


@pytest.mark.parametrize("major", [0, 2])
def test_another_major_version_is_refused_and_left_to_its_producer(major):
    capsule, header = versioned_capsule(major)
    message = f"DLPack version {major}.x is not supported: a versioned capsule must hold version 1.x"
    with raises_exactly(TypeError, message):
        Graph(Producer(capsule))
    assert b"dltensor_versioned" in repr(capsule).encode()  # not marked as used


def test_anything_but_an_unused_capsule_is_refused():
    used = np.zeros((2, 2), np.int32).__dlpack__()
    Graph(Producer(used))  # consumes it
    for returned in (object(), used):
        with raises_exactly(TypeError, "__dlpack__() did not return an unused DLPack capsule"):
            Graph(Producer(returned))


class Device:
    """A CPU tensor whose __dlpack_device__ is what the case says; it counts its exports."""

    def __init__(self, device=None, raising=False):
        self.device = device
        self.raising = raising
        self.exports = 0

    def __dlpack__(self, **options):
        self.exports += 1
        return np.zeros((2, 2), np.int32).__dlpack__(**options)

    @property
    def __dlpack_device__(self):
        if self.raising:
            raise OSError("no device here")
        return lambda: self.device


NOT_A_PAIR = "__dlpack_device__() did not return a (device type, device id) pair"

# Devices that do not convert: the documented TypeError, or the object's own
# exception unchanged; no tensor is asked for.
DEVICES = {
    "float type": (Device((1.0, 0)), TypeError, "'float' object cannot be interpreted as an integer"),
    "type beyond 32 bits": (
        Device((2**40, 0)),
        TypeError,
        "Graph(matrix) reads DLPack tensors on the CPU only, not on device unknown:0",
    ),
    "type beyond 64 bits": (
        Device((-(2**70), 3)),
        TypeError,
        "Graph(matrix) reads DLPack tensors on the CPU only, not on device unknown:3",
    ),
    "empty tuple": (Device(()), TypeError, NOT_A_PAIR),
    "three items": (Device((1, 0, 0)), TypeError, NOT_A_PAIR),
    "not a sequence": (Device(1), TypeError, "'int' object is not iterable"),
    "__index__ that raises": (Device((RaisingIndex(), 0)), OSError, "no index here"),
    "property that raises": (Device(raising=True), OSError, "no device here"),
}


@pytest.mark.parametrize("tensor, error, message", DEVICES.values(), ids=DEVICES.keys())
def test_devices_that_do_not_convert(tensor, error, message):
    with raises_exactly(error, message):
        Graph(tensor)
    assert tensor.exports == 0


class DLDevice(ctypes.Structure):
    _fields_ = [("device_type", ctypes.c_int32), ("device_id", ctypes.c_int32)]


class DLDataType(ctypes.Structure):
    _fields_ = [("code", ctypes.c_uint8), ("bits", ctypes.c_uint8), ("lanes", ctypes.c_uint16)]


class DLTensor(ctypes.Structure):
    _fields_ = [
        ("data", ctypes.c_void_p),
        ("device", DLDevice),
        ("ndim", ctypes.c_int32),
        ("dtype", DLDataType),
        ("shape", ctypes.POINTER(ctypes.c_int64)),
        ("strides", ctypes.POINTER(ctypes.c_int64)),
        ("byte_offset", ctypes.c_uint64),
    ]


class ManagedTensorVersioned(ctypes.Structure):
    pass


DELETER = ctypes.CFUNCTYPE(None, ctypes.POINTER(ManagedTensorVersioned))
ManagedTensorVersioned._fields_ = [
    ("major", ctypes.c_uint32),
    ("minor", ctypes.c_uint32),
    ("manager_ctx", ctypes.c_void_p),
    ("deleter", DELETER),
    ("flags", ctypes.c_uint64),
    ("dl_tensor", DLTensor),
]


class Forged:
    """A producer of one versioned int32 capsule over a single cell, with the shape and strides given; it
    counts its deleter's runs."""

    def __init__(self, shape, strides=None, code=0, bits=32):
        self.cell = ctypes.c_int32(1)
        self.shape = (ctypes.c_int64 * 2)(*shape)
        self.strides = (ctypes.c_int64 * 2)(*strides) if strides else None
        self.deleted = 0
        self.deleter = DELETER(self.delete)
        self.managed = ManagedTensorVersioned(
            1,
            0,
            None,
            self.deleter,
            0,
            DLTensor(
                ctypes.addressof(self.cell),
                DLDevice(1, 0),
                2,
                DLDataType(code, bits, 1),
                self.shape,
                self.strides,
                0,
            ),
        )

    def delete(self, managed):
        self.deleted += 1

    def __dlpack__(self, **options):
        new_capsule = ctypes.pythonapi.PyCapsule_New
        new_capsule.restype = ctypes.py_object
        new_capsule.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_void_p]
        return new_capsule(ctypes.addressof(self.managed), b"dltensor_versioned", None)

    def __dlpack_device__(self):
        return (1, 0)


# Forged tensors over a single int32 cell: refused with the documented
# exception and no overflow on the way, or read when only the size-1
# dimensions' strides are absurd; the deleter runs once either way.
FORGED = {
    "negative shape": (Forged((-3, -3)), ValueError, "DLPack tensor is malformed: negative shape"),
    "2**31 rows": (Forged((2**31, 2**31), (0, 0)), ValueError, "Adjacency matrix has more than 2147483647 rows"),
    "2**63 - 1 rows": (
        Forged((2**63 - 1, 2**63 - 1), (0, 0)),
        ValueError,
        "Adjacency matrix has more than 2147483647 rows",
    ),
    "strides overflowing": (Forged((2, 2), (2**61, 0)), ValueError, "DLPack tensor is malformed: its strides overflow"),
    "span overflowing": (Forged((3, 3), (0, -(2**61))), ValueError, "DLPack tensor is malformed: its strides overflow"),
    "float64": (Forged((1, 1), code=2, bits=64), TypeError, weights_refusal("float64")),
    "bfloat16": (Forged((1, 1), code=4, bits=16), TypeError, weights_refusal("bfloat16")),
    "one cell, strides of 2**61": (Forged((1, 1), (2**61, 2**61)), None, None),
    "one cell, strides of -2**63": (Forged((1, 1), (-(2**63), -(2**63))), None, None),
}


@pytest.mark.parametrize("producer, error, message", FORGED.values(), ids=FORGED.keys())
def test_forged_tensors(producer, error, message, tmp_path):
    if error is None:
        assert observe(Graph(producer), tmp_path) == observe(Graph([[1]]), tmp_path)
    else:
        with raises_exactly(error, message):
            Graph(producer)
    assert producer.deleted == 1
