# cmake -DVERSION=x.y.z -DMAN_PAGE=... -DCHANGELOG=... -P check_version.cmake
# Fails when the man page's header or the changelog's newest entry names
# another version than project(VERSION).
file(STRINGS ${MAN_PAGE} header REGEX "^\\.TH " LIMIT_COUNT 1)
if(NOT header MATCHES "\"Quorbis ([^\"]+)\"")
  message(FATAL_ERROR "${MAN_PAGE}: no \"Quorbis VERSION\" in its .TH line: ${header}")
endif()
if(NOT CMAKE_MATCH_1 STREQUAL VERSION)
  message(FATAL_ERROR "${MAN_PAGE} names version ${CMAKE_MATCH_1}, the project is ${VERSION}")
endif()
file(STRINGS ${CHANGELOG} newest LIMIT_COUNT 1)
if(NOT newest MATCHES "^quorbis \\(([^)]+)\\)")
  message(FATAL_ERROR "${CHANGELOG}: the first line names no version: ${newest}")
endif()
if(NOT CMAKE_MATCH_1 STREQUAL VERSION)
  message(FATAL_ERROR "${CHANGELOG}'s newest entry is ${CMAKE_MATCH_1}, the project is ${VERSION}")
endif()
message(STATUS "man page and changelog: version ${VERSION}")
