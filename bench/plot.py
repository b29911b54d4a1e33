# Draws the run's times against n on log scales: one panel per workload and
# density, one line per library and a dashed one for the workload's floor, so
# each line reads as that library's growth.
import matplotlib

matplotlib.use("Agg")  # files only, no display
import matplotlib.pyplot as plt

# Taken in the order of the run's libraries, so that a library keeps its look across panels.
STYLES = [
    ("tab:red", "o"),
    ("tab:blue", "s"),
    ("tab:green", "^"),
    ("tab:purple", "D"),
    ("tab:orange", "v"),
    ("tab:brown", "P"),
]
FLOOR_STYLE = {"color": "tab:gray", "linestyle": "--", "marker": "x"}
# quenlith's first builds in fresh processes: its colour, dotted; the warm-copy floor dotted too.
OWN_STYLES = {
    "first build": {"color": "tab:red", "linestyle": ":", "marker": "o", "markerfacecolor": "none"},
    "warm-copy floor": {**FLOOR_STYLE, "linestyle": ":"},
}


def _style(library, libraries):
    if library in OWN_STYLES:
        return OWN_STYLES[library]
    if library not in libraries:
        return FLOOR_STYLE
    color, marker = STYLES[libraries.index(library) % len(STYLES)]
    return {"color": color, "marker": marker}


def _panel(ax, points, results, tick_labels, title):
    """One panel: each library's times against n on log scales."""
    for library in dict.fromkeys(t["library"] for t in points):
        line = [(t["n"], t["median_s"]) for t in points if t["library"] == library]
        ax.plot(*zip(*line), **_style(library, results["config"]["libraries"]), label=library)
    ax.set_xscale("log")
    ax.set_yscale("log")
    ax.set_xticks(results["config"]["sizes"], tick_labels)
    ax.minorticks_off()
    ax.grid(True, which="major", alpha=0.3)
    ax.set_title(title)
    ax.set_xlabel("n (nodes)")
    ax.set_ylabel("median time (s)")
    ax.legend(fontsize="small")


def draw(results, path):
    timings = [t for t in results["timings"] if t["status"] == "ok"]
    workloads = list(dict.fromkeys(t["workload"] for t in results["timings"]))
    densities = results["config"]["densities"]
    sizes = results["config"]["sizes"]
    figure, axes = plt.subplots(
        len(workloads), len(densities), figsize=(4.2 * len(densities), 3.2 * len(workloads)), squeeze=False
    )
    for row, workload in enumerate(workloads):
        for column, density in enumerate(densities):
            ax = axes[row][column]
            points = [t for t in timings if t["workload"] == workload and t["density"] == density]
            _panel(ax, points, results, [str(n) for n in sizes], f"{workload}, {density:.0%} arcs")
    figure.suptitle(f"quenlith and peers, {results['machine']['cpu']}, {results['machine']['cores']} cores")
    figure.tight_layout(rect=(0, 0, 1, 0.98))  # room for the title above the top panels
    figure.savefig(path, dpi=90)
    plt.close(figure)


def draw_sparse(results, path):
    """One panel per sparse workload: time against n, one line per library and a dashed one for the floor."""
    timings = [t for t in results["timings"] if t["status"] == "ok"]
    workloads = list(dict.fromkeys(t["workload"] for t in results["timings"]))
    sizes = results["config"]["sizes"]
    figure, axes = plt.subplots(1, len(workloads), figsize=(5.2 * len(workloads), 4), squeeze=False)
    for ax, workload in zip(axes[0], workloads):
        points = [t for t in timings if t["workload"] == workload]
        title = f"{workload}, {results['config']['arcs_per_node']} arcs a node"
        _panel(ax, points, results, [f"{n:.0e}" for n in sizes], title)
    figure.suptitle(f"quenlith and peers on sparse graphs, {results['machine']['cpu']}")
    figure.tight_layout(rect=(0, 0, 1, 0.95))
    figure.savefig(path, dpi=90)
    plt.close(figure)
