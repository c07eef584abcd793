# The user's commands. Each installs the Debian packages it uses that are
# missing, configures only what it uses, and builds only what it runs:
# `make check` alone needs every test suite's tools, and there a missing
# one fails the configuration.
BUILD := build
# The compiler and build tools; with libpng, zlib and the PC's font, the
# program, the renderer and the checker.
BASE_PACKAGES := g++ cmake make binutils python3
BUILD_PACKAGES := $(BASE_PACKAGES) libpng-dev zlib1g-dev console-data
DEMO_PACKAGES := $(BUILD_PACKAGES) dosbox
RUN_PACKAGES := $(BUILD_PACKAGES) dosbox
# The CPU emulator's programs: the bench (which decodes with capstone) and
# the stress run.
EMU_PACKAGES := $(BUILD_PACKAGES) pkg-config libgtest-dev libunicorn-dev libcapstone-dev
# The package's figures come from the link map: no emulator.
DIST_PACKAGES := $(BUILD_PACKAGES) zip mtools
CHECK_PACKAGES := $(EMU_PACKAGES) zip mtools dosbox xvfb x11-apps
# QEMU boots FreeDOS; mtools writes the files onto its floppies.
FREEDOS_PACKAGES := $(BUILD_PACKAGES) qemu-system-x86 mtools
# The fuzz targets, and the program and the emulator that `tick` runs.
FUZZ_PACKAGES := $(BUILD_PACKAGES) pkg-config libunicorn-dev clang llvm-14 libfuzzer-14-dev libclang-rt-14-dev
FUZZ_RUNS := 10000000
FUZZ_TARGETS := loader command_line colors tick checker
SOAK_TICKS := 2200
JOBS := $(shell nproc 2>/dev/null || echo 2)
FUZZ_JOBS := $(JOBS)
MAKEFLAGS += --no-print-directory

# $(call configure,OPTIONS): configures $(BUILD), quietly. An option not
# given keeps what the folder was last configured with.
configure = @cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo $(1) >/dev/null
# $(call build_targets,TARGETS): builds those and what they need, no more.
build_targets = @cmake --build $(BUILD) -j $(JOBS) $(addprefix --target ,$(1))

.PHONY: all build check demo demo-picture run dist clean fuzz soak help

all: build

help:
	@echo 'make                 builds KROMALT.COM, KROMOFF.COM and KROMCHK.COM into $(BUILD)/'
	@echo 'make run             a DOSBox window with KROMALT resident (needs a display)'
	@echo 'make demo            KROMALT at work in DOSBox, shown in this terminal'
	@echo 'make demo-picture    draws docs/demo.png afresh'
	@echo 'make dist            the ZIP and the floppy image, in $(BUILD)/dist/'
	@echo 'make check           builds everything and runs the tests of a few minutes (JOBS=N)'
	@echo 'make check-freedos FREEDOS_IMAGE=FILE'
	@echo '                     the scenarios on FreeDOS under QEMU, booted from that floppy'
	@echo 'make bench           what a tick costs, counted in the CPU emulator'
	@echo 'make figures         every figure the build measures, in $(BUILD)/figures.md'
	@echo 'make bench-qemu FREEDOS_IMAGE=FILE'
	@echo '                     the bench counts measured on FreeDOS under QEMU'
	@echo 'make stress          random ticks of the real program, each one checked'
	@echo '                     (STRESS_TICKS=N, SEED=S repeats a run)'
	@echo 'make soak            the long live run in DOSBox (SOAK_TICKS=N)'
	@echo 'make fuzz            the fuzz targets under libFuzzer (FUZZ_RUNS=N,'
	@echo '                     FUZZ_TARGETS="$(FUZZ_TARGETS)", FUZZ_JOBS=N)'
	@echo 'make clean           removes $(BUILD)/'

build:
	@tools/need-packages $(BUILD_PACKAGES)
	$(call configure)
	@cmake --build $(BUILD) -j $(JOBS)

check:
	@tools/need-packages $(CHECK_PACKAGES)
	$(call configure,-DKROMALT_TESTS=ON)
	@cmake --build $(BUILD) -j $(JOBS)
	@ctest --test-dir $(BUILD) --output-on-failure --no-tests=error -j $(JOBS) --timeout 300

# The program, the renderer and PAGE.COM, then the screen: the build's
# progress goes to $(BUILD)/demo-build.log and shows only when it fails.
demo:
	@tools/need-packages $(DEMO_PACKAGES)
	$(call configure)
	@cmake --build $(BUILD) -j $(JOBS) --target kromalt_com kromalt-render page_com \
		>$(BUILD)/demo-build.log 2>&1 || { cat $(BUILD)/demo-build.log; exit 1; }
	@python3 tools/demo.py $(BUILD)/KROMALT.COM examples/KEYWORDS.TXT

# docs/demo.png, drawn afresh; `make check` fails while it differs.
demo-picture:
	@tools/need-packages $(DEMO_PACKAGES)
	$(call configure)
	$(call build_targets,kromalt_com kromalt-render page_com)
	@python3 tools/demo.py --quiet --png docs/demo.png $(BUILD)/KROMALT.COM examples/KEYWORDS.TXT

run:
	@tools/need-packages $(RUN_PACKAGES)
	$(call configure)
	$(call build_targets,kromalt_com kromchk_com kromoff_com)
	@tools/run-dosbox $(BUILD)/KROMALT.COM examples/KEYWORDS.TXT

dist:
	@tools/need-packages $(DIST_PACKAGES)
	$(call configure)
	$(call build_targets,dist)

clean:
	rm -rf $(BUILD)

# Each target under libFuzzer, ASan and UBSan, side by side in FUZZ_JOBS
# processes; FUZZ_RUNS=N runs N each. clang builds it, in a folder of its own;
# `tick` runs the KROMALT.COM of the ordinary build, made first.
fuzz:
	@tools/need-packages $(FUZZ_PACKAGES)
	$(call configure)
	$(call build_targets,kromalt_com)
	@cmake -S . -B $(BUILD)/fuzz -DKROMALT_FUZZ=ON -DCMAKE_CXX_COMPILER=clang++ \
		-DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
	@cmake --build $(BUILD)/fuzz -j $(JOBS)
	@python3 tools/fuzz.py $(BUILD)/fuzz tests/fuzz/corpus $(FUZZ_RUNS) $(FUZZ_JOBS) $(FUZZ_TARGETS)

# The long live run in DOSBox, both orders of hooking side by side: about
# 2 minutes at SOAK_TICKS=2200 (`make check` runs 300).
SOAK_RUN = KROMALT_SOAK_TICKS=$(SOAK_TICKS) PYTHONPATH=tools python3 tests/dos/scenarios.py \
	--com $(BUILD)/KROMALT.COM --map $(BUILD)/KROMALT.map --helpers $(BUILD)/tests/dos
soak:
	@tools/need-packages $(DEMO_PACKAGES)
	$(call configure)
	$(call build_targets,kromalt_com dos_helpers)
	@$(SOAK_RUN) long_run_kromalt_first & first=$$!; \
	$(SOAK_RUN) long_run_ticks_first; second=$$?; \
	wait $$first && test $$second = 0

# What a tick costs, counted in the emulator beside the straightforward pass.
.PHONY: bench configure-emu
configure-emu:
	@tools/need-packages $(EMU_PACKAGES)
	$(call configure,-DKROMALT_EMU=ON)
bench: configure-emu
	$(call build_targets,emu_bench)
	@$(BUILD)/tests/emu/emu_bench

# Every figure the build measures in one table, $(BUILD)/figures.md: the
# files, the memory kept and needed, the stacks and the bench's summary.
.PHONY: figures
figures: configure-emu
	$(call build_targets,kromalt_com kromoff_com kromchk_com figures emu_bench)
	@$(BUILD)/tests/emu/emu_bench >$(BUILD)/bench.txt || { cat $(BUILD)/bench.txt; exit 1; }
	@PYTHONPATH=tools:tests/dos python3 tools/figures_table.py $(BUILD) $(BUILD)/figures.md

# Random ticks of the real program in the emulator, every one checked;
# the seed is printed, and SEED=S repeats a run.
STRESS_TICKS ?= 10000
SEED ?=
.PHONY: stress
stress: configure-emu
	$(call build_targets,emu_stress)
	@$(BUILD)/tests/emu/emu_stress --ticks $(STRESS_TICKS) $(if $(SEED),--seed $(SEED))

# The real program on FreeDOS under QEMU, booted from the FreeDOS floppy
# image given (which stays out of the repository): the scenarios side by
# side, each one boot, about a minute in all.
FREEDOS_IMAGE ?=
.PHONY: check-freedos
check-freedos:
	@test -n "$(FREEDOS_IMAGE)" || { \
		echo "check-freedos: FREEDOS_IMAGE is not set. It wants a FreeDOS boot floppy image:"; \
		echo "a 1.44 MB floppy that boots FreeDOS to its COMMAND.COM (tried: kernel 2040,"; \
		echo "FreeCOM 0.82 pl3). The FreeDOS project publishes its boot floppy images on its"; \
		echo "download site, https://www.freedos.org/download/. The suite boots a copy and"; \
		echo "leaves the image as it is:"; \
		echo "  make check-freedos FREEDOS_IMAGE=path/to/boot-floppy.img"; exit 2; } >&2
	@test -f "$(FREEDOS_IMAGE)" || { echo "check-freedos: FREEDOS_IMAGE=$(FREEDOS_IMAGE) is no file" >&2; exit 2; }
	@tools/need-packages $(FREEDOS_PACKAGES)
	$(call configure)
	$(call build_targets,kromalt_com kromoff_com kromchk_com dos_helpers)
	@PYTHONPATH=tools:tests/dos python3 tests/freedos/scenarios.py --image "$(FREEDOS_IMAGE)" \
		--com $(BUILD)/KROMALT.COM --map $(BUILD)/KROMALT.map --helpers $(BUILD)/tests/dos

# The bench's instruction counts checked on FreeDOS under QEMU, whose
# -icount makes RDTSC count instructions: one boot for each of the bench's
# keywords over its ordinary screens, side by side (tests/freedos/icount.py).
.PHONY: bench-qemu
bench-qemu:
	@test -n "$(FREEDOS_IMAGE)" || { echo "bench-qemu: FREEDOS_IMAGE is not set (see make check-freedos)" >&2; exit 2; }
	@test -f "$(FREEDOS_IMAGE)" || { echo "bench-qemu: FREEDOS_IMAGE=$(FREEDOS_IMAGE) is no file" >&2; exit 2; }
	@tools/need-packages $(EMU_PACKAGES) qemu-system-x86 mtools
	$(call configure,-DKROMALT_EMU=ON)
	$(call build_targets,emu_bench kromalt_com dos_helpers)
	@PYTHONPATH=tools:tests/dos python3 tests/freedos/icount.py --image "$(FREEDOS_IMAGE)" \
		--com $(BUILD)/KROMALT.COM --helpers $(BUILD)/tests/dos --bench $(BUILD)/tests/emu/emu_bench \
		--jobs $(JOBS)
