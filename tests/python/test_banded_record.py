"""Graphs of over 2**20 arcs, where the library places the predecessor index one
band of targets at a time: from a list of lists, an int32 array and a file, the
whole record (as the dump shows it) must be the model's."""

import inspect

import numpy as np
import pytest
from model import model

from support import parse_dumps, run_python

# The child builds the same matrix from the seed, then dumps the graph built
# from each input; the dump goes to the C++ standard output, which the child's
# exit flushes.
DUMP_EVERY_INPUT = """
import sys, numpy as np, quenlith
exec(sys.argv[1])
matrix = large_matrix(*map(int, sys.argv[2:5]))
np.savetxt(sys.argv[5], matrix, fmt="%d", header=str(len(matrix)), comments="")
for source in (matrix.tolist(), matrix, sys.argv[5]):
    quenlith.Graph(source).print()
"""


def large_matrix(n, percent, acyclic):
    random = np.random.default_rng(n)
    weights = random.integers(1, 10, (n, n)) * random.choice([-1, 1], (n, n))
    matrix = np.where(random.random((n, n)) < percent / 100, weights, 0).astype(np.int32)
    if acyclic:
        order = random.permutation(n)
        matrix = np.triu(matrix, 1)[np.ix_(order, order)]
    return matrix


# The child defines the same function from its source.
LARGE_MATRIX = inspect.getsource(large_matrix)


@pytest.mark.parametrize(("n", "percent", "acyclic"), [(1100, 90, False), (1500, 95, True)], ids=["cyclic", "acyclic"])
def test_every_input_gives_the_model_record(n, percent, acyclic, tmp_path):
    child = run_python(DUMP_EVERY_INPUT, LARGE_MATRIX, str(n), str(percent), str(int(acyclic)), str(tmp_path / "m.txt"))
    assert child.returncode == 0, child.stderr.decode()
    expected = model(large_matrix(n, percent, acyclic).tolist())
    assert len(expected[1]) >= 2**20
    for name, dumped in zip(["list", "array", "file"], parse_dumps(child.stdout.decode())):
        assert dumped == expected, name
