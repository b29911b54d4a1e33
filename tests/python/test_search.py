# Breadth-first search from Python: what the binding adds to the engine's
# search (whose cases the engine suite holds): the start taken by position or
# keyword, the result as a tuple of two new lists of ints, and the range error
# translated to IndexError.
import pytest
from model import renumbered, search, successor_index

from quenlith import Graph
from support import UNREACHED

RANGE_ERROR = (IndexError, "Erreur dans bfs(): start doit être entre 0 et num_nodes - 1")

# name -> (matrix or None for Graph(), call, the result or the (exception, message) it raises)
CALLS = {
    "by position": ([[0, 1], [1, 0]], lambda graph: graph.bfs(1), ([1, 0], [1, -1])),
    "by keyword": ([[0, 1], [1, 0]], lambda graph: graph.bfs(start=0), ([0, 1], [-1, 0])),
    "unreached nodes": ([[0, 0], [0, 0]], lambda graph: graph.bfs(1), ([UNREACHED, 0], [-1, -1])),
    "default graph": (None, lambda graph: graph.bfs(0), RANGE_ERROR),
    "minus one": ([[0, 1], [1, 0]], lambda graph: graph.bfs(-1), RANGE_ERROR),
    "num_nodes": ([[0, 1], [1, 0]], lambda graph: graph.bfs(2), RANGE_ERROR),
    # The widest starts that convert reach the range check (wider ones are TypeError, in test_conversion.py).
    "32-bit minimum": ([[0]], lambda graph: graph.bfs(-(2**31)), RANGE_ERROR),
    "32-bit maximum": ([[0]], lambda graph: graph.bfs(2**31 - 1), RANGE_ERROR),
}


@pytest.mark.parametrize(("matrix", "call", "expected"), CALLS.values(), ids=CALLS.keys())
def test_search_call(matrix, call, expected):
    graph = Graph() if matrix is None else Graph(matrix)
    if isinstance(expected[0], type):
        error, message = expected
        with pytest.raises(error) as info:
            call(graph)
        assert type(info.value) is error and str(info.value) == message
        return
    result = call(graph)
    assert result == expected
    assert type(result) is tuple and all(type(part) is list for part in result)
    assert all(type(value) is int for part in result for value in part)
    # New lists each time: changing one leaves the next search alone.
    result[0].append(99)
    assert call(graph) == expected


def test_large_values_and_runs_of_parents_convert_exactly():
    # Beyond the interpreter's cached ints, where the binding shares one int
    # object among equal entries: distances up to 399 along a cycle, a run of
    # 200 children of node 350, and 50 nodes left unreached.
    n = 650
    matrix = [[0] * n for _ in range(n)]
    for i in range(399):
        matrix[i][i + 1] = 1
    matrix[399][0] = 1
    for child in range(400, 600):
        matrix[350][child] = 1
    for i in range(600, n - 1):
        matrix[i][i + 1] = 1
    distances, parents = Graph(matrix).bfs(0)
    assert (distances, parents) == search(*renumbered(*successor_index(matrix))[:2], 0)
    assert parents[400:600] == [350] * 200 and distances[600:] == [UNREACHED] * 50
