# Graphs built from matrices, seen through what a user can read back: the
# node count, the directed flag and the saved matrix, which shows the
# topological renumbering of acyclic graphs and the identity on cyclic ones.
import pytest

from quenlith import Graph
from support import raises_exactly, saved_bytes

# matrix -> the file save_to_file writes, in the graph's final numbering.
BUILT = {
    "two-cycle kept": ([[0, 1], [1, 0]], b"2\n0 1 \n1 0 "),
    "path both ways kept": ([[0, 1, 0], [1, 0, 1], [0, 1, 0]], b"3\n0 1 0 \n1 0 1 \n0 1 0 "),
    "complete kept": ([[0, 2, 3], [4, 0, 5], [6, 7, 0]], b"3\n0 2 3 \n4 0 5 \n6 7 0 "),
    "arc 1->0 swapped": ([[0, 0], [5, 0]], b"2\n0 5 \n0 0 "),
    "self-loop": ([[5]], b"1\n5 "),
    "negative weight": ([[0, -3], [0, 0]], b"2\n0 -3 \n0 0 "),
    "chain reversed": ([[0, 0, 0], [5, 0, 0], [0, 7, 0]], b"3\n0 7 0 \n0 0 5 \n0 0 0 "),
    # Sources 0 and 3 become 0 and 1; old 2 becomes 2 and old 1 becomes 3.
    "queue order": (
        [[0, 4, 6, 0], [0, 0, 0, 0], [0, 0, 0, 0], [0, 9, 0, 0]],
        b"4\n0 0 6 4 \n0 0 0 9 \n0 0 0 0 \n0 0 0 0 ",
    ),
    "diamond already ordered": (
        [[0, 1, 1, 0], [0, 0, 0, 1], [0, 0, 0, 1], [0, 0, 0, 0]],
        b"4\n0 1 1 0 \n0 0 0 1 \n0 0 0 1 \n0 0 0 0 ",
    ),
    # Without the diagonal cell the two nodes would swap.
    "diagonal blocks renumbering": ([[0, 0], [2, 3]], b"2\n0 0 \n2 3 "),
    "one cycle blocks all": (
        [[0, 1, 0, 0], [1, 0, 0, 0], [0, 0, 0, 0], [0, 0, 1, 0]],
        b"4\n0 1 0 0 \n1 0 0 0 \n0 0 0 0 \n0 0 1 0 ",
    ),
    "no arcs": ([[0, 0, 0]] * 3, b"3\n0 0 0 \n0 0 0 \n0 0 0 "),
    "empty": ([], b"0\n"),
}


@pytest.mark.parametrize(("matrix", "expected"), BUILT.values(), ids=BUILT.keys())
def test_built_graph_saves_in_its_final_numbering(matrix, expected, tmp_path):
    graph = Graph(matrix)
    assert graph.get_num_nodes() == len(matrix)
    assert graph.get_is_directed() is False
    assert saved_bytes(graph, tmp_path) == expected


def test_empty_graph():
    graph = Graph()
    num_nodes = graph.get_num_nodes()
    assert type(num_nodes) is int and num_nodes == 0
    assert graph.get_is_directed() is False


def test_saving_leaves_the_graph_as_it_was(tmp_path):
    graph = Graph([[0, 0, 0], [5, 0, 0], [0, 7, 0]])
    first = saved_bytes(graph, tmp_path, "first.txt")
    assert saved_bytes(graph, tmp_path, "second.txt") == first
    assert graph.bfs(0) == ([0, 1, 2], [-1, 0, 1])


def test_graph_keeps_no_reference_to_the_matrix(tmp_path):
    matrix = [[0, 1], [1, 0]]
    graph = Graph(matrix)
    matrix[0][1] = 0
    matrix.append([0, 0])
    assert saved_bytes(graph, tmp_path) == b"2\n0 1 \n1 0 "


NOT_SQUARE = {
    "one empty row": [[]],
    "later row shorter": [[0, 1], [1]],
    "later row longer": [[0, 1], [1, 0, 0]],
    "one wide row": [[0, 1]],
    "narrow rows": [[0], [0]],
    "first row wrong": [[0], [1, 0]],
}


@pytest.mark.parametrize("matrix", NOT_SQUARE.values(), ids=NOT_SQUARE.keys())
def test_matrix_not_square(matrix):
    with raises_exactly(ValueError, "Adjacency matrix must be square"):
        Graph(matrix)
