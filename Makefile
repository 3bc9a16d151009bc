# Orvalstrand: `make run` starts the program, `make test` runs the tests.
# Both install the Debian packages they need first (scripts/install-deps). Stamps in the
# build folder remember what is installed and with which options the folder was
# configured, so that a second `make run` goes straight to the program.

JOBS   ?= $(shell nproc)
BUILD  ?= build
CMAKE_FLAGS ?=
PREFIX ?= /usr/local

.PHONY: all build run test test-asan bench fuzz install uninstall package clean

all: build

# $(call prepare,<build folder>,<install-deps groups>,<cmake options>): installs each
# group's packages once (again when the script changes) and configures the folder when
# it is new or its options changed; CMake itself notices changed CMakeLists.
define prepare
	@for g in $(2); do \
	  if [ ! -f $(1)/.deps-$$g ] || [ scripts/install-deps -nt $(1)/.deps-$$g ]; then \
	    bash scripts/install-deps $$g && mkdir -p $(1) && touch $(1)/.deps-$$g || exit 1; \
	  fi; \
	done
	@want='$(strip $(3))'; \
	if [ ! -f $(1)/CMakeCache.txt ] || [ "$$want" != "$$(cat $(1)/.configured 2>/dev/null)" ]; then \
	  cmake -S . -B $(1) $(3) && echo "$$want" > $(1)/.configured; \
	fi
endef

APP_OPTIONS   = -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_INSTALL_PREFIX=$(PREFIX) $(CMAKE_FLAGS)
ASAN_OPTIONS_ = -DCMAKE_BUILD_TYPE=Debug -DORV_SANITIZE=ON $(CMAKE_FLAGS)
BENCH_OPTIONS = -DCMAKE_BUILD_TYPE=Release -DORV_TESTS=OFF -DORV_BENCH=ON
FUZZ_OPTIONS  = -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo -DORV_FUZZ=ON

build:
	$(call prepare,$(BUILD),app test,$(APP_OPTIONS))
	cmake --build $(BUILD) -j$(JOBS)

# Only the program: the tests are not built for it. Start it again with
# ./build/app/orvalstrand.
# When no source of the program is newer than the program, even the build tool's own
# check (two seconds) is skipped. A build shows its progress, one line per file, and a
# failed build stops here rather than starting an older program.
PROGRAM_SOURCES = CMakeLists.txt core ui quoting app forms resources
run:
	$(call prepare,$(BUILD),app,$(APP_OPTIONS))
	@if [ ! -x $(BUILD)/app/orvalstrand ] || [ -n "$$(find $(PROGRAM_SOURCES) -newer $(BUILD)/app/orvalstrand -print -quit)" ]; then \
	  echo "Building the program in $(BUILD)/ ..."; \
	  MAKEFLAGS=--no-print-directory cmake --build $(BUILD) -j$(JOBS) --target orvalstrand; \
	fi
	./$(BUILD)/app/orvalstrand

# The tests' temporary folders go to a RAM-backed folder where the machine has one:
# /dev/shm, else the user's runtime folder (not root's: tests under root act as "nobody"
# at times, who cannot enter it), else where TMPDIR says. On a disk the tests take about
# three times as long.
RAM_TMPDIR := $(shell for d in /dev/shm $$([ "$$(id -u)" -ne 0 ] && echo "$$XDG_RUNTIME_DIR"); do \
  if [ -d "$$d" ] && [ -w "$$d" ] && [ -x "$$d" ] && stat -f -c %T "$$d" | grep -qx 'tmpfs\|ramfs'; then \
    echo "$$d"; break; fi; done)
TEST_ENV = QT_QPA_PLATFORM=offscreen $(if $(RAM_TMPDIR),TMPDIR=$(RAM_TMPDIR))

test: build
	cd $(BUILD) && $(TEST_ENV) ctest --output-on-failure -j$(JOBS)

# Leak detection on; only Qt's and the system libraries' own leaks are suppressed.
test-asan:
	$(call prepare,build-asan,app test,$(ASAN_OPTIONS_))
	cmake --build build-asan -j$(JOBS)
	cd build-asan && $(TEST_ENV) \
	  ASAN_OPTIONS=detect_leaks=1 LSAN_OPTIONS=suppressions=$(CURDIR)/scripts/lsan.supp:print_suppressions=0 \
	  UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 ctest --output-on-failure -j$(JOBS)

bench:
	$(call prepare,build-bench,app bench,$(BENCH_OPTIONS))
	cmake --build build-bench -j$(JOBS)
	@for b in build-bench/bench/bench_*; do if [ -f "$$b" ] && [ -x "$$b" ]; then "$$b" || exit 1; fi; done

# FUZZ_WORKERS fuzzing processes side by side, sanitizers on, sharing one corpus; each
# logs to build-fuzz/logs/fuzz-<n>.log, and the last line sums the runs. Inputs stay at
# most 512 bytes: a longer formula reaches nothing a shorter one does not, and slows
# every run. (-fork restarts its jobs over the corpus again and again, and ran at a
# fifth of this speed.)
FUZZ_SECONDS ?= 60
FUZZ_WORKERS ?= $(JOBS)
fuzz:
	$(call prepare,build-fuzz,app fuzz,$(FUZZ_OPTIONS))
	cmake --build build-fuzz -j$(JOBS)
	mkdir -p build-fuzz/corpus build-fuzz/logs
	rm -f build-fuzz/logs/fuzz-*.log
	cd build-fuzz/logs && { ../tests/fuzz/fuzz_formula -jobs=$(FUZZ_WORKERS) -workers=$(FUZZ_WORKERS) \
	  -max_len=512 -dict=../../tests/fuzz/formula.dict -max_total_time=$(FUZZ_SECONDS) \
	  -artifact_prefix=../ ../corpus; status=$$?; \
	  awk '/^Done [0-9]+ runs/ { runs += $$2 } /^SUMMARY: / { failed++ } \
	    END { printf "fuzz: %d runs by %d workers, %d failed\n", runs, $(FUZZ_WORKERS), failed }' fuzz-*.log; \
	  exit $$status; }

# Installing builds the program only (not the tests), then copies it and its files under
# PREFIX, or under DESTDIR/PREFIX when DESTDIR is given; the copy runs with sudo when that
# folder is not yours. $(BUILD)/installed-files.txt then lists every file put in place,
# and `make uninstall` removes them again, with the program's own folders when empty.
# (CMake's install_manifest.txt is renamed to it: packaging rewrites that one.)
INSTALLED = $(BUILD)/installed-files.txt
as_root_for = $(shell d='$(1)'; while [ ! -e "$$d" ]; do d=$$(dirname "$$d"); done; [ -w "$$d" ] || echo sudo)
install:
	$(call prepare,$(BUILD),app,$(APP_OPTIONS))
	MAKEFLAGS=--no-print-directory cmake --build $(BUILD) -j$(JOBS) --target orvalstrand
	$(call as_root_for,$(DESTDIR)$(PREFIX)) sh -c 'cmake --install $(BUILD) && \
	  sed "s|^|$(DESTDIR)|" $(BUILD)/install_manifest.txt > $(INSTALLED) && rm $(BUILD)/install_manifest.txt'

uninstall:
	@[ -f $(INSTALLED) ] || { echo "make uninstall: no $(INSTALLED): nothing was installed from $(BUILD)/" >&2; exit 1; }
	$(call as_root_for,$(shell head -n1 $(INSTALLED) 2>/dev/null)) cmake -DINSTALLED=$(INSTALLED) -P packaging/uninstall.cmake

# The Debian package build/orvalstrand_<version>_<arch>.deb, from the same build folder
# as `make run`; scripts/check-package checks it as CI does.
package:
	$(call prepare,$(BUILD),app package,$(APP_OPTIONS))
	MAKEFLAGS=--no-print-directory cmake --build $(BUILD) -j$(JOBS) --target orvalstrand
	rm -f $(BUILD)/orvalstrand_*.deb
	cd $(BUILD) && cpack

clean:
	rm -rf $(BUILD) build-asan build-bench build-fuzz
