# Set-up and entry points. `make demo` and `make test` each start from a
# fresh machine: they create .venv with CPython 3.13, install what they need
# (PyPI into .venv, Debian's GoogleTest for the engine tests) and build.

SHELL := /bin/bash
VENV := .venv
PY := $(VENV)/bin/python
PIP := $(PY) -m pip --disable-pip-version-check -q
BUILD_DEPS := pybind11==3.0.1 "scikit-build-core>=0.10" cmake ninja
TEST_DEPS := "pytest>=8"
SOURCES := $(wildcard engine/*.h engine/*.cpp module/*.h module/*.cpp) CMakeLists.txt pyproject.toml
ENGINE_BUILD := build/engine-tests

# CPython 3.13 from pyenv's versions folder or the PATH; never plain python3.
find_python313 = for candidate in $$(ls -d $$HOME/.pyenv/versions/3.13*/bin/python3.13 2>/dev/null | sort -V -r) $$(command -v python3.13); do \
	  if "$$candidate" -c 'import sys; sys.exit(sys.version_info[:2] != (3, 13))' 2>/dev/null; then echo "$$candidate"; break; fi; \
	done

.PHONY: demo test test-engine test-python clean

demo: $(VENV)/.installed
	$(PY) examples/quickstart.py

test: test-engine test-python

test-python: $(VENV)/.installed $(VENV)/.test-deps
	$(PY) -m pytest -q

test-engine: $(ENGINE_BUILD)/engine_tests
	cd $(ENGINE_BUILD) && ../../$(VENV)/bin/ctest --output-on-failure

$(PY):
	@python313="$$($(find_python313))"; \
	if [ -z "$$python313" ]; then echo "CPython 3.13 not found (looked in ~/.pyenv/versions/3.13* and on the PATH)" >&2; exit 1; fi; \
	echo "Creating $(VENV) with $$python313"; \
	"$$python313" -m venv --clear $(VENV)

$(VENV)/.build-deps: | $(PY)
	$(PIP) install $(BUILD_DEPS)
	touch $@

$(VENV)/.test-deps: | $(PY)
	$(PIP) install $(TEST_DEPS)
	touch $@

# Builds in build/<wheel tag> so that a second install only recompiles what changed.
$(VENV)/.installed: $(VENV)/.build-deps $(SOURCES)
	$(PIP) install --no-build-isolation --no-deps .
	touch $@

/usr/include/gtest/gtest.h:
	@if [ "$$(id -u)" = 0 ]; then SUDO=; else SUDO=sudo; fi; \
	$$SUDO apt-get update -qq && DEBIAN_FRONTEND=noninteractive $$SUDO apt-get install -y -qq libgtest-dev

$(ENGINE_BUILD)/engine_tests: $(VENV)/.build-deps /usr/include/gtest/gtest.h $(SOURCES) $(wildcard tests/engine/*.cpp tests/engine/*.h)
	$(VENV)/bin/cmake -S . -B $(ENGINE_BUILD) -G Ninja -DCMAKE_MAKE_PROGRAM=$(abspath $(VENV)/bin/ninja) \
	  -DQUENLITH_BUILD_MODULE=OFF -DQUENLITH_BUILD_TESTS=ON -DCMAKE_BUILD_TYPE=Debug > /dev/null
	$(VENV)/bin/cmake --build $(ENGINE_BUILD)

clean:
	rm -rf build $(VENV)
