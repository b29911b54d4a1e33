# The Python suite on each CPython that the library supports and pyenv has
# here: `make test-pythons` runs it against make test's 3.13 build in .venv
# and, for each other minor version, against a module built for that
# interpreter (the module and the engine it links, not the engine tests),
# from an environment of its own holding the test dependency group. A version that pyenv lacks is
# skipped with a line saying so, and fails the run under CI=true. Included by
# the Makefile, whose set-up it uses.

.PHONY: test-pythons test-python-3.13

OTHER_PYTHONS := 3.10 3.11 3.12
PYTHONS_BUILD := build/pythons
# The four suites run side by side and share the processors.
PYTHONS_WORKERS := $$(( ($$(nproc) + 3) / 4 ))

test-pythons:
	+@$(call side_by_side,test-python-3.13 $(addprefix test-python-,$(OTHER_PYTHONS)))

test-python-3.13: $(VENV)/.installed $(VENV)/.test-deps
	$(PY) -m pytest -q -p no:cacheprovider -n $(PYTHONS_WORKERS)

# The interpreter's build and environment are made side by side, then the
# suite runs. .venv's build tools come first, made once for all versions.
$(addprefix test-python-,$(OTHER_PYTHONS)): test-python-%: $(VENV)/.build-deps
	+@if [ -z "$$($(call find_python,$*))" ]; then \
	  if [ "$${CI:-}" = true ]; then echo "CPython $* not found in $(pyenv_versions): CI needs it" >&2; exit 1; fi; \
	  echo "CPython $* not found in $(pyenv_versions): its run of the Python suite is skipped"; exit 0; \
	fi; \
	$(MAKE) --no-print-directory $(PYTHONS_BUILD)/$*/.built $(PYTHONS_BUILD)/$*/.test-deps && \
	$(call pytest_module_in,$(PYTHONS_BUILD)/$*/module,,$(PYTHONS_BUILD)/$*/venv/bin/python,-p no:cacheprovider -n $(PYTHONS_WORKERS))

$(PYTHONS_BUILD)/%/.test-deps: $(SETUP)
	@python="$$($(call find_python,$*))"; echo "Creating $(@D)/venv with $$python"; "$$python" -m venv --clear $(@D)/venv
	$(@D)/venv/bin/python -m pip --disable-pip-version-check -q install $(PIP_RELEASE)
	$(@D)/venv/bin/python -m pip --disable-pip-version-check -q install --group test
	touch $@

# A release build, as users get, with .venv's CMake, Ninja and pybind11.
$(PYTHONS_BUILD)/%/.built: $(VENV)/.build-deps $(SOURCES) $(SETUP)
	$(NINJA_ENV) $(CMAKE_CONFIGURE) -B $(@D)/module -DCMAKE_BUILD_TYPE=Release \
	  -DPython_EXECUTABLE="$$($(call find_python,$*))" -Dpybind11_DIR="$$($(PY) -m pybind11 --cmakedir)" > /dev/null
	$(NINJA_ENV) $(VENV)/bin/cmake --build $(@D)/module --target quenlith
	touch $@
