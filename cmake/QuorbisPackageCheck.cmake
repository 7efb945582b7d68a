# Read by cpack before it builds the package. Without dpkg-shlibdeps CPack
# would quietly leave out the Depends that it computes.
find_program(QUORBIS_SHLIBDEPS dpkg-shlibdeps)
if(NOT QUORBIS_SHLIBDEPS)
  message(FATAL_ERROR "dpkg-shlibdeps is missing: install Debian's dpkg-dev package to build the "
                      "Debian package (it works out the package's Depends)")
endif()
# In a cross build dpkg-shlibdeps must look for the libraries, and the
# packages holding them, of the target's architecture, not the build machine's.
if(CPACK_DEBIAN_PACKAGE_ARCHITECTURE)
  set(ENV{DEB_HOST_ARCH} ${CPACK_DEBIAN_PACKAGE_ARCHITECTURE})
endif()
