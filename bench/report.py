# Turns a run's results into markdown: the full tables and the goals, kept in
# bench/README.md, and a summary at the largest n, kept in the README; each
# between two marker lines so that the hand-written text around them stays.
import operator
import re
import statistics

UNITS = {
    "array": "ns/cell",
    "construct": "ns/cell",
    # A search from a node touches only the arcs it needs (levels taken from the unreached side skip most of them),
    # but every node has its distance and parent in the lists it returns.
    "bfs": "ns/node",
    "load": "MB/s",
    "save": "MB/s",
    "sparse build": "ns/arc",
    "sparse bfs": "ns/node",
    "shape build": "ns/arc",
    "shape bfs": "ns/node",
}


def _record_arc_lines(t):
    return 16 * t["arcs"] / 64


# What each workload must touch, each at least once and the whole lot at most a cache line a cycle: a figure
# below one clock cycle for each is a fault of measuring, and the bench refuses to print it. Contiguous data
# counts in cache lines of 64 bytes, since a loop may read a whole line at a time.
TOUCHED = {
    "array": ("cache line of the array", lambda t: 4 * t["n"] ** 2 / 64),
    "construct": ("cache line of the cells' references", lambda t: 8 * t["n"] ** 2 / 64),
    "bfs": ("node", lambda t: t["n"]),
    "load": ("cache line of text", lambda t: t["file_bytes"] / 64),
    "save": ("cache line of text", lambda t: t["file_bytes"] / 64),
    "sparse build": ("cache line of the record's arc arrays", _record_arc_lines),
    "sparse bfs": ("node", lambda t: t["n"]),
    "shape build": ("cache line of the record's arc arrays", _record_arc_lines),
    "shape bfs": ("node", lambda t: t["n"]),
}


def check_clock(t, clock_hz):
    """Marks the entry refused when its median is below one clock cycle for each unit it must touch."""
    unit, count = TOUCHED[t["workload"]]
    t["cycles_per_unit"] = t["median_s"] * clock_hz / max(count(t), 1)
    if t["cycles_per_unit"] < 1:
        t["status"] = f"refused: {t['cycles_per_unit']:.2g} cycles per {unit}"


# What each workload's row of the summary is called.
CALLS = {
    "construct": "`Graph(list of lists)`",
    "array": "`Graph(int32 ndarray)`",
    "bfs": "`bfs(0)` with both lists",
    "load": "`Graph(path)`",
    "save": "`save_to_file`",
}
SPARSE_CALLS = {"sparse build": "`Graph(S)`", "sparse bfs": "`bfs(0)` with both lists"}
# The README's rows for sparse graphs: repeated builds in one process, the first in a fresh one, the search.
SPARSE_SUMMARY_CALLS = {
    "sparse build": "`Graph(S)`, repeated in one process",
    ("sparse build", "first build"): "`Graph(S)`, first in a fresh process",
    "sparse bfs": "`bfs(0)` with both lists",
}
# The shaped graphs' tables; a peer's build includes its topological order on an acyclic graph.
SHAPE_CALLS = {"shape build": "`Graph(S)`", "shape bfs": "`bfs` with both lists"}
MARKERS = ("<!-- figures: written by bench/run.py -->", "<!-- end of figures -->")
SPARSE_MARKERS = ("<!-- sparse figures: written by bench/run.py -->", "<!-- end of sparse figures -->")
# Peak growth allowed to a construction: this many times the record, plus a few megabytes.
PEAK_PER_RECORD, PEAK_SLACK_BYTES = 1.5, 8_000_000
RELATIONS = {"at least": operator.ge, "at most": operator.le, "above": operator.gt}


def throughput(workload, t):
    """The workload's throughput figure: per matrix cell, per node, per arc, or megabytes of matrix text a second."""
    seconds = t["median_s"]
    if UNITS[workload] == "ns/cell":
        return seconds / t["n"] ** 2 * 1e9
    if UNITS[workload] == "ns/node":
        return seconds / t["n"] * 1e9
    if UNITS[workload] == "ns/arc":
        return seconds / max(t["arcs"], 1) * 1e9
    return t["file_bytes"] / seconds / 1e6


def _duration(seconds):
    if seconds >= 1:
        return f"{seconds:.2f} s"
    if seconds >= 1e-3:
        return f"{seconds * 1e3:.1f} ms"
    return f"{seconds * 1e6:.0f} µs"


def _figure(value):
    return f"{value:,.0f}" if value >= 100 else f"{value:.3g}"


def _megabytes(size):
    return f"{size / 1e6:.3g} MB"


def _label(n, density):
    return f"n={n} {density:.0%}"


def _cell(t):
    if t["status"] != "ok":
        return t["status"]
    text = f"{_duration(t['median_s'])}, {_figure(t['throughput'])} {UNITS[t['workload']]}"
    if "ratio_to_quenlith" in t:
        text += f", {_figure(t['ratio_to_quenlith'])}×"
    if "quenlith_to_floor" in t:
        text += f"; quenlith {_figure(t['quenlith_to_floor'])}×"
    if "first_to_floor" in t:
        text += f"; first build {_figure(t['first_to_floor'])}×"
    if beaten_floor(t):
        text += " (beaten: no limit here)"
    if "first_to_repeated" in t:
        text += f" ({_spread(t['times_s'])}), {_figure(t['first_to_repeated'])}× quenlith's"
    return text


def beaten_floor(t):
    """Whether quenlith beat this floor, which then is no limit at that size (its own overhead outweighs it)."""
    return min(t.get("quenlith_to_floor", 1), t.get("first_to_floor", 1)) < 1


def _spread(times):
    return f"{_duration(min(times))} to {_duration(max(times))}"


def _row(cells):
    return "| " + " | ".join(cells) + " |"


def _table(header, alignments, rows):
    return [_row(header), _row(alignments), *map(_row, rows)]


def _section(title, header, alignments, rows):
    """A table of bench/README.md under its heading."""
    return [f"### {title}", "", *_table(header, alignments, rows)]


# The columns that say which case a row of a timing or memory table is about: (heading, text of the entry).
N = ("n", lambda entry: str(entry["n"]))
DENSITY = ("density", lambda entry: f"{entry['density']:.0%}")
ARCS = ("arcs", lambda entry: f"{entry['arcs']:,}")
RECORD = ("record arrays", lambda entry: _megabytes(entry["record_bytes"]))
MATRIX = ("n × n int32", lambda entry: _megabytes(entry["dense_bytes"]))
SHAPE = ("graph", lambda entry: entry["shape"])


def _timing_table(results, workload, case_columns, part="timings"):
    """One workload's table: a row a case (told apart by its case columns), a column for each library and floor."""
    timings = [t for t in results.get(part, []) if t["workload"] == workload]
    libraries = list(dict.fromkeys(t["library"] for t in timings))
    rows = []

    def case_of(t):
        return tuple(text(t) for _, text in case_columns)

    for case in dict.fromkeys(map(case_of, timings)):
        by_library = {t["library"]: t for t in timings if case_of(t) == case}
        cells = [_cell(by_library[library]) if library in by_library else "" for library in libraries]
        rows.append([*(text(by_library["quenlith"]) for _, text in case_columns), *cells])
    header = [heading for heading, _ in case_columns] + libraries
    return _section(workload, header, ["---:"] * len(case_columns) + ["---"] * len(libraries), rows)


def _memory_table(results, title, case_columns, calls):
    """Each call's peak growth, alone and as a multiple of the record, a row a case."""
    rows = []
    for m in results["memory"]:
        peaks = [m["peak_bytes"][call] for call in calls]
        figures = [text for peak in peaks for text in (_megabytes(peak), f"{peak / m['record_bytes']:.2f}")]
        rows.append([*(text(m) for _, text in case_columns), *figures])
    header = [heading for heading, _ in case_columns] + [text for call in calls for text in (call, "÷ record")]
    return _section(title, header, ["---:"] * len(header), rows)


def _on_case(results, workload, n, density):
    """The timings of every library and floor on one workload and case."""
    return [t for t in results["timings"] if (t["workload"], t["n"], t["density"]) == (workload, n, density)]


def _timing(results, workload, library, n, density):
    """The timing of one library or floor on one case, or None when it did not run."""
    ran = [t for t in _on_case(results, workload, n, density) if t["library"] == library and t["status"] == "ok"]
    return ran[0] if ran else None


def _floor(results, workload, n, density, ratio="quenlith_to_floor"):
    """The floor that quenlith's time (or, for "first_to_floor", its first build's) is set against."""
    return next((t for t in _on_case(results, workload, n, density) if ratio in t), None)


def _at(t, key, where):
    """(value, where) from a timing, or None when it did not run."""
    return (t[key], where) if t else None


def _goal(name, found, relation, bound):
    """A row of the goals table; found is (value, where), or None when the run lacks the figure."""
    goal = f"{relation} {bound}"
    if found is None:
        return [name, "not measured", "", goal, ""]
    value, where = found
    return [name, where, f"{value:.3g}", goal, "yes" if RELATIONS[relation](value, bound) else "no"]


def _goals_table(goals):
    return _section("goals", ["figure", "where", "value", "goal", "met"], ["---", "---", "---:", "---", "---"], goals)


def _goals(results):
    """The library's performance goals, each with the figure of this run that decides it."""
    n = max(results["config"]["sizes"])
    sparse, dense = min(results["config"]["densities"]), max(results["config"]["densities"])
    at_sparse, at_dense = _label(n, sparse), _label(n, dense)
    # (value, case) over every case, for the goals that must hold at every size and density.
    peers_over_array, array_over_lists = [], []
    for t in results["timings"]:
        if t["workload"] != "array" or t["status"] != "ok":
            continue
        where = _label(t["n"], t["density"])
        if "ratio_to_quenlith" in t:
            peers_over_array.append((t["ratio_to_quenlith"], f"{where}, {t['library']}"))
        lists = _timing(results, "construct", "quenlith", t["n"], t["density"])
        if t["library"] == "quenlith" and lists:
            array_over_lists.append((t["median_s"] / lists["median_s"], where))
    array_peaks = [
        (
            m["peak_bytes"]["Graph(a)"] / (PEAK_PER_RECORD * m["record_bytes"] + PEAK_SLACK_BYTES),
            _label(m["n"], m["density"]),
        )
        for m in results["memory"]
        if "Graph(a)" in m["peak_bytes"]
    ]
    return _goals_table(
        [
            _goal(
                "numpy.loadtxt time ÷ Graph(path) time",
                _at(_timing(results, "load", "numpy", n, dense), "ratio_to_quenlith", at_dense),
                "at least",
                2.5,
            ),
            _goal(
                "Graph(path) time ÷ limit",
                _at(_floor(results, "load", n, dense), "quenlith_to_floor", at_dense),
                "at most",
                2,
            ),
            _goal(
                "Graph(m) time ÷ cell floor",
                _at(_floor(results, "construct", n, dense), "quenlith_to_floor", at_dense),
                "at most",
                2,
            ),
            _goal("a peer's time ÷ Graph(a) time, lowest", min(peers_over_array, default=None), "above", 1),
            _goal("Graph(a) time ÷ Graph(m) time, highest", max(array_over_lists, default=None), "at most", 1),
            _goal(
                "Graph(a) ns per cell",
                _at(_timing(results, "array", "quenlith", n, sparse), "throughput", at_sparse),
                "at most",
                1,
            ),
            _goal(
                f"Graph(a) peak ÷ ({PEAK_PER_RECORD} × record + {_megabytes(PEAK_SLACK_BYTES)}), highest",
                max(array_peaks, default=None),
                "at most",
                1,
            ),
        ]
    )


def _figures(results, legend, tables):
    """A figures section: where and when the run was made, what a cell says, then the tables and any problems."""
    machine = results["machine"]
    config = results["config"]
    versions = ", ".join(f"{name} {version}" for name, version in machine["versions"].items())
    lines = [
        f"Run of {machine['date']} on {machine['cpu']}, {machine['cores']} cores, {machine['memory_gib']} GiB,"
        f" Python {machine['python']}, {machine['system']}; {versions}.",
        "",
        f"Load average {machine['load_average']} at the start; the run took {config['elapsed_s'] / 60:.1f} minutes."
        f" Clock {machine['clock_ghz']} GHz: a figure below one cycle per unit it must touch is refused.",
        "",
        legend,
    ]
    for table in tables:
        lines += ["", *table]
    if results["problems"]:
        lines += ["", "Problems seen during the run:", ""] + [f"- {p}" for p in results["problems"]]
    return "\n".join(lines) + "\n"


def render(results):
    """The figures section of bench/README.md: the run's set-up, every table, and the goals."""
    config = results["config"]
    legend = (
        f"Median of {config['repetitions']} runs; seed {config['seed']}; weights 1 to 9."
        " Each cell: median time, throughput, and for a peer its time ÷ quenlith's (above 1: quenlith is faster);"
        " for a floor, quenlith's time ÷ the floor's."
    )
    workloads = dict.fromkeys(t["workload"] for t in results["timings"])
    return _figures(
        results,
        legend,
        [
            _goals(results),
            *(_timing_table(results, workload, [N, DENSITY, ARCS]) for workload in workloads),
            _memory_table(
                results,
                "memory (peak growth of a child process's resident set)",
                [N, DENSITY, RECORD, MATRIX],
                list(results["memory"][0]["peak_bytes"]),
            ),
        ],
    )


def _summary_cell(results, workload, library, n, density):
    """quenlith's figure (or its first build's) on one case, against its fastest peer and its floor."""
    found = _timing(results, workload, library, n, density)
    if found is None:
        ran = [t["status"] for t in _on_case(results, workload, n, density) if t["library"] == library]
        return ran[0] if ran else "not measured"
    text = f"{_duration(found['median_s'])}, {_figure(found['throughput'])} {UNITS[workload]}"
    if library != "quenlith":
        text += f" ({_spread(found['times_s'])} in {len(found['times_s'])} processes)"
        floor = _floor(results, workload, n, density, "first_to_floor")
        return text + (f", {_figure(floor['first_to_floor'])}× the {floor['library']}" if floor else "")
    peers = [t for t in _on_case(results, workload, n, density) if "ratio_to_quenlith" in t]
    if peers:
        fastest = min(peers, key=lambda t: t["ratio_to_quenlith"])
        ratio = fastest["ratio_to_quenlith"]
        pace = f"{_figure(ratio)}× faster than" if ratio >= 1 else f"{_figure(1 / ratio)}× slower than"
        text += f", {pace} {fastest['library']}"
    floor = _floor(results, workload, n, density)
    if floor:
        text += f", {_figure(floor['quenlith_to_floor'])}× the {floor['library']}"
    return text


def _summary(results, corner, calls, cases):
    """A README table: a row a call, a column a case given as (heading, n, density); a call is a workload, or a
    (workload, library) pair for another row of quenlith's."""
    header = [corner, *(heading for heading, _, _ in cases)]
    rows = [
        [call, *(_summary_cell(results, *_workload_and_library(row), n, d) for _, n, d in cases)]
        for row, call in calls.items()
    ]
    return "\n".join(_table(header, ["---"] * len(header), rows)) + "\n"


def _workload_and_library(row):
    return row if isinstance(row, tuple) else (row, "quenlith")


def render_summary(results):
    """The README's table: quenlith at the largest n, against its fastest peer and the workload's floor."""
    n = max(results["config"]["sizes"])
    calls = {w: call for w, call in CALLS.items() if any(t["workload"] == w for t in results["timings"])}
    cases = [(f"{d:.0%} arcs", n, d) for d in results["config"]["densities"]]
    return _summary(results, f"at n = {n}", calls, cases)


def update_readme(path, figures, markers):
    begin, end = markers
    text = path.read_text()
    if begin not in text or end not in text:
        raise ValueError(f"{path} lacks the figure markers {begin!r} and {end!r}")
    block = f"{begin}\n{figures}{end}"
    path.write_text(re.sub(re.escape(begin) + r".*?" + re.escape(end), lambda _: block, text, flags=re.S))


# The sparse workload's goals, at this n: Graph(S) faster than every peer's build and
# within this multiple of the floor, its search faster than scipy's, and its peak at
# most this many times the record plus this many bytes.
SPARSE_GOAL_N = 10**6
SPARSE_FLOOR_RATIO = 2.5
SPARSE_PEAK_PER_RECORD, SPARSE_PEAK_SLACK_BYTES = 1.1, 16_000_000


def _sparse_goals(results):
    n = SPARSE_GOAL_N if SPARSE_GOAL_N in results["config"]["sizes"] else max(results["config"]["sizes"])
    where = f"n={n}"
    peers = [
        (t["ratio_to_quenlith"], f"{where}, {t['library']}")
        for t in _on_case(results, "sparse build", n, None)
        if "ratio_to_quenlith" in t
    ]
    peaks = [
        (
            m["peak_bytes"]["Graph(S)"] / (SPARSE_PEAK_PER_RECORD * m["record_bytes"] + SPARSE_PEAK_SLACK_BYTES),
            f"n={m['n']}",
        )
        for m in results["memory"]
    ]
    return _goals_table(
        [
            _goal("a peer's build time ÷ Graph(S) time, lowest", min(peers, default=None), "above", 1),
            _goal(
                FIRST_BUILD_GOAL,
                _at(_floor(results, "sparse build", n, None, "first_to_floor"), "first_to_floor", where),
                "at most",
                SPARSE_FLOOR_RATIO,
            ),
            _goal(
                "scipy bfs time ÷ bfs(0) time",
                _at(_timing(results, "sparse bfs", "scipy", n, None), "ratio_to_quenlith", where),
                "above",
                1,
            ),
            _goal(
                f"Graph(S) peak ÷ ({SPARSE_PEAK_PER_RECORD} × record + {_megabytes(SPARSE_PEAK_SLACK_BYTES)}), highest",
                max(peaks, default=None),
                "at most",
                1,
            ),
            *_shape_goals(results),
        ]
    )


# The shaped graphs' goals: Graph(S) within this multiple of the floor on the acyclic
# graphs, and bfs within these multiples of scipy's search with .tolist().
SHAPE_FLOOR_RATIO = 2.0
SHAPE_SEARCH_RATIOS = {"Kronecker": 0.5, "grid DAG": 0.75}
# The mapping recipe within these multiples of Graph(S) on the same graph.
RECIPE_RATIOS = {"random DAG": 3.0, "grid DAG": 3.0, "Kronecker": 2.0}


def _shape_entry(results, shape, workload, library):
    found = (
        t for t in results.get("shapes", []) if (t["shape"], t["workload"], t["library"]) == (shape, workload, library)
    )
    return next(found, None)


# A build's goal is set against the floor that limits it: the first build in a fresh process, like the
# fresh-page floor, writes pages new to the process (a repeated build may reuse warm ones).
FIRST_BUILD_GOAL = "Graph(S) first-build time ÷ fresh-page floor"


def _build_goals(results, name, library, key, bounds):
    """A goal on one figure of the shaped graphs' builds for each graph in `bounds`, at most its bound."""
    return [
        _goal(name, _at(_shape_entry(results, shape, "shape build", library), key, shape), "at most", bound)
        for shape, bound in bounds.items()
    ]


def _shape_goals(results):
    builds = _build_goals(
        results,
        FIRST_BUILD_GOAL,
        "fresh-page floor",
        "first_to_floor",
        dict.fromkeys(("random DAG", "grid DAG"), SHAPE_FLOOR_RATIO),
    )
    searches = []
    for shape, bound in SHAPE_SEARCH_RATIOS.items():
        scipy = _shape_entry(results, shape, "shape bfs", "scipy")
        found = (1 / scipy["ratio_to_quenlith"], shape) if scipy and "ratio_to_quenlith" in scipy else None
        searches.append(_goal("bfs time ÷ scipy bfs time", found, "at most", bound))
    recipes = _build_goals(
        results, "mapping recipe time ÷ Graph(S) time", "mapping recipe", "ratio_to_quenlith", RECIPE_RATIOS
    )
    return builds + searches + recipes


def render_sparse(results):
    """The sparse figures section of bench/README.md."""
    config = results["config"]
    legend = (
        f"Median of {config['repetitions']} runs ({config['largest_repetitions']} at the largest n for a peer);"
        f" seed {config['seed']}; {config['arcs_per_node']} arcs drawn a node, weights 1 to 9. Each cell: median"
        " time, time per arc (a build) or per node (a search), and for a peer its time ÷ quenlith's (above 1:"
        " quenlith is faster). quenlith's builds: `quenlith` is its repeated builds in the bench's process, after"
        f" one untimed build ({config['repetitions']} at every n); `first build` is the first build in each of"
        f" {config['fresh_processes']} fresh processes, its median, its spread and its time ÷ the repeated builds'."
        " The floors: the warm-copy floor with the repeated builds' time ÷ its own, the fresh-page floor with the"
        " first build's. The shaped graphs: a random DAG with shuffled labels, a grid DAG (arcs right and down) and"
        " a Graph500 Kronecker graph searched from its largest hub; there a peer's build includes its topological"
        " order where the graph has no cycle, and the floors are medians of"
        f" {config['shape_floor_repetitions']} runs. The mapping recipe (examples/mapping_back.py) stands beside"
        " the builds: its ratio is its time ÷ Graph(S)'s."
    )
    return _figures(
        results,
        legend,
        [
            _sparse_goals(results),
            *(_timing_table(results, workload, [N, ARCS]) for workload in SPARSE_CALLS),
            *(_timing_table(results, workload, [SHAPE, N, ARCS], "shapes") for workload in SHAPE_CALLS),
            _huge_page_table(results),
            _memory_table(
                results,
                "memory of Graph(S) (peak growth of a child process's resident set)",
                [N, ARCS, RECORD],
                ["Graph(S)"],
            ),
        ],
    )


def _median_and_spread(times):
    middle = statistics.median(times)
    return middle, f"{_duration(middle)} ({_spread(times)})"


def _huge_page_table(results):
    """quenlith's builds in fresh processes with the machine's huge-page settings and with the process's huge pages
    turned off: medians and spreads, and whether the library's huge-page advice wins in both."""
    rows = []
    for h in results.get("huge_pages", []):
        cells, wins = [], []
        for kind in ("first", "repeated"):
            on, on_text = _median_and_spread(h[f"{kind}_on_s"])
            off, off_text = _median_and_spread(h[f"{kind}_off_s"])
            cells += [on_text, off_text]
            wins.append(on < off)
        system = [_duration(statistics.median(h[f"first_system_{pages}_s"])) for pages in ("on", "off")]
        where = h.get("shape", f"n={h['n']}")
        rows.append([where, f"{h['arcs']:,}", *cells, " / ".join(system), "yes" if all(wins) else "no"])
    header = [
        "graph",
        "arcs",
        "first build, huge pages as set",
        "first build, huge pages off",
        "repeated, as set",
        "repeated, off",
        "first build's system time, as set / off",
        "advice wins in both",
    ]
    title = "huge pages"
    if results["config"].get("huge_pages") == "off":
        title += " (the whole run had them off: both kinds of process ran without)"
    return _section(title, header, ["---", "---:", *["---"] * 6], rows)


def render_sparse_summary(results):
    """The README's table for sparse graphs: quenlith at each n, against its fastest peer and the floor."""
    cases = [(f"n = {n:,}", n, None) for n in results["config"]["sizes"]]
    return _summary(results, "scipy CSR, 10 arcs a node", SPARSE_SUMMARY_CALLS, cases)
