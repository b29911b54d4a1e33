# File names as path objects (os.PathLike of str or bytes): each call opens
# the same file and fails the same way as with the str or bytes the path
# stands for, and a path's own failure reaches the caller as os.fspath's.
import os
import pathlib

import pytest

from quenlith import Graph
from support import raises_exactly

TWO_CYCLE = [[0, 1], [1, 0]]
CHAIN = [[0, 0, 0], [5, 0, 0], [0, 7, 0]]


class PathObject:
    """A path object whose __fspath__ returns `result` (bytes, or what is no file name), or raises it."""

    def __init__(self, result):
        self.result = result

    def __fspath__(self):
        if isinstance(self.result, BaseException):
            raise self.result
        return self.result


# Each way of naming one file: as text, and as the path objects for it.
NAMINGS = {
    "pathlib.Path": pathlib.Path,
    "PurePath subclass of the platform": lambda name: pathlib.PurePath(name),
    "bytes path object": lambda name: PathObject(os.fsencode(name)),
}

# Each call that takes a file name, as a function of the name.
CALLS = {
    "Graph(filename)": lambda name: Graph(name),
    "load_from_file": lambda name: Graph(TWO_CYCLE).load_from_file(name),
    "save_to_file": lambda name: Graph(CHAIN).save_to_file(name),
}


def outcome(call, name):
    """What a call gives: the graph's search and file, or the exception's type and text."""
    try:
        graph = call(name)
    except Exception as error:  # noqa: BLE001 - the exception is the outcome compared
        return type(error), str(error)
    return graph.bfs(0) if isinstance(graph, Graph) else None


@pytest.mark.parametrize("naming", NAMINGS.values(), ids=NAMINGS.keys())
def test_a_path_reads_and_writes_the_file_its_text_names(naming, tmp_path):
    text = str(tmp_path / "g.txt")
    Graph(CHAIN).save_to_file(naming(text))
    assert Graph(naming(text)).bfs(0) == Graph(text).bfs(0) == ([0, 1, 2], [-1, 0, 1])
    reloaded = Graph(TWO_CYCLE)
    reloaded.load_from_file(naming(text))
    assert reloaded.bfs(0) == ([0, 1, 2], [-1, 0, 1])


@pytest.mark.parametrize("call", CALLS.values(), ids=CALLS.keys())
@pytest.mark.parametrize("naming", NAMINGS.values(), ids=NAMINGS.keys())
def test_a_path_fails_as_its_text_fails(naming, call, tmp_path):
    (tmp_path / "bad.txt").write_text("2\n0 x 0 0")
    texts = [
        str(tmp_path / "missing.txt") if call is not CALLS["save_to_file"] else str(tmp_path / "no-folder" / "g.txt"),
        str(tmp_path),  # a folder
        str(tmp_path / "bad.txt"),
    ]
    for text in texts:
        assert outcome(call, naming(text)) == outcome(call, text)


@pytest.mark.parametrize("call", CALLS.values(), ids=CALLS.keys())
def test_a_nul_in_a_path_is_refused_as_in_text(call):
    for name in ["g\0.txt", b"g\0.txt"]:
        with raises_exactly(ValueError, "File name contains a NUL character"):
            call(PathObject(name) if isinstance(name, bytes) else pathlib.PurePosixPath(name))


@pytest.mark.parametrize("call", CALLS.values(), ids=CALLS.keys())
def test_a_path_that_fails_gives_its_own_error(call):
    with raises_exactly(OSError, "the path is gone"):
        call(PathObject(OSError("the path is gone")))
    with pytest.raises(TypeError, match=r"__fspath__\(\) to return str or bytes, not int"):
        call(PathObject(42))


def test_a_path_that_builds_the_graph_while_converted_is_refused():
    graph = Graph.__new__(Graph)

    class Reentrant:
        def __fspath__(self):
            graph.__init__(TWO_CYCLE)
            return "g.txt"

    with raises_exactly(TypeError, "Graph.__init__() ran again while its file name was being converted"):
        graph.__init__(Reentrant())
    assert graph.bfs(0) == ([0, 1], [-1, 0])
