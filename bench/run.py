# Driver of the benchmark: makes each case's inputs once, times every library's
# workloads and every floor on them, probes quenlith's peak memory in child
# processes, then prints the tables and writes results.json, results.png and
# the figures in bench/README.md and the README.
import argparse
import dataclasses
import filecmp
import gc
import json
import statistics
import subprocess
import sys
import tempfile
import time
from collections.abc import Callable
from pathlib import Path

import numpy
import scipy.sparse

from bench import huge_pages, inputs, machine, memory_probe, plot, report
from bench.workloads import (
    FLOORS,
    LIBRARIES,
    MAX_PEER_ARCS,
    SEARCHES_THE_CSR,
    SHAPE_LIBRARIES,
    SHAPE_WORKLOADS,
    SMALLEST_ONLY,
    SPARSE_FLOORS,
    SPARSE_LIBRARIES,
    SPARSE_WORKLOADS,
    USES_GRAPH,
    WORKLOADS,
    SparseSubject,
    Subject,
    warm_arrays,
)

BENCH_DIR = Path(__file__).resolve().parent
REPETITIONS, QUICK_REPETITIONS = 5, 3
# The sparse graphs are large: 3 runs each, and one at the largest size, whose build alone takes seconds.
SPARSE_REPETITIONS, LARGEST_SPARSE_REPETITIONS = 3, 1
# The first touch of fresh pages varies widely from run to run: the shaped graphs' floor takes more runs.
SHAPE_FLOOR_REPETITIONS = 7
# quenlith's first builds: this many fresh processes with the machine's huge-page settings, as many with the
# process's huge pages turned off, taking turns; each builds the graph again this many times after its first.
FRESH_PROCESSES, FRESH_REPEATS = 5, 3
# A peer whose single run is predicted to take longer is not run at that size.
CAP_SECONDS = 60
SKIPPED = "skipped (too slow)"
TOO_LARGE = "skipped (over 5 GB)"


def time_runs(function, subject, repetitions, warmups=0):
    """Wall times of `repetitions` calls after `warmups` untimed ones, and the last call's result."""
    times, result = [], None
    for run in range(warmups + repetitions):
        result = None  # frees the previous run's graph before the next one starts
        gc.collect()
        gc.disable()  # as timeit does: a collection would land in one run's time at random
        try:
            start = time.perf_counter()
            result = function(subject)
            if run >= warmups:
                times.append(time.perf_counter() - start)
        finally:
            gc.enable()
    return times, result


class History:
    """Each library's last time per workload and density, to predict the next size's run."""

    def __init__(self, cap_seconds, growth_exponent=2):
        self.cap_seconds = cap_seconds
        self.growth_exponent = growth_exponent  # time grows with n to this power
        self.last = {}

    def record(self, workload, library, case, seconds):
        self.last[workload, library, case.density] = (case.n, seconds)

    def too_slow(self, workload, library, case):
        if library == "quenlith" or (workload, library, case.density) not in self.last:
            return False
        n, seconds = self.last[workload, library, case.density]
        # Cells and arcs both grow with n squared at a fixed density, arcs with n at a fixed degree.
        return seconds * (case.n / n) ** self.growth_exponent > self.cap_seconds


def search_problem(library, case, result, reference):
    """What is wrong with a search result, or None: distances must match quenlith's, parents be one step closer."""
    distances, parents = result
    if distances != reference:
        return f"{library} bfs at {case.label}: distances differ from quenlith's"
    for v, p in enumerate(parents):
        if p >= 0 and distances[p] + 1 != distances[v]:
            return f"{library} bfs at {case.label}: parent {p} of node {v} is not one step closer"
    return None


def _show(entry, outcome):
    label = inputs.Case(entry["n"], entry["density"]).label
    print(f"{label:>12}  {entry['workload']:<9} {entry['library']:<12} {outcome}", file=sys.stderr, flush=True)


def measured_entry(base, workload, library, times):
    """The timings entry of times measured elsewhere, as timed_entry makes it."""
    entry = dict(
        base, workload=workload, library=library, status="ok", median_s=statistics.median(times), times_s=times
    )
    entry["throughput"] = report.throughput(workload, entry)
    report.check_clock(entry, machine.clock_hz())
    _show(entry, f"{entry['median_s']:.4f} s" + ("" if entry["status"] == "ok" else f", {entry['status']}"))
    return entry


def timed_entry(function, subject, workload, library, base, repetitions, warmups=0):
    """The timings entry of one library or floor on one workload, and the last run's result."""
    times, result = time_runs(function, subject, repetitions, warmups)
    return measured_entry(base, workload, library, times), result


def skip(results, base, workload, library, status=SKIPPED):
    results["timings"].append(dict(base, workload=workload, library=library, median_s=None, status=status))
    _show(results["timings"][-1], SKIPPED)


def check_search(results, library, case, result, reference):
    """Notes a search result that disagrees with the first one of the case, quenlith's."""
    reference.setdefault("distances", result[0])
    problem = search_problem(library, case, result, reference["distances"])
    if problem:
        results["problems"].append(problem)


def time_library(library, subject, case, base, repetitions, history, results, reference):
    """Runs one library's workloads on one case, in order: construct comes before the workloads that use its graph."""
    no_graph = False
    for workload, functions in WORKLOADS.items():
        if library not in functions:
            continue
        too_large = base["arcs"] > MAX_PEER_ARCS.get(library, base["arcs"])
        if (no_graph and workload in USES_GRAPH) or too_large or history.too_slow(workload, library, case):
            no_graph |= workload == "construct"
            skip(results, base, workload, library, TOO_LARGE if too_large else SKIPPED)
            continue
        entry, result = timed_entry(functions[library], subject, workload, library, base, repetitions)
        results["timings"].append(entry)
        history.record(workload, library, case, entry["median_s"])
        if workload == "construct":
            subject.graph = result
        elif workload == "bfs":
            check_search(results, library, case, result, reference)
        elif library == "quenlith" and workload in ("array", "save"):
            # The graph built from the array, like the one built from the lists, saves the file loaded.
            if workload == "array":
                result.save_to_file(subject.out_path)
            if not filecmp.cmp(subject.path, subject.out_path, shallow=False):
                results["problems"].append(
                    f"quenlith {workload} at {case.label}: the saved file differs from the one loaded"
                )
        del result  # a peer's graph can take gigabytes: free it before the next workload runs


def peak_growth(call, case, path):
    """The peak growth of a child process's resident set while it makes the call on the case's input."""
    output = subprocess.run(
        [sys.executable, "-m", "bench.memory_probe", call, str(case.n), str(case.density), str(path)],
        cwd=BENCH_DIR.parent,
        check=True,
        capture_output=True,
        text=True,
    ).stdout
    return json.loads(output)["peak_bytes"]


def record_bytes(n, arcs):
    """The final record's arrays: both heads, the four arc arrays and both degree arrays."""
    return 4 * (2 * (n + 1) + 4 * arcs + 2 * n)


def probe_memory(case, path, arcs):
    return {
        "n": case.n,
        "density": case.density,
        "arcs": arcs,
        "record_bytes": record_bytes(case.n, arcs),
        "dense_bytes": 4 * case.n * case.n,
        "peak_bytes": {call: peak_growth(call, case, path) for call in memory_probe.INPUTS},
    }


def set_ratios(timings):
    """Each peer's time as a multiple of quenlith's, and quenlith's as a multiple of each floor's, on one case."""
    quenlith_times = {t["workload"]: t["median_s"] for t in timings if t["library"] == "quenlith"}
    first_times = {t["workload"]: t["median_s"] for t in timings if t.get("first")}
    for t in timings:
        if t["median_s"] is None or t["library"] == "quenlith" or t["workload"] not in quenlith_times:
            continue
        if t.get("first"):
            t["first_to_repeated"] = t["median_s"] / quenlith_times[t["workload"]]
        elif t.get("fresh"):
            # Fresh pages are the limit of a first build: a repeated build may reuse warm memory.
            t["first_to_floor"] = first_times[t["workload"]] / t["median_s"]
        elif t.get("floor"):
            t["quenlith_to_floor"] = quenlith_times[t["workload"]] / t["median_s"]
        else:
            t["ratio_to_quenlith"] = t["median_s"] / quenlith_times[t["workload"]]


def run_case(case, scratch, repetitions, history, results):
    array = inputs.matrix_array(case)
    path = scratch / f"matrix-{case.n}-{round(case.density * 100)}.txt"
    inputs.write_matrix_file(array, path)
    arcs = int(numpy.count_nonzero(array))
    base = {"n": case.n, "density": case.density, "arcs": arcs, "file_bytes": path.stat().st_size}
    matrix = array.tolist()
    reference = {}
    first = len(results["timings"])
    out_path = str(scratch / "saved.txt")
    for library in LIBRARIES:
        subject = Subject(matrix, array, arcs, str(path), out_path)
        time_library(library, subject, case, base, repetitions, history, results, reference)
    subject = Subject(matrix, array, arcs, str(path), out_path)
    for workload, (name, function) in FLOORS.items():
        entry, _ = timed_entry(function, subject, workload, name, dict(base, floor=True), repetitions)
        results["timings"].append(entry)
    set_ratios(results["timings"][first:])
    del subject, matrix, array
    results["memory"].append(probe_memory(case, path, arcs))
    path.unlink()


def build_floors(csr, workload, base, repetitions):
    """Both floors of a build from the CSR, into fresh pages and into warm ones."""
    entries = []
    for name, function in SPARSE_FLOORS.items():
        subject = SparseSubject(csr, warm=warm_arrays(csr) if function is SPARSE_FLOORS["warm-copy floor"] else None)
        floor = dict(base, floor=True, fresh=function is SPARSE_FLOORS["fresh-page floor"])
        entries.append(timed_entry(function, subject, workload, name, floor, repetitions)[0])
        del subject
    return entries


def fresh_process(path, pages):
    """One child process's builds of the graph saved at path, with the huge pages on or off."""
    command = [sys.executable, "-m", "bench.fresh_process", str(path), pages, str(FRESH_REPEATS)]
    output = subprocess.run(command, cwd=BENCH_DIR.parent, check=True, capture_output=True, text=True).stdout
    return json.loads(output)


def first_builds(csr, workload, base, scratch, results):
    """quenlith's first builds in fresh processes, with the machine's huge-page settings ("first build") and with
    the process's huge pages turned off, the two kinds taking turns; and, for the huge-page table, the builds
    that each process made after its first."""
    path = scratch / "graph.npz"
    scipy.sparse.save_npz(path, csr, compressed=False)
    runs = {"on": [], "off": []}
    for turn in range(FRESH_PROCESSES):
        for pages in ("on", "off") if turn % 2 == 0 else ("off", "on"):
            runs[pages].append(fresh_process(path, pages))
            _show(
                dict(base, workload=workload, library=f"first build, huge pages {pages}"),
                f"{runs[pages][-1]['first_s']:.4f} s",
            )
    path.unlink()
    where = {key: base[key] for key in ("n", "arcs", "shape") if key in base}
    results["huge_pages"].append(
        dict(
            where,
            workload=workload,
            **{
                f"{kind}_{pages}_s": [value for run in runs[pages] for value in _listed(run[f"{kind}_s"])]
                for kind in ("first", "first_system", "repeated")
                for pages in runs
            },
        )
    )
    return [measured_entry(dict(base, first=True), workload, "first build", [run["first_s"] for run in runs["on"]])]


def _listed(value):
    return value if isinstance(value, list) else [value]


def run_sparse_size(n, smallest, repetitions, history, results, scratch):
    """Every library's sparse build and search on the random graph of n nodes, the floor, and quenlith's peak."""
    case = inputs.Case(n, None)
    csr = inputs.sparse_csr(n)
    base = {"n": n, "density": None, "arcs": int(csr.nnz)}
    reference = {}
    first = len(results["timings"])
    for library in SPARSE_LIBRARIES:
        subject = SparseSubject(csr, graph=csr if library in SEARCHES_THE_CSR else None)
        for workload, functions in SPARSE_WORKLOADS.items():
            if library not in functions:
                continue
            if base["arcs"] > MAX_PEER_ARCS.get(library, base["arcs"]):
                skip(results, base, workload, library, TOO_LARGE)
                continue
            if (
                (library in SMALLEST_ONLY and n != smallest)
                or history.too_slow(workload, library, case)
                or (workload == "sparse bfs" and subject.graph is None)
            ):
                skip(results, base, workload, library)
                continue
            runs = repetitions
            if library == "quenlith" and workload == "sparse build":
                runs = SPARSE_REPETITIONS  # repeated builds: a few seconds each even at the largest n
            entry, result = timed_entry(
                functions[library], subject, workload, library, base, runs, warmups=int(library == "quenlith")
            )
            results["timings"].append(entry)
            history.record(workload, library, case, entry["median_s"])
            if workload == "sparse build":
                subject.graph = result
            else:
                check_search(results, library, case, result, reference)
            del result
        if library == "quenlith":
            subject.graph = None  # searched already: at 10^7 nodes its 1.8 GB would sit beside the floors' arrays
            # Right after quenlith, so that the other work on the machine weighs on both alike.
            results["timings"] += first_builds(csr, "sparse build", base, scratch, results)
            results["timings"] += build_floors(csr, "sparse build", base, SPARSE_REPETITIONS)
    set_ratios(results["timings"][first:])
    del csr, subject
    results["memory"].append(
        {
            "n": n,
            "arcs": base["arcs"],
            "record_bytes": record_bytes(n, base["arcs"]),
            "peak_bytes": {call: peak_growth(call, case, "-") for call in memory_probe.SPARSE_INPUTS},
        }
    )


def shape_start(csr, shape):
    """Where the searches start, in the CSR's numbering and in quenlith's: Graph500's largest hub on the Kronecker
    graph (which has cycles, so keeps its numbering); elsewhere the node that quenlith's renumbering makes 0, the
    acyclic graph's least source."""
    if shape == "Kronecker":
        hub = inputs.largest_hub(csr)
        return hub, hub
    in_degrees = numpy.bincount(csr.indices, minlength=csr.shape[0])
    return int(numpy.flatnonzero(in_degrees == 0)[0]), 0


def run_shape(shape, quick, results, scratch):
    """Every library's build and search on one shaped graph, and the floor right after quenlith's build."""
    csr = inputs.shape_csr(shape, quick)
    peer_start, start = shape_start(csr, shape)
    base = {"shape": shape, "n": csr.shape[0], "density": None, "arcs": int(csr.nnz)}
    first = len(results["shapes"])
    distances = {}
    for library in SHAPE_LIBRARIES:
        subject = SparseSubject(
            csr,
            graph=csr if library in SEARCHES_THE_CSR else None,
            start=start if library == "quenlith" else peer_start,
            acyclic=shape != "Kronecker",
        )
        for workload, functions in SHAPE_WORKLOADS.items():
            if library not in functions or (workload == "shape bfs" and subject.graph is None):
                continue
            entry, result = timed_entry(
                functions[library], subject, workload, library, base, SPARSE_REPETITIONS, int(library == "quenlith")
            )
            results["shapes"].append(entry)
            if workload == "shape build":
                subject.graph = result
            else:
                # The numberings differ where quenlith renumbers: the distances agree as a multiset.
                distances[library] = sorted(result[0])
            del result
        if library == "quenlith":
            results["shapes"] += first_builds(csr, "shape build", base, scratch, results)
            results["shapes"] += build_floors(csr, "shape build", base, SHAPE_FLOOR_REPETITIONS)
    results["problems"] += [
        f"{library} bfs on the {shape}: distances differ from quenlith's"
        for library, found in distances.items()
        if found != distances["quenlith"]
    ]
    set_ratios(results["shapes"][first:])


@dataclasses.dataclass(frozen=True)
class Publication:
    """How one part of the run is published: its files' name, its plot, its tables and its READMEs' markers."""

    name: str
    draw: Callable[[dict, Path], None]
    render: Callable[[dict], str]
    summarise: Callable[[dict], str]
    caption: str  # the plot's alt text in bench/README.md
    markers: tuple[str, str]
    in_readmes: bool = True  # whether a full run puts its tables in the READMEs


DENSE = Publication("results", plot.draw, report.render, report.render_summary, "Median time against n", report.MARKERS)
SPARSE = Publication(
    "results-sparse",
    plot.draw_sparse,
    report.render_sparse,
    report.render_sparse_summary,
    "Median time against n, sparse graphs",
    report.SPARSE_MARKERS,
)
# The sparse run with the process's huge pages turned off: its files only, the READMEs left alone.
NO_HUGE_PAGES = dataclasses.replace(SPARSE, name="results-sparse-no-huge-pages", in_readmes=False)


def publish(results, output, publication, quick):
    """Writes a part's results and plot, prints its tables and, for a full run, puts them in the READMEs."""
    data, image = output / f"{publication.name}.json", output / f"{publication.name}.png"
    parts = [results[part] for part in ("timings", "shapes") if part in results]
    results["problems"] += [
        f"{t['library']} {t['workload']} at {inputs.Case(t['n'], t['density']).label}: {t['status']}"
        for part in parts
        for t in part
        if t["status"].startswith("refused")
    ]
    results["problems"] += [
        f"{t['library']} of {t['workload']} at {inputs.Case(t['n'], t['density']).label}: beaten, so no limit there"
        for part in parts
        for t in part
        if report.beaten_floor(t)
    ]
    data.write_text(json.dumps(results, indent=1) + "\n")
    publication.draw(results, image)
    figures = publication.render(results)
    summary = publication.summarise(results)
    print(figures)
    print(summary)
    print(f"Wrote {data} and {image} in {results['config']['elapsed_s']} s")
    if publication.in_readmes and not quick:
        report.update_readme(
            BENCH_DIR / "README.md", f"{figures}\n![{publication.caption}]({image.name})\n", publication.markers
        )
        report.update_readme(BENCH_DIR.parent / "README.md", summary, publication.markers)


def run_sparse(quick, output, publication):
    """The sparse workload alone: writes results-sparse.json and .png, and its figures."""
    sizes = inputs.QUICK_SPARSE_SIZES if quick else inputs.SPARSE_SIZES
    results = {
        "machine": machine.describe(SPARSE_LIBRARIES),
        "config": {
            "libraries": SPARSE_LIBRARIES,
            "seed": inputs.SEED,
            "sizes": list(sizes),
            "arcs_per_node": inputs.ARCS_PER_NODE,
            "repetitions": SPARSE_REPETITIONS,
            "largest_repetitions": LARGEST_SPARSE_REPETITIONS,
            "shape_floor_repetitions": SHAPE_FLOOR_REPETITIONS,
            "fresh_processes": FRESH_PROCESSES,
            "fresh_repeats": FRESH_REPEATS,
            "huge_pages": "off" if publication is NO_HUGE_PAGES else "as set",
            "cap_seconds": CAP_SECONDS,
        },
        "timings": [],
        "shapes": [],
        "huge_pages": [],
        "memory": [],
        "problems": [],
    }
    started = time.perf_counter()
    history = History(CAP_SECONDS, growth_exponent=1)
    with tempfile.TemporaryDirectory(prefix="quenlith-bench-") as folder:
        scratch = Path(folder)
        for n in sizes:
            repetitions = LARGEST_SPARSE_REPETITIONS if n == max(sizes) and not quick else SPARSE_REPETITIONS
            run_sparse_size(n, min(sizes), repetitions, history, results, scratch)
        for shape in inputs.SHAPES:
            run_shape(shape, quick, results, scratch)
    results["config"]["elapsed_s"] = round(time.perf_counter() - started, 1)
    publish(results, output, publication, quick)


def main():
    parser = argparse.ArgumentParser(description="Times quenlith against other Python graph libraries.")
    parser.add_argument("--quick", action="store_true", help="small sizes and 3 runs, results in a temporary folder")
    parser.add_argument("--output", type=Path, help="folder for results.json and results.png")
    parser.add_argument(
        "--only", choices=("dense", "sparse"), help="run only the dense matrices or only the sparse graphs"
    )
    parser.add_argument(
        "--no-huge-pages",
        action="store_true",
        help="turn the process's huge pages off first; the sparse run only, into results-sparse-no-huge-pages.*",
    )
    args = parser.parse_args()
    sizes = inputs.QUICK_SIZES if args.quick else inputs.SIZES
    repetitions = QUICK_REPETITIONS if args.quick else REPETITIONS
    output = args.output or (Path(tempfile.gettempdir()) / "quenlith-bench-quick" if args.quick else BENCH_DIR)
    output.mkdir(parents=True, exist_ok=True)
    if args.no_huge_pages:
        # Every build, child processes' included, then runs without them; the READMEs keep the machine's figures.
        huge_pages.turn_off()
        return run_sparse(args.quick, output, NO_HUGE_PAGES)
    if args.only != "dense":
        run_sparse(args.quick, output, SPARSE)
    if args.only == "sparse":
        return
    results = {
        "machine": machine.describe(LIBRARIES),
        "config": {
            "libraries": LIBRARIES,
            "seed": inputs.SEED,
            "sizes": list(sizes),
            "densities": list(inputs.DENSITIES),
            "repetitions": repetitions,
            "cap_seconds": CAP_SECONDS,
        },
        "timings": [],
        "memory": [],
        "problems": [],
    }
    started = time.perf_counter()
    history = History(CAP_SECONDS)
    with tempfile.TemporaryDirectory(prefix="quenlith-bench-") as scratch:
        for n in sizes:
            for density in inputs.DENSITIES:
                run_case(inputs.Case(n, density), Path(scratch), repetitions, history, results)
    results["config"]["elapsed_s"] = round(time.perf_counter() - started, 1)
    publish(results, output, DENSE, args.quick)


if __name__ == "__main__":
    main()
