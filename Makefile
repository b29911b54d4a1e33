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
# Every separate CMake tree (engine tests, sanitizers, fuzzers) uses the venv's CMake and Ninja.
CMAKE_CONFIGURE := $(VENV)/bin/cmake -S . -G Ninja -DCMAKE_MAKE_PROGRAM=$(abspath $(VENV)/bin/ninja)
# Installs Debian packages, through sudo when not root.
apt_install = if [ "$$(id -u)" = 0 ]; then SUDO=; else SUDO=sudo; fi; \
	$$SUDO apt-get update -qq && DEBIAN_FRONTEND=noninteractive $$SUDO apt-get install -y -qq $(1)

# CPython 3.13 from pyenv's versions folder or the PATH; never plain python3.
find_python313 = home="$${HOME:-$$(getent passwd "$$(id -u)" | cut -d: -f6)}"; \
	for candidate in $$(ls -d "$${PYENV_ROOT:-$$home/.pyenv}"/versions/3.13*/bin/python3.13 2>/dev/null | sort -V -r) $$(command -v python3.13); do \
	  if "$$candidate" -c 'import sys; sys.exit(sys.version_info[:2] != (3, 13))' 2>/dev/null; then echo "$$candidate"; break; fi; \
	done

.PHONY: demo test test-engine test-python typecheck wheel-check bench sanitize fuzz soak clean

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
	@$(call apt_install,libgtest-dev)

$(ENGINE_BUILD)/engine_tests: $(VENV)/.build-deps /usr/include/gtest/gtest.h $(SOURCES) $(wildcard tests/engine/*.cpp tests/support/*)
	$(CMAKE_CONFIGURE) -B $(ENGINE_BUILD) -DQUENLITH_BUILD_MODULE=OFF -DQUENLITH_BUILD_TESTS=ON -DCMAKE_BUILD_TYPE=Debug > /dev/null
	$(VENV)/bin/cmake --build $(ENGINE_BUILD)

# ---- Reliability: sanitizers, fuzzing, soak (none of them part of `make test`)

SANITIZE_ENGINE := build/sanitize-engine
SANITIZE_MODULE := build/sanitize-module
SANITIZE_FLAGS := -fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer -O1 -D_GLIBCXX_ASSERTIONS
# A gcc build with the sanitizers into $(1), with extra CMake options $(2).
sanitize_build = $(CMAKE_CONFIGURE) -B $(1) -DCMAKE_CXX_COMPILER=g++ -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS="$(SANITIZE_FLAGS)" $(2) > /dev/null && \
	$(VENV)/bin/cmake --build $(1)
UBSAN_ENV := UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
# The interpreter is not instrumented: the ASan runtime must be loaded first, and
# libstdc++ with it so that ASan finds the real __cxa_throw. Leak detection covers
# operator new (the engine and the bindings); tests/sanitize/lsan.supp leaves
# out the interpreter's own malloc-family allocations.
SANITIZED_PY = PYTHONPATH=$(abspath $(SANITIZE_MODULE)) \
	LD_PRELOAD="$$(g++ -print-file-name=libasan.so) $$(g++ -print-file-name=libstdc++.so)" \
	ASAN_OPTIONS=detect_leaks=1 LSAN_OPTIONS=suppressions=$(abspath tests/sanitize/lsan.supp):print_suppressions=0 $(UBSAN_ENV) $(PY)

sanitize: $(SANITIZE_ENGINE)/engine_tests $(SANITIZE_MODULE)/.built $(VENV)/.test-deps
	cd $(SANITIZE_ENGINE) && ASAN_OPTIONS=detect_stack_use_after_return=1 $(UBSAN_ENV) ../../$(VENV)/bin/ctest --output-on-failure
	$(SANITIZED_PY) -c 'import quenlith, sys; sys.exit(not quenlith.__file__.startswith("$(abspath $(SANITIZE_MODULE))/"))'
	$(SANITIZED_PY) -m pytest -q

$(SANITIZE_ENGINE)/engine_tests: $(VENV)/.build-deps /usr/include/gtest/gtest.h $(SOURCES) $(wildcard tests/engine/*.cpp tests/support/*)
	$(call sanitize_build,$(SANITIZE_ENGINE),-DQUENLITH_BUILD_MODULE=OFF -DQUENLITH_BUILD_TESTS=ON)

$(SANITIZE_MODULE)/.built: $(VENV)/.build-deps $(SOURCES)
	$(call sanitize_build,$(SANITIZE_MODULE),-DPython_EXECUTABLE=$(abspath $(PY)) -Dpybind11_DIR="$$($(PY) -m pybind11 --cmakedir)")
	touch $@

FUZZ_SECONDS ?= 60
FUZZ_BUILD := build/fuzz
FUZZ_TARGETS := load_fuzzer build_fuzzer
FUZZ_SOURCES := $(wildcard tests/fuzz/*.cpp tests/fuzz/*.h tests/fuzz/CMakeLists.txt)

# Each target runs from its seeds in tests/fuzz/corpus/<target>; what it finds
# goes to $(FUZZ_BUILD)/corpus/<target>, crashes to $(FUZZ_BUILD)/<target>-crash-*.
# -len_control=0: at a few hundred runs a second, libFuzzer's slow growth of the
# input length would keep every input a few bytes long for the whole run.
fuzz: $(FUZZ_BUILD)/.built
	@for target in $(FUZZ_TARGETS); do \
	  mkdir -p $(FUZZ_BUILD)/corpus/$$target; \
	  echo "fuzzing $$target for $(FUZZ_SECONDS) s"; \
	  $(FUZZ_BUILD)/tests/fuzz/$$target -max_total_time=$(FUZZ_SECONDS) -len_control=0 -print_final_stats=1 \
	    -artifact_prefix=$(FUZZ_BUILD)/$$target- $(FUZZ_BUILD)/corpus/$$target tests/fuzz/corpus/$$target || exit 1; \
	done

$(FUZZ_BUILD)/.built: $(VENV)/.build-deps $(SOURCES) $(FUZZ_SOURCES) | $(FUZZ_BUILD)/.clang
	$(CMAKE_CONFIGURE) -B $(FUZZ_BUILD) -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=Debug -DQUENLITH_BUILD_MODULE=OFF -DQUENLITH_BUILD_FUZZERS=ON \
	  -DCMAKE_CXX_FLAGS="-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=all -O1" > /dev/null
	$(VENV)/bin/cmake --build $(FUZZ_BUILD)
	touch $@

# clang and its libFuzzer runtime, from Debian, when a trial link shows them missing.
$(FUZZ_BUILD)/.clang:
	@if ! echo 'extern "C" int LLVMFuzzerTestOneInput(const char*, long) { return 0; }' | \
	    clang++ -x c++ -fsanitize=fuzzer - -o /dev/null 2>/dev/null; then \
	  $(call apt_install,clang libclang-rt-14-dev); \
	fi
	mkdir -p $(@D) && touch $@

soak: $(VENV)/.installed
	$(PY) tests/soak/soak.py

clean:
	rm -rf build $(VENV)
