# Settings every test module shares: hypothesis runs each property 100 times
# with no deadline, since a busy machine or a sanitizer build makes single
# examples slow without anything being wrong. A run against a build outside
# the venv (make's sanitizer, portable and per-interpreter runs) names the
# build's folder in QUENLITH_MODULE_DIR, and stops at once if the import finds
# another module.
import os

import pytest
from hypothesis import settings

import quenlith

settings.register_profile("quenlith", max_examples=100, deadline=None)
settings.load_profile("quenlith")


def pytest_configure(config):
    folder = os.environ.get("QUENLITH_MODULE_DIR")
    if folder and not quenlith.__file__.startswith(os.path.join(folder, "")):
        pytest.exit(f"quenlith was imported from {quenlith.__file__}, not from the build in {folder}", returncode=1)
