# The module file refuses, with its own ImportError naming the version it was
# built for, to initialise under any other minor version. Checked for real by
# loading the build under test into every other CPython from 3.10 on found in
# pyenv's versions folder.
import json
import os
import pathlib
import re
import sys

import pytest

import quenlith
from support import run_python

# Lazy binding lets the loader reach the module's entry although functions
# that only the build's own version exports are missing; data symbols must
# all exist already.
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

BUILT_FOR = f"{sys.version_info.major}.{sys.version_info.minor}"


def other_interpreters():
    """The newest CPython of each other minor version from 3.10 on, by minor version."""
    versions = pathlib.Path(os.environ.get("PYENV_ROOT", pathlib.Path.home() / ".pyenv")) / "versions"
    newest = {}
    for folder in sorted(versions.glob("3.*"), key=lambda path: [int(part) for part in re.findall(r"\d+", path.name)]):
        found = re.fullmatch(r"3\.(\d+)\.\d+", folder.name)
        interpreter = folder / "bin" / f"python3.{found[1]}" if found else None
        if interpreter and int(found[1]) >= 10 and os.access(interpreter, os.X_OK):
            newest[f"3.{found[1]}"] = str(interpreter)
    newest.pop(BUILT_FOR, None)
    return newest


OTHERS = other_interpreters()


@pytest.mark.skipif(
    not OTHERS, reason="no other CPython from 3.10 on in pyenv's versions folder to load the module into"
)
@pytest.mark.parametrize("interpreter", OTHERS.values(), ids=OTHERS.keys())
def test_every_other_minor_version_is_refused(interpreter):
    child = run_python(LOAD_BY_PATH, quenlith.__file__, interpreter=interpreter)
    assert child.returncode == 0, child.stderr.decode()
    outcome = json.loads(child.stdout)
    assert outcome["error"] == "ImportError", outcome
    assert outcome["message"] == (
        f"Python version mismatch: module was compiled for Python {BUILT_FOR}, "
        f"but the interpreter version is incompatible: {outcome['version']}."
    )
