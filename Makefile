# The two commands of the README: `make run` and `make test`.
BUILD      ?= build
BUILD_TYPE ?= RelWithDebInfo
CMAKE_ARGS ?=
JOBS       ?= $(shell nproc 2>/dev/null || echo 2)
FUZZ_SECONDS ?= 60
DEMO       := $(BUILD)/demo

.PHONY: all build run test demo demo-reset package bench fuzz clean

all: build

build:
	cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=$(BUILD_TYPE) $(CMAKE_ARGS)
	cmake --build $(BUILD) -j $(JOBS)

# Remake the demo board only when it is missing, so that a saved edit shows in the next run.
demo: build
	@if [ ! -f $(DEMO)/C/ORV/VIVEDI.CNF ]; then $(BUILD)/make_demo_board $(DEMO); fi

demo-reset: build
	rm -rf $(DEMO)
	$(BUILD)/make_demo_board $(DEMO)

run: demo
	$(BUILD)/quorbis $(DEMO)/C/ORV

test: build
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)

# The Debian package, $(BUILD)/quorbis_<version>_<arch>.deb (CPack; needs dpkg-dev).
package: build
	cmake --build $(BUILD) --target package

bench:
	$(MAKE) build CMAKE_ARGS="$(CMAKE_ARGS) -DQUORBIS_BENCH=ON" BUILD_TYPE=Release BUILD=$(BUILD)-bench
	python3 bench/run_bench.py $(BUILD)-bench

# Every libFuzzer target for FUZZ_SECONDS seconds (clang, ASan, UBSan).
fuzz:
	bash tests/fuzz/run_fuzz.sh $(FUZZ_SECONDS) $(BUILD)-fuzz

clean:
	rm -rf $(BUILD) $(BUILD)-*
