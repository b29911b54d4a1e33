# Matrix text files from Python: the file-name constructor, load_from_file and
# save_to_file with the names they take, and each kind of failure as the
# exception it becomes, after which a loaded graph must be exactly what it was
# and no file may have been created. The layouts, every invalid file and each
# failure to open, read or write a file (a missing folder, a full device) are
# the engine suite's.
import os

import pytest

from quenlith import Graph
from support import observe, raises_exactly, saved_bytes, text_file_bytes

TWO_CYCLE = [[0, 1], [1, 0]]
CHAIN = [[0, 0, 0], [5, 0, 0], [0, 7, 0]]


@pytest.fixture
def matrix_file(tmp_path):
    """Writes the bytes given to a file in tmp_path and returns its path as str."""

    def write(content, name="g.txt"):
        path = tmp_path / name
        path.write_bytes(content)
        return str(path)

    return write


FILENAME_FORMS = {
    "str": str,
    "bytes": os.fsencode,
    "bytearray": lambda name: bytearray(os.fsencode(name)),
}


@pytest.mark.parametrize("form", FILENAME_FORMS.values(), ids=FILENAME_FORMS.keys())
def test_every_member_takes_str_bytes_and_bytearray(form, matrix_file, tmp_path):
    name = matrix_file(b"2\n0 1\n1 0\n")
    expected = observe(Graph(TWO_CYCLE), tmp_path)
    assert observe(Graph(form(name)), tmp_path) == expected
    assert observe(Graph(filename=form(name)), tmp_path) == expected
    loaded = Graph(CHAIN)
    loaded.load_from_file(filename=form(name))
    assert observe(loaded, tmp_path) == expected
    target = tmp_path / "out.txt"
    Graph(TWO_CYCLE).save_to_file(filename=form(str(target)))
    assert text_file_bytes(target) == b"2\n0 1 \n1 0 "


def test_loaded_file_is_renumbered_like_a_matrix(matrix_file, tmp_path):
    graph = Graph(matrix_file(b"3\n0 0 0\n-7 0 0\n0 7 2\n"))
    assert observe(graph, tmp_path) == observe(Graph([[0, 0, 0], [-7, 0, 0], [0, 7, 2]]), tmp_path)


def test_count_zero_gives_the_empty_graph(matrix_file, tmp_path):
    graph = Graph(matrix_file(b"0"))
    assert graph.get_num_nodes() == 0
    assert saved_bytes(graph, tmp_path) == b"0\n"


def test_load_replaces_the_graph(matrix_file, tmp_path):
    small = matrix_file(b"2\n0 0\n5 0", "small.txt")
    large = matrix_file(b"4\n0 1 0 0\n1 0 0 0\n0 0 0 0\n0 0 1 0", "large.txt")
    graph = Graph(CHAIN)
    graph.load_from_file(large)
    assert observe(graph, tmp_path) == observe(Graph(large), tmp_path)
    graph.load_from_file(small)
    assert observe(graph, tmp_path) == observe(Graph(small), tmp_path)
    assert saved_bytes(graph, tmp_path) == b"2\n0 5 \n0 0 "


def test_save_then_load_keeps_the_numbering(tmp_path):
    graph = Graph([[0, 4, 6, 0], [0, 0, 0, 0], [0, 0, 0, 0], [0, 9, 0, 0]])
    first = saved_bytes(graph, tmp_path, "first.txt")
    again = Graph(str(tmp_path / "first.txt"))
    assert saved_bytes(again, tmp_path, "second.txt") == first
    assert again.bfs(1) == graph.bfs(1)


def test_save_replaces_a_longer_file(matrix_file, tmp_path):
    name = matrix_file(b"x" * 1000)
    Graph([[5]]).save_to_file(name)
    assert text_file_bytes(tmp_path / "g.txt") == b"1\n5 "


def test_non_ascii_file_names(tmp_path):
    path = tmp_path / "graphe-é-ñ-中.txt"
    Graph(TWO_CYCLE).save_to_file(str(path))
    assert os.listdir(os.fsencode(tmp_path)) == ["graphe-é-ñ-中.txt".encode()]
    assert Graph(str(path)).bfs(1) == ([1, 0], [1, -1])
    assert Graph(os.fsencode(path)).bfs(1) == ([1, 0], [1, -1])


def test_missing_file_yields_no_object(tmp_path):
    name = str(tmp_path / "missing.txt")
    graph = None
    with raises_exactly(RuntimeError, f"Cannot open file: {name}"):
        graph = Graph(name)
    assert graph is None


def failed_load_cases(folder):
    """(file name, exception type, exact message) for loads that must fail: one
    of each exception the engine's failures become (the engine suite holds every
    invalid file and its message)."""
    invalid = folder / "invalid.txt"
    invalid.write_bytes(b"2\n0 1 x 0")
    negative = folder / "negative.txt"
    negative.write_bytes(b"-1\n")
    directory = folder / "a-directory"
    directory.mkdir()
    missing = folder / "missing.txt"
    return [
        (str(invalid), ValueError, f'Invalid matrix file "{invalid}": cell (row 1, column 0) is "x", not an integer'),
        (str(negative), ValueError, "vector too long"),
        (str(directory), RuntimeError, f"Cannot read file: {directory}"),
        (str(missing), RuntimeError, f"Cannot open file: {missing}"),
        (str(folder / "a") + "\0b", ValueError, "File name contains a NUL character"),
        (os.fsencode(folder / "a") + b"\0b", ValueError, "File name contains a NUL character"),
    ]


@pytest.mark.parametrize("matrix", [None, [], TWO_CYCLE, CHAIN], ids=["default", "empty", "cycle", "chain"])
def test_failed_load_leaves_the_graph_as_it_was(matrix, tmp_path):
    graph = Graph() if matrix is None else Graph(matrix)
    before = observe(graph, tmp_path)
    for name, error, message in failed_load_cases(tmp_path):
        with raises_exactly(error, message):
            graph.load_from_file(name)
        assert observe(graph, tmp_path) == before


def test_failed_construction_from_a_file(tmp_path):
    for name, error, message in failed_load_cases(tmp_path):
        with raises_exactly(error, message):
            Graph(name)


@pytest.mark.parametrize("name", ["a\0b", b"a\0b", bytearray(b"a\0b")], ids=["str", "bytes", "bytearray"])
def test_nul_in_a_name_creates_no_file(name, tmp_path, monkeypatch):
    monkeypatch.chdir(tmp_path)
    graph = Graph(TWO_CYCLE)
    for attempt in (lambda: Graph(name), lambda: graph.load_from_file(name), lambda: graph.save_to_file(name)):
        with raises_exactly(ValueError, "File name contains a NUL character"):
            attempt()
    assert list(tmp_path.iterdir()) == []
    assert graph.bfs(1) == ([1, 0], [1, -1])
