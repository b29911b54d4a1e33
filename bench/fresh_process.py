# Child process that times quenlith's builds of one graph in a process of
# their own, as a program that builds one graph meets them. The first build
# writes pages new to the process, which the kernel zeroes (and, where the
# library's advice gets them, finds huge pages for) on top of the build's own
# work; the builds after it may reuse the memory freed by the one before.
# With "off" the process's huge pages are turned off before any build.
# Prints the first build's wall and system time and the later builds' times.
import gc
import json
import resource
import sys
import time

import scipy.sparse

from bench import huge_pages


def _build(quenlith, csr):
    """One timed build, its system time, and the graph freed after it."""
    gc.collect()
    gc.disable()
    try:
        before = resource.getrusage(resource.RUSAGE_SELF).ru_stime
        start = time.perf_counter()
        graph = quenlith.Graph(csr)
        seconds = time.perf_counter() - start
        system = resource.getrusage(resource.RUSAGE_SELF).ru_stime - before
    finally:
        gc.enable()
    del graph
    return seconds, system


def main(argv):
    path, pages, repeats = argv
    csr = scipy.sparse.load_npz(path)
    import quenlith

    if pages == "off":
        huge_pages.turn_off()
    first, system = _build(quenlith, csr)
    repeated = [_build(quenlith, csr)[0] for _ in range(int(repeats))]
    json.dump({"first_s": first, "first_system_s": system, "repeated_s": repeated}, sys.stdout)


if __name__ == "__main__":
    main(sys.argv[1:])
