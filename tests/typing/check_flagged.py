#!/usr/bin/env python3
# Runs pyright and mypy --strict over the given scripts, as a user's editor and
# CI would, for the oldest supported CPython and for this one, and checks that
# each flags exactly the lines marked `# refused`: no documented input may be
# rejected, and no marked call let through.
# Usage: check_flagged.py SCRIPT... (run by the interpreter whose packages the
# scripts import; pyright and mypy must be installed there)
import concurrent.futures
import json
import pathlib
import re
import subprocess
import sys

MARK = "# refused"
VERSIONS = ["3.10", f"{sys.version_info.major}.{sys.version_info.minor}"]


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


scripts = [pathlib.Path(name).resolve() for name in sys.argv[1:]]
expected = marked(scripts)
checks = {
    (checker, version): (flags, version)
    for checker, flags in [("mypy", mypy_flags), ("pyright", pyright_flags)]
    for version in VERSIONS
}
with concurrent.futures.ThreadPoolExecutor(len(checks)) as pool:
    runs = {name: pool.submit(flags, scripts, version) for name, (flags, version) in checks.items()}
failures = []
for (checker, version), run in runs.items():
    flagged = run.result()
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
    f"pyright and mypy --strict, for Python {' and '.join(VERSIONS)}: "
    f"the {len(expected)} marked lines flagged, no other, in {len(scripts)} scripts"
)
