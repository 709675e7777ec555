# Every entry point of the project. `make test` and `make demo` install what
# the machine lacks (scripts/setup.sh), build, and run.
JOBS ?= 2
BUILD ?= build
SAN_BUILD ?= build-sanitize
BENCH_BUILD ?= build-bench
FUZZ_BUILD ?= build-fuzz
CMAKE_FLAGS ?=

# Rebuilds reuse earlier compilations through ccache: paths are taken relative
# to the checkout, so another clone of the tree on the same machine hits too.
export CCACHE_BASEDIR := $(CURDIR)
export CCACHE_NOHASHDIR := 1
LAUNCHER := -DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache

.PHONY: all setup build test test-sanitize demo examples bench fuzz install clean

all: build

setup:
	@bash scripts/setup.sh

$(BUILD)/CMakeCache.txt:
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo $(LAUNCHER) $(CMAKE_FLAGS)

build: setup $(BUILD)/CMakeCache.txt
	cmake --build $(BUILD) -j$(JOBS)

test: build
	cd $(BUILD) && ctest --output-on-failure -j$(JOBS)

test-sanitize: setup
	cmake -S . -B $(SAN_BUILD) -DCMAKE_BUILD_TYPE=Debug -DKELVARON_SANITIZE=ON $(LAUNCHER) $(CMAKE_FLAGS)
	cmake --build $(SAN_BUILD) -j$(JOBS)
	cd $(SAN_BUILD) && ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 \
	  LSAN_OPTIONS=suppressions=$(CURDIR)/scripts/lsan.supp:print_suppressions=0 \
	  UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
	  ctest --output-on-failure -j$(JOBS)

demo: build
	bash scripts/run-demo.sh $(BUILD)

examples: build
	bash scripts/run-examples.sh $(BUILD)

bench:
	@KELVARON_BENCH_PEERS=1 bash scripts/setup.sh
	cmake -S . -B $(BENCH_BUILD) -DCMAKE_BUILD_TYPE=Release -DKELVARON_TESTS=OFF -DKELVARON_BENCH=ON $(LAUNCHER)
	cmake --build $(BENCH_BUILD) -j$(JOBS)
	bash scripts/run-bench.sh $(BENCH_BUILD)

fuzz: setup
	CC=clang CXX=clang++ cmake -S . -B $(FUZZ_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DKELVARON_TESTS=OFF -DKELVARON_FUZZ=ON
	cmake --build $(FUZZ_BUILD) -j$(JOBS)

install: build
	cmake --install $(BUILD)

clean:
	rm -rf $(BUILD) $(SAN_BUILD) $(BENCH_BUILD) $(FUZZ_BUILD)
