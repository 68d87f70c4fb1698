# Two entry points: `make run` builds and starts the program, `make test`
# builds and runs the whole test suite. Both install what is missing first.
BUILD ?= build
JOBS ?= $(shell nproc)

.PHONY: run test compiler dependances bench

dependances:
	@scripts/installer-dependances.sh

compiler: dependances
	@cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release > /dev/null
	@cmake --build $(BUILD) -j $(JOBS)

run: compiler
	@$(BUILD)/egyptiens

test: compiler
	@ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)

bench: compiler
	@for b in $(BUILD)/bench/bench_*; do echo "== $$b"; $$b; done
