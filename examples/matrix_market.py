"""MatrixMarket files in quenlith: scipy.io.mmread reads them as COO
arrays (spmatrix=False: the default matrix type is deprecated), of float64 for
`pattern` and `real` files, which quenlith refuses; convert them first, with
astype: to bool and then int32 for a pattern, to int32 for whole values."""

import pathlib
import tempfile

import numpy as np
import scipy.io  # type: ignore[import-untyped]
import scipy.sparse  # type: ignore[import-untyped]

import quenlith

PATTERN = """%%MatrixMarket matrix coordinate pattern general
4 4 4
1 2
2 3
3 4
1 4
"""

REAL = """%%MatrixMarket matrix coordinate real general
3 3 3
1 2 2.0
2 3 5.0
3 1 1.0
"""


def main() -> None:
    with tempfile.TemporaryDirectory() as folder:
        pattern_file = pathlib.Path(folder, "pattern.mtx")
        pattern_file.write_text(PATTERN)
        pattern = scipy.io.mmread(pattern_file, spmatrix=False)
        graph = quenlith.Graph(pattern.astype(np.bool_).astype(np.int32))  # every stored entry an arc of weight 1
        print(f"pattern file: {graph.get_num_nodes()} nodes, bfs from 0: {graph.bfs(0)}")

        real_file = pathlib.Path(folder, "real.mtx")
        real_file.write_text(REAL)
        real = scipy.io.mmread(real_file, spmatrix=False)
        weights = np.asarray(real.data)  # the stored values, float64
        assert np.array_equal(weights, np.round(weights)), "weights with fractions need a rule of your own"
        graph = quenlith.Graph(real.astype(np.int32))  # whole values: the same weights as integers
        print(f"real file: {graph.get_num_nodes()} nodes, bfs from 0: {graph.bfs(0)}")


if __name__ == "__main__":
    main()
