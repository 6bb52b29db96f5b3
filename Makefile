# Entry points: `make example` runs the engine on the bundled example project
# (`make example-picture` then draws its heads, `make example-install` lays
# its run into an installation ~/talveron), `make install` puts both
# programs on the PATH (PREFIX, /usr/local unless given),
# `make test` builds everything (the benchmarks too, warnings as errors) and
# runs every test, `make bench` runs the quick benchmarks and `make
# bench-large` those of large models and whole runs, `make fuzz` runs every
# fuzz target for FUZZ_SECONDS seconds each; `make example-tables` writes the
# example project's tables anew.
JOBS ?= $(shell nproc)
FUZZ_SECONDS ?= 30
# The trees are built with Ninja, which compiles a target's sources while the
# libraries below it are still being linked. A tree that another generator
# made is made anew.
CONFIGURE = if [ -f $(1)/CMakeCache.txt ] && ! grep -q '^CMAKE_GENERATOR:INTERNAL=Ninja$$' $(1)/CMakeCache.txt; \
	then rm -rf $(1); fi; cmake -S . -B $(1) -G Ninja

.PHONY: all deps install example example-install example-tables example-picture test bench bench-build bench-large fuzz clean

all: deps
	$(call CONFIGURE,build/release) -DCMAKE_BUILD_TYPE=Release -DVELDRA_TESTS=OFF >/dev/null
	cmake --build build/release -j $(JOBS)

deps:
	@sh scripts/install-deps

# Puts veldra and talveron into $(PREFIX)/bin (links to the programs in
# $(PREFIX)/lib/veldra, where the engine finds its multigrid library).
PREFIX ?= /usr/local
install: all
	cmake --install build/release --prefix "$(PREFIX)"

example: all
	cd example && ../build/release/engine/veldra run

# Lays the example project with what its run wrote (make example first) into
# an installation of both programs: ~/talveron, or the folder named
# talveron that TALVERON_ROOT names (scripts/install-example). Run again, it
# copies the project anew into the same folder.
example-install:
	sh scripts/install-example

# Draws the heads of the example's lower aquifer on 1 July 2020 from its
# saved run (committed in example/; the example's page, docs/engine/example.md,
# shows it).
example-picture: example
	build/release/example/example_picture example h_202007.01 3 example/heads_lower_aquifer_20200701.png

# Writes the dBase tables of the example project anew (they are committed),
# and the values table of its variant without pumping, which the whole-run
# case example-idle lays over the example, and the zone tables of its variant
# for PEST, which example_pest_test lays over it.
example-tables: all
	build/release/example/make_example_tables example
	build/release/example/make_example_tables --idle-wells tests/regression/example-idle/idle
	build/release/example/make_example_tables --pest-zones tests/regression/example-pest/zones

test: deps
	$(call CONFIGURE,build/test) -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG=-g1 -DVELDRA_SANITIZE=ON -DVELDRA_BENCH=ON -DVELDRA_WERROR=ON >/dev/null
	cmake --build build/test -j $(JOBS)
	cd build/test && ctest --output-on-failure -j $(JOBS)

# The benchmarks of large models, of the solvers and of whole runs take
# minutes each: `make bench-large` runs them, `make bench` all the others
# (team_load_bench loads the CPUs of its affinity with busy loops).
LARGE_BENCHES := large_model_bench solver_bench parallel_bench element_table_bench example_output_bench rwalk_large_bench \
	registry_bench team_load_bench large_write_bench clip_bench tables_bench datum_transform_bench cg_bandwidth_bench \
	triang_bench flow_bench plot_export_bench map_series_bench well_sheets_bench progress_bench readings_dbase_bench \
	example_run_bench

bench-build: deps
	$(call CONFIGURE,build/bench) -DCMAKE_BUILD_TYPE=Release -DVELDRA_TESTS=OFF -DVELDRA_BENCH=ON >/dev/null
	cmake --build build/bench -j $(JOBS)

# A benchmark that cannot measure (it reports "ERROR OCCURRED" and still
# ends with status 0) fails the run. The quick ones measure for 0.2 s where
# they do not set their own time.
BENCH_RUN = $$b $(1) > build/bench/last.txt 2>&1; rc=$$?; cat build/bench/last.txt; \
	if [ $$rc -ne 0 ] || grep -q "ERROR OCCURRED" build/bench/last.txt; then echo "$$b failed"; exit 1; fi

bench: bench-build
	@for b in build/bench/bench/*_bench; do [ -x "$$b" ] || continue; \
		case " $(LARGE_BENCHES) " in *" $$(basename $$b) "*) continue;; esac; \
		echo "== $$b"; $(call BENCH_RUN,--benchmark_min_time=0.2); done

bench-large: bench-build
	@for n in $(LARGE_BENCHES); do b=build/bench/bench/$$n; echo "== $$b"; $(call BENCH_RUN,); done
	@b=build/bench/bench/large_model_bench; echo "== $$b, whole runs on one core"; \
		export LARGE_MODEL_ONE_CORE=1; $(call BENCH_RUN,--benchmark_filter=BM_InputAndBuild|BM_WholeRuns)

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
