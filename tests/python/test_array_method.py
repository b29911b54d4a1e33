# Objects that no other reader takes but that offer __array__ (pandas
# DataFrames, xarray DataArrays) are read as the array it returns, requested
# once, under the rules of that array given directly; an array of cells that
# are not integers is refused by its dtype.
import numpy as np
import pandas as pd
import pytest

from quenlith import Graph
from support import observe, raises_exactly, range_refusal, weights_refusal

CELLS = [[0, 3, 0], [0, 0, -4], [5, 0, 0]]


class ArrayLike:
    """A stand-in for a labelled array: __array__ alone, over a numpy array; it counts its calls."""

    def __init__(self, array):
        self.array = array
        self.calls = 0

    def __array__(self, dtype=None, copy=None):
        self.calls += 1
        return self.array


FRAMES = {
    "int64": pd.DataFrame(np.array(CELLS)),
    "int8, uint16 and int64 columns": pd.DataFrame(
        {"a": np.array([0, 0, 5], np.int8), "b": np.array([3, 0, 0], np.uint16), "c": [0, -4, 0]}
    ),
    "bool columns": pd.DataFrame(np.array(CELLS) != 0),
    "labels in another order": pd.DataFrame(np.array(CELLS), index=["z", "y", "x"], columns=[2, 0, 1]),
}


@pytest.mark.parametrize("frame", FRAMES.values(), ids=FRAMES.keys())
def test_a_dataframe_is_read_by_position(frame, tmp_path):
    assert observe(Graph(frame), tmp_path) == observe(Graph(frame.to_numpy()), tmp_path)


def test_an_array_like_gives_the_graph_of_its_array(tmp_path):
    matrix = ArrayLike(np.asfortranarray(np.array(CELLS, np.int16)))
    assert observe(Graph(matrix), tmp_path) == observe(Graph(CELLS), tmp_path)
    assert matrix.calls == 1


# Refused as the array they give would be, each by its own message.
REFUSED = {
    "nullable Int64 columns (an object array)": (pd.DataFrame(CELLS, dtype="Int64"), weights_refusal("object")),
    "int and str columns": (pd.DataFrame({"a": [0, 1], "b": ["x", "y"]}), weights_refusal("object")),
    "int and float columns": (pd.DataFrame({"a": [0, 1], "b": [0.5, 0.0]}), weights_refusal("float64")),
    "float32 array": (ArrayLike(np.zeros((2, 2), np.float32)), weights_refusal("float32")),
    "str array": (ArrayLike(np.array([["0", "1"], ["1", "0"]])), weights_refusal("str32")),
    "int64 beyond 32 bits": (pd.DataFrame([[0, 0], [2**40, 0]]), range_refusal(2**40, 1, 0)),
    "a list, not an array": (ArrayLike(CELLS), "__array__() returned list, not a numpy array"),
}


@pytest.mark.parametrize("matrix, message", REFUSED.values(), ids=REFUSED.keys())
def test_refused_by_what_its_array_holds(matrix, message):
    with raises_exactly(TypeError, message):
        Graph(matrix)


def test_the_array_is_requested_once_however_the_read_ends():
    for array, error in [(np.zeros((2, 3), np.int32), ValueError), (np.zeros(4, np.int32), TypeError)]:
        matrix = ArrayLike(array)
        with pytest.raises(error):
            Graph(matrix)
        assert matrix.calls == 1  # pybind11's second pass keeps the first one's outcome


def test_an_array_method_error_propagates():
    class Raising:
        def __array__(self, dtype=None, copy=None):
            raise OSError("no array here")

    with raises_exactly(OSError, "no array here"):
        Graph(Raising())
