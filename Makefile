# Thin wrapper over CMake. `make run` and `make test` do the whole set-up on a
# fresh Debian machine: install what is missing, build, then play or test.

BUILD ?= build
TYPE ?= Release
JOBS ?= $(shell nproc)
ARGS ?=

.PHONY: all deps configure build run test sanitize fuzz fuzz-build bench clean

all: build

deps:
	@bash scripts/install-deps.sh

configure: deps
	@cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=$(TYPE) > /dev/null
	@ln -sf $(BUILD)/compile_commands.json compile_commands.json

build: configure
	@cmake --build $(BUILD) -j $(JOBS)

run: build
	@$(BUILD)/bin/game $(ARGS)

test: build
	@cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

# The test suite again under address and undefined-behaviour sanitizers, checking
# for leaks too (scripts/lsan.supp names what is not ours); the software GL driver
# draws on the calling thread, as its worker threads can trip the leak checker's
# stop at exit.
sanitize: deps
	@cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DGAME_SANITIZE=ON > /dev/null
	@cmake --build build-asan -j $(JOBS)
	@cd build-asan && LP_NUM_THREADS=0 ASAN_OPTIONS=detect_leaks=1 \
	  LSAN_OPTIONS=suppressions=$(CURDIR)/scripts/lsan.supp:print_suppressions=0 ctest --output-on-failure -j $(JOBS)

# The libFuzzer targets of fuzz/ under clang with address and undefined-behaviour
# sanitizers, each run FUZZ_TIME seconds over its seed corpus.
FUZZ_TIME ?= 60
fuzz-build: deps
	@cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER=clang \
	  -DCMAKE_CXX_COMPILER=clang++ -DGAME_FUZZ=ON -DGAME_WERROR=OFF > /dev/null
	@cmake --build build-fuzz -j $(JOBS) --target fuzzers

fuzz: fuzz-build
	@FUZZ_TIME=$(FUZZ_TIME) bash scripts/fuzz-ci.sh --no-build

bench: build
	@for b in $(BUILD)/bin/bench_*; do [ -x "$$b" ] && "$$b"; done; true

clean:
	@rm -rf $(BUILD) build-asan build-fuzz
