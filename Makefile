# Entry points: `make example` runs the engine on the bundled example project,
# `make test` builds everything (the benchmarks too, warnings as errors) and
# runs every test, `make bench` runs the quick benchmarks and `make
# bench-large` those of large models and whole runs, `make fuzz` runs every
# fuzz target for FUZZ_SECONDS seconds each; `make example-tables` writes the
# example project's tables anew.
JOBS ?= $(shell nproc)
FUZZ_SECONDS ?= 30

.PHONY: all deps example example-tables test bench bench-build bench-large fuzz clean

all: deps
	cmake -S . -B build/release -DCMAKE_BUILD_TYPE=Release -DVELDRA_TESTS=OFF >/dev/null
	cmake --build build/release -j $(JOBS)

deps:
	@sh scripts/install-deps

example: all
	cd example && ../build/release/engine/veldra run

# Writes the dBase tables of the example project anew (they are committed).
example-tables: all
	build/release/example/make_example_tables example

test: deps
	cmake -S . -B build/test -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG=-g1 -DVELDRA_SANITIZE=ON -DVELDRA_BENCH=ON -DVELDRA_WERROR=ON >/dev/null
	cmake --build build/test -j $(JOBS)
	cd build/test && ctest --output-on-failure -j $(JOBS)

# The benchmarks of large models, of the solvers and of whole runs take
# minutes each: `make bench-large` runs them, `make bench` all the others.
LARGE_BENCHES := large_model_bench solver_bench parallel_bench element_table_bench example_output_bench

bench-build: deps
	cmake -S . -B build/bench -DCMAKE_BUILD_TYPE=Release -DVELDRA_TESTS=OFF -DVELDRA_BENCH=ON >/dev/null
	cmake --build build/bench -j $(JOBS)

bench: bench-build
	@for b in build/bench/bench/*_bench; do [ -x "$$b" ] || continue; \
		case " $(LARGE_BENCHES) " in *" $$(basename $$b) "*) continue;; esac; \
		echo "== $$b"; $$b || exit 1; done

bench-large: bench-build
	@for n in $(LARGE_BENCHES); do echo "== build/bench/bench/$$n"; build/bench/bench/$$n || exit 1; done

# libFuzzer comes with clang's run-time libraries; only the fuzz build needs
# them, so they are installed here and not for the tests.
fuzz:
	@sh scripts/install-deps clang libclang-rt-dev
	cmake -S . -B build/fuzz -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
		-DVELDRA_TESTS=OFF -DVELDRA_FUZZ=ON >/dev/null
	cmake --build build/fuzz -j $(JOBS)
	@sh scripts/run-fuzz build/fuzz $(FUZZ_SECONDS)

clean:
	rm -rf build
