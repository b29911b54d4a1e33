# Child process that measures the peak memory of one quenlith construction.
# C++ allocations escape tracemalloc, so it reads the kernel's high-water mark
# of its own resident set, reset just before the construction.
import ctypes
import gc
import json
import re
import sys

import quenlith
from bench.inputs import Case, matrix_array, sparse_csr

# The call probed -> its input, made from the case and the matrix file before the measure starts.
INPUTS = {
    "Graph(path)": lambda case, path: path,
    "Graph(m)": lambda case, path: matrix_array(case).tolist(),
    "Graph(a)": lambda case, path: matrix_array(case),
}
SPARSE_INPUTS = {"Graph(S)": lambda case, path: sparse_csr(case.n)}


def _high_water_bytes():
    with open("/proc/self/status") as status:
        return int(re.search(r"^VmHWM:\s+(\d+) kB", status.read(), re.M).group(1)) * 1024


def _reset_high_water():
    with open("/proc/self/clear_refs", "w") as clear_refs:
        clear_refs.write("5")


def measure(build):
    """Peak growth of the resident set while build() runs, the built graph included."""
    gc.collect()
    # Hands freed heap pages back to the kernel, or the construction could reuse
    # them without raising the resident set and look cheaper than it is.
    ctypes.CDLL(None).malloc_trim(0)
    _reset_high_water()
    before = _high_water_bytes()
    graph = build()
    peak = _high_water_bytes()
    del graph
    return peak - before


def main(argv):
    call, n, density, path = argv
    source = (INPUTS | SPARSE_INPUTS)[call](Case(int(n), None if density == "None" else float(density)), path)
    json.dump({"peak_bytes": measure(lambda: quenlith.Graph(source))}, sys.stdout)


if __name__ == "__main__":
    main(sys.argv[1:])
