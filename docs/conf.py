# Sphinx's settings for the docs site that `make docs` builds: the Markdown
# pages of docs/ and the project's top-level pages, read where they lie (the
# source folder is the top of the tree), so that every relative link and image
# works the same on the repository host and in the site.
import pathlib

import tomllib

ROOT = pathlib.Path(__file__).resolve().parents[1]
TOP_LEVEL_PAGES = ["README.md", "CHANGELOG.md", "CONTRIBUTING.md", "SECURITY.md"]
# What the pages link to or show besides each other: the plots, the examples, the licence.
LINKED = ["docs", "bench", "examples", "LICENSE"]

project = "quenlith"
author = "the quenlith developers"
copyright = "2026, the quenlith developers"
release = version = tomllib.loads((ROOT / "pyproject.toml").read_text(encoding="utf-8"))["project"]["version"]

extensions = ["myst_parser"]
root_doc = "docs/index"
include_patterns = [*TOP_LEVEL_PAGES, "docs/*.md"]
# Every other top-level entry is left unwalked: build/ can hold a wine prefix
# whose links lead to the whole file system, and Sphinx follows links.
exclude_patterns = sorted(entry.name for entry in ROOT.iterdir() if entry.name not in TOP_LEVEL_PAGES + LINKED)
# A role naming an object that does not exist ({py:func} and the like) warns
# too, and so fails the build as a link to a missing page or heading does.
nitpicky = True

# Headings get the anchors the repository host gives them (`api.md#errors`).
myst_heading_anchors = 3

html_theme = "furo"
html_title = f"quenlith {release}"
html_copy_source = False
html_show_sourcelink = False


def redirect_to_the_front_page(app, exception):
    """The site's own index.html, which sends the browser to docs/index.html."""
    if exception is None and app.builder.format == "html":
        redirect = (
            '<!DOCTYPE html>\n<meta charset="utf-8">\n<meta http-equiv="refresh" content="0; url=docs/index.html">\n'
        )
        (pathlib.Path(app.outdir) / "index.html").write_text(redirect, encoding="utf-8")


def setup(app):
    app.connect("build-finished", redirect_to_the_front_page)
