"""Build graphs from numpy arrays: quenlith reads an integer array (or a list
of its rows) in place, with the same result as the same matrix in lists."""

import numpy as np
import numpy.typing as npt

import quenlith


def grid_graph(side: int) -> npt.NDArray[np.int32]:
    """The adjacency matrix of a side x side grid, arcs right and down with weight 1."""
    n = side * side
    matrix = np.zeros((n, n), dtype=np.int32)
    for node in range(n):
        if node % side < side - 1:
            matrix[node, node + 1] = 1
        if node + side < n:
            matrix[node, node + side] = 1
    return matrix


def main() -> None:
    matrix = grid_graph(4)
    graph = quenlith.Graph(matrix)
    distances, _ = graph.bfs(0)
    print(f"{graph.get_num_nodes()} nodes; the far corner is {distances[-1]} steps from node 0")

    # Any integer dtype and layout is read directly: here a Fortran-order int8
    # copy, and the list of its rows; all three give the same graph.
    same = [quenlith.Graph(np.asfortranarray(matrix, dtype=np.int8)), quenlith.Graph(list(matrix))]
    assert all(other.bfs(0) == graph.bfs(0) for other in same)
    assert graph.bfs(5) == quenlith.Graph(matrix.tolist()).bfs(5)
    print("int32, Fortran-order int8 and a list of rows: the same graph")


if __name__ == "__main__":
    main()
