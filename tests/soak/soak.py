"""Soak test: many rounds of construction, search, save, load and refused
input in one process, to show that neither the engine nor the bindings keep
memory per call. Resident memory is read after a warm-up and at the end; a
growth of 5 MB or more fails. Linux only (it reads /proc/self/statm).
"""

import os
import sys
import tempfile
import time
from pathlib import Path

import quenlith

ROUNDS = 100_000
WARM_UP = 20_000  # the allocators reach their high-water marks well before this
GROWTH_LIMIT = 5_000_000  # bytes
WEIGHTS = [-(2**31), 2**31 - 1, -1, 1, 7, -7]

# Inputs every load must refuse, each with the exception Python sees.
BAD_FILES = {
    "negative_count.txt": ("-1\n", ValueError),
    "count_too_large.txt": ("1000000\n0 0 0", ValueError),
    "truncated.txt": ("3\n0 1 0\n1 0", ValueError),
    "not_an_integer.txt": ("2\n0 x\n1 0", ValueError),
    "out_of_range.txt": ("2\n0 2147483648\n0 0", ValueError),
}
BAD_FILE_NAMES = sorted(BAD_FILES)
BAD_MATRICES = [([[0, 1], [1]], ValueError), ([[0, "x"], [1, 0]], TypeError), ([[0, 2**31], [0, 0]], TypeError)]


def resident_bytes():
    with open("/proc/self/statm") as statm:
        return int(statm.read().split()[1]) * os.sysconf("SC_PAGE_SIZE")


def matrix_for(round_number):
    """A different small matrix each round: cyclic or not, extreme weights, self-loops."""
    n = round_number % 25
    matrix = [[0] * n for _ in range(n)]
    for k in range(3 * n):
        source, target = (k * 7 + round_number) % n, (k * 11 + 3 * round_number) % n
        if round_number % 2 and source >= target:
            continue  # every other round is acyclic, in a numbering it must change
        matrix[n - 1 - source][n - 1 - target] = WEIGHTS[(k + round_number) % len(WEIGHTS)]
    return matrix


def expect_refusal(action, exception):
    try:
        action()
    except exception:
        return
    raise AssertionError(f"{action} was not refused with {exception.__name__}")


def one_round(round_number, folder):
    matrix = matrix_for(round_number)
    graph = quenlith.Graph(matrix)
    n = graph.get_num_nodes()
    if n:
        graph.bfs(round_number % n)
    expect_refusal(lambda: graph.bfs(n), IndexError)

    saved = str(folder / "saved.txt")
    graph.save_to_file(saved)
    assert quenlith.Graph(saved).get_num_nodes() == n
    graph.load_from_file(saved)

    name = BAD_FILE_NAMES[round_number % len(BAD_FILE_NAMES)]
    expect_refusal(lambda: graph.load_from_file(str(folder / name)), BAD_FILES[name][1])
    expect_refusal(lambda: graph.load_from_file(str(folder / "missing.txt")), RuntimeError)
    expect_refusal(lambda: graph.load_from_file(str(folder)), RuntimeError)
    expect_refusal(lambda: quenlith.Graph(str(folder / "nul\0name.txt")), ValueError)
    bad_matrix, exception = BAD_MATRICES[round_number % len(BAD_MATRICES)]
    expect_refusal(lambda: quenlith.Graph(bad_matrix), exception)
    assert graph.get_num_nodes() == n


def main():
    # tmpfs when there is one: the soak is about memory, and a disk journal
    # flushing every rewritten file would dominate its time.
    scratch = "/dev/shm" if os.path.isdir("/dev/shm") else None
    with tempfile.TemporaryDirectory(prefix="quenlith-soak-", dir=scratch) as name:
        folder = Path(name)
        for file_name, (text, _) in BAD_FILES.items():
            (folder / file_name).write_text(text)
        started = time.perf_counter()
        for round_number in range(WARM_UP):
            one_round(round_number, folder)
        after_warm_up = resident_bytes()
        for round_number in range(WARM_UP, ROUNDS):
            one_round(round_number, folder)
        at_end = resident_bytes()
        seconds = time.perf_counter() - started

    growth = at_end - after_warm_up
    print(f"{ROUNDS} rounds in {seconds:.1f} s ({ROUNDS / seconds:.0f} rounds/s)")
    print(f"resident memory after {WARM_UP} warm-up rounds: {after_warm_up / 1e6:.2f} MB")
    print(f"resident memory at the end: {at_end / 1e6:.2f} MB (growth {growth / 1e6:+.3f} MB)")
    if growth >= GROWTH_LIMIT:
        print(f"FAILED: resident memory grew by {growth / 1e6:.2f} MB, the limit is 5 MB", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
