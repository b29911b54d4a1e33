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


# The shaped sparse graphs: an acyclic graph with shuffled labels, a grid whose
# arcs lead right and down, and a Kronecker graph with Graph500's parameters.
SHAPES = ("random DAG", "grid DAG", "Kronecker")
DAG_NODES, DAG_ARCS = 10**6, 10**7
QUICK_DAG_NODES, QUICK_DAG_ARCS = 10**4, 10**5
GRID_SIDE, QUICK_GRID_SIDE = 2**10, 2**7
KRONECKER_SCALE, QUICK_KRONECKER_SCALE = 20, 14
KRONECKER_EDGE_FACTOR = 16
KRONECKER_A, KRONECKER_B, KRONECKER_C = 0.57, 0.19, 0.19


def _csr(n, sources, targets, rng):
    """The canonical CSR array of the arcs, weights 1 to 9, a repeated arc summed into one."""
    import scipy.sparse

    weights = rng.integers(1, 10, len(sources), dtype=numpy.int32)
    matrix = scipy.sparse.csr_array((weights, (sources, targets)), shape=(n, n))
    matrix.sum_duplicates()
    matrix.indices = matrix.indices.astype(numpy.int32)
    matrix.indptr = matrix.indptr.astype(numpy.int32)
    return matrix


def random_dag_csr(n, arcs):
    """Arcs drawn at random between distinct nodes, each leading forward in a hidden order, the labels shuffled:
    no cycle, and construction must find the order."""
    rng = numpy.random.default_rng([SEED, n, arcs])
    ends = rng.integers(0, n, (2, arcs), dtype=numpy.int64)
    ends = ends[:, ends[0] != ends[1]]
    earlier, later = ends.min(axis=0), ends.max(axis=0)
    labels = rng.permutation(n).astype(numpy.int32)
    return _csr(n, labels[earlier], labels[later], rng)


def grid_dag_csr(side):
    """A side x side grid, nodes numbered row by row, each with arcs to its right and lower neighbours."""
    rng = numpy.random.default_rng([SEED, side])
    node = numpy.arange(side * side, dtype=numpy.int32).reshape(side, side)
    sources = numpy.concatenate((node[:, :-1].ravel(), node[:-1, :].ravel()))
    targets = numpy.concatenate((node[:, 1:].ravel(), node[1:, :].ravel()))
    return _csr(side * side, sources, targets, rng)


def kronecker_csr(scale, edge_factor=KRONECKER_EDGE_FACTOR):
    """Graph500's Kronecker generator: edge_factor arcs a node on 2^scale nodes, each arc's bits drawn with the
    initiator's probabilities, then the labels shuffled; self-loops and repeats are kept (repeats summed)."""
    rng = numpy.random.default_rng([SEED, scale, edge_factor])
    n, arcs = 1 << scale, edge_factor << scale
    sources = numpy.zeros(arcs, dtype=numpy.int64)
    targets = numpy.zeros(arcs, dtype=numpy.int64)
    ab = KRONECKER_A + KRONECKER_B
    c_norm, a_norm = KRONECKER_C / (1 - ab), KRONECKER_A / ab
    for bit in range(scale):
        source_bit = rng.random(arcs) > ab
        target_bit = rng.random(arcs) > numpy.where(source_bit, c_norm, a_norm)
        sources |= source_bit.astype(numpy.int64) << bit
        targets |= target_bit.astype(numpy.int64) << bit
    labels = rng.permutation(n).astype(numpy.int32)
    return _csr(n, labels[sources], labels[targets], rng)


def largest_hub(csr):
    """The node with the most arcs leaving it, where Graph500's searches start."""
    return int(numpy.argmax(numpy.diff(csr.indptr)))


def shape_csr(shape, quick):
    """The shaped graph's CSR array, at the size the issue names or the quick run's."""
    if shape == "random DAG":
        return random_dag_csr(*((QUICK_DAG_NODES, QUICK_DAG_ARCS) if quick else (DAG_NODES, DAG_ARCS)))
    if shape == "grid DAG":
        return grid_dag_csr(QUICK_GRID_SIDE if quick else GRID_SIDE)
    return kronecker_csr(QUICK_KRONECKER_SCALE if quick else KRONECKER_SCALE)
