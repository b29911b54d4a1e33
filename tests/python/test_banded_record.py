"""Graphs of over 2**20 arcs, where the library places the predecessor index one
band of targets at a time. The engine suite proves that placement; from Python,
what the module adds: rows of a list longer than 64 groups of cells and int32
rows over 1,024 cells must give the record the engine reads from the same
matrix's file."""

import pytest

from support import run_python

# The child builds the matrix from its seed and dumps the graph built from the
# list, the int32 array and the file, in that order; the dump goes to the C++
# standard output, which the child's exit flushes.
DUMP_EVERY_INPUT = """
import sys, numpy as np, quenlith
n, percent, acyclic = map(int, sys.argv[1:4])
random = np.random.default_rng(n)
weights = random.integers(1, 10, (n, n)) * random.choice([-1, 1], (n, n))
matrix = np.where(random.random((n, n)) < percent / 100, weights, 0).astype(np.int32)
if acyclic:
    order = random.permutation(n)
    matrix = np.triu(matrix, 1)[np.ix_(order, order)]
np.savetxt(sys.argv[4], matrix, fmt="%d", header=str(n), comments="")
for source in (matrix.tolist(), matrix, sys.argv[4]):
    quenlith.Graph(source).print()
"""


@pytest.mark.parametrize(("n", "percent", "acyclic"), [(1100, 90, False), (1500, 95, True)], ids=["cyclic", "acyclic"])
def test_list_and_array_give_the_files_record(n, percent, acyclic, tmp_path):
    child = run_python(DUMP_EVERY_INPUT, str(n), str(percent), str(int(acyclic)), str(tmp_path / "m.txt"))
    assert child.returncode == 0, child.stderr.decode()
    text = child.stdout.decode()
    third = len(text) // 3
    from_list, from_array, from_file = text[:third], text[third : 2 * third], text[2 * third :]
    # The fourth line lists the successors, each followed by a space.
    assert from_file.split("\n")[3].count(" ") >= 2**20
    assert from_list == from_file
    assert from_array == from_file
