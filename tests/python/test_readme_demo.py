# The API reference shows the whole output of examples/quickstart.py; it must
# be the example's real output, with the dump flushed into its place between
# the lines Python prints around it.
import pathlib
import subprocess
import sys

ROOT = pathlib.Path(__file__).resolve().parents[2]


def readme_demo_block():
    """The fenced block that follows the API reference's sentence on `make demo`."""
    text = (ROOT / "docs" / "api.md").read_text(encoding="utf-8")
    after = text[text.index("`make demo` runs `examples/quickstart.py`") :]
    start = after.index("```text\n") + len("```text\n")
    return after[start : after.index("```\n", start)]


def test_readme_shows_the_whole_demo_output():
    child = subprocess.run(
        [sys.executable, str(ROOT / "examples" / "quickstart.py")], capture_output=True, text=True, check=True
    )
    assert child.stdout == readme_demo_block()
