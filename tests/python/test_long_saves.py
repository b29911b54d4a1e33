# A save of a graph whose text is huge, as Python meets it: Ctrl-C ends it
# with KeyboardInterrupt instead of waiting for its end. That a save which
# cannot fit fails at once with nothing written is the engine suite's
# (matrix_file_save_limits_test.cpp).
import selectors
import signal
import subprocess
import sys
import time

import pytest

from support import python_command

# Its text, "0 " per cell, is 2 TB long.
HUGE_NODES = 10**6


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
