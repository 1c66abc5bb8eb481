# Entry points for people and CI. Every target first runs scripts/setup, which installs
# what is missing and is quick when everything is there.
#
#   make test                     build and run the unit and acceptance tests
#   make test SAN=address,undefined   the same under AddressSanitizer + UBSan
#   make test SAN=thread          the same under ThreadSanitizer
#   make bench                    Release build, run the benchmarks, print their ratios
#   make fuzz [FUZZ_SECONDS=N]    build the fuzz targets with clang and run each for a while
#   make demo                     the main job on the built-in example

comma := ,
SAN ?=
JOBS ?= $(shell nproc)
FUZZ_SECONDS ?= 30

ifeq ($(SAN),)
BUILD_DIR := build
else
BUILD_DIR := build-san-$(subst $(comma),-,$(SAN))
endif

CMAKE_FLAGS := -G Ninja -DVRDL2_SANITIZE=$(SAN)

.PHONY: all setup configure build test bench fuzz demo clean format

all: build

setup:
	@./scripts/setup

configure: setup
	@cmake -S . -B $(BUILD_DIR) $(CMAKE_FLAGS) >/dev/null

build: configure
	@cmake --build $(BUILD_DIR) -j $(JOBS)

test: build
	@cd $(BUILD_DIR) && ctest --output-on-failure -j $(JOBS)

bench: setup
	@cmake -S . -B build-release -G Ninja -DCMAKE_BUILD_TYPE=Release -DVRDL2_BUILD_TESTS=OFF >/dev/null
	@cmake --build build-release -j $(JOBS)
	@for b in build-release/bench/bench_*; do echo "== $$b"; $$b --benchmark_counters_tabular=true || exit 1; done

fuzz: setup
	@cmake -S . -B build-fuzz -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
		-DVRDL2_BUILD_FUZZ=ON -DVRDL2_BUILD_TESTS=OFF -DVRDL2_BUILD_BENCH=OFF >/dev/null
	@cmake --build build-fuzz -j $(JOBS)
	@for f in build-fuzz/fuzz/fuzz_*; do \
		name=$$(basename $$f); mkdir -p fuzz-corpus/$$name; \
		seeds=""; [ -d fuzz/corpus/$$name ] && seeds=fuzz/corpus/$$name; \
		echo "== $$name ($(FUZZ_SECONDS) s)"; \
		if ! $$f -max_total_time=$(FUZZ_SECONDS) fuzz-corpus/$$name $$seeds > fuzz-corpus/$$name.log 2>&1; then \
			tail -n 40 fuzz-corpus/$$name.log; echo "$$name: FINDING (log: fuzz-corpus/$$name.log)"; exit 1; \
		fi; \
		grep -E '^Done [0-9]+ runs' fuzz-corpus/$$name.log || tail -n 1 fuzz-corpus/$$name.log; \
	done

# The example scene built with the shell, saved in both forms and opened again; the scene
# files land in $(BUILD_DIR)/demo.
demo: build
	@mkdir -p $(BUILD_DIR)/demo
	@cd $(BUILD_DIR)/demo && $(CURDIR)/$(BUILD_DIR)/bin/vrdl2host -echo $(CURDIR)/examples/demo.script
	@echo "// Paint the demo's arm in the browser: $(BUILD_DIR)/bin/vrdl2host -serve $(BUILD_DIR)/demo/painted_arm.ma"
	@echo "// then open the address it prints (http://127.0.0.1:PORT/?token=...) in a browser on this machine."

clean:
	rm -rf build build-san-* build-release build-fuzz

format:
	@clang-format -i $$(git ls-files '*.cpp' '*.h')
