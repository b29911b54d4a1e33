# Saves of graphs whose text is huge: one that cannot fit in the folder's file
# system fails at once with nothing written, and Ctrl-C ends a long one with
# KeyboardInterrupt instead of waiting for its end.
import selectors
import shutil
import signal
import subprocess
import sys
import time

import numpy as np
import pytest
import scipy.sparse as sp

from quenlith import Graph
from support import python_command, raises_exactly

# Its text, "0 " per cell, is 2 TB long.
HUGE_NODES = 10**6


@pytest.fixture(scope="module")
def huge_graph():
    return Graph(sp.csr_array((HUGE_NODES, HUGE_NODES), dtype=np.int32))


@pytest.mark.parametrize("old_file", [False, True], ids=["new file", "over a file"])
def test_a_save_that_cannot_fit_fails_before_writing(huge_graph, old_file, tmp_path):
    if shutil.disk_usage(tmp_path).free >= 2 * HUGE_NODES**2:
        pytest.skip("this file system has room for the whole text")
    target = tmp_path / "g.txt"
    if old_file:
        target.write_bytes(b"1\n5 ")
    with raises_exactly(RuntimeError, f"Cannot write file: {target}"):
        huge_graph.save_to_file(str(target))
    assert list(tmp_path.iterdir()) == ([target] if old_file else [])
    if old_file:
        assert target.read_bytes() == b"1\n5 "


@pytest.mark.skipif(sys.platform == "win32", reason="no /dev/null, and SIGINT cannot be sent to one process")
def test_ctrl_c_interrupts_a_long_save(tmp_path):
    # A suite started in the background (`&` in a script, nohup) hands its
    # children SIGINT ignored, and Python then sets no handler of its own for
    # it: the child sets Python's, as an interactive session has it.
    script = (
        "import signal\nsignal.signal(signal.SIGINT, signal.default_int_handler)\n"
        f"import quenlith, scipy.sparse\nn = {HUGE_NODES}\n"
        "graph = quenlith.Graph(scipy.sparse.csr_array((n, n), dtype='int32'))\n"
        "print('saving', flush=True)\n"
        "try:\n    graph.save_to_file('/dev/null')\n"
        "except KeyboardInterrupt:\n    print('interrupted', flush=True)\nelse:\n    print('saved', flush=True)\n"
    )
    # The answer is read as soon as it is printed, so that how long the child
    # then takes to exit (a sanitizer's leak check, say) does not count.
    with open(tmp_path / "stderr.txt", "w+") as errors:
        child = subprocess.Popen(python_command(script), stdout=subprocess.PIPE, stderr=errors, text=True)
        try:
            assert child.stdout.readline() == "saving\n"
            time.sleep(0.5)  # into the save, which takes many minutes to end by itself
            child.send_signal(signal.SIGINT)
            with selectors.DefaultSelector() as selector:
                selector.register(child.stdout, selectors.EVENT_READ)
                answered = selector.select(timeout=60)
            answer = child.stdout.readline() if answered else "no answer in 60 s"
        finally:
            child.kill()
            child.wait()
        errors.seek(0)
        assert answer == "interrupted\n", errors.read()
