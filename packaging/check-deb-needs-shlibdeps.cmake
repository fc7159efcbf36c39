# Runs cpack for the Debian package with dpkg-shlibdeps hidden, as on a machine without
# dpkg-dev, and expects it to fail and say why rather than make a package without dependencies.
# The tool is hidden by mounting an empty, non-executable file over it in a private mount
# namespace of the cpack run alone; where no such namespace can be made, the test is skipped.
#
#   cmake -DCPACK=... -DBUILD_DIR=... -DWORK_DIR=... -P check-deb-needs-shlibdeps.cmake

cmake_minimum_required(VERSION 3.22)

foreach(var CPACK BUILD_DIR WORK_DIR)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "check-deb-needs-shlibdeps.cmake needs -D${var}=...")
  endif()
endforeach()

find_program(shlibdeps dpkg-shlibdeps NO_CACHE)
if(NOT shlibdeps)
  message(FATAL_ERROR "dpkg-shlibdeps is not installed here; install dpkg-dev")
endif()
file(REAL_PATH "${shlibdeps}" shlibdeps)

file(REMOVE_RECURSE "${WORK_DIR}")
file(MAKE_DIRECTORY "${WORK_DIR}")
set(blank "${WORK_DIR}/blank")
file(WRITE "${blank}" "")

set(hide unshare --mount --map-root-user sh -c "mount --bind \"$1\" \"$2\" && shift 2 && exec \"$@\"" sh
    "${blank}" "${shlibdeps}")
execute_process(COMMAND ${hide} test -x "${shlibdeps}" RESULT_VARIABLE status
                OUTPUT_VARIABLE out ERROR_VARIABLE out)
if(NOT status EQUAL 1)
  message(STATUS "SKIP: cannot hide ${shlibdeps} in a private mount namespace (${status}): ${out}")
  return()
endif()

execute_process(COMMAND ${hide} "${CPACK}" -G DEB --config "${BUILD_DIR}/CPackConfig.cmake"
                        -B "${WORK_DIR}/out"
                RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE out)
file(GLOB made "${WORK_DIR}/out/*.deb")
if(status EQUAL 0 OR made OR NOT out MATCHES "dpkg-shlibdeps not found")
  message(FATAL_ERROR "cpack without dpkg-shlibdeps ended with ${status}, made '${made}':\n${out}")
endif()
message(STATUS "cpack refused to build without dpkg-shlibdeps")
