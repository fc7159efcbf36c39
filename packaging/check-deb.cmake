# Builds the Debian package from a build tree with cpack, unpacks it into a scratch root as dpkg
# would and checks it: name, version and architecture, every file in its place under /usr, the
# desktop entry valid, and a Depends that holds both what dpkg-shlibdeps found in the binary and
# the Qt plugins that the binary loads at run time.
#
#   cmake -DCPACK=... -DBUILD_DIR=... -DWORK_DIR=... -DNAME=lotuswheel -DVERSION=... -DAPP_ID=...
#         "-DICON_SIZES=16;..." -P check-deb.cmake

cmake_minimum_required(VERSION 3.22)

foreach(var CPACK BUILD_DIR WORK_DIR NAME VERSION APP_ID ICON_SIZES)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "check-deb.cmake needs -D${var}=...")
  endif()
endforeach()

include(${CMAKE_CURRENT_LIST_DIR}/run.cmake)

file(REMOVE_RECURSE "${WORK_DIR}")
run("${CPACK}" -G DEB --config "${BUILD_DIR}/CPackConfig.cmake" -B "${WORK_DIR}")

run(dpkg --print-architecture)
set(arch "${out}")
set(deb "${WORK_DIR}/${NAME}_${VERSION}_${arch}.deb")
if(NOT EXISTS "${deb}")
  file(GLOB made "${WORK_DIR}/*.deb")
  message(FATAL_ERROR "no ${deb}; cpack made: ${made}")
endif()

foreach(field Package Version Architecture)
  run(dpkg-deb -f "${deb}" ${field})
  set(${field} "${out}")
endforeach()
if(NOT Package STREQUAL NAME OR NOT Version STREQUAL VERSION OR NOT Architecture STREQUAL arch)
  message(FATAL_ERROR "${deb} is ${Package} ${Version} ${Architecture}, "
                      "expected ${NAME} ${VERSION} ${arch}")
endif()

# Depends is a comma-separated list of packages, each maybe with a version in parentheses.
run(dpkg-deb -f "${deb}" Depends)
set(depends_field "${out}")
string(REGEX REPLACE " *\\([^)]*\\)" "" depends "${depends_field}")
string(REGEX REPLACE " *, *" ";" depends "${depends}")
# libqt6widgets6 can only come from dpkg-shlibdeps reading the binary; the other two are named
# by hand because Qt loads them as plugins.
foreach(package libqt6widgets6 libqt6sql6-sqlite qt6-qpa-plugins)
  if(NOT package IN_LIST depends)
    message(FATAL_ERROR "Depends lacks ${package}: ${depends_field}")
  endif()
endforeach()

# dpkg installs the files with the modes and owners the archive gives them.
run(dpkg-deb -c "${deb}")
if(NOT out MATCHES "(^|\n)-rwxr-xr-x root/root +[0-9]+ [^\n]* \\./usr/bin/lotuswheel(\n|$)")
  message(FATAL_ERROR "${deb} has no executable ./usr/bin/lotuswheel owned by root:\n${out}")
endif()

set(root "${WORK_DIR}/root")
run(dpkg-deb -x "${deb}" "${root}")
set(data "${root}/usr/share")
set(desktop "${data}/applications/${APP_ID}.desktop")
set(expected "${root}/usr/bin/lotuswheel" "${desktop}"
             "${data}/metainfo/${APP_ID}.metainfo.xml"
             "${data}/icons/hicolor/scalable/apps/${APP_ID}.svg")
foreach(size IN LISTS ICON_SIZES)
  list(APPEND expected "${data}/icons/hicolor/${size}x${size}/apps/${APP_ID}.png")
endforeach()
foreach(path IN LISTS expected)
  if(NOT EXISTS "${path}")
    message(FATAL_ERROR "not in the package: ${path}")
  endif()
endforeach()
run(QUIET desktop-file-validate "${desktop}")
message(STATUS "${deb}: valid, Depends: ${depends_field}")
