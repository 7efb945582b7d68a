# Read by cpack before it builds the package. Without dpkg-shlibdeps CPack
# would quietly leave out the Depends that it computes.
find_program(QUORBIS_SHLIBDEPS dpkg-shlibdeps)
if(NOT QUORBIS_SHLIBDEPS)
  message(FATAL_ERROR "dpkg-shlibdeps is missing: install Debian's dpkg-dev package to build the "
                      "Debian package (it works out the package's Depends)")
endif()
