# Child process that measures the peak memory of one quenlith construction.
# C++ allocations escape tracemalloc, so it reads the kernel's high-water mark
# of its own resident set, reset just before the construction.
import ctypes
import gc
import json
import re
import sys

import quenlith

from bench.inputs import Case, matrix_array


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
    source, *rest = argv
    if source == "file":
        (path,) = rest
        peak = measure(lambda: quenlith.Graph(path))
    else:
        n, density = rest
        matrix = matrix_array(Case(int(n), float(density))).tolist()
        peak = measure(lambda: quenlith.Graph(matrix))
    json.dump({"peak_bytes": peak}, sys.stdout)


if __name__ == "__main__":
    main(sys.argv[1:])
