# The bench's guard on its own figures: a time below one clock cycle for each
# unit that the work must touch is refused, whatever the workload, and a
# floor that quenlith beats is flagged as no limit at that size.
from pathlib import Path

import pytest

ROOT = Path(__file__).resolve().parents[2]
CLOCK_HZ = 1e9  # one cycle a nanosecond


@pytest.fixture
def report(monkeypatch):
    monkeypatch.syspath_prepend(str(ROOT))
    from bench import report

    return report


# (workload, the case, units it must touch): a node for a search, a cache line otherwise.
CASES = [
    ("bfs", {"n": 1000}, 1000),
    ("sparse bfs", {"n": 500}, 500),
    ("construct", {"n": 80}, 80 * 80 * 8 // 64),
    ("array", {"n": 80}, 80 * 80 * 4 // 64),
    ("load", {"file_bytes": 6400}, 100),
    ("save", {"file_bytes": 6400}, 100),
    ("sparse build", {"arcs": 400}, 100),
    ("shape build", {"arcs": 400}, 100),
]


@pytest.mark.parametrize(("workload", "case", "units"), CASES)
@pytest.mark.parametrize(("cycles_per_unit", "refused"), [(0.9, True), (1.1, False)])
def test_a_time_below_one_cycle_per_unit_is_refused(report, workload, case, units, cycles_per_unit, refused):
    entry = dict(case, workload=workload, status="ok", median_s=units * cycles_per_unit / CLOCK_HZ)
    report.check_clock(entry, CLOCK_HZ)
    assert entry["status"].startswith("refused") == refused
    assert entry["cycles_per_unit"] == pytest.approx(cycles_per_unit)


@pytest.mark.parametrize(
    ("ratios", "beaten"),
    [
        ({"quenlith_to_floor": 0.9}, True),
        ({"first_to_floor": 0.99}, True),
        ({"quenlith_to_floor": 1.2}, False),
        ({}, False),
    ],
)
def test_a_floor_that_quenlith_beats_is_flagged(report, ratios, beaten):
    assert report.beaten_floor(ratios) == beaten
