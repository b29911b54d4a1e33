# Set-up and entry points. `make demo` and `make test` each start from a
# fresh machine: they create .venv with CPython 3.13, install what they need
# (PyPI into .venv, Debian's GoogleTest for the engine tests) and build.

SHELL := /bin/bash
VENV := .venv
PY := $(VENV)/bin/python
PIP := $(PY) -m pip --disable-pip-version-check -q
BUILD_DEPS := pybind11==3.0.1 "scikit-build-core>=0.10" cmake ninja
TEST_DEPS := "pytest>=8" "hypothesis>=6.100" "mypy>=1.11"
# Peers and plotting for `make bench` only; the tests never need them.
BENCH_DEPS := networkx igraph rustworkx scipy numpy matplotlib
SOURCES := $(wildcard engine/*.h engine/*.cpp module/*.h module/*.cpp) quenlith.pyi CMakeLists.txt pyproject.toml
ENGINE_BUILD := build/engine-tests

# CPython 3.13 from pyenv's versions folder or the PATH; never plain python3.
find_python313 = for candidate in $$(ls -d $$HOME/.pyenv/versions/3.13*/bin/python3.13 2>/dev/null | sort -V -r) $$(command -v python3.13); do \
	  if "$$candidate" -c 'import sys; sys.exit(sys.version_info[:2] != (3, 13))' 2>/dev/null; then echo "$$candidate"; break; fi; \
	done

.PHONY: demo test test-engine test-python typecheck wheel-check bench clean

demo: $(VENV)/.installed
	$(PY) examples/quickstart.py

test: test-engine test-python typecheck wheel-check

test-python: $(VENV)/.installed $(VENV)/.test-deps
	$(PY) -m pytest -q

# The stub must match the built module, and the examples must type-check against it.
typecheck: $(VENV)/.installed $(VENV)/.test-deps
	$(PY) -m mypy.stubtest --allowlist tests/stubtest-allowlist.txt quenlith
	$(if $(wildcard examples/*.py),$(PY) -m mypy --strict $(wildcard examples/*.py))

# Packs the existing build tree (no recompilation) into build/wheelhouse and
# tries the wheel in a fresh environment outside the checkout.
wheel-check: $(VENV)/.installed $(VENV)/.test-deps
	rm -f build/wheelhouse/quenlith-*.whl
	$(PIP) wheel --no-build-isolation --no-deps -w build/wheelhouse .
	@.ci/wheel-check "$$($(find_python313))" $(PY) build/wheelhouse/quenlith-*.whl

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

$(VENV)/.test-deps: Makefile | $(PY)
	$(PIP) install $(TEST_DEPS)
	touch $@

$(VENV)/.bench-deps: | $(PY)
	$(PIP) install $(BENCH_DEPS)
	touch $@

# Times quenlith against its peers; rewrites bench/results.* and the figures in bench/README.md.
bench: $(VENV)/.installed $(VENV)/.bench-deps
	$(PY) -m bench.run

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
