"""MatrixMarket files in quenlith: scipy.io.mmread reads them as COO
matrices, of float64 for `pattern` and `real` files, which quenlith refuses;
convert them first, with (m != 0) for a pattern and astype for whole values."""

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
        pattern = scipy.sparse.coo_array(scipy.io.mmread(pattern_file))  # whichever class mmread returns
        graph = quenlith.Graph(pattern.astype(np.bool_).astype(np.int32))  # every stored entry an arc of weight 1
        print(f"pattern file: {graph.get_num_nodes()} nodes, bfs from 0: {graph.bfs(0)}")

        real_file = pathlib.Path(folder, "real.mtx")
        real_file.write_text(REAL)
        real = scipy.sparse.coo_array(scipy.io.mmread(real_file))
        assert np.array_equal(real.data, np.round(real.data)), "weights with fractions need a rule of your own"
        graph = quenlith.Graph(real.astype(np.int32))  # whole values: the same weights as integers
        print(f"real file: {graph.get_num_nodes()} nodes, bfs from 0: {graph.bfs(0)}")


if __name__ == "__main__":
    main()
