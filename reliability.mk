# Reliability targets, none of them part of `make test`: the engine tests and
# the Python suite against sanitizer builds, libFuzzer, and the soak.
# Included by the Makefile, whose set-up targets and variables they use.

.PHONY: sanitize sanitize-engine sanitize-python fuzz soak

SANITIZE_ENGINE := build/sanitize-engine
SANITIZE_MODULE := build/sanitize-module
SANITIZE_FLAGS := -fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer -D_GLIBCXX_ASSERTIONS
# A gcc build with the sanitizers into $(1), with extra CMake options $(2).
sanitize_build = $(NINJA_ENV) $(CMAKE_CONFIGURE) -B $(1) -DCMAKE_CXX_COMPILER=g++ $(DEBUG_BUILD) -DCMAKE_CXX_FLAGS="$(SANITIZE_FLAGS)" $(2) > /dev/null && \
	$(NINJA_ENV) $(VENV)/bin/cmake --build $(1)
UBSAN_ENV := UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
# The interpreter is not instrumented: the ASan runtime must be loaded first, and
# libstdc++ with it so that ASan finds the real __cxa_throw. Leak detection covers
# operator new (the engine and the bindings); tests/sanitize/lsan.supp leaves
# out the interpreter's own malloc-family allocations.
# intercept_tls_get_addr=0: gcc 12's runtime takes a dynamic TLS block (the
# extension modules' thread-locals, malloc'd by glibc) that happens to start 16
# bytes into a page for a glibc 2.19 block and reads the two words before it as
# a range to scan; the leak check at exit then died at random ("Tracer caught
# signal 11"). Other such blocks it records with no length, so it scans none of
# them either way: leak detection loses nothing.
SANITIZED_ENV := LD_PRELOAD="$$(g++ -print-file-name=libasan.so) $$(g++ -print-file-name=libstdc++.so)" \
	ASAN_OPTIONS=detect_leaks=1:intercept_tls_get_addr=0 LSAN_OPTIONS=suppressions=$(abspath tests/sanitize/lsan.supp):print_suppressions=0 $(UBSAN_ENV)

# The two suites side by side, as in make test: each is a single process for
# most of its run.
sanitize:
	+@$(call side_by_side,sanitize-engine sanitize-python)

sanitize-engine: $(SANITIZE_ENGINE)/engine_tests
	$(call engine_suite_in,$(SANITIZE_ENGINE),ASAN_OPTIONS=detect_stack_use_after_return=1 $(UBSAN_ENV))

sanitize-python: $(SANITIZE_MODULE)/.built $(VENV)/.test-deps
	$(call pytest_module_in,$(SANITIZE_MODULE),$(SANITIZED_ENV))

# Each engine binary is touched after its build: ninja leaves it alone when
# nothing changed, and every later run would configure again.
$(SANITIZE_ENGINE)/engine_tests: $(VENV)/.build-deps /usr/include/gtest/gtest.h $(SOURCES) $(ENGINE_TEST_SOURCES) $(SETUP)
	$(call sanitize_build,$(SANITIZE_ENGINE),-DQUENLITH_BUILD_MODULE=OFF -DQUENLITH_BUILD_TESTS=ON)
	touch $@

$(SANITIZE_MODULE)/.built: $(VENV)/.build-deps $(SOURCES) $(SETUP)
	$(call sanitize_build,$(SANITIZE_MODULE),-DPython_EXECUTABLE=$(abspath $(PY)) -Dpybind11_DIR="$$($(PY) -m pybind11 --cmakedir)")
	touch $@

FUZZ_SECONDS ?= 60
FUZZ_BUILD := build/fuzz
FUZZ_TARGETS := load_fuzzer build_fuzzer
FUZZ_SOURCES := $(wildcard tests/fuzz/*.cpp tests/fuzz/*.h tests/fuzz/CMakeLists.txt tests/support/*)

# Each target runs from its seeds in tests/fuzz/corpus/<target>; what it finds
# goes to $(FUZZ_BUILD)/corpus/<target>, crashes to $(FUZZ_BUILD)/<target>-crash-*.
# -len_control=0: at a few hundred runs a second, libFuzzer's slow growth of the
# input length would keep every input a few bytes long for the whole run.
# Without use-after-return detection: its fake stacks, collected whenever an
# exception unwinds, took more than half of every run (the sanitizer builds of
# the tests keep it).
fuzz: $(FUZZ_BUILD)/.built
	@for target in $(FUZZ_TARGETS); do \
	  mkdir -p $(FUZZ_BUILD)/corpus/$$target; \
	  echo "fuzzing $$target for $(FUZZ_SECONDS) s"; \
	  ASAN_OPTIONS=detect_stack_use_after_return=0 $(FUZZ_BUILD)/tests/fuzz/$$target -max_total_time=$(FUZZ_SECONDS) -len_control=0 -print_final_stats=1 \
	    -artifact_prefix=$(FUZZ_BUILD)/$$target- $(FUZZ_BUILD)/corpus/$$target tests/fuzz/corpus/$$target || exit 1; \
	done

$(FUZZ_BUILD)/.built: $(VENV)/.build-deps $(CLANG_READY) $(SOURCES) $(FUZZ_SOURCES) $(SETUP)
	$(CMAKE_CONFIGURE) -B $(FUZZ_BUILD) -DCMAKE_CXX_COMPILER=$(CLANGXX) -DCMAKE_BUILD_TYPE=Debug -DQUENLITH_BUILD_MODULE=OFF -DQUENLITH_BUILD_FUZZERS=ON \
	  -DCMAKE_CXX_FLAGS="-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=all -O1" > /dev/null
	$(VENV)/bin/cmake --build $(FUZZ_BUILD)
	touch $@

soak: $(VENV)/.installed
	$(PY) tests/soak/soak.py
