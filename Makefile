# Thin front door over CMake. Every target first installs missing Debian packages.
JOBS ?= $(shell nproc)
CMAKE_GEN := $(shell command -v ninja >/dev/null 2>&1 && echo -G Ninja)

.PHONY: all deps build run test test-sync test-reliability bench fuzz format clean

all: build

deps:
	@bash scripts/install-deps.sh

# Optimised build of the programs, used by `make run`.
build: deps
	cmake -S . -B build/release $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUORLANE_TESTS=OFF
	cmake --build build/release -j $(JOBS)

run: build
	@bash scripts/run.sh build/release

# Every test, built with AddressSanitizer and UBSan and warnings as errors; then the tests of
# the threaded layers again, built with ThreadSanitizer, which fails a test on any report.
test: deps
	cmake -S . -B build/test $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-g -O1" \
	  -DQUORLANE_SANITIZE=ON -DQUORLANE_WERROR=ON -DQUORLANE_CLANG_TIDY=ON \
	  -DQUORLANE_CLANG_TIDY_JOBS=$(JOBS)
	cmake --build build/test -j $(JOBS)
	cd build/test && ctest -LE "bench|sync" --output-on-failure -j $(JOBS)
	cmake -S . -B build/tsan $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-g -O1" \
	  -DQUORLANE_TSAN=ON -DQUORLANE_WERROR=ON -DQUORLANE_GUI=OFF
	cmake --build build/tsan -j $(JOBS)
	cd build/tsan && ctest -LE "bench|sync" --output-on-failure -j $(JOBS)

# The sync clients against real servers that their tests start in private folders: Tiny Tiny RSS
# (Debian's tt-rss on PHP's built-in server over a PostgreSQL cluster of its own). Not part of
# `make test`, as the servers take their time.
test-sync:
	@bash scripts/install-deps.sh --sync
	cmake -S . -B build/test $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-g -O1" \
	  -DQUORLANE_SANITIZE=ON -DQUORLANE_WERROR=ON
	cmake --build build/test -j $(JOBS) --target ttrss_client_test
	cd build/test && ctest -L sync --output-on-failure -j $(JOBS)

# Whole-program tests of kills, store faults, network faults, hostile servers and documents, clock
# jumps, both programs on one data folder, an OPML round trip through Newsboat, hand-edited
# settings and a short soak (tests/reliability), against optimised programs that keep their assertions, so that
# timings and memory are those of the real programs; at most 30 minutes of tests.
RELIABILITY_FLAGS := -O2 -g
test-reliability: deps
	cmake -S . -B build/reliability $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="$(RELIABILITY_FLAGS)" -DCMAKE_C_FLAGS_RELWITHDEBINFO="$(RELIABILITY_FLAGS)" \
	  -DQUORLANE_TESTS=OFF -DQUORLANE_RELIABILITY=ON
	cmake --build build/reliability -j $(JOBS)
	cd build/reliability && timeout 1800 ctest -L reliability --output-on-failure

# Release build of the benchmarks, then the harness: every figure beside its peer's, medians of
# alternating runs, written to docs/performance.md. Each program alone: cd build/bench && ctest -L bench.
bench:
	@bash scripts/install-deps.sh --bench
	cmake -S . -B build/bench $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=Release -DQUORLANE_BENCH=ON -DQUORLANE_TESTS=OFF
	cmake --build build/bench -j $(JOBS)
	python3 bench/harness.py build/bench --runs 5 --output docs/performance.md

# libFuzzer programs (clang); run one as build/fuzz/fuzz/<layer>/<name>_fuzzer fuzz/corpus/<name>.
fuzz: deps
	cmake -S . -B build/fuzz $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER=clang \
	  -DCMAKE_CXX_COMPILER=clang++ -DQUORLANE_FUZZ=ON -DQUORLANE_TESTS=OFF -DQUORLANE_GUI=OFF
	cmake --build build/fuzz -j $(JOBS)

# Formats every source file with clang-format, as the clang_format_check test expects.
format:
	cmake -DCLANG_FORMAT=$$(command -v clang-format || command -v clang-format-14) -DSOURCE_DIR=$(CURDIR) \
	  -DFIX=ON -P cmake/CheckFormat.cmake

clean:
	rm -rf build
