# What the cross toolchain files share: Debian's cross compiler for the
# target's GNU triplet, and the target's libraries and headers as Debian's
# multiarch installs them (/usr/lib/<triplet>, /usr/include), found beside
# the build machine's own by CMake's library architecture.
#
# The including file sets QUORBIS_CROSS_TRIPLET and CMAKE_SYSTEM_PROCESSOR.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_C_COMPILER ${QUORBIS_CROSS_TRIPLET}-gcc)
set(CMAKE_CXX_COMPILER ${QUORBIS_CROSS_TRIPLET}-g++)
set(CMAKE_LIBRARY_ARCHITECTURE ${QUORBIS_CROSS_TRIPLET})

# pkg-config reads the target's .pc files only (the build machine's name its
# own libraries).
set(ENV{PKG_CONFIG_LIBDIR} /usr/lib/${QUORBIS_CROSS_TRIPLET}/pkgconfig:/usr/share/pkgconfig)
set(ENV{PKG_CONFIG_PATH} "")

# A development package that Debian cannot install for two architectures at
# once (it is not Multi-Arch: same) is unpacked into the build tree instead:
# cmake/cross_dev_packages.sh puts it under QUORBIS_CROSS_DEV/usr (make
# passes <build>/cross-dev). The checks that CMake compiles read this file
# again, and see the same.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES QUORBIS_CROSS_DEV)
if(QUORBIS_CROSS_DEV)
  list(APPEND CMAKE_PREFIX_PATH ${QUORBIS_CROSS_DEV}/usr)
  set(ENV{PKG_CONFIG_LIBDIR}
      ${QUORBIS_CROSS_DEV}/usr/lib/${QUORBIS_CROSS_TRIPLET}/pkgconfig:$ENV{PKG_CONFIG_LIBDIR})
endif()

# What the build runs of its own making (the completion generator, the test
# discovery, the tests) runs under qemu-user, given no library prefix: the
# target's C library, from multiarch, lies where the program looks for it.
find_program(QUORBIS_QEMU NAMES qemu-${CMAKE_SYSTEM_PROCESSOR}-static qemu-${CMAKE_SYSTEM_PROCESSOR})
if(NOT QUORBIS_QEMU)
  message(FATAL_ERROR "a cross build runs programs it builds: install Debian's qemu-user-static")
endif()
set(CMAKE_CROSSCOMPILING_EMULATOR ${QUORBIS_QEMU})

# The tests run under qemu-user: one that hangs there is ended (SIGKILL, as
# ctest ends every test that runs out of time) well before the 120 seconds a
# test has on the build machine.
set(QUORBIS_TEST_TIMEOUT 60)
