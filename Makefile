# Everything a fresh Debian 12 machine needs, as root: `make run` or `make test`.
BUILD ?= build
JOBS ?= 2

.PHONY: run test deps configure build bench clean windows windows-test check-sanitizers fuzz

deps:
	@scripts/install-deps

$(BUILD)/build.ninja: | deps
	cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo

configure: deps $(BUILD)/build.ninja

build: configure
	cmake --build $(BUILD) -j$(JOBS)

run: build
	@if [ -z "$${DISPLAY:-}" ] && [ -z "$${WAYLAND_DISPLAY:-}" ]; then \
	  echo "No display to show the window on: run it under Xvfb with 'xvfb-run -a $(BUILD)/bin/parsetool'."; \
	  exit 1; \
	fi
	$(BUILD)/bin/parsetool

# GUI tests need a display: the whole suite runs under a private Xvfb server.
test: build
	cd $(BUILD) && xvfb-run -a -s "-screen 0 1600x1000x24" ctest --output-on-failure -j$(JOBS)

bench: build
	bench/run-benchmarks $(BUILD)

# Windows: cross-built with MinGW-w64 into build-windows/, tested under Wine (see README, Windows).
# The first run installs the cross tools and builds the libraries into a cache outside the clone.
windows:
	scripts/windows-build

windows-test:
	scripts/windows-test

# The core, the command line and their tests under ASan+UBSan (build-asan) and the thread tests under
# TSan (build-tsan). See README, Hardening.
check-sanitizers: deps
	scripts/check-sanitizers

# libFuzzer targets built with clang in build-fuzz, FUZZ_SECONDS (default 120) each, one after the
# other; not part of `make test`. See README, Hardening.
fuzz:
	scripts/fuzz

clean:
	rm -rf $(BUILD)
