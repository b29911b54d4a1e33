# The module file built for CPython 3.13 refuses, with its own ImportError,
# to initialise under another minor version. Checked for real by loading the
# built file into an older interpreter found in pyenv's versions folder.
import json
import os
import pathlib

import pytest

import quenlith
from support import run_python

# Lazy binding lets the loader reach the module's entry although functions
# that only 3.13 exports are missing; data symbols must all exist already.
LOAD_BY_PATH = """
import importlib.util, json, os, sys
sys.setdlopenflags(os.RTLD_LAZY | os.RTLD_GLOBAL)
location = importlib.util.spec_from_file_location("quenlith", sys.argv[1])
try:
    importlib.util.module_from_spec(location)
    outcome = {"error": None}
except BaseException as error:
    outcome = {"error": type(error).__name__, "message": str(error)}
outcome["version"] = sys.version
print(json.dumps(outcome))
"""


def other_interpreter():
    versions = pathlib.Path.home() / ".pyenv" / "versions"
    for minor in ("3.12", "3.11"):
        found = sorted(versions.glob(f"{minor}.*/bin/python{minor}"))
        runnable = [path for path in found if os.access(path, os.X_OK)]
        if runnable:
            return str(runnable[-1])
    return None


def test_another_minor_version_is_refused():
    interpreter = other_interpreter()
    if interpreter is None:
        pytest.skip("no CPython 3.12.* or 3.11.* in ~/.pyenv/versions to load the module into")
    child = run_python(LOAD_BY_PATH, quenlith.__file__, interpreter=interpreter)
    assert child.returncode == 0, child.stderr.decode()
    outcome = json.loads(child.stdout)
    assert outcome["error"] == "ImportError", outcome
    assert outcome["message"] == (
        "Python version mismatch: module was compiled for Python 3.13, "
        f"but the interpreter version is incompatible: {outcome['version']}."
    )
