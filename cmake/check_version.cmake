# cmake -DVERSION=x.y.z -DMAN_PAGE=... -DCHANGELOG=... -P check_version.cmake
# Fails when the man page's header or the changelog's newest entry names
# another version than project(VERSION), or the header has no full date.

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
# The header's date is a whole one, as man shows it at the page's foot.
file(STRINGS ${MAN_PAGE} header REGEX "^\\.TH " LIMIT_COUNT 1)
if(NOT header MATCHES "^\\.TH [^ ]+ [0-9]+ \"?[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9]\"? ")
  message(FATAL_ERROR "${MAN_PAGE}: no full date (YYYY-MM-DD) in: ${header}")
endif()
check_version(${CHANGELOG} "^quorbis " "^quorbis \\(([^)]+)\\)")
message(STATUS "man page and changelog: version ${VERSION}")
