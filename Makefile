# The user's commands. Each installs every Debian package it needs before
# anything else runs: configuring checks the tools of every test suite, so
# they must all be there by then, and a missing one fails the build.
BUILD := build
BUILD_PACKAGES := g++ cmake make binutils pkg-config python3 libgtest-dev libunicorn-dev libpng-dev zlib1g-dev console-data dosbox xvfb x11-apps
DIST_PACKAGES := $(BUILD_PACKAGES) zip mtools
CHECK_PACKAGES := $(DIST_PACKAGES)
DEMO_PACKAGES := $(BUILD_PACKAGES)
RUN_PACKAGES := $(BUILD_PACKAGES)
FUZZ_PACKAGES := clang llvm-14 libfuzzer-14-dev libclang-rt-14-dev
FUZZ_RUNS := 10000000
FUZZ_TARGETS := loader command_line scan colors tick
SOAK_TICKS := 2200
JOBS := $(shell nproc 2>/dev/null || echo 2)
FUZZ_JOBS := $(JOBS)
MAKEFLAGS += --no-print-directory

# Configures and builds everything in $(BUILD).
define configure_and_build
	@cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
	@cmake --build $(BUILD) -j $(JOBS)
endef

.PHONY: all build check demo run dist clean fuzz soak

all: build

build:
	@tools/need-packages $(BUILD_PACKAGES)
	$(configure_and_build)

check:
	@tools/need-packages $(CHECK_PACKAGES)
	$(configure_and_build)
	@ctest --test-dir $(BUILD) --output-on-failure --no-tests=error -j $(JOBS) --timeout 300

demo:
	@tools/need-packages $(DEMO_PACKAGES)
	$(configure_and_build)
	@python3 tools/demo.py $(BUILD)/KROMALT.COM examples/KEYWORDS.TXT

run:
	@tools/need-packages $(RUN_PACKAGES)
	$(configure_and_build)
	@tools/run-dosbox $(BUILD)/KROMALT.COM examples/KEYWORDS.TXT

dist:
	@tools/need-packages $(DIST_PACKAGES)
	$(configure_and_build)
	@cmake --build $(BUILD) --target dist

clean:
	rm -rf $(BUILD)

# Each target under libFuzzer, ASan and UBSan, side by side in FUZZ_JOBS
# processes; FUZZ_RUNS=N runs N each. clang builds it, in a folder of its own;
# `tick` runs the KROMALT.COM of the ordinary build, made first.
fuzz:
	@tools/need-packages $(BUILD_PACKAGES) $(FUZZ_PACKAGES)
	$(configure_and_build)
	@cmake -S . -B $(BUILD)/fuzz -DKROMALT_FUZZ=ON -DCMAKE_CXX_COMPILER=clang++ \
		-DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
	@cmake --build $(BUILD)/fuzz -j $(JOBS)
	@python3 tools/fuzz.py $(BUILD)/fuzz tests/fuzz/corpus $(FUZZ_RUNS) $(FUZZ_JOBS) $(FUZZ_TARGETS)

# The long live run in DOSBox, both orders of hooking side by side: about
# 2 minutes at SOAK_TICKS=2200 (`make check` runs 300).
SOAK_RUN = KROMALT_SOAK_TICKS=$(SOAK_TICKS) python3 tests/dos/scenarios.py \
	--com $(BUILD)/KROMALT.COM --map $(BUILD)/KROMALT.map --helpers $(BUILD)/tests/dos
soak:
	@tools/need-packages $(RUN_PACKAGES)
	$(configure_and_build)
	@$(SOAK_RUN) long_run_kromalt_first & first=$$!; \
	$(SOAK_RUN) long_run_ticks_first; second=$$?; \
	wait $$first && test $$second = 0

# What a tick costs, counted in the emulator beside the straightforward pass.
.PHONY: bench
bench: build
	@$(BUILD)/tests/emu/emu_bench --gtest_brief=1 --gtest_print_time=0

# Random ticks of the real program in the emulator, every one checked;
# the seed is printed, and SEED=S repeats a run.
STRESS_TICKS ?= 10000
SEED ?=
.PHONY: stress
stress: build
	@$(BUILD)/tests/emu/emu_stress --ticks $(STRESS_TICKS) $(if $(SEED),--seed $(SEED)) --gtest_brief=1 --gtest_print_time=0
