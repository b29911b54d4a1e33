# The typed user's script (tests/typing/typed_user.py) as the module meets it:
# every line the type checkers accept runs, and each line marked `# refused`,
# which they flag, raises TypeError on its own.
import pathlib

import pytest

SCRIPT = pathlib.Path(__file__).parents[1] / "typing" / "typed_user.py"
LINES = SCRIPT.read_text(encoding="utf-8").splitlines()
REFUSED = [line for line in LINES if line.endswith("# refused")]


@pytest.fixture(scope="module")
def accepted_run(tmp_path_factory):
    """The script's namespace after running every line but the marked ones, in a folder of its own."""
    folder = tmp_path_factory.mktemp("typed_user")
    with pytest.MonkeyPatch.context() as patch:
        patch.chdir(folder)
        namespace = {"__name__": "typed_user"}
        exec(compile("\n".join(line for line in LINES if line not in REFUSED), str(SCRIPT), "exec"), namespace)
        yield namespace


def test_the_accepted_lines_run(accepted_run):
    expected = accepted_run["g"].bfs(0)
    assert expected == ([0, 1, 2], [-1, 0, 1])
    built = accepted_run["graphs"] + accepted_run["from_files"]
    assert [graph.bfs(0) for graph in built] == [expected] * len(built)


def test_marks_its_refusals():
    assert len(REFUSED) >= 10


@pytest.mark.parametrize("line", REFUSED)
def test_each_refused_line_raises_type_error(line, accepted_run):
    with pytest.raises(TypeError):
        exec(line, accepted_run)
