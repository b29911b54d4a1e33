# Compares the working tree's build of quenlith with a git revision's, on the
# benchmark's sparse inputs and its dense arrays and lists. Each version is
# built into a folder of its own and timed by pyperf (bench/ab_timing.py:
# worker processes, calibrated loops), the two versions' runs taking turns
# (A B, then B A, ...) so that the machine's drift over minutes falls on both
# alike; pyperf's compare_to then says, case by case, whether the difference is
# significant.
import argparse
import io
import os
import shutil
import subprocess
import sys
import tarfile
import tempfile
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


def save_inputs(cases, quick):
    """Each case's input saved once under build/ab/inputs, for the runs' worker processes to load: a sparse
    matrix as .npz, a dense one as the array's .npy, which its :list form shares (see load_input)."""
    folder = AB_DIR / "inputs" / ("quick" if quick else "full")
    folder.mkdir(parents=True, exist_ok=True)
    paths = {}
    for case in cases:
        graph = case.partition(":")[0]
        dense = dense_case(graph)
        name = graph if dense else case
        paths[case] = folder / (name.replace(" ", "-").replace(":", "-") + (".npy" if dense else ".npz"))
        if paths[case].exists():
            continue
        matrix = case_input(name, quick)
        # Renamed into place once whole: runs side by side (the suite under each
        # Python) may save the same case while a worker loads it.
        with tempfile.NamedTemporaryFile(dir=folder, suffix=paths[case].suffix, delete=False) as partial:
            if dense:
                numpy.save(partial, matrix)
            else:
                scipy.sparse.save_npz(partial, matrix, compressed=False)
        os.replace(partial.name, paths[case])
    return paths


def load_input(case, path):
    """The input that save_inputs saved for the case: a dense case's lists are made here, before any timing."""
    path = Path(path)
    if path.suffix == ".npz":
        return scipy.sparse.load_npz(path)
    array = numpy.load(path)
    return array.tolist() if case.partition(":")[2] == "list" else array


def run_round(module_folder, paths, result, options):
    """One pyperf run of one version on every case, its values added to the version's result file."""
    command = [sys.executable, "-m", "bench.ab_timing", "--module", str(module_folder), "--append", str(result)]
    command += [f"--case={case}={path}" for case, path in paths.items()] + options
    subprocess.run(command, cwd=ROOT, check=True, stdout=subprocess.DEVNULL)


def compare(folders, labels, paths, rounds, options):
    """The two versions' pyperf runs, taking turns round by round (A B, then B A, ...); then pyperf's
    comparison, with its test of significance for each case."""
    AB_DIR.mkdir(parents=True, exist_ok=True)
    # A folder of this run's own: another run beside it would add its values to the same files.
    with tempfile.TemporaryDirectory(dir=AB_DIR, prefix="results-") as results:
        files = [Path(results) / f"{label}.json" for label in labels]
        for turn in range(rounds):
            for version in (0, 1) if turn % 2 == 0 else (1, 0):
                run_round(folders[version], paths, files[version], options)
        command = [sys.executable, "-m", "pyperf", "compare_to", "--verbose", str(files[0]), str(files[1])]
        return subprocess.run(command, cwd=ROOT, check=True, capture_output=True, text=True).stdout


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
    parser.add_argument("--rounds", type=int, default=5, help="pyperf runs of each version, taking turns")
    parser.add_argument("--processes", type=int, default=4, help="pyperf's worker processes in each run")
    parser.add_argument("--values", type=int, default=3, help="values each worker process records")
    parser.add_argument("--quick", action="store_true", help="the quick run's inputs")
    parser.add_argument("--modules", nargs=2, metavar="FOLDER", help="two folders holding built modules, not built")
    arguments = parser.parse_intermixed_args()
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
        folders = [Path(folder).resolve() for folder in arguments.modules]
    else:
        folders = (build_revision(arguments.revision), install(ROOT, AB_DIR / "working-tree"))
    paths = save_inputs(arguments.cases, arguments.quick)
    # The workers keep the whole environment (pyperf keeps only a few variables by default): both
    # versions run in the same one, and a sanitized build needs its LD_PRELOAD and options.
    options = ["--quiet", "--copy-env", f"--processes={arguments.processes}", f"--values={arguments.values}"]
    print(f"base: {arguments.revision} ({folders[0]}); change: the working tree ({folders[1]})", flush=True)
    print(compare(folders, ("base", "change"), paths, arguments.rounds, options), end="", flush=True)


if __name__ == "__main__":
    main()
