# Files that are not what a matrix file usually is: a device without end, a
# pipe, a descriptor. Each load runs in a child process, so a reader that never
# stops fails the test by its time limit instead of stalling the whole suite.
import os
import subprocess
import sys

import pytest

from quenlith import Graph
from support import observe, python_command, run_python

pytestmark = pytest.mark.skipif(os.name != "posix", reason="needs POSIX devices and pipes")


def test_an_endless_device_is_refused_at_once():
    script = "import quenlith\ntry:\n    quenlith.Graph('/dev/zero')\nexcept ValueError as error:\n    print(error)"
    finished = run_python(script)
    assert finished.returncode == 0, finished.stderr
    shown = "\\x00" * 40 + "..."
    assert finished.stdout.decode() == f'Invalid matrix file "/dev/zero": the node count "{shown}" is not an integer\n'


def test_a_pipe_loads_like_the_file(tmp_path):
    text = b"3\n0 -7 0 \n2 0 3 \n0 4 5 "
    pipe = tmp_path / "pipe"
    os.mkfifo(pipe)
    # Another process writes: the load holds the interpreter lock while it waits.
    write = "import sys; open(sys.argv[1], 'wb').write(sys.argv[2].encode())"
    writer = subprocess.Popen([sys.executable, "-I", "-c", write, str(pipe), text.decode()])
    try:
        loaded = Graph(str(pipe))
    finally:
        writer.wait(timeout=60)
    (tmp_path / "graph.txt").write_bytes(text)
    assert observe(loaded, tmp_path) == observe(Graph(str(tmp_path / "graph.txt")), tmp_path)


# A name of the child's own descriptor is written through that descriptor, as
# print writes: a file it was redirected to keeps what came before and after.
# Replacing the file would leave it holding the matrix alone.
SAVE_BETWEEN_LOGS = """
import sys, quenlith
stream = sys.stdout if sys.argv[2] == "1" else sys.stderr
print("log 1", file=stream, flush=True)
quenlith.Graph([[0, 7], [0, 0]]).save_to_file(sys.argv[1])
print("log 2", file=stream, flush=True)
"""


@pytest.mark.skipif(not sys.platform.startswith("linux"), reason="procfs descriptor names are Linux's")
@pytest.mark.parametrize(
    "name, descriptor",
    [("/dev/stdout", 1), ("/dev/stderr", 2), ("/dev/fd/1", 1), ("/proc/self/fd/2", 2)],
)
def test_a_descriptor_name_is_written_through_the_descriptor(name, descriptor, tmp_path):
    output = tmp_path / "out.txt"
    with output.open("wb") as redirected:
        finished = subprocess.run(
            python_command(SAVE_BETWEEN_LOGS, name, str(descriptor)),
            stdout=redirected if descriptor == 1 else subprocess.DEVNULL,
            stderr=redirected if descriptor == 2 else subprocess.PIPE,
            timeout=60,
            check=False,
        )
    assert finished.returncode == 0, finished.stderr
    assert output.read_bytes() == b"log 1\n2\n0 7 \n0 0 log 2\n"
    assert os.listdir(tmp_path) == ["out.txt"]
