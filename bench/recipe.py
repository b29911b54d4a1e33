# The mapping recipe of examples/mapping_back.py against the build it undoes:
# on each graph, runs of Graph(S) and of renumbering(S) alternate, so that the
# machine's other work weighs on both alike, and the medians and their ratio
# are printed as the table of docs/node-numbering.md. `python -m bench.recipe`
# from the repository's root; `--quick` for small graphs.
import argparse
import gc
import statistics
import time

import numpy

import quenlith
from bench import inputs
from examples.mapping_back import renumbering

ROUNDS, SLOW_ROUNDS = 7, 3
# A graph whose recipe takes longer than this a run gets SLOW_ROUNDS rounds.
SLOW_SECONDS = 1.0


def relabelled(csr, seed=inputs.SEED):
    """The same graph with its labels shuffled."""
    labels = numpy.random.default_rng([seed, csr.shape[0]]).permutation(csr.shape[0])
    sources = numpy.repeat(numpy.arange(csr.shape[0]), numpy.diff(csr.indptr))
    return inputs._csr(csr.shape[0], labels[sources], labels[csr.indices], numpy.random.default_rng(seed))


def chain(n):
    return relabelled(inputs._csr(n, numpy.arange(n - 1), numpy.arange(1, n), numpy.random.default_rng(inputs.SEED)))


def ladder(rungs):
    """Two rails of `rungs` nodes, a rung between each pair: two nodes a level, one waiting on both."""
    node = numpy.arange(2 * rungs).reshape(rungs, 2)
    sources = numpy.concatenate((node[:, 0], node[:-1].ravel()))
    targets = numpy.concatenate((node[:, 1], node[1:].ravel()))
    return inputs._csr(2 * rungs, sources, targets, numpy.random.default_rng(inputs.SEED))


def looped_at_the_end(csr):
    """The graph with a self-loop on the node that the renumbering puts last: a cycle that the
    queue meets only at its end."""
    last = renumbering(csr)[1][-1]
    sources = numpy.repeat(numpy.arange(csr.shape[0]), numpy.diff(csr.indptr))
    rng = numpy.random.default_rng(inputs.SEED)
    return inputs._csr(csr.shape[0], numpy.append(sources, last), numpy.append(csr.indices, last), rng)


def graphs(quick):
    """(name, CSR array) of every graph timed, built one at a time."""
    side = inputs.QUICK_GRID_SIDE if quick else inputs.GRID_SIDE
    n = 10**4 if quick else 10**6
    yield "random DAG", inputs.shape_csr("random DAG", quick)
    yield "grid DAG, row by row", inputs.shape_csr("grid DAG", quick)
    yield "grid DAG, shuffled", relabelled(inputs.grid_dag_csr(side))
    yield "Kronecker (cycles)", inputs.shape_csr("Kronecker", quick)
    yield f"uniform, {n:,} nodes (cycles)", inputs.sparse_csr(n)
    yield "random DAG, a self-loop on its last node", looped_at_the_end(inputs.shape_csr("random DAG", quick))
    yield f"chain of {n:,}", chain(n)
    yield f"ladder of {n:,} nodes", relabelled(ladder(n // 2))


def one_run(function, csr):
    gc.collect()
    gc.disable()
    try:
        start = time.perf_counter()
        result = function(csr)
        return time.perf_counter() - start, result
    finally:
        gc.enable()


def main():
    parser = argparse.ArgumentParser(description="Times the mapping recipe against Graph(S).")
    parser.add_argument("--quick", action="store_true", help="small graphs")
    args = parser.parse_args()
    print("| graph | nodes | arcs | renumbering(S) | Graph(S) | ratio |")
    print("| --- | ---: | ---: | ---: | ---: | ---: |")
    for name, csr in graphs(args.quick):
        recipe_seconds, _ = one_run(renumbering, csr)
        rounds = SLOW_ROUNDS if recipe_seconds > SLOW_SECONDS else ROUNDS
        times = {"recipe": [], "build": []}
        for _ in range(rounds):
            times["build"].append(one_run(quenlith.Graph, csr)[0])
            times["recipe"].append(one_run(renumbering, csr)[0])
        recipe, build = (statistics.median(times[key]) for key in ("recipe", "build"))
        print(
            f"| {name} | {csr.shape[0]:,} | {csr.nnz:,} | {recipe * 1e3:,.1f} ms | {build * 1e3:,.1f} ms"
            f" | {recipe / build:.2f} |",
            flush=True,
        )


if __name__ == "__main__":
    main()
