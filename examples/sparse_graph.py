"""Build a large sparse graph from a scipy.sparse matrix: quenlith reads its
arrays without ever making the dense n x n matrix, which at this size would
take 400 GB."""

import numpy as np
import scipy.sparse  # type: ignore[import-untyped]

import quenlith


def ring_with_chords(n: int) -> quenlith.Graph:
    """n nodes in a ring, each also pointing 1000 nodes ahead: 2n arcs, weights 1 and 2."""
    nodes = np.arange(n, dtype=np.int32)
    sources = np.concatenate([nodes, nodes])
    targets = np.concatenate([(nodes + 1) % n, (nodes + 1000) % n])
    weights = np.concatenate([np.ones(n, np.int32), np.full(n, 2, np.int32)])
    matrix = scipy.sparse.coo_array((weights, (sources, targets)), shape=(n, n)).tocsr()
    return quenlith.Graph(matrix)


def main() -> None:
    graph = ring_with_chords(300_000)
    distances, parents = graph.bfs(0)
    far = max(range(graph.get_num_nodes()), key=distances.__getitem__)
    print(f"{graph.get_num_nodes()} nodes; the farthest, node {far}, is {distances[far]} arcs from node 0")
    print(f"it is reached from node {parents[far]}")


if __name__ == "__main__":
    main()
