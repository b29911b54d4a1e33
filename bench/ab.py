# Compares the working tree's build of quenlith with a git revision's, on the
# benchmark's sparse inputs and its dense arrays and lists. Each version is built into a folder of its own and
# loaded by a long-lived process of its own, and the two processes take turns
# on the same input (A B, then B A, ...): the machine's drift over minutes
# falls on both alike, where separate runs of one version and then the other
# varied by 20% and more on a shared machine.
import argparse
import gc
import io
import os
import shutil
import statistics
import subprocess
import sys
import tarfile
import time
from pathlib import Path

import numpy
import scipy.sparse

from bench import inputs

ROOT = Path(__file__).resolve().parent.parent
AB_DIR = ROOT / "build" / "ab"
DEFAULT_CASES = ("random DAG", "grid DAG", "1000000")


# Formats a case may name after a colon ("random DAG:csc"); CSR when it names none. A dense case
# ("3000 10%") is a numpy int32 array, or with ":list" the same matrix as lists of ints.
FORMATS = ("csr", "csc", "coo")
DENSE_FORMS = ("array", "list")


def dense_case(graph):
    """The bench's dense matrix that a name such as "3000 10%" names (n, then the arc density), or None."""
    n, _, density = graph.partition(" ")
    if n.isdigit() and density.endswith("%") and density[:-1].isdigit():
        return inputs.Case(int(n), int(density[:-1]) / 100)
    return None


def is_case(case):
    """Whether the bench has that input: a shape ("random DAG", "grid DAG", "Kronecker") or a node count, and a
    format if any; or a dense matrix, and a form if any."""
    graph, _, form = case.partition(":")
    if dense_case(graph):
        return form in ("", *DENSE_FORMS)
    return (graph.isdigit() or graph in inputs.SHAPES) and form in ("", *FORMATS)


def case_input(case, quick):
    """The bench's input for the case; a COO one holds its entries in a shuffled order, as one made from an
    edge list does (scipy's own conversion to COO would list them row by row)."""
    graph, _, form = case.partition(":")
    dense = dense_case(graph)
    if dense:
        array = inputs.matrix_array(dense)
        return array.tolist() if form == "list" else array
    csr = inputs.sparse_csr(int(graph)) if graph.isdigit() else inputs.shape_csr(graph, quick)
    if form != "coo":
        return csr.asformat(form or "csr")
    coo = csr.tocoo()
    order = numpy.random.default_rng(inputs.SEED).permutation(coo.nnz)
    return scipy.sparse.coo_array((coo.data[order], (coo.row[order], coo.col[order])), shape=coo.shape)


def install(source, folder):
    """Builds `source` into folder/module, keeping its build tree in folder/build between runs."""
    module = folder / "module"
    shutil.rmtree(module, ignore_errors=True)  # pip --target leaves a module already there in place
    command = [sys.executable, "-m", "pip", "--disable-pip-version-check", "install", "--quiet", "--no-deps"]
    command += ["--no-build-isolation", "--target", str(module), "-C", f"build-dir={folder / 'build'}", str(source)]
    # Ninja, not a make run's jobserver, sets the build's parallelism.
    subprocess.run(command, check=True, env={**os.environ, "MAKEFLAGS": ""})
    return module


def build_revision(revision):
    """The revision's module, built from its files alone; a folder per commit, so that a build tree is never
    reused for other sources (their files would carry older times, and Ninja would keep stale objects)."""
    commit = subprocess.run(
        ["git", "-C", str(ROOT), "rev-parse", "--verify", f"{revision}^{{commit}}"],
        check=True,
        capture_output=True,
        text=True,
    ).stdout.strip()
    folder = AB_DIR / commit
    source = folder / "source"
    if not source.is_dir():
        archive = subprocess.run(["git", "-C", str(ROOT), "archive", commit], check=True, capture_output=True).stdout
        unpacking = folder / "unpacking"  # renamed once whole, so that an interrupted run starts it again
        shutil.rmtree(unpacking, ignore_errors=True)
        with tarfile.open(fileobj=io.BytesIO(archive)) as tar:
            tar.extractall(unpacking, filter="data")
        unpacking.rename(source)
    return install(source, folder)


def worker(module_folder, quick):
    """One version's process: loads quenlith from its folder, then answers the driver's lines: `case NAME` makes
    that input, `build` times one construction from it."""
    sys.path.insert(0, module_folder)
    import quenlith

    if Path(quenlith.__file__).parent != Path(module_folder):
        raise SystemExit(f"loaded {quenlith.__file__}, not the module in {module_folder}")
    matrix = None
    for line in sys.stdin:
        command, _, argument = line.rstrip("\n").partition(" ")
        if command == "case":
            matrix = case_input(argument, quick)
            print("ready", flush=True)
        elif command == "build":
            start = time.perf_counter()
            graph = quenlith.Graph(matrix)
            elapsed = time.perf_counter() - start
            del graph
            gc.collect()
            print(elapsed, flush=True)


class Version:
    def __init__(self, label, module_folder, quick):
        self.label = label
        command = [sys.executable, "-m", "bench.ab", "--worker", str(module_folder)] + (["--quick"] if quick else [])
        self.process = subprocess.Popen(command, cwd=ROOT, stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True)

    def ask(self, line):
        self.process.stdin.write(line + "\n")
        self.process.stdin.flush()
        answer = self.process.stdout.readline()
        if not answer:
            raise SystemExit(f"the {self.label} process stopped")
        return answer.strip()

    def close(self):
        self.process.stdin.close()
        self.process.wait()


def compare(base, change, case, rounds):
    """Alternates the two versions' builds on one input; returns the line that reports them."""
    for version in (base, change):
        version.ask(f"case {case}")
    times = {base: [], change: []}
    for turn in range(rounds):
        for version in (base, change) if turn % 2 == 0 else (change, base):
            times[version].append(float(version.ask("build")))
    ratios = [b / a for a, b in zip(times[base], times[change])]
    faster = sum(ratio < 1 for ratio in ratios)
    return (
        f"{case}: {base.label} {statistics.median(times[base]) * 1e3:.1f} ms, "
        f"{change.label} {statistics.median(times[change]) * 1e3:.1f} ms (medians of {rounds}); "
        f"{change.label} ÷ {base.label} each round, median {statistics.median(ratios):.3f}, "
        f"below 1 in {faster} of {rounds}"
    )


def main():
    parser = argparse.ArgumentParser(
        description="Alternates builds of a git revision's quenlith and the working tree's."
    )
    parser.add_argument("revision", nargs="?", help="the git revision to compare with, such as HEAD")
    parser.add_argument(
        "cases",
        nargs="*",
        default=DEFAULT_CASES,
        help="node counts or shapes of the bench, each with :csc or :coo for that format, or dense matrices such "
        'as "3000 10%%", with :list for lists',
    )
    parser.add_argument("--rounds", type=int, default=12)
    parser.add_argument("--quick", action="store_true", help="the quick run's inputs")
    parser.add_argument("--modules", nargs=2, metavar="FOLDER", help="two folders holding built modules, not built")
    parser.add_argument("--worker", help=argparse.SUPPRESS)
    arguments = parser.parse_intermixed_args()
    if arguments.worker:
        return worker(arguments.worker, arguments.quick)
    if arguments.revision is None:
        parser.error("the revision to compare with is required")
    for case in arguments.cases:
        if not is_case(case):
            shapes = ", ".join(inputs.SHAPES)
            parser.error(
                f"unknown case {case!r}: a node count or one of {shapes}, then :csc or :coo if not CSR; "
                'or a dense "N P%", then :list for lists'
            )
    if arguments.modules:
        folders = arguments.modules
    else:
        folders = (build_revision(arguments.revision), install(ROOT, AB_DIR / "working-tree"))
    base = Version(arguments.revision, folders[0], arguments.quick)
    change = Version("working tree", folders[1], arguments.quick)
    try:
        for case in arguments.cases:
            print(compare(base, change, case, arguments.rounds), flush=True)
    finally:
        base.close()
        change.close()


if __name__ == "__main__":
    main()
