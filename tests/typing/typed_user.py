"""A user's script under a type checker: every documented input of quenlith,
then, marked `# refused`, calls the module refuses with TypeError that the
stub lets a checker see. pyright and mypy --strict must flag the marked lines
and no other (tests/typing/check_flagged.py); tests/python/test_typed_user.py
runs the script, from a folder of its own, and checks that each marked line
is refused."""

import array
import os
import pathlib
import typing

import numpy as np
import scipy.sparse  # type: ignore[import-untyped]

import quenlith

Graph = quenlith.Graph

LISTS = [[0, 1, 0], [0, 0, 2], [3, 0, 0]]
DENSE = np.array(LISTS, np.int32)


class Tensor:
    """A DLPack producer on the CPU, as torch and jax tensors are."""

    def __init__(self, values: np.ndarray[typing.Any, np.dtype[np.int32]]) -> None:
        self.values = values

    def __dlpack__(self, **kwargs: typing.Any) -> typing.Any:
        return self.values.__dlpack__(**kwargs)

    def __dlpack_device__(self) -> tuple[int, int]:
        return self.values.__dlpack_device__()


others = [
    Graph(),
    Graph(((0, 1), (1, 0))),
    Graph([range(2), range(2)]),
    Graph([[np.int64(0), np.int64(1)], [True, False]]),
    Graph({(0, 1), (1, 0)}),
    Graph({(0, 1): "a", (1, 0): "b"}.keys()),
    Graph({"a": [0, 1], "b": [1, 0]}.values()),
    Graph(zip(*LISTS)),
]
# Each the graph of LISTS, its weights kept or (bool) made 1.
graphs = [
    Graph(LISTS),
    Graph(matrix=LISTS),
    Graph(row for row in LISTS),
    Graph([(cell for cell in row) for row in LISTS]),
    Graph(map(list, LISTS)),
    Graph(DENSE),
    Graph(DENSE.astype(np.bool_)),
    Graph(np.asfortranarray(DENSE.astype(np.uint8))),
    Graph(memoryview(DENSE)),
    Graph(list(DENSE)),
    Graph([array.array("q", row) for row in LISTS]),
    Graph(Tensor(DENSE)),
    Graph(scipy.sparse.csr_array(DENSE)),
    Graph(scipy.sparse.csc_array(DENSE)),
    Graph(scipy.sparse.coo_array(DENSE)),
    Graph(scipy.sparse.bsr_array(DENSE)),
    Graph(scipy.sparse.dia_array(DENSE)),
    Graph(scipy.sparse.dok_array(DENSE)),
    Graph(scipy.sparse.lil_array(DENSE)),
    Graph(scipy.sparse.csr_matrix(DENSE)),
    Graph(scipy.sparse.csc_matrix(DENSE)),
    Graph(scipy.sparse.coo_matrix(DENSE)),
    Graph(scipy.sparse.bsr_matrix(DENSE)),
    Graph(scipy.sparse.dia_matrix(DENSE)),
    Graph(scipy.sparse.dok_matrix(DENSE)),
    Graph(scipy.sparse.lil_matrix(DENSE)),
]
n: int = graphs[0].get_num_nodes()
directed: bool = others[0].get_is_directed()
g = graphs[0]

path = pathlib.Path("g.txt")
g.save_to_file(path)
g.save_to_file(str(path))
g.save_to_file(os.fsencode(path))
g.load_from_file(path)
g.load_from_file(bytearray(os.fsencode(path)))
from_files = [Graph(path), Graph(str(path)), Graph(filename=os.fsencode(path))]
g.print()

distances, parents = g.bfs(0)
first: int = distances[0] + parents[0]
g.bfs(np.int32(1))
g.bfs(np.uint8(2))
g.bfs(True)
g.bfs(start=0)

Graph(3)  # refused
Graph(None)  # refused
Graph(1.5)  # refused
Graph(["01", "10"])  # refused
Graph(iter(LISTS))  # refused
Graph({0: [0]})  # refused
Graph(filename=3)  # refused
g.bfs(1.5)  # refused
g.bfs("0")  # refused
g.bfs(None)  # refused
g.load_from_file(5)  # refused
g.save_to_file(None)  # refused
g.get_num_nodes(0)  # refused
