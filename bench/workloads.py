# One function per library and workload, each the closest equivalent of the
# quenlith call, and the floors that quenlith's times are set against;
# everything inside a function is timed, conversions included.
import mmap
from dataclasses import dataclass

import igraph
import networkit
import networkx
import numpy
import rustworkx
import scipy.sparse
import scipy.sparse.csgraph

import quenlith
from examples.mapping_back import renumbering

# quenlith's distance of a node that the search cannot reach: node 1 of two nodes and no arcs.
UNREACHED = quenlith.Graph([[0, 0], [0, 0]]).bfs(0)[0][1]
START = 0
# The limit's read buffer: small enough to stay in cache and to come from the heap
# without page faults of its own, large enough that the system calls hardly count.
READ_BLOCK = 1 << 16


@dataclass
class Subject:
    """What one library's workloads receive for one case."""

    matrix: list  # the matrix as a Python list of lists of int
    array: numpy.ndarray  # the same matrix as n x n int32
    arcs: int  # the matrix's nonzero cells
    path: str  # the matrix text file
    out_path: str  # where the save workloads write
    graph: object = None  # this library's graph, from its construct workload
    start: int = START  # where the searches start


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


def array_quenlith(s):
    return quenlith.Graph(s.array)


def array_igraph(s):
    return igraph.Graph.Weighted_Adjacency(s.array, mode="directed")


def array_rustworkx(s):
    return rustworkx.PyDiGraph.from_adjacency_matrix(s.array.astype(float))


def array_scipy(s):
    return scipy.sparse.csr_array(s.array)


def array_networkx(s):
    return networkx.from_numpy_array(s.array, create_using=networkx.DiGraph)


def _lists_from_search_arcs(n, arcs, start):
    """Distances and parents from arcs (u, v) in the order the search examines them; the first to reach v wins."""
    distances = [UNREACHED] * n
    parents = [-1] * n
    distances[start] = 0
    for u, v in arcs:
        if distances[v] == UNREACHED:
            distances[v] = distances[u] + 1
            parents[v] = u
    return distances, parents


def bfs_quenlith(s):
    return s.graph.bfs(s.start)


def bfs_igraph(s):
    order, layer_starts, parents = s.graph.bfs(s.start, mode="out")
    distances = [UNREACHED] * s.graph.vcount()
    for depth in range(len(layer_starts) - 1):
        for v in order[layer_starts[depth] : layer_starts[depth + 1]]:
            distances[v] = depth
    return distances, [p if p >= 0 else -1 for p in parents]  # -2 marks unreached nodes


def bfs_rustworkx(s):
    # A node may be listed under several parents: every one that reaches it before it is expanded.
    tree = rustworkx.bfs_successors(s.graph, s.start)
    return _lists_from_search_arcs(s.graph.num_nodes(), ((u, v) for u, children in tree for v in children), s.start)


def bfs_scipy(s):
    order, predecessors = scipy.sparse.csgraph.breadth_first_order(
        s.graph, s.start, directed=True, return_predecessors=True
    )
    parents = numpy.where(predecessors < 0, -1, predecessors).tolist()  # -9999 marks no parent
    distances = [UNREACHED] * s.graph.shape[0]
    distances[s.start] = 0
    for v in order.tolist()[1:]:
        distances[v] = distances[parents[v]] + 1
    return distances, parents


def bfs_networkx(s):
    return _lists_from_search_arcs(s.graph.number_of_nodes(), networkx.bfs_edges(s.graph, s.start), s.start)


@dataclass
class SparseSubject:
    """What one library's sparse workloads receive for one size."""

    csr: object  # the graph as a canonical scipy CSR array, int32 weights
    graph: object = None  # this library's graph, from its sparse build workload
    start: int = START  # where the searches start, in the CSR's numbering
    acyclic: bool = False  # whether the peers' builds also give a topological order

    def arcs(self):
        """Sources, targets and weights of the arcs, as numpy arrays."""
        n = self.csr.shape[0]
        return (
            numpy.repeat(numpy.arange(n, dtype=numpy.int32), numpy.diff(self.csr.indptr)),
            self.csr.indices,
            self.csr.data,
        )


def sparse_quenlith(s):
    return quenlith.Graph(s.csr)


def sparse_igraph(s):
    sources, targets, weights = s.arcs()
    graph = igraph.Graph(n=s.csr.shape[0], edges=numpy.column_stack((sources, targets)), directed=True)
    graph.es["weight"] = weights
    return graph


def sparse_networkit(s):
    sources, targets, weights = s.arcs()
    coo = (weights.astype(numpy.float64), (sources.astype(numpy.uint64), targets.astype(numpy.uint64)))
    return networkit.GraphFromCoo(coo, n=s.csr.shape[0], directed=True, weighted=True)


def sparse_rustworkx(s):
    graph = rustworkx.PyDiGraph()
    graph.add_nodes_from(range(s.csr.shape[0]))
    graph.extend_from_weighted_edge_list(list(zip(*(a.tolist() for a in s.arcs()))))
    return graph


def ordered_igraph(s):
    """igraph's build, and on an acyclic graph its topological order, which quenlith's build includes."""
    graph = sparse_igraph(s)
    if s.acyclic:
        graph.topological_sorting(mode="out")
    return graph


def ordered_networkit(s):
    graph = sparse_networkit(s)
    if s.acyclic:
        networkit.graphtools.topologicalSort(graph)
    return graph


def ordered_rustworkx(s):
    graph = sparse_rustworkx(s)
    if s.acyclic:
        rustworkx.topological_sort(graph)
    return graph


def recipe_renumbering(s):
    """The mapping recipe of examples/mapping_back.py: the numbering that quenlith's build gives, found again."""
    return renumbering(s.csr)


def sparse_networkx(s):
    return networkx.from_scipy_sparse_array(s.csr, create_using=networkx.DiGraph)


def bfs_networkit(s):
    search = networkit.distance.BFS(s.graph, s.start, True)
    search.run()
    n = s.graph.numberOfNodes()
    distances = [int(d) if d < n else UNREACHED for d in search.getDistances()]  # unreached: the largest double
    parents = [(predecessors or [-1])[0] for predecessors in map(search.getPredecessors, range(n))]
    return distances, parents


def sparse_floor(s):
    """What any build from the CSR must do: read its three arrays once and write the record's arc arrays
    (targets and weights, by source and by target) once, into fresh pages."""
    arcs = s.csr.nnz
    head = mmap.mmap(-1, 4 * (s.csr.shape[0] + 1), flags=mmap.MAP_PRIVATE)
    numpy.frombuffer(head, numpy.int32)[:] = s.csr.indptr
    arrays = [mmap.mmap(-1, max(4 * arcs, 4), flags=mmap.MAP_PRIVATE) for _ in range(4)]
    views = [numpy.frombuffer(array, numpy.int32)[:arcs] for array in arrays]
    numpy.copyto(views[0], s.csr.indices)
    numpy.copyto(views[1], s.csr.data)
    views[2].fill(1)
    views[3].fill(1)
    del views
    return [head, *arrays]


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


def python_floor(s):
    """The least any construction from the lists does: visit every cell once, in C, through Python's ints."""
    return sum(map(sum, s.matrix))


def array_floor(s):
    """One vectorised pass that reads every cell of the array."""
    return numpy.count_nonzero(s.array)


def load_limit(s):
    """What any load must do: read the file's bytes, and fault in fresh pages for the record's four arc arrays."""
    block = bytearray(READ_BLOCK)
    with open(s.path, "rb", buffering=0) as file:
        while file.readinto(block):
            pass
    # Private anonymous mappings are always fresh pages, whatever the allocator kept from earlier runs.
    arrays = [mmap.mmap(-1, max(4 * s.arcs, 1), flags=mmap.MAP_PRIVATE) for _ in range(4)]
    for array in arrays:
        numpy.frombuffer(array, dtype=numpy.uint8)[:: mmap.PAGESIZE] = 1  # one write faults a page in
    return arrays


# Workload -> library -> function, in the order they run; quenlith first, as every
# ratio is taken to it. The array graphs come first, so that none of them is held
# beside the construct graph that the search and the save use. This is the one
# list of peers: the driver, the plot and the machine description take it from here.
WORKLOADS = {
    "array": {
        "quenlith": array_quenlith,
        "igraph": array_igraph,
        "rustworkx": array_rustworkx,
        "scipy": array_scipy,
        "networkx": array_networkx,
    },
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
LIBRARIES = list(dict.fromkeys(library for functions in WORKLOADS.values() for library in functions))
# Workloads that use the graph from the library's construct workload.
USES_GRAPH = ("bfs", "save")
# Workload -> (name, function) of a floor: work that any way of doing the workload
# must do, shown beside the peers with quenlith's time as a multiple of it.
FLOORS = {
    "construct": ("Python floor", python_floor),
    "array": ("numpy pass", array_floor),
    "load": ("limit", load_limit),
}

# The sparse workload, as WORKLOADS: every library builds its graph from the same
# CSR array, then searches it; scipy searches the CSR array itself, so it has
# nothing to build. networkx runs at the smallest size only.
SPARSE_WORKLOADS = {
    "sparse build": {
        "quenlith": sparse_quenlith,
        "igraph": sparse_igraph,
        "networkit": sparse_networkit,
        "rustworkx": sparse_rustworkx,
        "networkx": sparse_networkx,
    },
    "sparse bfs": {
        "quenlith": bfs_quenlith,
        "igraph": bfs_igraph,
        "networkit": bfs_networkit,
        "rustworkx": bfs_rustworkx,
        "scipy": bfs_scipy,
        "networkx": bfs_networkx,
    },
}
SPARSE_LIBRARIES = list(SPARSE_WORKLOADS["sparse bfs"])
SEARCHES_THE_CSR = ("scipy",)
SPARSE_FLOORS = {"sparse build": ("floor", sparse_floor)}
SMALLEST_ONLY = ("networkx",)

# The shaped graphs (bench/inputs.py), as the sparse workload: each peer's build,
# with its topological order where the graph has no cycle, and the searches; the
# mapping recipe beside the builds, timed against the build whose numbering it
# finds again.
SHAPE_WORKLOADS = {
    "shape build": {
        "quenlith": sparse_quenlith,
        "igraph": ordered_igraph,
        "networkit": ordered_networkit,
        "rustworkx": ordered_rustworkx,
        "mapping recipe": recipe_renumbering,
    },
    "shape bfs": {"quenlith": bfs_quenlith, "scipy": bfs_scipy, "igraph": bfs_igraph},
}
SHAPE_LIBRARIES = list(dict.fromkeys(library for functions in SHAPE_WORKLOADS.values() for library in functions))
