# The engine beyond gcc and libstdc++: `make test-libcxx` builds the engine
# tests and the module with clang and LLVM's libc++ (what macOS users get)
# and runs both suites. Included by the Makefile, whose set-up it uses.

.PHONY: test-libcxx

LIBCXX_ENGINE := build/libcxx-engine
LIBCXX_MODULE := build/libcxx-module
# Debian's GoogleTest is built for libstdc++, so the engine tests compile their own.
GTEST_SOURCE_DIR := /usr/src/googletest
# A clang and libc++ build into $(1), with extra CMake options $(2).
libcxx_build = $(CMAKE_CONFIGURE) -B $(1) -DCMAKE_CXX_COMPILER=$(CLANGXX) -DCMAKE_CXX_FLAGS=-stdlib=libc++ \
	-DCMAKE_BUILD_TYPE=Debug $(2) > /dev/null && $(VENV)/bin/cmake --build $(1)

test-libcxx: $(LIBCXX_ENGINE)/engine_tests $(LIBCXX_MODULE)/.built $(VENV)/.test-deps
	cd $(LIBCXX_ENGINE) && ../../$(VENV)/bin/ctest --output-on-failure
	$(call pytest_module_in,$(LIBCXX_MODULE))

$(LIBCXX_ENGINE)/engine_tests: $(VENV)/.build-deps $(CLANG_READY) /usr/include/gtest/gtest.h $(SOURCES) $(ENGINE_TEST_SOURCES) $(SETUP)
	$(call libcxx_build,$(LIBCXX_ENGINE),-DQUENLITH_BUILD_MODULE=OFF -DQUENLITH_BUILD_TESTS=ON -DQUENLITH_GTEST_SOURCE_DIR=$(GTEST_SOURCE_DIR))

$(LIBCXX_MODULE)/.built: $(VENV)/.build-deps $(CLANG_READY) $(SOURCES) $(SETUP)
	$(call libcxx_build,$(LIBCXX_MODULE),-DPython_EXECUTABLE=$(abspath $(PY)) -Dpybind11_DIR="$$($(PY) -m pybind11 --cmakedir)")
	touch $@
