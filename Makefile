# Entry points: `make example` runs the engine on the bundled example project,
# `make test` builds everything (the benchmarks too, warnings as errors) and
# runs every test, `make bench` runs the benchmarks.
JOBS ?= $(shell nproc)

.PHONY: all deps example test bench clean

all: deps
	cmake -S . -B build/release -DCMAKE_BUILD_TYPE=Release -DVELDRA_TESTS=OFF >/dev/null
	cmake --build build/release -j $(JOBS)

deps:
	@sh scripts/install-deps

example: all
	cd example && ../build/release/engine/veldra run

test: deps
	cmake -S . -B build/test -DCMAKE_BUILD_TYPE=Debug -DVELDRA_SANITIZE=ON -DVELDRA_BENCH=ON -DVELDRA_WERROR=ON >/dev/null
	cmake --build build/test -j $(JOBS)
	cd build/test && ctest --output-on-failure -j $(JOBS)

bench: deps
	cmake -S . -B build/bench -DCMAKE_BUILD_TYPE=Release -DVELDRA_TESTS=OFF -DVELDRA_BENCH=ON >/dev/null
	cmake --build build/bench -j $(JOBS)
	@for b in build/bench/bench/*_bench; do [ -x "$$b" ] || continue; echo "== $$b"; $$b || exit 1; done

clean:
	rm -rf build
