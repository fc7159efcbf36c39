# Checks that the newest entry of the Debian changelog names the project's version, so that the
# package and the program never tell two versions apart.
#
#   cmake -DCHANGELOG=debian/changelog -DVERSION=1.2.3 -P check-changelog.cmake
foreach(var CHANGELOG VERSION)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "check-changelog.cmake needs -D${var}=...")
  endif()
endforeach()
file(STRINGS "${CHANGELOG}" first LIMIT_COUNT 1)
if(NOT first MATCHES "^lotuswheel \\(([^)]+)\\) ")
  message(FATAL_ERROR "${CHANGELOG} does not start with a lotuswheel entry: ${first}")
endif()
if(NOT CMAKE_MATCH_1 STREQUAL VERSION)
  message(FATAL_ERROR "${CHANGELOG} is at ${CMAKE_MATCH_1}, the project at ${VERSION}: "
                      "add a changelog entry for ${VERSION}")
endif()
message(STATUS "debian/changelog and the project agree: ${VERSION}")
