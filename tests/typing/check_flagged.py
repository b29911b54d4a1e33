#!/usr/bin/env python3
# Runs pyright and mypy --strict over the given scripts, as a user's editor and
# CI would, and checks that each flags exactly the lines marked `# refused`:
# no documented input may be rejected, and no marked call let through. The
# scripts after --oldest-too are checked for CPython 3.10 as well, the oldest
# the stub serves (others import libraries whose installed stubs may not).
# Usage: check_flagged.py SCRIPT... [--oldest-too SCRIPT...] (run by the
# interpreter whose packages the scripts import; pyright and mypy must be
# installed there)
import argparse
import concurrent.futures
import json
import pathlib
import re
import subprocess
import sys

MARK = "# refused"
OLDEST, THIS = "3.10", f"{sys.version_info.major}.{sys.version_info.minor}"


def marked(scripts):
    return {
        (str(script), number)
        for script in scripts
        for number, line in enumerate(script.read_text(encoding="utf-8").splitlines(), start=1)
        if line.rstrip().endswith(MARK)
    }


def mypy_flags(scripts, version):
    command = [sys.executable, "-m", "mypy", "--strict", "--no-error-summary", "--python-version", version]
    output = subprocess.run([*command, *map(str, scripts)], capture_output=True, text=True).stdout
    return {
        (str(pathlib.Path(path).resolve()), int(line))
        for path, line in re.findall(r"^(.+?):(\d+): error:", output, re.M)
    }


def pyright_flags(scripts, version):
    command = [
        sys.executable,
        "-m",
        "pyright",
        "--outputjson",
        "--pythonpath",
        sys.executable,
        "--pythonversion",
        version,
    ]
    report = json.loads(subprocess.run([*command, *map(str, scripts)], capture_output=True, text=True).stdout)
    return {
        (str(pathlib.Path(found["file"]).resolve()), found["range"]["start"]["line"] + 1)
        for found in report["generalDiagnostics"]
        if found["severity"] == "error"
    }


parser = argparse.ArgumentParser()
parser.add_argument("scripts", nargs="+", type=lambda name: pathlib.Path(name).resolve())
parser.add_argument("--oldest-too", nargs="+", default=[], type=lambda name: pathlib.Path(name).resolve())
arguments = parser.parse_args()
scripts_for = {THIS: arguments.scripts + arguments.oldest_too, OLDEST: arguments.oldest_too}
checks = [
    (checker, version, flags)
    for checker, flags in [("mypy", mypy_flags), ("pyright", pyright_flags)]
    for version in scripts_for
    if scripts_for[version]
]
with concurrent.futures.ThreadPoolExecutor(len(checks)) as pool:
    runs = {(checker, version): pool.submit(flags, scripts_for[version], version) for checker, version, flags in checks}
failures = []
for (checker, version), run in runs.items():
    flagged, expected = run.result(), marked(scripts_for[version])
    failures += [
        f"{checker} (Python {version}) flags {path}:{line}, which is not marked"
        for path, line in sorted(flagged - expected)
    ]
    failures += [
        f"{checker} (Python {version}) lets {path}:{line} through" for path, line in sorted(expected - flagged)
    ]
if failures:
    sys.exit("\n".join(failures))
print(
    f"pyright and mypy --strict: the {len(marked(scripts_for[THIS]))} marked lines flagged, no other, "
    f"in {len(scripts_for[THIS])} scripts for Python {THIS}, and in {len(scripts_for[OLDEST])} for {OLDEST}"
)
