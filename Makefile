# The user's commands. Each installs the Debian packages it needs first.
BUILD := build
BUILD_PACKAGES := g++ cmake make binutils pkg-config python3 libgtest-dev libunicorn-dev
RUN_PACKAGES := dosbox
FUZZ_PACKAGES := clang llvm-14 libfuzzer-14-dev libclang-rt-14-dev
FUZZ_RUNS := 10000000
FUZZ_TARGETS := loader command_line scan colors
SOAK_TICKS := 2200
JOBS := $(shell nproc 2>/dev/null || echo 2)
FUZZ_JOBS := $(JOBS)
MAKEFLAGS += --no-print-directory

.PHONY: all build check demo run clean fuzz soak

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

# Each target under libFuzzer, ASan and UBSan, side by side in FUZZ_JOBS
# processes; FUZZ_RUNS=N runs N each. clang builds it, in a folder of its own.
fuzz:
	@tools/need-packages $(BUILD_PACKAGES) $(FUZZ_PACKAGES)
	@cmake -S . -B $(BUILD)/fuzz -DKROMALT_FUZZ=ON -DCMAKE_CXX_COMPILER=clang++ \
		-DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
	@cmake --build $(BUILD)/fuzz -j $(JOBS)
	@python3 tools/fuzz.py $(BUILD)/fuzz tests/fuzz/corpus $(FUZZ_RUNS) $(FUZZ_JOBS) $(FUZZ_TARGETS)

# The long live run in DOSBox, both orders of hooking side by side: about
# 2 minutes at SOAK_TICKS=2200 (`make check` runs 300).
SOAK_RUN = KROMALT_SOAK_TICKS=$(SOAK_TICKS) python3 tests/dos/scenarios.py \
	--com $(BUILD)/KROMALT.COM --map $(BUILD)/KROMALT.map --helpers $(BUILD)/tests/dos
soak: build
	@tools/need-packages $(RUN_PACKAGES)
	@$(SOAK_RUN) long_run_kromalt_first & first=$$!; \
	$(SOAK_RUN) long_run_ticks_first; second=$$?; \
	wait $$first && test $$second = 0
