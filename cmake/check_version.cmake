# cmake -DVERSION=x.y.z -DMAN_PAGE=... -DCHANGELOG=... -P check_version.cmake
# Fails when the man page's header or the changelog's newest entry names
# another version than project(VERSION).

# The version in the first line of `file` that matches `line`, caught by the
# first group of `pattern`, must be VERSION.
function(check_version file line pattern)
  file(STRINGS ${file} found REGEX "${line}" LIMIT_COUNT 1)
  if(NOT found MATCHES "${pattern}")
    message(FATAL_ERROR "${file}: no version in: ${found}")
  endif()
  if(NOT CMAKE_MATCH_1 STREQUAL VERSION)
    message(FATAL_ERROR "${file} names version ${CMAKE_MATCH_1}, the project is ${VERSION}")
  endif()
endfunction()

check_version(${MAN_PAGE} "^\\.TH " "\"Quorbis ([^\"]+)\"")
check_version(${CHANGELOG} "^quorbis " "^quorbis \\(([^)]+)\\)")
message(STATUS "man page and changelog: version ${VERSION}")
