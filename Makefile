# Set-up and entry points. `make demo` and `make test` each start from a
# fresh machine: they create .venv with CPython 3.13, install what they need
# (PyPI into .venv, Debian's GoogleTest for the engine tests) and build.
# Sanitizers, fuzzing and the soak are in reliability.mk; the sdist, the
# manylinux wheels and their checks in dist.mk; other compilers, standard
# libraries and processors in portability.mk; the other CPython versions in
# pythons.mk.

SHELL := /bin/bash
VENV := .venv
PY := $(VENV)/bin/python
PIP := $(PY) -m pip --disable-pip-version-check -q
SOURCES := $(wildcard engine/*.h engine/*.cpp engine/*/*.h engine/*/*.cpp module/*.h module/*/*.h module/*.cpp module/*.map) quenlith.pyi CMakeLists.txt pyproject.toml
ENGINE_TEST_SOURCES := $(wildcard tests/engine/* tests/support/* tests/fuzz/*.cpp tests/fuzz/*.h)
# What every stamp and build depends on besides its sources: the build rules
# themselves and the dependency lists, so that editing either reinstalls.
SETUP := Makefile $(wildcard *.mk) pyproject.toml
ENGINE_BUILD := build/engine-tests
# Ninja takes make's job slots from MAKEFLAGS, but make hands their pipe only
# to recursive makes: under `make -j` ninja would report it unusable. Each
# build keeps its own jobs instead.
NINJA_ENV := MAKEFLAGS=
# Every separate CMake tree (engine tests, sanitizers, fuzzers) uses the venv's CMake and Ninja.
CMAKE_CONFIGURE := $(VENV)/bin/cmake -S . -G Ninja -DCMAKE_MAKE_PROGRAM=$(abspath $(VENV)/bin/ninja)
# The test builds are Debug builds (assertions on) at -O1: the large-graph
# tests take most of a run, which -O1 cuts from about 25 s of processor time
# to 3. -g1 keeps the line tables that backtraces need and drops the full
# debug information, which took nearly half of the tests' compile time.
DEBUG_BUILD := -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g1"
# Installs Debian packages, through sudo when not root.
apt_install = if [ "$$(id -u)" = 0 ]; then SUDO=; else SUDO=sudo; fi; \
	$$SUDO apt-get update -qq && DEBIAN_FRONTEND=noninteractive $$SUDO apt-get install -y -qq $(1)
# pip 25.1 is the first that installs a dependency group (--group); every
# venv gets this release before anything else.
PIP_RELEASE := pip==25.3
# Installs one of pyproject.toml's dependency groups into .venv: $(call pip_install_group,test).
pip_install_group = $(PIP) install --group $(1)
# Runs the Python suite, with environment $(2), against the module built in $(1)
# (tests/python/conftest.py stops it if the import finds another), under $(3)
# or .venv's interpreter, with pytest's options $(4).
pytest_module_in = PYTHONPATH=$(abspath $(1)) QUENLITH_MODULE_DIR=$(abspath $(1)) $(2) $(or $(3),$(PY)) -m pytest -q $(4)

# Makes the targets $(1) side by side, each one's output shown whole when it ends.
# A recipe calls it behind a +, as make sees no $(MAKE) inside a call.
side_by_side = $(MAKE) --no-print-directory -j$$(( $$(nproc) + 2 )) --output-sync=target $(1)

# The newest CPython $(1) (a minor version, 3.13) in pyenv's versions folder,
# and then on the PATH; never plain python3.
pyenv_versions = "$${PYENV_ROOT:-$${HOME:-$$(getent passwd "$$(id -u)" | cut -d: -f6)}/.pyenv}"/versions
find_python = for candidate in $$(ls -d $(pyenv_versions)/$(1).*/bin/python$(1) 2>/dev/null | sort -V -r) $(2); do \
	  if "$$candidate" -c 'import sys; sys.exit(sys.version_info[:2] != ($(subst .,$(comma) ,$(1))))' 2>/dev/null; then \
	    echo "$$candidate"; break; fi; \
	done
comma := ,
find_python313 = $(call find_python,3.13,$$(command -v python3.13))

.PHONY: demo test test-engine test-python test-layering typecheck bench docs format clean

demo: $(VENV)/.installed
	$(PY) examples/quickstart.py

# The quick loop: the engine's and the module's tests, the stub, the
# examples and the engine's layering. The packages, the other compilers and the sanitizers are in
# .ci/run. Its parts run side by side (the engine tests' build beside the
# module's, the installs beside both), so that neither processor waits on a
# single-threaded step; each part's output shows whole when it ends.
test:
	+@$(call side_by_side,test-engine test-python typecheck test-layering)

# The engine's includes keep its layering: no loop between its files or
# folders, the kernels a leaf, the text side and the builders off graph.h.
test-layering: | $(PY)
	$(PY) tests/layering.py

# The Python cases run in parallel, one worker for each processor.
test-python: $(VENV)/.installed $(VENV)/.test-deps
	$(PY) -m pytest -q -n auto

# The stub must match the built module; pyright and mypy --strict must accept
# the examples and a typed user's script against it, but for the script's
# lines marked as refused.
typecheck: $(VENV)/.installed $(VENV)/.test-deps
	$(PY) -m mypy.stubtest --allowlist tests/stubtest-allowlist.txt quenlith
	$(PY) tests/typing/check_flagged.py $(wildcard examples/*.py) --oldest-too tests/typing/typed_user.py

# Runs the engine suite built in $(1), with environment $(2), in one process:
# starting a process for each case (ctest) took four times as long in the
# unoptimized build (503 s against 125 s on a 2-core Xeon) and more than twice
# as long in the sanitizer build (508 s against 210 s). Its failures and the
# summary are shown. Then both fuzz harnesses on every committed corpus input,
# so that each stays a regression test.
engine_suite_in = cd $(1) && $(2) ./engine_tests --gtest_brief=1 && \
	for target in load_fuzzer build_fuzzer; do \
	  $(2) ./$${target}_replay $(abspath tests/fuzz/corpus)/$$target || exit 1; done

test-engine: $(ENGINE_BUILD)/engine_tests
	$(call engine_suite_in,$(ENGINE_BUILD))

$(PY):
	@python313="$$($(find_python313))"; \
	if [ -z "$$python313" ]; then echo "CPython 3.13 not found (looked in ~/.pyenv/versions/3.13* and on the PATH)" >&2; exit 1; fi; \
	echo "Creating $(VENV) with $$python313"; \
	"$$python313" -m venv --clear $(VENV)

$(VENV)/.pip: Makefile | $(PY)
	$(PIP) install $(PIP_RELEASE)
	touch $@

$(VENV)/.build-deps: $(SETUP) | $(VENV)/.pip
	$(call pip_install_group,build-tools)
	touch $@

# After the build tools, not beside them: two pip runs at once could both
# unpack a dependency they share into the same folder.
$(VENV)/.test-deps: $(SETUP) | $(VENV)/.build-deps
	$(call pip_install_group,test)
	touch $@

$(VENV)/.bench-deps: $(SETUP) | $(VENV)/.pip
	$(call pip_install_group,bench)
	touch $@

$(VENV)/.docs-deps: $(SETUP) | $(VENV)/.pip
	$(call pip_install_group,docs)
	touch $@

$(VENV)/.format-deps: $(SETUP) | $(VENV)/.pip
	$(call pip_install_group,format)
	touch $@

# Times quenlith against its peers; rewrites bench/results.* and the figures in bench/README.md.
bench: $(VENV)/.installed $(VENV)/.bench-deps
	$(PY) -m bench.run

# Builds in build/<wheel tag> so that a second install only recompiles what changed.
$(VENV)/.installed: $(VENV)/.build-deps $(SOURCES) $(SETUP)
	$(NINJA_ENV) $(PIP) install --no-build-isolation --no-deps .
	touch $@

/usr/include/gtest/gtest.h:
	@$(call apt_install,libgtest-dev googletest)

# One LLVM release from Debian for the fuzzers and the libc++ build (libc++ 16
# is the first with all of C++20's library parts that the engine uses),
# installed when trial builds show it missing.
LLVM_VERSION := 19
CLANGXX := clang++-$(LLVM_VERSION)
CLANG_READY := build/.clang-$(LLVM_VERSION)
$(CLANG_READY):
	@if ! echo 'extern "C" int LLVMFuzzerTestOneInput(const char*, long) { return 0; }' | \
	    $(CLANGXX) -x c++ -fsanitize=fuzzer - -o /dev/null 2>/dev/null || \
	  ! echo '#include <memory>'$$'\n''int main() { return *std::make_unique_for_overwrite<int[]>(1).get() & 0; }' | \
	    $(CLANGXX) -x c++ -std=c++20 -stdlib=libc++ - -o /dev/null 2>/dev/null; then \
	  $(call apt_install,clang-$(LLVM_VERSION) libclang-rt-$(LLVM_VERSION)-dev libc++-$(LLVM_VERSION)-dev libc++abi-$(LLVM_VERSION)-dev); \
	fi
	mkdir -p $(@D) && touch $@

# The binary is touched as ninja leaves it alone when nothing changed, or
# every run would configure again.
$(ENGINE_BUILD)/engine_tests: $(VENV)/.build-deps /usr/include/gtest/gtest.h $(SOURCES) $(ENGINE_TEST_SOURCES) $(SETUP)
	$(NINJA_ENV) $(CMAKE_CONFIGURE) -B $(ENGINE_BUILD) -DQUENLITH_BUILD_MODULE=OFF -DQUENLITH_BUILD_TESTS=ON $(DEBUG_BUILD) \
	  -DQUENLITH_TEST_PCH=ON > /dev/null
	$(NINJA_ENV) $(VENV)/bin/cmake --build $(ENGINE_BUILD)
	touch $@

# The docs site: docs/ and the top-level pages as static HTML in build/docs,
# every page read again (-E), and any warning (a broken link, a page in no
# table of contents, an image not found) failing the build once all are shown.
docs: $(VENV)/.docs-deps
	$(VENV)/bin/sphinx-build -q -E -W --keep-going -b html -c docs -d build/docs-doctrees . build/docs

# Rewrites every C++ and Python file in the house style (.clang-format, and
# ruff's settings in pyproject.toml).
format: $(VENV)/.format-deps
	$(VENV)/bin/clang-format -i $$(git ls-files '*.h' '*.cpp')
	$(VENV)/bin/ruff check --quiet --select I --fix .
	$(VENV)/bin/ruff format --quiet .

clean:
	rm -rf build dist $(VENV)

include reliability.mk dist.mk portability.mk pythons.mk
