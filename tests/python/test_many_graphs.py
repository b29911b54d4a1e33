# The batch of examples/many_graphs.py: a ProcessPoolExecutor and a local
# Dask cluster of worker processes give the serial result, graph for graph,
# including an empty graph, one with a cycle and one with unreached nodes.
import pathlib
import socket
import sys

import pytest

from quenlith import Graph

# Left on the path: tasks travel by reference to their module, and the worker
# processes start with this process's path.
sys.path.insert(0, str(pathlib.Path(__file__).resolve().parents[2] / "examples"))
import many_graphs  # noqa: E402


@pytest.fixture
def folder_of_graphs(tmp_path):
    paths = many_graphs.write_graphs(tmp_path, 12)
    for name, matrix in [("empty", []), ("cycle", [[0, 1], [1, 0]]), ("unreached", [[0, 0, 0], [3, 0, 0], [0, 0, 0]])]:
        Graph(matrix).save_to_file(tmp_path / name)
        paths.append(str(tmp_path / name))
    return paths


def test_the_serial_result_reads_each_graph(folder_of_graphs):
    summaries = dict((name, rest) for name, *rest in many_graphs.serially(folder_of_graphs))
    assert summaries["empty"] == [0, 0, 0]
    assert summaries["cycle"] == [2, 2, 1]
    assert summaries["unreached"] == [3, 2, 1]


def test_processes_give_the_serial_result(folder_of_graphs):
    assert many_graphs.with_processes(folder_of_graphs) == many_graphs.serially(folder_of_graphs)


# With Dask's usual dashboard port taken, as by another cluster on the machine:
# with warnings as errors a cluster that asks for that port fails to start.
@pytest.mark.filterwarnings("error")
def test_a_dask_cluster_gives_the_serial_result(folder_of_graphs):
    pytest.importorskip("distributed")
    with socket.socket() as dashboard_port:
        try:
            dashboard_port.bind(("127.0.0.1", 8787))
            dashboard_port.listen()
        except OSError:
            pass  # taken already
        assert many_graphs.with_dask(folder_of_graphs) == many_graphs.serially(folder_of_graphs)
