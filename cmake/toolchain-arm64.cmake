# Cross build for 64-bit ARM (Raspberry Pi OS 64-bit, Debian arm64):
#   cmake -DCMAKE_TOOLCHAIN_FILE=cmake/toolchain-arm64.cmake ...   (make ARCH=arm64)
# Needs crossbuild-essential-arm64 and the :arm64 development packages.
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(QUORBIS_CROSS_TRIPLET aarch64-linux-gnu)
set(QUORBIS_DEB_ARCHITECTURE arm64)
include(${CMAKE_CURRENT_LIST_DIR}/QuorbisCross.cmake)
