# The user's commands. Each installs the Debian packages it needs first.
BUILD := build
BUILD_PACKAGES := g++ cmake make binutils pkg-config python3 libgtest-dev libunicorn-dev
RUN_PACKAGES := dosbox
JOBS := $(shell nproc 2>/dev/null || echo 2)
MAKEFLAGS += --no-print-directory

.PHONY: all build check demo run clean

all: build

build:
	@tools/need-packages $(BUILD_PACKAGES)
	@cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
	@cmake --build $(BUILD) -j $(JOBS)

check: build
	@tools/need-packages $(RUN_PACKAGES)
	@ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS) --timeout 300

demo: build
	@tools/need-packages $(RUN_PACKAGES)
	@python3 tools/demo.py $(BUILD)/KROMALT.COM examples/KEYWORDS.TXT

run: build
	@tools/need-packages dosbox
	@tools/run-dosbox $(BUILD)/KROMALT.COM examples/KEYWORDS.TXT

clean:
	rm -rf $(BUILD)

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
