# One function per library and workload, each the closest equivalent of the
# quenlith call; everything inside a function is timed, conversions included.
from dataclasses import dataclass

import igraph
import networkx
import numpy
import quenlith
import rustworkx
import scipy.sparse
import scipy.sparse.csgraph

UNREACHED = 2147483647  # quenlith's distance of a node that the search cannot reach
START = 0


@dataclass
class Subject:
    """What one library's workloads receive for one case."""

    matrix: list  # the matrix as a Python list of lists of int
    array: numpy.ndarray  # the same matrix as n x n int32
    path: str  # the matrix text file
    out_path: str  # where the save workloads write
    graph: object = None  # this library's graph, from its construct workload


def construct_quenlith(s):
    return quenlith.Graph(s.matrix)


def construct_igraph(s):
    return igraph.Graph.Weighted_Adjacency(s.matrix, mode="directed")


def construct_rustworkx(s):
    return rustworkx.PyDiGraph.from_adjacency_matrix(numpy.array(s.matrix, dtype=float))


def construct_scipy(s):
    return scipy.sparse.csr_array(s.matrix)


def construct_networkx(s):
    return networkx.from_numpy_array(numpy.array(s.matrix), create_using=networkx.DiGraph)


def _lists_from_search_arcs(n, arcs):
    """Distances and parents from arcs (u, v) in the order the search examines them; the first to reach v wins."""
    distances = [UNREACHED] * n
    parents = [-1] * n
    distances[START] = 0
    for u, v in arcs:
        if distances[v] == UNREACHED:
            distances[v] = distances[u] + 1
            parents[v] = u
    return distances, parents


def bfs_quenlith(s):
    return s.graph.bfs(START)


def bfs_igraph(s):
    order, layer_starts, parents = s.graph.bfs(START, mode="out")
    distances = [UNREACHED] * s.graph.vcount()
    for depth in range(len(layer_starts) - 1):
        for v in order[layer_starts[depth] : layer_starts[depth + 1]]:
            distances[v] = depth
    return distances, [p if p >= 0 else -1 for p in parents]  # -2 marks unreached nodes


def bfs_rustworkx(s):
    # A node may be listed under several parents: every one that reaches it before it is expanded.
    tree = rustworkx.bfs_successors(s.graph, START)
    return _lists_from_search_arcs(s.graph.num_nodes(), ((u, v) for u, children in tree for v in children))


def bfs_scipy(s):
    order, predecessors = scipy.sparse.csgraph.breadth_first_order(
        s.graph, START, directed=True, return_predecessors=True
    )
    parents = numpy.where(predecessors < 0, -1, predecessors).tolist()  # -9999 marks no parent
    distances = [UNREACHED] * s.graph.shape[0]
    distances[START] = 0
    for v in order.tolist()[1:]:
        distances[v] = distances[parents[v]] + 1
    return distances, parents


def bfs_networkx(s):
    return _lists_from_search_arcs(s.graph.number_of_nodes(), networkx.bfs_edges(s.graph, START))


def load_quenlith(s):
    return quenlith.Graph(s.path)


def load_numpy(s):
    return numpy.loadtxt(s.path, skiprows=1, dtype=numpy.int32)


def save_quenlith(s):
    s.graph.save_to_file(s.out_path)


def save_numpy(s):
    numpy.savetxt(s.out_path, s.array, fmt="%d")


def save_igraph(s):
    # igraph keeps the weights as floats, so it writes "7.0" where quenlith writes "7".
    s.graph.write_adjacency(s.out_path, attribute="weight", default=0)


# Workload -> library -> function; quenlith first, as every ratio is taken to it.
WORKLOADS = {
    "construct": {
        "quenlith": construct_quenlith,
        "igraph": construct_igraph,
        "rustworkx": construct_rustworkx,
        "scipy": construct_scipy,
        "networkx": construct_networkx,
    },
    "bfs": {
        "quenlith": bfs_quenlith,
        "igraph": bfs_igraph,
        "rustworkx": bfs_rustworkx,
        "scipy": bfs_scipy,
        "networkx": bfs_networkx,
    },
    "load": {"quenlith": load_quenlith, "numpy": load_numpy},
    "save": {"quenlith": save_quenlith, "numpy": save_numpy, "igraph": save_igraph},
}
