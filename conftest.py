# Runs the Python blocks of README.md and of the pages in docs/ through Sybil,
# each page in a fresh folder with warnings as errors, so that a failure names
# the page and its line. A page whose blocks guard their work with `if __name__
# == "__main__":` (worker processes import the main script again) runs whole as
# one script in a process of its own, each line where the page has it.
import os
import pathlib
import re
import shutil
import subprocess
import sys
import tempfile

import pytest
from sybil import Region, Sybil
from sybil.integration.pytest import SybilItem
from sybil.parsers.markdown import PythonCodeBlockParser

PAGES = ["README.md", "docs/*.md"]
PYTHON_FENCE = re.compile(r"^```python\n(.*?)^```$", flags=re.MULTILINE | re.DOTALL)
MAIN_GUARD = re.compile(r'^if __name__ == "__main__":$', flags=re.MULTILINE)

in_order = PythonCodeBlockParser()


def runs_as_script(text):
    return any(MAIN_GUARD.search(code) for code in PYTHON_FENCE.findall(text))


def blocks_in_order(document):
    return [] if runs_as_script(document.text) else in_order(document)


def script_of(text):
    """The page's Python blocks as one script, every other line left blank."""
    script = ["\n"] * text.count("\n")
    for block in PYTHON_FENCE.finditer(text):
        first = text.count("\n", 0, block.start(1))
        for offset, line in enumerate(block.group(1).splitlines(keepends=True)):
            script[first + offset] = line
    return "".join(script)


def run_script(example):
    page = pathlib.Path(example.path)
    script = pathlib.Path.cwd() / f"{page.stem}.py"
    script.write_text(script_of(example.document.text), encoding="utf-8")
    child = subprocess.run(
        [sys.executable, "-W", "error", str(script)], capture_output=True, text=True, check=False, timeout=600
    )
    if child.returncode != 0 or child.stderr:
        return child.stderr.replace(str(script), str(page))
    return None


def whole_page(document):
    if runs_as_script(document.text):
        yield Region(0, len(document.text), evaluator=run_script)


def enter_fresh_folder(namespace):
    namespace["_started_in"] = os.getcwd()
    namespace["_folder"] = tempfile.mkdtemp(prefix="quenlith-page-")
    os.chdir(namespace["_folder"])


def leave_folder(namespace):
    os.chdir(namespace.pop("_started_in"))
    shutil.rmtree(namespace.pop("_folder"))


pytest_collect_file = Sybil(
    parsers=[blocks_in_order, whole_page], patterns=PAGES, setup=enter_fresh_folder, teardown=leave_folder
).pytest()


def pytest_collection_modifyitems(items):
    # A page's blocks share one namespace, so they run in one worker, in order.
    for item in items:
        if isinstance(item, SybilItem):
            item.add_marker(pytest.mark.filterwarnings("error"))
            item.add_marker(pytest.mark.xdist_group(item.path.name))
