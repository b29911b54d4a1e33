# Turns a run's results into markdown tables, printed and kept in bench/README.md
# between two marker lines so that the hand-written text around them stays.
import re

UNITS = {"construct": "ns/cell", "bfs": "ns/arc", "load": "MB/s", "save": "MB/s"}
BEGIN, END = "<!-- figures: written by bench/run.py -->", "<!-- end of figures -->"


def throughput(workload, t):
    """The workload's throughput figure: per matrix cell, per arc, or megabytes of matrix text a second."""
    seconds = t["median_s"]
    if workload == "construct":
        return seconds / t["n"] ** 2 * 1e9
    if workload == "bfs":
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


def _cell(t):
    if t["median_s"] is None:
        return t["status"]
    text = f"{_duration(t['median_s'])}, {_figure(t['throughput'])} {UNITS[t['workload']]}"
    if "ratio_to_quenlith" in t:
        text += f", {_figure(t['ratio_to_quenlith'])}×"
    return text


def _row(cells):
    return "| " + " | ".join(cells) + " |"


def _timing_table(results, workload):
    timings = [t for t in results["timings"] if t["workload"] == workload]
    libraries = list(dict.fromkeys(t["library"] for t in timings))
    lines = [
        f"### {workload}",
        "",
        _row(["n", "density", "arcs", *libraries]),
        _row(["---:"] * 3 + ["---"] * len(libraries)),
    ]
    for case in dict.fromkeys((t["n"], t["density"]) for t in timings):
        by_library = {t["library"]: t for t in timings if (t["n"], t["density"]) == case}
        cells = [_cell(by_library[library]) if library in by_library else "" for library in libraries]
        lines.append(_row([str(case[0]), f"{case[1]:.0%}", f"{by_library['quenlith']['arcs']:,}", *cells]))
    return lines


def _megabytes(size):
    return f"{size / 1e6:.3g} MB"


def _memory_table(results):
    lines = [
        "### memory (peak growth of a child process's resident set)",
        "",
        _row(["n", "density", "record arrays", "n × n int32", "Graph(path)", "÷ record", "Graph(m)", "÷ record"]),
        _row(["---:"] * 8),
    ]
    for m in results["memory"]:
        record = m["record_bytes"]
        lines.append(
            _row(
                [
                    str(m["n"]),
                    f"{m['density']:.0%}",
                    _megabytes(record),
                    _megabytes(m["dense_bytes"]),
                    _megabytes(m["file_peak_bytes"]),
                    f"{m['file_peak_bytes'] / record:.2f}",
                    _megabytes(m["matrix_peak_bytes"]),
                    f"{m['matrix_peak_bytes'] / record:.2f}",
                ]
            )
        )
    return lines


def render(results):
    machine = results["machine"]
    config = results["config"]
    versions = ", ".join(f"{name} {version}" for name, version in machine["versions"].items())
    lines = [
        f"Run of {machine['date']} on {machine['cpu']}, {machine['cores']} cores, {machine['memory_gib']} GiB,"
        f" Python {machine['python']}, {machine['system']}; {versions}.",
        "",
        f"Load average {machine['load_average']} at the start; the run took {config['elapsed_s'] / 60:.1f} minutes.",
        "",
        f"Median of {config['repetitions']} runs; seed {config['seed']}; weights 1 to 9."
        f" Each cell: median time, throughput, and for a peer its time ÷ quenlith's (above 1: quenlith is faster).",
        "",
    ]
    for workload in dict.fromkeys(t["workload"] for t in results["timings"]):
        lines += _timing_table(results, workload) + [""]
    lines += _memory_table(results)
    if results["problems"]:
        lines += ["", "Problems seen during the run:", ""] + [f"- {p}" for p in results["problems"]]
    return "\n".join(lines) + "\n"


def update_readme(path, figures, plot_name):
    text = path.read_text()
    if BEGIN not in text or END not in text:
        raise ValueError(f"{path} lacks the figure markers {BEGIN!r} and {END!r}")
    block = f"{BEGIN}\n{figures}\n![Median time against n]({plot_name})\n{END}"
    path.write_text(re.sub(re.escape(BEGIN) + r".*?" + re.escape(END), lambda _: block, text, flags=re.S))
