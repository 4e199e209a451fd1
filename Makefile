# Quick start: `make run` and `make test`.
BUILD    ?= build
JOBS     ?= $(shell nproc)
CMAKE_ARGS ?= -DCMAKE_BUILD_TYPE=RelWithDebInfo
PREFIX   ?= /usr/local
DESTDIR  ?=

.PHONY: all deps configure build test run bench fuzz asan clean install install-files format check-format

all: build

deps:
	@bash scripts/install-deps.sh

configure: deps
	@cmake -S . -B $(BUILD) $(CMAKE_ARGS) >/dev/null

build: configure
	@cmake --build $(BUILD) -j $(JOBS)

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

run: build
	@if [ ! -f $(BUILD)/demo/QZ50CNFG.PMS ]; then $(BUILD)/wqbook init $(BUILD)/demo; fi
	@cd $(BUILD)/demo && ../wavequillbook

bench: configure
	@cmake --build $(BUILD) -j $(JOBS) --target wq_bench
	@$(BUILD)/bench/wq_bench

format: deps
	@bash scripts/check-format.sh --fix

check-format: deps
	@bash scripts/check-format.sh

asan: deps
	@cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DWQ_SANITIZE=ON >/dev/null
	@cmake --build build-asan -j $(JOBS)
	@cd build-asan && ctest --output-on-failure -j $(JOBS)

fuzz: deps
	@bash scripts/fuzz.sh

clean:
	rm -rf $(BUILD) build-asan build-fuzz
