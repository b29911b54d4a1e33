# A Graph whose __init__ never ran: pybind11 has allocated its storage but
# built no record in it, so every method must refuse it with TypeError and
# leave the storage alone (no file read or written, no crash at deletion).
import copy

import pytest

from quenlith import Graph

NOT_INITIALISED = r"\.__init__\(\) was not called"


class Stateful(Graph):
    """copy.copy() builds its copy through cls.__new__ and never calls __init__."""

    def __getstate__(self):
        return {}

    def __setstate__(self, state):
        pass


class Cell:
    """A matrix cell whose __index__ runs `probe` first."""

    def __init__(self, probe):
        self.probe = probe

    def __index__(self):
        self.probe()
        return 1


def methods(folder):
    """(name, call) for every method, each call given the graph."""
    source = folder / "source.txt"
    source.write_bytes(b"2\n0 1\n1 0\n")
    return [
        ("get_num_nodes", lambda g: g.get_num_nodes()),
        ("get_is_directed", lambda g: g.get_is_directed()),
        ("load_from_file", lambda g: g.load_from_file(str(source))),
        ("save_to_file", lambda g: g.save_to_file(str(folder / "saved.txt"))),
        ("print", lambda g: g.print()),
        ("bfs", lambda g: g.bfs(0)),
    ]


NEVER_INITIALISED = {
    "Graph.__new__": lambda: Graph.__new__(Graph),
    "subclass __new__": lambda: Stateful.__new__(Stateful),
    "copy.copy of a subclass": lambda: copy.copy(Stateful([[0, 1], [1, 0]])),
}


@pytest.mark.parametrize("make", NEVER_INITIALISED.values(), ids=NEVER_INITIALISED.keys())
def test_every_method_refuses_an_instance_never_initialised(make, tmp_path):
    graph = make()
    for name, call in methods(tmp_path):
        with pytest.raises(TypeError, match=NOT_INITIALISED):
            call(graph)
    assert not (tmp_path / "saved.txt").exists()
    del graph


def test_methods_called_during_init_are_refused_and_init_completes(tmp_path):
    refused = []

    class Probing(Graph):
        def __init__(self):
            def probe():
                for name, call in methods(tmp_path):
                    with pytest.raises(TypeError, match=NOT_INITIALISED):
                        call(self)
                    refused.append(name)

            super().__init__([[0, Cell(probe)], [Cell(probe), 0]])

    graph = Probing()
    assert len(refused) == 2 * len(methods(tmp_path))
    assert graph.bfs(0) == ([0, 1], [-1, 0])
    assert not (tmp_path / "saved.txt").exists()


def test_an_initialised_copy_source_still_works():
    original = Stateful([[0, 1], [1, 0]])
    copy.copy(original)
    assert original.bfs(1) == ([1, 0], [1, -1])


def test_init_run_again_while_the_matrix_is_converted_is_refused():
    graph = Graph.__new__(Graph)

    def run_init_again():
        graph.__init__([[0, 1], [1, 0]])

    with pytest.raises(TypeError, match=r"__init__\(\) ran again while its matrix was being converted"):
        graph.__init__([[0, 0], [Cell(run_init_again), 0]])
    assert graph.bfs(0) == ([0, 1], [-1, 0])  # the record that the inner call attached
    graph = None  # dropping the last reference: pybind11 aborted here when two records had been attached
