# Two entry points: `make run` builds and starts the program, `make test`
# builds and runs the whole test suite. Both install what is missing first.
BUILD ?= build
JOBS ?= $(shell nproc)
# The build's own makes would otherwise announce every directory they enter.
MAKEFLAGS += --no-print-directory

.PHONY: run test compiler configurer dependances bench mpi python

dependances:
	@scripts/installer-dependances.sh

# PYTHON=/chemin/python3: the Python the module is built for (by default
# Debian's /usr/bin/python3, else the first python3 on the PATH).
configurer: dependances
	@cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release $(if $(PYTHON),-DPython_EXECUTABLE=$(PYTHON)) > /dev/null

compiler: configurer
	@cmake --build $(BUILD) -j $(JOBS)

# Only the program: the dialogue starts as soon as it can.
run: configurer
	@cmake --build $(BUILD) -j $(JOBS) --target egyptiens
	@$(BUILD)/egyptiens

# Only the Python module, into $(BUILD)/python: PYTHONPATH=$(BUILD)/python python3
python: configurer
	@cmake --build $(BUILD) -j $(JOBS) --target egyptiens_python
	@echo "Module Python egyptiens dans $(BUILD)/python, pour $$(sed -n 's/^EGYPTIENS_PYTHON_VU:INTERNAL=//p' $(BUILD)/CMakeCache.txt)"

test: compiler
	@ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)

bench: compiler
	@for b in $(BUILD)/bench/bench_*; do echo "== $$b"; $$b; done

# The program for several ranks under Open MPI (mpirun), with its tests.
mpi:
	@AVEC_MPI=1 scripts/installer-dependances.sh
	@cmake -S . -B build-mpi -DCMAKE_BUILD_TYPE=Release -DEGYPTIENS_MPI=ON > /dev/null
	@cmake --build build-mpi -j $(JOBS)
