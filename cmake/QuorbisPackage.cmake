# What `cmake --install` puts in place, and the Debian package of it that
# `make package` builds with CPack: build/quorbis_<version>_<arch>.deb.
include(GNUInstallDirs)

install(TARGETS quorbis RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

# The man page and the changelog, compressed as Debian wants them: the
# highest compression, and no name or time stamp in the header (-n), so that
# the same source gives the same bytes.
find_program(GZIP gzip REQUIRED)
set(compressed ${PROJECT_BINARY_DIR}/quorbis.1.gz ${PROJECT_BINARY_DIR}/changelog.gz)
add_custom_command(
  OUTPUT ${compressed}
  COMMAND ${GZIP} -9 -n -c ${PROJECT_SOURCE_DIR}/docs/quorbis.1 > ${PROJECT_BINARY_DIR}/quorbis.1.gz
  COMMAND ${GZIP} -9 -n -c ${PROJECT_SOURCE_DIR}/docs/changelog > ${PROJECT_BINARY_DIR}/changelog.gz
  DEPENDS ${PROJECT_SOURCE_DIR}/docs/quorbis.1 ${PROJECT_SOURCE_DIR}/docs/changelog
  VERBATIM)
add_custom_target(compressed_docs ALL DEPENDS ${compressed})

install(FILES ${PROJECT_BINARY_DIR}/quorbis.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES README.md docs/copyright ${PROJECT_BINARY_DIR}/changelog.gz
        DESTINATION ${CMAKE_INSTALL_DOCDIR})
# The shell completion (devtools/make_completions), where each shell looks
# for the completion that packages bring.
install(FILES ${QUORBIS_COMPLETIONS}/quorbis
        DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions)
install(FILES ${QUORBIS_COMPLETIONS}/_quorbis
        DESTINATION ${CMAKE_INSTALL_DATADIR}/zsh/vendor-completions)
install(FILES ${QUORBIS_COMPLETIONS}/quorbis.fish
        DESTINATION ${CMAKE_INSTALL_DATADIR}/fish/vendor_completions.d)
# What lintian reports on purpose (the screen texts keep their DOS-era spelling).
install(FILES docs/lintian-overrides DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides
        RENAME quorbis)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME quorbis)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "The Quorbis developers")
set(CPACK_PACKAGE_CONTACT "Quorbis developers <quorbis@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "editor for the forum definitions of an ORV BBS")
# CPack puts the summary above this and indents every line.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "Quorbis is a full-screen text-mode editor with which the sysop of an ORV
bulletin-board system (BBS) pages through the board's forums and changes
their definitions: flags, access levels, limits, directory paths, quote
characters, message file names and subscription dates. It works on a working
copy and writes the forum data file back only when told to, replacing it
safely. Its screens, keys and files keep their DOS-era design: 80x25 in the
PC colours and character set, on any terminal of at least 80x24.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# A cross build (cmake/toolchain-*.cmake) names the target's architecture;
# otherwise CPack asks dpkg for the build machine's.
if(QUORBIS_DEB_ARCHITECTURE)
  set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE ${QUORBIS_DEB_ARCHITECTURE})
endif()
set(CPACK_DEBIAN_PACKAGE_SECTION comm)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The terminal types of PuTTY, rxvt, konsole, st and alacritty.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS ncurses-term)
set(CPACK_STRIP_FILES ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
# Refuses to build a package without its Depends when dpkg-shlibdeps is missing.
set(CPACK_PROJECT_CONFIG_FILE ${PROJECT_SOURCE_DIR}/cmake/QuorbisPackageCheck.cmake)
include(CPack)
