"""A tour of quenlith: load a matrix file, look inside, search, save, and
build a graph from a Python matrix."""

import ctypes
import pathlib
import sys
import tempfile

import quenlith

SAMPLE = pathlib.Path(__file__).with_name("sample_graph.txt")


def flush_native_stdout() -> None:
    # Graph.print() writes through C++'s std::cout and never flushes it; flush
    # both sides so the dump lands between the lines Python prints around it.
    # std::cout writes through the C library's stdout: on Windows that of the
    # universal CRT, elsewhere that of the process's own C library.
    sys.stdout.flush()
    c_runtime = ctypes.CDLL("ucrtbase") if sys.platform == "win32" else ctypes.CDLL(None)
    c_runtime.fflush(None)


def show_search(graph: quenlith.Graph, start: int) -> None:
    distances, parents = graph.bfs(start)
    print(f"Breadth-first search from node {start}:")
    print(f"  {'node':>4}  {'distance':>8}  {'parent':>6}")
    for node, (distance, parent) in enumerate(zip(distances, parents)):
        shown_distance = "-" if distance == 2**31 - 1 else str(distance)
        shown_parent = "-" if parent == -1 else str(parent)
        print(f"  {node:>4}  {shown_distance:>8}  {shown_parent:>6}")


def main() -> None:
    print(f"quenlith {quenlith.__version__}")
    print(f"Matrix file {SAMPLE.name}:")
    print(SAMPLE.read_text().rstrip("\n"))
    print()

    graph = quenlith.Graph(str(SAMPLE))
    print(f"Loaded {graph.get_num_nodes()} nodes (directed flag: {graph.get_is_directed()}).")
    print("The graph has no cycle, so its nodes were renumbered in topological order.")
    print()

    print("Structure dump (successor and predecessor indexes, degrees):")
    flush_native_stdout()
    graph.print()
    flush_native_stdout()
    print()

    show_search(graph, 0)
    print()

    with tempfile.TemporaryDirectory() as folder:
        saved = pathlib.Path(folder, "renumbered.txt")
        graph.save_to_file(str(saved))
        print("Saved in the new numbering (every arc now goes up):")
        print(saved.read_text())
    print()

    cycle = quenlith.Graph([[0, 1, 0], [0, 0, 1], [1, 0, 0]])
    print("A graph with a cycle keeps the numbering of its matrix rows:")
    show_search(cycle, 1)


if __name__ == "__main__":
    main()
