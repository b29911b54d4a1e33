# The engine beyond gcc and libstdc++: `make test-libcxx` builds the engine
# tests and the module with clang and LLVM's libc++ (what macOS users get)
# and runs both suites; `make test-windows` cross-builds the engine tests for
# 64-bit Windows with mingw-w64 and runs them under wine, where files opened
# in text mode get CR LF line ends; `make test-aarch64` cross-builds them for
# 64-bit Arm with zig and runs them under qemu. The engine beyond this
# processor: `make test-portable` runs both suites on builds with only the
# portable kernels (what other architectures get), and `make
# test-without-avx2` runs the usual builds under qemu as a processor without
# AVX2, so that the kernels are chosen at run time as there. Included by the
# Makefile, whose set-up it uses.

.PHONY: test-libcxx test-libcxx-engine test-libcxx-python test-windows test-aarch64 test-portable \
	test-portable-engine test-portable-python test-without-avx2

LIBCXX_ENGINE := build/libcxx-engine
LIBCXX_MODULE := build/libcxx-module
# Debian's GoogleTest is built for libstdc++, so the engine tests compile their own.
GTEST_SOURCE_DIR := /usr/src/googletest
# A clang and libc++ build into $(1), with extra CMake options $(2).
libcxx_build = $(NINJA_ENV) $(CMAKE_CONFIGURE) -B $(1) -DCMAKE_CXX_COMPILER=$(CLANGXX) -DCMAKE_CXX_FLAGS=-stdlib=libc++ \
	$(DEBUG_BUILD) $(2) > /dev/null && $(NINJA_ENV) $(VENV)/bin/cmake --build $(1)

# The two suites side by side, as in make test.
test-libcxx:
	+@$(call side_by_side,test-libcxx-engine test-libcxx-python)

test-libcxx-engine: $(LIBCXX_ENGINE)/engine_tests
	$(call engine_suite_in,$(LIBCXX_ENGINE))

test-libcxx-python: $(LIBCXX_MODULE)/.built $(VENV)/.test-deps
	$(call pytest_module_in,$(LIBCXX_MODULE))

# Each engine binary is touched after its build: ninja leaves it alone when
# nothing changed, and every later run would configure again.
$(LIBCXX_ENGINE)/engine_tests: $(VENV)/.build-deps $(CLANG_READY) /usr/include/gtest/gtest.h $(SOURCES) $(ENGINE_TEST_SOURCES) $(SETUP)
	$(call libcxx_build,$(LIBCXX_ENGINE),-DQUENLITH_BUILD_MODULE=OFF -DQUENLITH_BUILD_TESTS=ON -DQUENLITH_GTEST_SOURCE_DIR=$(GTEST_SOURCE_DIR))
	touch $@

$(LIBCXX_MODULE)/.built: $(VENV)/.build-deps $(CLANG_READY) $(SOURCES) $(SETUP)
	$(call libcxx_build,$(LIBCXX_MODULE),-DPython_EXECUTABLE=$(abspath $(PY)) -Dpybind11_DIR="$$($(PY) -m pybind11 --cmakedir)")
	touch $@

WINDOWS_ENGINE := build/windows-engine
MINGW := x86_64-w64-mingw32
WINE_ENV := WINEPREFIX=$(abspath build/wine) WINEDEBUG=-all

test-windows: $(WINDOWS_ENGINE)/engine_tests.exe
	cd $(WINDOWS_ENGINE) && $(WINE_ENV) wine ./engine_tests.exe --gtest_brief=1

/usr/bin/$(MINGW)-g++-posix /usr/bin/wine:
	@$(call apt_install,mingw-w64 wine wine64)

# Linked statically, so that wine needs no MinGW DLLs; the tests are listed
# when they run, since a build-time listing would start wine in the build.
$(WINDOWS_ENGINE)/engine_tests.exe: $(VENV)/.build-deps /usr/bin/$(MINGW)-g++-posix /usr/bin/wine /usr/include/gtest/gtest.h \
		$(SOURCES) $(ENGINE_TEST_SOURCES) $(SETUP)
	$(CMAKE_CONFIGURE) -B $(WINDOWS_ENGINE) -DCMAKE_SYSTEM_NAME=Windows -DCMAKE_C_COMPILER=$(MINGW)-gcc-posix \
	  -DCMAKE_CXX_COMPILER=$(MINGW)-g++-posix -DCMAKE_EXE_LINKER_FLAGS=-static -DCMAKE_CROSSCOMPILING_EMULATOR=wine \
	  -DCMAKE_GTEST_DISCOVER_TESTS_DISCOVERY_MODE=PRE_TEST $(DEBUG_BUILD) -DQUENLITH_BUILD_MODULE=OFF \
	  -DQUENLITH_BUILD_TESTS=ON -DQUENLITH_GTEST_SOURCE_DIR=$(GTEST_SOURCE_DIR) > /dev/null
	$(VENV)/bin/cmake --build $(WINDOWS_ENGINE)
	touch $@

PORTABLE_ENGINE := build/portable-engine
PORTABLE_MODULE := build/portable-module
# A gcc build with only the portable kernels into $(1), with extra CMake options $(2).
portable_build = $(NINJA_ENV) $(CMAKE_CONFIGURE) -B $(1) -DQUENLITH_KERNELS=portable $(DEBUG_BUILD) $(2) > /dev/null && \
	$(NINJA_ENV) $(VENV)/bin/cmake --build $(1)

# The two suites side by side, as in make test.
test-portable:
	+@$(call side_by_side,test-portable-engine test-portable-python)

test-portable-engine: $(PORTABLE_ENGINE)/engine_tests
	$(call engine_suite_in,$(PORTABLE_ENGINE))

# The installed module too: some Python tests import it in child processes.
test-portable-python: $(PORTABLE_MODULE)/.built $(VENV)/.installed $(VENV)/.test-deps
	$(call pytest_module_in,$(PORTABLE_MODULE))

$(PORTABLE_ENGINE)/engine_tests: $(VENV)/.build-deps /usr/include/gtest/gtest.h $(SOURCES) $(ENGINE_TEST_SOURCES) $(SETUP)
	$(call portable_build,$(PORTABLE_ENGINE),-DQUENLITH_BUILD_MODULE=OFF -DQUENLITH_BUILD_TESTS=ON)
	touch $@

$(PORTABLE_MODULE)/.built: $(VENV)/.build-deps $(SOURCES) $(SETUP)
	$(call portable_build,$(PORTABLE_MODULE),-DPython_EXECUTABLE=$(abspath $(PY)) -Dpybind11_DIR="$$($(PY) -m pybind11 --cmakedir)")
	touch $@

# Westmere: SSE2 to SSE4.2 and POPCNT, no AVX. numpy's OpenBLAS picks its
# kernels by its own processor check, which on some hosts (an AMD EPYC here)
# takes qemu's Westmere for a Haswell and dies on an AVX2 instruction in
# numpy's import: its core type is named instead.
QEMU_WITHOUT_AVX2 := OPENBLAS_CORETYPE=Nehalem qemu-x86_64 -cpu Westmere

/usr/bin/qemu-x86_64:
	@$(call apt_install,qemu-user)

# Emulation is slow (the whole engine suite takes over half an hour), so this
# runs the tests that go through the kernels: of the engine suite, those of the
# kernels, the file reader and the banded placement; of the Python suite, those
# that reach the kernels in the test process itself (children run natively).
# One pass, with the set the emulated processor has: the narrower sets run
# natively in make test.
QEMU_ENGINE_TESTS := Kernels.*:TextCounts.*:DigitCellBlocks.*:*RowGroupTiles.*:*BandStreams*:ScannerStep.*:*MatrixFileReader.*:*LargeMatrixFile.*:*BandedRecord.*:*BandedPlacement.*
QEMU_PYTHON_TESTS := tests/python/test_buffers.py tests/python/test_files.py tests/python/test_construction.py
test-without-avx2: /usr/bin/qemu-x86_64 $(ENGINE_BUILD)/engine_tests $(VENV)/.installed $(VENV)/.test-deps
	$(QEMU_WITHOUT_AVX2) $(ENGINE_BUILD)/engine_tests --gtest_brief=1 --gtest_repeat=1 --gtest_filter='$(QEMU_ENGINE_TESTS)'
	$(QEMU_WITHOUT_AVX2) $(PY) -m pytest -q $(QEMU_PYTHON_TESTS)

# The Arm build uses the compiler and target of the zig wheels (glibc 2.17,
# LLVM's libc++); qemu's user-mode emulation runs it with Debian's Arm C
# library as the loader's root. -O2 keeps the emulated run short; the
# assertions stay.
AARCH64_ENGINE := build/aarch64-engine
AARCH64_ROOT := /usr/aarch64-linux-gnu

test-aarch64: $(AARCH64_ENGINE)/engine_tests
	cd $(AARCH64_ENGINE) && qemu-aarch64 -L $(AARCH64_ROOT) ./engine_tests --gtest_brief=1

/usr/bin/qemu-aarch64 $(AARCH64_ROOT)/lib/ld-linux-aarch64.so.1:
	@$(call apt_install,qemu-user libc6-arm64-cross)

$(AARCH64_ENGINE)/engine_tests: $(VENV)/.build-deps $(VENV)/.zig-deps /usr/bin/qemu-aarch64 $(AARCH64_ROOT)/lib/ld-linux-aarch64.so.1 \
		/usr/include/gtest/gtest.h $(SOURCES) $(ENGINE_TEST_SOURCES) $(SETUP)
	$(call zig_for,aarch64) $(CMAKE_CONFIGURE) -B $(AARCH64_ENGINE) -DCMAKE_SYSTEM_NAME=Linux -DCMAKE_SYSTEM_PROCESSOR=aarch64 \
	  -DCMAKE_CROSSCOMPILING_EMULATOR="qemu-aarch64;-L;$(AARCH64_ROOT)" -DCMAKE_GTEST_DISCOVER_TESTS_DISCOVERY_MODE=PRE_TEST \
	  -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-O2 -g" -DQUENLITH_BUILD_MODULE=OFF -DQUENLITH_BUILD_TESTS=ON \
	  -DQUENLITH_GTEST_SOURCE_DIR=$(GTEST_SOURCE_DIR) > /dev/null
	$(VENV)/bin/cmake --build $(AARCH64_ENGINE)
	touch $@
