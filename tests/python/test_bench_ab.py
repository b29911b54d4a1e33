# The benchmark's A/B comparison must keep working as the library changes:
# pyperf runs of the two versions, each loading the module from the folder it
# is given, take turns on each case, and pyperf compares every case.
import os
import subprocess
import sys
from pathlib import Path

import quenlith

ROOT = Path(__file__).resolve().parents[2]


def test_pyperf_compares_the_two_versions_on_every_case():
    folder = str(Path(quenlith.__file__).parent)
    # The second folder as a path relative to where bench.ab runs, which must name the same module.
    try:
        relative = os.path.relpath(folder, ROOT)
    except ValueError:  # on another drive (Windows): no relative path
        relative = folder
    cases = ["grid DAG", "1000:csc", "100 10%", "100 10%:list"]
    command = [sys.executable, "-m", "bench.ab", "HEAD", "--modules", folder, relative, "--quick"]
    command += ["--rounds", "2", "--processes", "1", "--values", "2", *cases]
    result = subprocess.run(command, cwd=ROOT, capture_output=True, text=True, check=False, timeout=180)
    assert result.returncode == 0, result.stderr
    lines = result.stdout.splitlines()
    assert [line for line in lines if line in cases] == cases
    verdicts = [line for line in lines if "significant" in line.lower()]
    assert len([line for line in lines if line.startswith("Mean +- std dev: [base]")]) == len(verdicts) == len(cases)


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
