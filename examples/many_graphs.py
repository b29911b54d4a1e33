"""Many graphs at once: every call holds the interpreter lock, so a batch of
graphs scales with processes, not threads. Each task builds its own Graph
from a file and returns plain Python values, which cross between processes
cheaply; a Graph itself does not pickle. The same task runs serially, in a
ProcessPoolExecutor and on a Dask cluster (here a local one of worker
processes; a real cluster takes the same code)."""

import concurrent.futures
import multiprocessing
import pathlib
import sys
import tempfile
import typing

import numpy as np

import quenlith

UNREACHED = 2**31 - 1

# (file name, nodes, nodes reached from node 0, farthest distance from node 0)
Summary = tuple[str, int, int, int]


def summarize(path: str) -> Summary:
    """One task: load one graph and search it from node 0."""
    graph = quenlith.Graph(path)
    distances, _ = graph.bfs(0) if graph.get_num_nodes() else ([], [])
    reached = [d for d in distances if d != UNREACHED]
    return pathlib.Path(path).name, graph.get_num_nodes(), len(reached), max(reached, default=0)


def serially(paths: list[str]) -> list[Summary]:
    return [summarize(path) for path in paths]


def with_processes(paths: list[str]) -> list[Summary]:
    # Fresh workers, as macOS and Windows always start them: forking a process
    # that runs threads (a Dask client's, say) may deadlock the child.
    with concurrent.futures.ProcessPoolExecutor(mp_context=multiprocessing.get_context("spawn")) as pool:
        return list(pool.map(summarize, paths))


def with_dask(paths: list[str]) -> list[Summary]:
    from dask.distributed import Client, LocalCluster

    # One worker process per task at a time, and the dashboard on a free port, not
    # 8787, which may be in use; distributed's constructors carry no annotations.
    cluster = LocalCluster(  # type: ignore[no-untyped-call]
        n_workers=2, threads_per_worker=1, processes=True, dashboard_address=":0"
    )
    with cluster, Client(cluster) as client:  # type: ignore[no-untyped-call]
        return typing.cast(list[Summary], client.gather(client.map(summarize, paths)))


def write_graphs(folder: pathlib.Path, count: int) -> list[str]:
    """A folder of random graphs in quenlith's matrix file format."""
    generator = np.random.default_rng(7)
    paths = []
    for i in range(count):
        n = int(generator.integers(1, 300))
        matrix = (generator.random((n, n)) < 2 / n) * generator.integers(1, 10, (n, n), dtype=np.int32)
        path = folder / f"graph-{i:03}.txt"
        quenlith.Graph(matrix).save_to_file(path)
        paths.append(str(path))
    return paths


def main() -> None:
    with tempfile.TemporaryDirectory() as folder:
        paths = write_graphs(pathlib.Path(folder), 40)
        expected = serially(paths)
        for run in (with_processes, with_dask):
            if run(paths) != expected:
                sys.exit(f"{run.__name__} differs from the serial result")
        reached = sum(summary[2] for summary in expected)
        print(f"{len(paths)} graphs, {reached} nodes reached in all: the same serially, in processes and on Dask")


if __name__ == "__main__":
    main()
