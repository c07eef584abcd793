# The user's commands. Each installs every Debian package it needs before
# anything else runs: configuring checks the tools of every test suite, so
# they must all be there by then, and a missing one fails the build.
BUILD := build
BUILD_PACKAGES := g++ cmake make binutils pkg-config python3 libgtest-dev libunicorn-dev libpng-dev zlib1g-dev console-data dosbox xvfb x11-apps
DIST_PACKAGES := $(BUILD_PACKAGES) zip mtools
CHECK_PACKAGES := $(DIST_PACKAGES)
DEMO_PACKAGES := $(BUILD_PACKAGES)
RUN_PACKAGES := $(BUILD_PACKAGES)
JOBS := $(shell nproc 2>/dev/null || echo 2)
MAKEFLAGS += --no-print-directory

# Configures and builds everything in $(BUILD).
define configure_and_build
	@cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
	@cmake --build $(BUILD) -j $(JOBS)
endef

.PHONY: all build check demo run dist clean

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
