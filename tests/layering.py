# The engine's layering, checked from its includes: no loop between its files
# or between its folders (each header at engine/'s root counts as a folder of
# its own, with its source file), the kernels a leaf that includes only kernels/ headers, and the
# text side (matrix_file/, print) and the builders reading arrays, never the
# record's header. Run by `make test`; prints each break and fails on any.
import re
import sys
from pathlib import Path

# engine/ of this tree, or the folder given as the one argument.
ENGINE = Path(sys.argv[1] if len(sys.argv) > 1 else Path(__file__).resolve().parent.parent / "engine").resolve()
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.MULTILINE)
# The folders and root files that read arrays, never graph.h.
ARRAY_READERS = ("matrix_file", "builders", "print")


def resolve(source, name):
    """The engine file that `#include "name"` in `source` opens: beside it first, then from engine/'s root."""
    for base in (source.parent, ENGINE):
        candidate = (base / name).resolve()
        if candidate.is_file():
            return candidate.relative_to(ENGINE).as_posix()
    return None


def includes():
    """Each engine file's quoted includes, as engine-relative paths; None for one found nowhere in engine/."""
    graph = {}
    for path in sorted(ENGINE.rglob("*")):
        if path.suffix in (".h", ".cpp"):
            names = INCLUDE.findall(path.read_text(encoding="utf-8"))
            graph[path.relative_to(ENGINE).as_posix()] = [(name, resolve(path, name)) for name in names]
    return graph


def folder(file):
    """A file's folder under engine/; at the root, the file with its header or source (graph.h and graph.cpp: graph)."""
    return file.split("/", 1)[0] if "/" in file else file.rsplit(".", 1)[0]


def loops(edges):
    """Every loop of the directed graph `edges` (node -> set of nodes), one path each, by depth-first search."""
    found, state = [], {}

    def visit(node, path):
        state[node] = "open"
        path.append(node)
        for successor in sorted(edges.get(node, ())):
            if state.get(successor) == "open":
                found.append(path[path.index(successor) :] + [successor])
            elif successor not in state:
                visit(successor, path)
        path.pop()
        state[node] = "done"

    for node in sorted(edges):
        if node not in state:
            visit(node, [])
    return found


def breaks(graph):
    problems = []
    file_edges, folder_edges = {}, {}
    for file, targets in graph.items():
        for name, target in targets:
            if target is None:
                problems.append(f'{file} includes "{name}", which is no engine file')
                continue
            file_edges.setdefault(file, set()).add(target)
            if folder(file) != folder(target):
                folder_edges.setdefault(folder(file), set()).add(folder(target))
            if folder(file) == "kernels" and folder(target) != "kernels":
                problems.append(f"{file} includes {target}: the kernels include only kernels/ headers")
            if target == "graph.h" and folder(file) in ARRAY_READERS:
                problems.append(f"{file} includes graph.h: it reads arrays, not the record")
    problems += ["files include each other: " + " -> ".join(loop) for loop in loops(file_edges)]
    problems += ["folders include each other: " + " -> ".join(loop) for loop in loops(folder_edges)]
    return problems


if __name__ == "__main__":
    found = breaks(includes())
    for problem in found:
        print(problem, file=sys.stderr)
    sys.exit(1 if found else 0)
