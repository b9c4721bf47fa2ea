# make demo   set up, build, and run hxhost on the bundled demo game
# make test   set up, build, and run the whole test suite
# make bench  set up, build, and run the benchmarks
BUILD ?= build
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?=
WERROR := $(if $(CI),ON,OFF)

.PHONY: all deps configure build test demo bench clean

all: build

deps:
	@bash scripts/install-deps.sh

configure: deps
	@cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DHX_WERROR=$(WERROR) $(CMAKE_FLAGS) >/dev/null

build: configure
	@cmake --build $(BUILD) -j$(JOBS)

test: build
	@cd $(BUILD) && xvfb-run -a -s "-screen 0 1280x1024x24 -nolisten tcp" \
		ctest -j$(JOBS) --output-on-failure --timeout 600

demo: build
	@$(BUILD)/hxhost play --game demo

bench: build
	@if [ -x $(BUILD)/hx_bench ]; then ALSOFT_DRIVERS=null $(BUILD)/hx_bench --benchmark_counters_tabular=true; else echo "no benchmarks built"; fi

clean:
	rm -rf $(BUILD)
