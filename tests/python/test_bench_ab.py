# The benchmark's A/B comparison must keep working as the library changes:
# two processes, each loading the module from the folder it is given, take
# turns building each case and report every case.
import subprocess
import sys
from pathlib import Path

import quenlith

ROOT = Path(__file__).resolve().parents[2]


def test_two_processes_take_turns_on_every_case():
    folder = str(Path(quenlith.__file__).parent)
    command = [sys.executable, "-m", "bench.ab", "HEAD", "--modules", folder, folder, "--quick", "--rounds", "3"]
    result = subprocess.run(
        [*command, "grid DAG", "1000:csc", "100 10%:list"],
        cwd=ROOT,
        capture_output=True,
        text=True,
        check=False,
        timeout=120,
    )
    assert result.returncode == 0, result.stderr
    lines = result.stdout.splitlines()
    assert [line.partition(": ")[0] for line in lines] == ["grid DAG", "1000:csc", "100 10%:list"]
    assert all("(medians of 3)" in line and "below 1 in" in line for line in lines)


def test_an_unknown_case_is_refused_before_anything_is_built():
    command = [sys.executable, "-m", "bench.ab", "no-such-revision", "spiral"]
    result = subprocess.run(command, cwd=ROOT, capture_output=True, text=True, check=False, timeout=60)
    assert result.returncode == 2
    assert "unknown case 'spiral'" in result.stderr


def test_a_coo_case_is_the_same_graph_with_its_entries_shuffled(monkeypatch, tmp_path):
    monkeypatch.syspath_prepend(str(ROOT))
    from bench.ab import case_input

    coo, csr = case_input("1000:coo", quick=True), case_input("1000", quick=True)
    assert coo.format == "coo" and (coo.row[1:] < coo.row[:-1]).any()
    quenlith.Graph(coo).save_to_file(str(tmp_path / "coo.txt"))
    quenlith.Graph(csr).save_to_file(str(tmp_path / "csr.txt"))
    assert (tmp_path / "coo.txt").read_bytes() == (tmp_path / "csr.txt").read_bytes()
