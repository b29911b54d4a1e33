# The README and the pages in docs/ show code that must keep working: their
# Python blocks run as tests (conftest.py at the top of the tree), and every
# other block is marked by its fence language as text that is only read (shell
# commands, output, file contents) or as a directive of the docs site. Links
# between pages must lead to files that exist, and the renumbering recipe shown
# is the tested one.
import inspect
import pathlib
import re
import sys

import pytest

import quenlith

ROOT = pathlib.Path(__file__).resolve().parents[2]
PAGES = [ROOT / "README.md", *sorted((ROOT / "docs").glob("*.md"))]
NOT_RUN = {"sh", "text", "powershell"}
SITE_DIRECTIVE = re.compile(r"^\{[a-z-]+\}")
FENCE = re.compile(r"^```([^\n]*)\n(.*?)^```$", flags=re.MULTILINE | re.DOTALL)
LINK = re.compile(r"\]\(([^)#\s]+)(#[^)]*)?\)")


def blocks(page):
    """(fence language, code) of each fenced block of a page."""
    return FENCE.findall(page.read_text(encoding="utf-8"))


def test_there_are_pages_and_each_has_code():
    assert len(PAGES) > 1
    assert all(blocks(page) for page in PAGES)


@pytest.mark.parametrize("page", PAGES, ids=[page.name for page in PAGES])
def test_every_block_is_python_or_marked_as_read_only(page):
    languages = [language for language, _ in blocks(page) if not SITE_DIRECTIVE.match(language)]
    assert set(languages) <= NOT_RUN | {"python"}, f"unmarked or unknown fences in {page.name}: {languages}"


@pytest.mark.parametrize("page", PAGES, ids=[page.name for page in PAGES])
def test_links_lead_to_files_that_exist(page):
    for target, _ in LINK.findall(page.read_text(encoding="utf-8")):
        if "://" not in target:
            assert (page.parent / target).exists(), f"{page.name} links to {target}"


def test_the_recipe_shown_is_the_tested_example():
    sys.path.insert(0, str(ROOT / "examples"))
    try:
        import mapping_back
    finally:
        sys.path.remove(str(ROOT / "examples"))
    recipe = inspect.getsource(mapping_back.renumbering)
    assert any(recipe in code for _, code in blocks(ROOT / "docs" / "node-numbering.md"))


def docstrings():
    """Every docstring of the module, without its rendered signatures, as inspect shows it."""
    texts = [quenlith.__doc__, quenlith.Graph.__doc__]
    texts += re.split(r"^\d+\. .*$", quenlith.Graph.__init__.__doc__, flags=re.MULTILINE)[1:]
    for name in ["get_num_nodes", "get_is_directed", "load_from_file", "save_to_file", "print", "bfs"]:
        texts.append(getattr(quenlith.Graph, name).__doc__.split("\n", 1)[1])
    return [inspect.cleandoc(text) for text in texts]


def test_the_api_reference_quotes_every_docstring_exactly():
    quoted = [code for language, code in blocks(ROOT / "docs" / "api.md") if language == "text"]
    for docstring in docstrings():
        assert docstring + "\n" in quoted
