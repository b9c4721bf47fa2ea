# make demo   set up, build, and run hxhost on the bundled demo game
# make test   set up, build, and run the whole test suite (every tree: the one command CI runs)
# make check  the inner loop: build build/ and run its suite only
# make bench  set up, build, and run the benchmarks
# make bench-corpus  fetch a corpus of real audio (Debian packages, cached outside the tree) and
#             measure loading it: time against the audio library's own decoding, memory, refusals
# make sanitize  build a second tree with ASan+UBSan and run the whole suite in it (part of make test)
# make soak   the full soak (100 rounds, 100,000 plays): natively (memory must stay flat), under
#             ASan+UBSan+LSan and under valgrind (no leak, no invalid access); make test runs a short one
# make fuzz   build the libFuzzer targets with clang-19 (the key-values and sound-script targets in a
#             32-bit tree too) and run each ten times longer than make test does
# make coverage  a clang tree with source-based coverage: the test suite and the fuzz seeds, then an
#             HTML report, the line and branch summary of src/ and the functions nothing reaches
# make fuzz-long  every fuzz target at once on all cores for hours (FUZZ_LONG_SECONDS each,
#             FUZZ_LONG_CORES shared out), resuming from the corpora it grew last time
# make i386   build the 32-bit Linux trees alone (build-i386 and its sanitizer tree build-i386-sanitize)
# make windows-deps  build the Windows dependencies from pinned sources once (scripts/build-windows-deps.sh)
# make windows  build the Windows x86 tree alone (build-windows: hx_shared.dll, OpenAL32.dll, the tests)
# make install PREFIX=/opt/hx_shared   install the library, headers, hxhost, docs, CMake package, pkg-config file
# make vscode the VS Code extension (editors/vscode): its npm packages as locked, its grammar's
#             tests, build/hx-sound.vsix (needs node 18 or later and npm; not part of make test)
# make dist   one release archive per target in dist/ (hx_shared-VERSION-linux-x86_64.tar.gz,
#             -linux-i386, -windows-x86): the install plus licences and the run-time dependencies
# make dist-linux / make dist-windows  the x86-64 Linux or the Windows archive alone
# JOBS: parallel compile jobs and tests (default: every core).
BUILD ?= build
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?=
WERROR := $(if $(CI),ON,OFF)
SANITIZE_BUILD ?= $(BUILD)-sanitize
# libFuzzer targets: their own clang-19 tree (ASan + UBSan + coverage), no tests or benchmarks in it.
FUZZ_BUILD ?= $(BUILD)-fuzz
FUZZ_RUN = @bash fuzz/run-fuzzers.sh $(FUZZ_BUILD)
# Warnings are not errors in the clang trees: clang meets libstdc++ 12 deprecations the g++
# trees do not.
FUZZ_FLAGS := -DHX_FUZZ=ON -DBUILD_TESTING=OFF -DHX_WERROR=OFF
# Every sanitizer report fails its test: UBSan does not recover (-fno-sanitize-recover),
# ASan stops at the first error, LSan checks at exit with only Mesa's driver suppressed.
# intercept_tls_get_addr=0: GCC 12's runtime keeps its own record of each thread's dynamic
# TLS blocks, which goes stale in a process that loads and unloads modules with TLS (hxhost,
# the module tests), and its leak check then reads a bogus range and dies ("Tracer caught
# signal 11"). Without the record those blocks are still scanned, as heap reachable from
# each thread's static TLS.
SANITIZE_ENV := ASAN_OPTIONS=halt_on_error=1:detect_leaks=1:detect_stack_use_after_return=1:check_initialization_order=1:strict_init_order=1:intercept_tls_get_addr=0 \
	UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
	LSAN_OPTIONS=suppressions=$(CURDIR)/tests/sanitizers/lsan.supp:print_suppressions=0
# Linux i386: the same sources through a toolchain file (g++ -m32, the i386 multiarch packages).
# The benchmarks stay on the main target.
I386_BUILD ?= $(BUILD)-i386
I386_SANITIZE_BUILD ?= $(I386_BUILD)-sanitize
I386_FLAGS := -DCMAKE_TOOLCHAIN_FILE=$(CURDIR)/cmake/toolchains/linux-i386.cmake -DHX_BENCH=OFF
# Windows x86: mingw-w64 against the dependencies scripts/build-windows-deps.sh builds (and
# prints the folder of); the tests run under wine.
WINDOWS_BUILD ?= $(BUILD)-windows
WINDOWS_FLAGS := -DCMAKE_TOOLCHAIN_FILE=$(CURDIR)/cmake/toolchains/windows-x86.cmake -DHX_BENCH=OFF
# A private X server for everything headless (scripts/headless.sh).
XVFB := sh $(CURDIR)/scripts/headless.sh

.PHONY: all deps deps-x86_64 deps-i386 deps-windows deps-tools configure build check test demo bench bench-corpus clean vscode sanitize sanitize-build fuzz fuzz-build fuzz-i386-build fuzz-long coverage soak i386 windows-deps windows install dist dist-linux dist-windows

all: build

# Packages: every set, or only the set a target needs (scripts/install-deps.sh),
# so that the demo does not wait for cross compilers and wine.
deps:
	@bash scripts/install-deps.sh
deps-x86_64 deps-i386 deps-windows deps-tools:
	@bash scripts/install-deps.sh $(@:deps-%=%)

# $(call CONFIGURE,tree,flags): configure a tree quietly, with the flags every tree shares.
CONFIGURE = cmake -S . -B $(1) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DHX_WERROR=$(WERROR) $(2) $(CMAKE_FLAGS) >/dev/null

configure: deps-x86_64
	@$(call CONFIGURE,$(BUILD))

build: configure
	@cmake --build $(BUILD) -j$(JOBS)

CTEST := ctest -j$(JOBS) --output-on-failure --timeout 600
# $(call SANITIZE_RUN,tree): the whole suite of a sanitizer tree.
SANITIZE_RUN = @echo "== sanitizer run (ASan + UBSan + LSan) in $(1)" && \
	cd $(1) && $(SANITIZE_ENV) $(XVFB) $(CTEST)
SANITIZE_TEST = $(call SANITIZE_RUN,$(SANITIZE_BUILD))

check: build
	@cd $(BUILD) && $(XVFB) $(CTEST)

# Every tree is built first; the short fuzz runs and the sanitizer run come next, and the
# main suite runs last so that its ctest summary closes the output.
test: deps build sanitize-build fuzz-build fuzz-i386-build i386 windows
	$(FUZZ_RUN) 1
	@bash fuzz/run-fuzzers.sh $(FUZZ_I386_BUILD) 1 $(FUZZ_I386_TARGETS)
	$(SANITIZE_TEST)
	$(call SANITIZE_RUN,$(I386_SANITIZE_BUILD))
	@echo "== i386 test suite in $(I386_BUILD)"
	@cd $(I386_BUILD) && $(XVFB) $(CTEST)
	@echo "== Windows test suite in $(WINDOWS_BUILD) (wine)"
	@cd $(WINDOWS_BUILD) && $(XVFB) $(CTEST)
	@echo "== main test suite in $(BUILD)"
	@cd $(BUILD) && $(XVFB) $(CTEST)

sanitize-build: deps-x86_64
	@$(call CONFIGURE,$(SANITIZE_BUILD),-DHX_SANITIZE=ON -DHX_BENCH=OFF)
	@cmake --build $(SANITIZE_BUILD) -j$(JOBS)

sanitize: sanitize-build
	$(SANITIZE_TEST)

SOAK := tests/reliability/hx_soak
soak: deps-tools build sanitize-build
	@echo "== soak in $(BUILD)"
	@ALSOFT_DRIVERS=null $(BUILD)/$(SOAK)
	@echo "== soak under ASan + UBSan + LSan"
	@cd $(SANITIZE_BUILD) && $(SANITIZE_ENV) ALSOFT_DRIVERS=null ./$(SOAK)
	@echo "== soak under valgrind"
	@ALSOFT_DRIVERS=null valgrind --quiet --leak-check=full --errors-for-leak-kinds=definite,indirect \
		--error-exitcode=9 --keep-debuginfo=yes $(BUILD)/$(SOAK)

i386: deps-i386
	@$(call CONFIGURE,$(I386_BUILD),$(I386_FLAGS))
	@cmake --build $(I386_BUILD) -j$(JOBS)
	@$(call CONFIGURE,$(I386_SANITIZE_BUILD),-DHX_SANITIZE=ON $(I386_FLAGS))
	@cmake --build $(I386_SANITIZE_BUILD) -j$(JOBS)

windows-deps: deps-windows
	@JOBS=$(JOBS) bash scripts/build-windows-deps.sh >/dev/null

windows: deps-windows
	@deps=$$(JOBS=$(JOBS) bash scripts/build-windows-deps.sh) && \
		$(call CONFIGURE,$(WINDOWS_BUILD),-DHX_WINDOWS_DEPS=$$deps $(WINDOWS_FLAGS))
	@cmake --build $(WINDOWS_BUILD) -j$(JOBS)

PREFIX ?= /usr/local
install: build
	@cmake --install $(BUILD) --prefix $(PREFIX)

DIST ?= dist
dist: build i386 windows
	@for tree in $(BUILD) $(I386_BUILD) $(WINDOWS_BUILD); do sh scripts/make-dist.sh $$tree $(DIST) || exit 1; done

# One archive alone, building only its own tree (x86-64: the main tree).
dist-linux: build
	@sh scripts/make-dist.sh $(BUILD) $(DIST)

dist-windows: windows
	@sh scripts/make-dist.sh $(WINDOWS_BUILD) $(DIST)

# The parser and the script loading where hosts run the library: 32-bit.
FUZZ_I386_BUILD ?= $(BUILD)-fuzz-i386
FUZZ_I386_TARGETS := fuzz_keyvalues fuzz_keyvalues_tree fuzz_sound_scripts
fuzz-i386-build: deps-i386 deps-tools
	@CC=clang-19 CXX=clang++-19 $(call CONFIGURE,$(FUZZ_I386_BUILD),$(I386_FLAGS) $(FUZZ_FLAGS))
	@cmake --build $(FUZZ_I386_BUILD) --target $(FUZZ_I386_TARGETS) -j$(JOBS)

fuzz-build: deps-tools
	@CC=clang-19 CXX=clang++-19 $(call CONFIGURE,$(FUZZ_BUILD),$(FUZZ_FLAGS) -DHX_BENCH=OFF)
	@cmake --build $(FUZZ_BUILD) --target hx_fuzzers -j$(JOBS)

fuzz: fuzz-build fuzz-i386-build
	$(FUZZ_RUN) 10
	@bash fuzz/run-fuzzers.sh $(FUZZ_I386_BUILD) 10 $(FUZZ_I386_TARGETS)

COVERAGE_BUILD ?= $(BUILD)-coverage
# Warnings are not errors here either (see FUZZ_FLAGS).
coverage: deps-tools
	@CC=clang-19 CXX=clang++-19 cmake -S . -B $(COVERAGE_BUILD) -DCMAKE_BUILD_TYPE=Debug \
		-DHX_WERROR=OFF -DHX_COVERAGE=ON -DHX_BENCH=OFF $(CMAKE_FLAGS) >/dev/null
	@cmake --build $(COVERAGE_BUILD) --target all hx_fuzzers -j$(JOBS)
	@bash scripts/coverage-report.sh $(COVERAGE_BUILD) $(JOBS)

FUZZ_LONG_SECONDS ?= 14400
FUZZ_LONG_CORES ?= $(shell nproc)
fuzz-long: fuzz-build
	@bash fuzz/run-fuzzers-long.sh $(FUZZ_BUILD) $(FUZZ_LONG_SECONDS) $(FUZZ_LONG_CORES)

# The demo runs headless: under a private X server when there is no display
# (hxhost itself falls back on EGL surfaceless if even that is missing).
demo: build
	@bash demo/make_sounds.sh
	@if [ -n "$$DISPLAY" ]; then $(BUILD)/hxhost play --game demo; \
	else $(XVFB) $(BUILD)/hxhost play --game demo; fi
	@echo "Listen to out/demo.wav; look at out/demo.png (the overlay), out/demo.wav.png and out/demo.spectrogram.png (the audio)."

bench: build
	@if [ -x $(BUILD)/hx_bench ]; then ALSOFT_DRIVERS=null $(BUILD)/hx_bench --benchmark_counters_tabular=true; else echo "no benchmarks built"; fi

# A real corpus (bench/corpus/fetch.sh: Debian packages of free game audio, cached outside
# the tree): load time against the parallel floor, memory against the samples, refusals.
bench-corpus: build
	@bash bench/corpus/run.sh $(BUILD)

clean:
	rm -rf $(DIST) $(BUILD) $(SANITIZE_BUILD) $(FUZZ_BUILD) $(FUZZ_I386_BUILD) $(COVERAGE_BUILD) $(I386_BUILD) $(I386_SANITIZE_BUILD) $(WINDOWS_BUILD)

# The extension's folder gets the project's licence only while it is packaged.
vscode:
	@mkdir -p $(BUILD)
	@cd editors/vscode && npm ci --no-audit --no-fund && npx tsc -p . && npm run -s test:grammar && \
		cp ../../LICENSE LICENSE && npx vsce package --allow-missing-repository -o $(CURDIR)/$(BUILD)/hx-sound.vsix; \
		status=$$?; rm -f LICENSE; exit $$status
