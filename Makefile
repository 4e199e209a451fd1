# Quick start: `make run` and `make test`.
#
# One build directory serves every target. A fresh one holds the two
# programs only; `make test` and `make bench` switch the tests and the
# benchmarks on in it (CMake keeps that), and `make run` builds the two
# programs whatever else the directory holds.
BUILD    ?= build
JOBS     ?= $(shell nproc)
CMAKE_ARGS ?= -DCMAKE_BUILD_TYPE=RelWithDebInfo
PREFIX   ?= /usr/local
DESTDIR  ?=

.PHONY: all deps configure build test run bench fuzz asan clean install install-files format check-format

all: build

deps:
	@bash scripts/install-deps.sh

# Options that a target adds to the configuration (and so to `build` when
# it is that target's prerequisite).
WQ_OPTIONS =

configure: deps
	@cmake -S . -B $(BUILD) $(CMAKE_ARGS) $(WQ_OPTIONS) >/dev/null

build: configure
	@cmake --build $(BUILD) -j $(JOBS)

test: WQ_OPTIONS += -DWQ_BUILD_TESTS=ON
test: build
	@cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

# Installs wavequillbook and wqbook into $(PREFIX)/bin and their manual
# pages into $(PREFIX)/share/man/man1, all under $(DESTDIR) when it is set
# (a staging directory for packaging).
install: build
	@$(MAKE) --no-print-directory install-files

# The installation alone, from an existing build in $(BUILD).
install-files:
	@DESTDIR="$(DESTDIR)" cmake --install $(BUILD) --prefix "$(PREFIX)"

# The two programs only, so that the first run compiles no test.
run: configure
	@cmake --build $(BUILD) -j $(JOBS) --target programs
	@if [ ! -f $(BUILD)/demo/QZ50CNFG.PMS ]; then $(BUILD)/wqbook init $(BUILD)/demo; fi
	@cd $(BUILD)/demo && ../wavequillbook

bench: WQ_OPTIONS += -DWQ_BUILD_BENCH=ON
bench: configure
	@cmake --build $(BUILD) -j $(JOBS) --target wq_bench
	@$(BUILD)/bench/wq_bench

format: deps
	@bash scripts/check-format.sh --fix

check-format: deps
	@bash scripts/check-format.sh

asan: deps
	@cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DWQ_SANITIZE=ON -DWQ_BUILD_TESTS=ON >/dev/null
	@cmake --build build-asan -j $(JOBS)
	@cd build-asan && ctest --output-on-failure -j $(JOBS)

# Each harness of fuzz/ for FUZZ_SECONDS (build-fuzz/, with clang).
FUZZ_SECONDS ?= 60
fuzz: deps
	@JOBS=$(JOBS) bash scripts/fuzz.sh $(FUZZ_SECONDS)

clean:
	rm -rf $(BUILD) build-asan build-fuzz
