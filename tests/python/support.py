# Helpers shared by the Python tests: the user sees a graph's arrays only
# through bfs, saved files and the dump, so these turn a graph into those.
import contextlib
import ctypes
import os
import subprocess
import sys
import warnings

import pytest

UNREACHED = 2147483647

# The dump's sections, in order; each header line is the label and " :".
DUMP_LABELS = [
    "HeadSucc",
    "Succ",
    "WeightsSucc",
    "HeadPred",
    "Pred",
    "WeightsPred",
    "Demi degre Int",
    "Demi degre Ext",
]


class Index:
    """An integer-like object through __index__."""

    def __init__(self, value):
        self.value = value

    def __index__(self):
        return self.value


class RaisingIndex:
    """An object whose __index__ raises an exception of its own."""

    def __index__(self):
        raise OSError("no index here")


def parse_dumps(text):
    """The arrays of each graph dumped in `text`, checking the header lines."""
    lines = text.split("\n")
    assert lines.pop() == ""
    graphs = []
    for first in range(0, len(lines), 2 * len(DUMP_LABELS)):
        sections = lines[first : first + 2 * len(DUMP_LABELS)]
        assert sections[0::2] == [f"{label} :" for label in DUMP_LABELS]
        graphs.append(tuple(list(map(int, line.split())) for line in sections[1::2]))
    return graphs


def c_runtime():
    """The C library whose stdout std::cout writes through: the process's own, or on Windows the universal CRT."""
    return ctypes.CDLL("ucrtbase") if sys.platform == "win32" else ctypes.CDLL(None)


def output_text(data):
    """What a process wrote to its standard output, with the platform's line end (CR LF on Windows) read as "\n"."""
    return data.decode().replace(os.linesep, "\n")


def text_file_bytes(path):
    """A file's exact bytes, but for the platform's line end (CR LF on Windows) read as b"\\n"."""
    return path.read_bytes().replace(os.linesep.encode(), b"\n")


def saved_bytes(graph, folder, name="saved.txt"):
    """The exact bytes that save_to_file writes for the graph, line ends as text_file_bytes reads them."""
    path = folder / name
    graph.save_to_file(str(path))
    return text_file_bytes(path)


def observe(graph, folder):
    """Everything a user can read from a graph without a child process."""
    n = graph.get_num_nodes()
    searches = tuple(graph.bfs(start) for start in range(n))
    return n, searches, saved_bytes(graph, folder, "observed.txt")


@contextlib.contextmanager
def raises_exactly(exc_type, message):
    """The built-in exception itself (not a subclass) with exactly this text."""
    with pytest.raises(exc_type) as info:
        yield info
    assert type(info.value) is exc_type
    assert str(info.value) == message


def python_command(script, *args, interpreter=sys.executable):
    """The command that runs a script in a fresh, isolated interpreter.

    Isolated, since the environment changes what the child does (PYTHONUNBUFFERED
    flushes the dump early), but with the parent's PYTHONPATH in front of its path,
    so that the child imports the build under test, as the parent does."""
    carried = [folder for folder in os.environ.get("PYTHONPATH", "").split(os.pathsep) if folder]
    return [interpreter, "-I", "-c", f"import sys; sys.path[:0] = {carried!r}\n{script}", *args]


def run_python(script, *args, interpreter=sys.executable):
    """Runs a script in a fresh, isolated interpreter; returns the finished process."""
    return subprocess.run(
        python_command(script, *args, interpreter=interpreter),
        capture_output=True,
        check=False,
        timeout=60,
    )


def weights_refusal(dtype_name):
    """The TypeError message for a floating-point or complex matrix of that numpy dtype name."""
    return (
        f"{dtype_name} weights are not accepted: weights are 32-bit integers; "
        "convert with m.astype(numpy.int32), or (m != 0).astype(numpy.int32) for a pattern"
    )


def range_refusal(value, row, column):
    """The TypeError message for a weight outside the 32-bit range in cell (row, column) of an array input."""
    return (
        f"weight {value} in cell ({row}, {column}) is outside the 32-bit signed range -2147483648 to 2147483647: "
        "weights are 32-bit integers; scale them into that range first (m.astype(numpy.int32) would wrap them)"
    )


def quietly(make, *args):
    """make(*args) without numpy's PendingDeprecationWarning about numpy.matrix, which users still meet
    (csr_matrix.todense() returns one)."""
    with warnings.catch_warnings():
        warnings.simplefilter("ignore", PendingDeprecationWarning)
        return make(*args)
