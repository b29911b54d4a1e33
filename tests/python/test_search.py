# Breadth-first search from Python: distances and parents as a tuple of two
# lists in the graph's final numbering, and the range error for bad starts.
import pytest
from model import renumbered, search, successor_index

from quenlith import Graph
from support import UNREACHED, raises_exactly

DIAMOND = [[0, 1, 1, 0], [0, 0, 0, 1], [0, 0, 0, 1], [0, 0, 0, 0]]

SEARCHES = {
    "single node": ([[0]], 0, ([0], [-1])),
    "two-cycle from 0": ([[0, 1], [1, 0]], 0, ([0, 1], [-1, 0])),
    "two-cycle from 1": ([[0, 1], [1, 0]], 1, ([1, 0], [1, -1])),
    "path from 0": ([[0, 1, 0], [1, 0, 1], [0, 1, 0]], 0, ([0, 1, 2], [-1, 0, 1])),
    "path from 1": ([[0, 1, 0], [1, 0, 1], [0, 1, 0]], 1, ([1, 0, 1], [1, -1, 1])),
    # Node 3 takes parent 1, which leaves the queue before 2.
    "diamond from 0": (DIAMOND, 0, ([0, 1, 1, 2], [-1, 0, 0, 1])),
    "diamond from sink": (DIAMOND, 3, ([UNREACHED] * 3 + [0], [-1] * 4)),
    "weights ignored": (
        [[0, 100, 1, 0], [0, 0, 0, 1], [0, 0, 0, 1], [0, 0, 0, 0]],
        0,
        ([0, 1, 1, 2], [-1, 0, 0, 1]),
    ),
    # Renumbered: node 0 is what was matrix row 2.
    "reversed chain": ([[0, 0, 0], [5, 0, 0], [0, 7, 0]], 0, ([0, 1, 2], [-1, 0, 1])),
    "arc 1->0 swapped": ([[0, 0], [7, 0]], 0, ([0, 1], [-1, 0])),
    "self-loop at start": ([[3, 1], [0, 0]], 0, ([0, 1], [-1, 0])),
    # Sources 0 and 3 become 0 and 1; old 1 becomes 3, reached from both.
    "renumbered sources": (
        [[0, 4, 6, 0], [0] * 4, [0] * 4, [0, 9, 0, 0]],
        1,
        ([UNREACHED, 0, UNREACHED, 1], [-1, -1, -1, 1]),
    ),
}


@pytest.mark.parametrize(("matrix", "start", "expected"), SEARCHES.values(), ids=SEARCHES.keys())
def test_search(matrix, start, expected):
    assert Graph(matrix).bfs(start) == expected


def test_result_is_a_tuple_of_two_new_lists():
    graph = Graph([[0, 1], [1, 0]])
    result = graph.bfs(start=0)
    assert type(result) is tuple and len(result) == 2
    assert all(type(part) is list for part in result)
    assert all(type(value) is int for part in result for value in part)
    result[0].append(99)
    assert graph.bfs(0) == ([0, 1], [-1, 0])


def test_large_values_and_runs_of_parents_convert_exactly():
    # Beyond the interpreter's cached ints: distances up to 399 along a cycle,
    # a run of 200 children of node 350, and 50 nodes left unreached.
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


OUT_OF_RANGE = {
    "default graph": (None, 0),
    "empty matrix": ([], 0),
    "minus one": ([[0, 1], [1, 0]], -1),
    "num_nodes": ([[0, 1], [1, 0]], 2),
    "32-bit minimum": ([[0]], -(2**31)),
    "32-bit maximum": ([[0]], 2**31 - 1),
}


@pytest.mark.parametrize(("matrix", "start"), OUT_OF_RANGE.values(), ids=OUT_OF_RANGE.keys())
def test_start_outside_the_graph(matrix, start):
    graph = Graph() if matrix is None else Graph(matrix)
    with raises_exactly(IndexError, "Erreur dans bfs(): start doit être entre 0 et num_nodes - 1"):
        graph.bfs(start)
