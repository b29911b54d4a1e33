"""An edge list from pandas in quenlith: factorize the node names into
numbers 0 to n - 1, make a COO matrix of the arcs (repeated arcs add their
weights, as quenlith reads any sparse matrix), and read the results back in
the names with the mapping recipe of mapping_back.py."""

import numpy as np
import pandas as pd  # type: ignore[import-untyped]
import scipy.sparse  # type: ignore[import-untyped]
from mapping_back import renumbering

import quenlith


def main() -> None:
    edges = pd.DataFrame(
        {
            "source": ["Lyon", "Paris", "Lyon", "Nice", "Paris"],
            "target": ["Nice", "Lyon", "Genève", "Genève", "Lyon"],
            "trains": [4, 10, 2, 1, 3],  # Paris -> Lyon twice: 13 trains in all
        }
    )
    codes, names = pd.factorize(pd.concat([edges["source"], edges["target"]]))
    sources, targets = codes[: len(edges)], codes[len(edges) :]
    n = len(names)
    matrix = scipy.sparse.coo_array((edges["trains"].to_numpy(np.int32), (sources, targets)), shape=(n, n))

    graph = quenlith.Graph(matrix)
    new_of_old, old_of_new = renumbering(matrix)
    distances, parents = graph.bfs(int(new_of_old[pd.Index(names).get_loc("Paris")]))
    for old, name in enumerate(names):
        node = new_of_old[old]
        parent = parents[node]
        came_from = names[old_of_new[parent]] if parent != -1 else "-"
        print(f"{name:>7}: {distances[node]} arcs from Paris, reached from {came_from}")


if __name__ == "__main__":
    main()
