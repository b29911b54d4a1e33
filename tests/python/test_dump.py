# Graph.print writes the eight arrays to the process's standard output through
# the C++ stream, bypassing sys.stdout and never flushing; so it is observed
# from a child process, whose buffered output arrives when it exits.
import pytest

from support import DUMP_LABELS, output_text, run_python


def dump(*arrays):
    """The expected text: each header line, then the values each followed by a space."""
    assert len(arrays) == len(DUMP_LABELS)
    return "".join(
        f"{header} :\n" + "".join(f"{v} " for v in values) + "\n" for header, values in zip(DUMP_LABELS, arrays)
    )


def run_graph_script(matrix, body):
    """Runs body in a child with `graph` built from matrix (None: Graph())."""
    build = "Graph()" if matrix is None else f"Graph({matrix!r})"
    script = f"import contextlib, io, sys\nfrom quenlith import Graph\ngraph = {build}\n{body}"
    child = run_python(script)
    assert child.returncode == 0, child.stderr.decode()
    return child


DUMPS = {
    "default": (None, dump(*[[]] * 8)),
    "empty matrix": ([], dump([0], [], [], [0], [], [], [], [])),
    "two-cycle": ([[0, 1], [1, 0]], dump([0, 1, 2], [1, 0], [1, 1], [0, 1, 2], [1, 0], [1, 1], [1, 1], [1, 1])),
    "renumbered arc": ([[0, 0], [5, 0]], dump([0, 1, 1], [1], [5], [0, 0, 1], [0], [5], [0, 1], [1, 0])),
    "negative weight": ([[0, -3], [0, 0]], dump([0, 1, 1], [1], [-3], [0, 0, 1], [0], [-3], [0, 1], [1, 0])),
    # Predecessor blocks list their sources in decreasing order.
    "complete": (
        [[0, 2, 3], [4, 0, 5], [6, 7, 0]],
        dump(
            [0, 2, 4, 6],
            [1, 2, 0, 2, 0, 1],
            [2, 3, 4, 5, 6, 7],
            [0, 2, 4, 6],
            [2, 1, 2, 0, 1, 0],
            [6, 4, 7, 2, 5, 3],
            [2, 2, 2],
            [2, 2, 2],
        ),
    ),
    # After renumbering, the block of node 0 lists target 3 before target 2.
    "unsorted block": (
        [[0, 4, 6, 0], [0, 0, 0, 0], [0, 0, 0, 0], [0, 9, 0, 0]],
        dump([0, 2, 3, 3, 3], [3, 2, 3], [4, 6, 9], [0, 0, 0, 1, 3], [0, 1, 0], [6, 9, 4], [0, 0, 1, 2], [2, 1, 0, 0]),
    ),
}


@pytest.mark.parametrize(("matrix", "expected"), DUMPS.values(), ids=DUMPS.keys())
def test_dump_text(matrix, expected):
    child = run_graph_script(matrix, "assert graph.print() is None\n")
    assert output_text(child.stdout) == expected


def test_dump_bypasses_sys_stdout_and_is_not_flushed():
    body = (
        "with contextlib.redirect_stdout(io.StringIO()) as captured:\n"
        "    graph.print()\n"
        "    graph.print()\n"
        "sys.stderr.write(repr(captured.getvalue()))\n"
        "print('from python', flush=True)\n"
    )
    child = run_graph_script([[0, 1], [1, 0]], body)
    assert child.stderr.decode() == "''"
    once = DUMPS["two-cycle"][1]
    assert output_text(child.stdout) == "from python\n" + once + once
