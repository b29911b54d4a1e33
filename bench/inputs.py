# The benchmark's inputs: one seeded random weighted matrix per size and arc
# density, so that every library and every child process sees the same cells.
from dataclasses import dataclass

import numpy

SEED = 4
SIZES = (1000, 3000, 6000)
QUICK_SIZES = (100, 200, 400)
DENSITIES = (0.01, 0.10, 0.50)


@dataclass(frozen=True)
class Case:
    n: int
    density: float | None  # None for a sparse graph, which has ARCS_PER_NODE arcs a node

    @property
    def label(self):
        return f"n={self.n}" if self.density is None else f"n={self.n} {self.density:.0%}"


def matrix_array(case):
    """The case's n x n int32 matrix: each cell is an arc with the case's probability, weights 1 to 9."""
    rng = numpy.random.default_rng([SEED, case.n, round(case.density * 100)])
    arcs = rng.random((case.n, case.n), dtype=numpy.float32) < case.density
    weights = rng.integers(1, 10, size=(case.n, case.n), dtype=numpy.int32)
    return numpy.where(arcs, weights, numpy.int32(0))


def write_matrix_file(array, path):
    """Writes the library's matrix text format: the count line, then every cell followed by one space."""
    # Every cell is a single digit, so each one is exactly two bytes and the text
    # is laid out as a byte array instead of formatting 36 million numbers.
    n = len(array)
    rows = numpy.empty((n, 2 * n + 1), dtype=numpy.uint8)
    rows[:, 0 : 2 * n : 2] = array + ord("0")
    rows[:, 1 : 2 * n : 2] = ord(" ")
    rows[:, 2 * n] = ord("\n")
    with open(path, "wb") as file:
        file.write(f"{n}\n".encode())
        file.write(rows.reshape(-1)[:-1])  # no line end after the last row


# The sparse workload: random directed graphs of n nodes and ARCS_PER_NODE arcs a node.
SPARSE_SIZES = (10**5, 10**6, 10**7)
QUICK_SPARSE_SIZES = (10**4, 10**5)
ARCS_PER_NODE = 10


def sparse_csr(n):
    """The case's scipy CSR array: each row's ARCS_PER_NODE targets drawn at random (a repeat is summed into
    one arc), weights 1 to 9 (a sum of repeats may reach 18), int32 indices and weights, canonical form."""
    import scipy.sparse

    rng = numpy.random.default_rng([SEED, n, ARCS_PER_NODE])
    stored = n * ARCS_PER_NODE
    indptr = numpy.arange(0, stored + 1, ARCS_PER_NODE, dtype=numpy.int64 if stored >= 2**31 else numpy.int32)
    indices = rng.integers(0, n, stored, dtype=numpy.int32)
    weights = rng.integers(1, 10, stored, dtype=numpy.int32)
    matrix = scipy.sparse.csr_array((weights, indices, indptr), shape=(n, n))
    matrix.sum_duplicates()
    return matrix
