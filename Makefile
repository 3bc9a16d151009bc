# Orvalstrand: `make run` starts the program, `make test` runs the tests.
# Both install the Debian packages they need first (scripts/install-deps).

JOBS   ?= $(shell nproc)
BUILD  ?= build
CMAKE_FLAGS ?=
PREFIX ?= /usr/local

.PHONY: all deps configure build run test test-asan bench fuzz install clean

all: build

deps:
	@bash scripts/install-deps

configure: deps
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_INSTALL_PREFIX=$(PREFIX) $(CMAKE_FLAGS)

build: configure
	cmake --build $(BUILD) -j$(JOBS)

run: build
	./$(BUILD)/app/orvalstrand

test: build
	cd $(BUILD) && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j$(JOBS)

test-asan: deps
	cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DORV_SANITIZE=ON
	cmake --build build-asan -j$(JOBS)
	cd build-asan && QT_QPA_PLATFORM=offscreen ASAN_OPTIONS=detect_leaks=0 \
	  UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 ctest --output-on-failure -j$(JOBS)

bench: deps
	cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release -DORV_TESTS=OFF -DORV_BENCH=ON
	cmake --build build-bench -j$(JOBS)
	@for b in build-bench/bench/bench_*; do if [ -f "$$b" ] && [ -x "$$b" ]; then "$$b" || exit 1; fi; done

# FUZZ_WORKERS fuzzing processes side by side, sanitizers on, sharing one corpus; each
# logs to build-fuzz/logs/fuzz-<n>.log, and the last line sums the runs. Inputs stay at
# most 512 bytes: a longer formula reaches nothing a shorter one does not, and slows
# every run. (-fork restarts its jobs over the corpus again and again, and ran at a
# fifth of this speed.)
FUZZ_SECONDS ?= 60
FUZZ_WORKERS ?= $(JOBS)
fuzz: deps
	CC=clang CXX=clang++ cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DORV_FUZZ=ON
	cmake --build build-fuzz -j$(JOBS)
	mkdir -p build-fuzz/corpus build-fuzz/logs
	rm -f build-fuzz/logs/fuzz-*.log
	cd build-fuzz/logs && { ../tests/fuzz/fuzz_formula -jobs=$(FUZZ_WORKERS) -workers=$(FUZZ_WORKERS) \
	  -max_len=512 -dict=../../tests/fuzz/formula.dict -max_total_time=$(FUZZ_SECONDS) \
	  -artifact_prefix=../ ../corpus; status=$$?; \
	  awk '/^Done [0-9]+ runs/ { runs += $$2 } /^SUMMARY: / { failed++ } \
	    END { printf "fuzz: %d runs by %d workers, %d failed\n", runs, $(FUZZ_WORKERS), failed }' fuzz-*.log; \
	  exit $$status; }

install: build
	cmake --install $(BUILD)

clean:
	rm -rf $(BUILD) build-asan build-bench build-fuzz
