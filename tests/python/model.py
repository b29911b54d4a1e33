"""A plain Python model of the library, written from its description alone:
construction, the topological renumbering (a FIFO queue seeded with the
sources in increasing order, each block scanned in stored order), the
predecessor index, the search and the saved text. The property and state
machine tests hold the module to it."""

from collections import deque

from support import UNREACHED


def compressed(blocks):
    """Head, node and weight arrays of per-node lists of (node, weight) arcs."""
    head, nodes, weights = [0], [], []
    for block in blocks:
        for node, weight in block:
            nodes.append(node)
            weights.append(weight)
        head.append(len(nodes))
    return head, nodes, weights


def successor_index(matrix):
    return compressed([(column, cell) for column, cell in enumerate(row) if cell] for row in matrix)


def renumbered(head, succ, weights):
    """Kahn's order with a FIFO queue; a graph with a cycle is left as it is."""
    n = len(head) - 1
    remaining = [0] * n
    for target in succ:
        remaining[target] += 1
    queue = deque(v for v in range(n) if remaining[v] == 0)
    order, new_head, new_succ, new_weights = [], [0], [], []
    while queue:
        node = queue.popleft()
        order.append(node)
        for k in range(head[node], head[node + 1]):
            target = succ[k]
            new_succ.append(target)
            new_weights.append(weights[k])
            remaining[target] -= 1
            if remaining[target] == 0:
                queue.append(target)
        new_head.append(len(new_succ))
    if len(order) < n:
        return head, succ, weights
    position = {old: new for new, old in enumerate(order)}
    return new_head, [position[t] for t in new_succ], new_weights


def degrees(head, succ):
    n = len(head) - 1
    in_degree = [0] * n
    for target in succ:
        in_degree[target] += 1
    return in_degree, [head[i + 1] - head[i] for i in range(n)]


def predecessor_index(head, succ, weights):
    """Blocks by target, each listing its arcs in reverse scan order."""
    n = len(head) - 1
    blocks = [[] for _ in range(n)]
    for source in range(n):
        for k in range(head[source], head[source + 1]):
            blocks[succ[k]].append((source, weights[k]))
    return compressed(reversed(block) for block in blocks)


def search(head, succ, start):
    n = len(head) - 1
    distances, parents = [UNREACHED] * n, [-1] * n
    distances[start] = 0
    queue = deque([start])
    while queue:
        node = queue.popleft()
        for target in succ[head[node] : head[node + 1]]:
            if distances[target] == UNREACHED:
                distances[target] = distances[node] + 1
                parents[target] = node
                queue.append(target)
    return distances, parents


def model(matrix):
    """The eight arrays, in dump order, of the graph built from `matrix`."""
    head, succ, weights = renumbered(*successor_index(matrix))
    return (head, succ, weights, *predecessor_index(head, succ, weights), *degrees(head, succ))


def saved_text(head, succ, weights):
    n = len(head) - 1
    rows = []
    for source in range(n):
        cells = [0] * n
        for k in range(head[source], head[source + 1]):
            cells[succ[k]] = weights[k]
        rows.append("".join(f"{cell} " for cell in cells))
    return f"{n}\n" + "\n".join(rows)
