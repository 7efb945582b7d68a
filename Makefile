# The two commands of the README: `make run` and `make test`.
# ARCH=arm64 or ARCH=armhf cross-compiles (cmake/toolchain-ARCH.cmake) in
# build-ARCH; the build machine's own architecture builds in build.
HOST_ARCH  := $(shell dpkg --print-architecture 2>/dev/null || echo amd64)
ARCH       ?= $(HOST_ARCH)
ifeq ($(ARCH),$(HOST_ARCH))
BUILD      ?= build
else
BUILD      ?= build-$(ARCH)
CROSS_ARGS := -DCMAKE_TOOLCHAIN_FILE=$(CURDIR)/cmake/toolchain-$(ARCH).cmake \
              -DQUORBIS_CROSS_DEV=$(CURDIR)/$(BUILD)/cross-dev
endif
BUILD_TYPE ?= RelWithDebInfo
CMAKE_ARGS ?=
JOBS       ?= $(shell nproc 2>/dev/null || echo 2)
FUZZ_SECONDS ?= 60
DEMO       := $(BUILD)/demo

.PHONY: all build run test demo demo-reset package cross-test bench fuzz clean

all: build

build:
ifneq ($(ARCH),$(HOST_ARCH))
	@test -f cmake/toolchain-$(ARCH).cmake || { echo "no cross build for ARCH=$(ARCH)" >&2; exit 2; }
	sh cmake/cross_dev_packages.sh $(ARCH) $(BUILD)/cross-dev
endif
	cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=$(BUILD_TYPE) $(CROSS_ARGS) $(CMAKE_ARGS)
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

# The tests of a cross build, run through qemu-user (binfmt): every test
# but those tests/qemu_skips.txt lists, each killed (SIGKILL) after the cross
# build's test timeout (cmake/QuorbisCross.cmake). Never with QEMU_LD_PREFIX
# (qemu's -L): qemu would take the dynamic loader from the cross toolchain's
# root and the C library from multiarch, two builds that must come from one
# package; starting a thread, or a set-ID call after a fork, then never returns.
ifeq ($(ARCH),$(HOST_ARCH))
cross-test:
	@echo "cross-test: give ARCH=arm64 or ARCH=armhf" >&2; exit 2
else
cross-test: build
	env -u QEMU_LD_PREFIX QUORBIS_QEMU_SKIPS=$(CURDIR)/tests/qemu_skips.txt ctest --test-dir $(BUILD) \
	  --output-on-failure -j $(JOBS) -E "$$(python3 tests/qemu_skips.py)"
endif

bench:
	$(MAKE) build CMAKE_ARGS="$(CMAKE_ARGS) -DQUORBIS_BENCH=ON" BUILD_TYPE=Release BUILD=$(BUILD)-bench
	python3 bench/run_bench.py $(BUILD)-bench

# Every libFuzzer target for FUZZ_SECONDS seconds (clang, ASan, UBSan).
fuzz:
	bash tests/fuzz/run_fuzz.sh $(FUZZ_SECONDS) $(BUILD)-fuzz

clean:
	rm -rf $(BUILD) $(BUILD)-*
