# Graph.print writes the eight arrays to the process's standard output through
# the C++ stream, bypassing sys.stdout and never flushing; so it is observed
# from a child process, whose buffered output arrives when it exits.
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


# The engine suite holds the dump's cases; from Python, that each kind of
# graph reaches it, all dumped by one child in this order.
DUMPS = {
    "default": (None, dump(*[[]] * 8)),
    "two-cycle": ([[0, 1], [1, 0]], dump([0, 1, 2], [1, 0], [1, 1], [0, 1, 2], [1, 0], [1, 1], [1, 1], [1, 1])),
    "renumbered negative arc": ([[0, 0], [-5, 0]], dump([0, 1, 1], [1], [-5], [0, 0, 1], [0], [-5], [0, 1], [1, 0])),
}


def test_dump_text():
    graphs = ", ".join("Graph()" if matrix is None else f"Graph({matrix!r})" for matrix, _ in DUMPS.values())
    child = run_graph_script(None, f"for each in ({graphs}):\n    assert each.print() is None\n")
    assert output_text(child.stdout) == "".join(text for _, text in DUMPS.values())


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
