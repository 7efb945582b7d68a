# Cross build for 32-bit ARM with hardware floating point (Raspberry Pi OS
# 32-bit, Debian armhf):
#   cmake -DCMAKE_TOOLCHAIN_FILE=cmake/toolchain-armhf.cmake ...   (make ARCH=armhf)
# Needs crossbuild-essential-armhf and the :armhf development packages.
set(CMAKE_SYSTEM_PROCESSOR arm)
set(QUORBIS_CROSS_TRIPLET arm-linux-gnueabihf)
set(QUORBIS_DEB_ARCHITECTURE armhf)
include(${CMAKE_CURRENT_LIST_DIR}/QuorbisCross.cmake)
