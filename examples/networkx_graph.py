"""A networkx graph in quenlith: to_scipy_sparse_array gives its adjacency
matrix in the order of a node list; ask for integer weights (its default is
float64, which quenlith refuses), then read the results back in the node
names with the mapping recipe of mapping_back.py."""

import networkx as nx  # type: ignore[import-untyped]
import numpy as np
from mapping_back import renumbering

import quenlith


def main() -> None:
    flows = nx.DiGraph()
    flows.add_weighted_edges_from([("spring", "brook", 3), ("brook", "river", 5), ("lake", "river", 2)])
    flows.add_weighted_edges_from([("river", "delta", 8), ("spring", "lake", 1)])
    names = list(flows)  # the matrix's row order
    matrix = nx.to_scipy_sparse_array(flows, nodelist=names, weight="weight", dtype=np.int32)

    graph = quenlith.Graph(matrix)
    new_of_old, old_of_new = renumbering(matrix)
    distances, parents = graph.bfs(int(new_of_old[names.index("spring")]))
    for node, name in zip(new_of_old, names):
        parent = parents[node]
        came_from = names[old_of_new[parent]] if parent != -1 else "-"
        print(f"{name:>6}: {distances[node]} arcs from spring, reached from {came_from}")
    # networkx agrees on every distance.
    expected = nx.single_source_shortest_path_length(flows, "spring")
    assert all(distances[node] == expected[name] for node, name in zip(new_of_old, names))


if __name__ == "__main__":
    main()
