# Runs `cmake --install` into a scratch DESTDIR with the prefix /usr and checks the installed
# desktop files: every file in its place, each PNG icon of the size its folder names, the
# desktop entry valid under desktop-file-validate and naming the installed program and icon,
# and the metainfo valid under appstreamcli, alone and together with the rest of the tree.
#
#   cmake -DBUILD_DIR=... -DDESTDIR=... -DAPP_ID=... -DDATADIR=share "-DICON_SIZES=16;..."
#         -P check-install.cmake

foreach(var BUILD_DIR DESTDIR APP_ID DATADIR ICON_SIZES)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "check-install.cmake needs -D${var}=...")
  endif()
endforeach()

include(${CMAKE_CURRENT_LIST_DIR}/run.cmake)

file(REMOVE_RECURSE "${DESTDIR}")
set(ENV{DESTDIR} "${DESTDIR}")
run(${CMAKE_COMMAND} --install "${BUILD_DIR}" --prefix /usr)

set(usr "${DESTDIR}/usr")
set(data "${usr}/${DATADIR}")
set(desktop "${data}/applications/${APP_ID}.desktop")
set(metainfo "${data}/metainfo/${APP_ID}.metainfo.xml")
set(expected "${usr}/bin/lotuswheel" "${desktop}" "${metainfo}"
             "${data}/icons/hicolor/scalable/apps/${APP_ID}.svg")
foreach(size IN LISTS ICON_SIZES)
  list(APPEND expected "${data}/icons/hicolor/${size}x${size}/apps/${APP_ID}.png")
endforeach()
foreach(path IN LISTS expected)
  if(NOT EXISTS "${path}")
    message(FATAL_ERROR "not installed: ${path}")
  endif()
endforeach()

# A PNG gives its width and height as the first two 32-bit numbers of its header chunk.
foreach(size IN LISTS ICON_SIZES)
  set(png "${data}/icons/hicolor/${size}x${size}/apps/${APP_ID}.png")
  file(READ "${png}" header OFFSET 16 LIMIT 8 HEX)
  math(EXPR expected_hex "${size}" OUTPUT_FORMAT HEXADECIMAL)
  string(SUBSTRING "${expected_hex}" 2 -1 digits)
  string(LENGTH "${digits}" length)
  math(EXPR padding "8 - ${length}")
  string(REPEAT "0" ${padding} zeros)
  string(TOLOWER "${zeros}${digits}" side)
  if(NOT header STREQUAL "${side}${side}")
    message(FATAL_ERROR "${png} is not ${size}x${size} (header ${header})")
  endif()
endforeach()

# The entry must start the program that was installed and show the icon that was installed.
file(STRINGS "${desktop}" exec REGEX "^Exec=")
file(STRINGS "${desktop}" icon REGEX "^Icon=")
if(NOT exec STREQUAL "Exec=lotuswheel" OR NOT icon STREQUAL "Icon=${APP_ID}")
  message(FATAL_ERROR "${desktop} names ${exec} and ${icon}")
endif()

run(QUIET desktop-file-validate "${desktop}")
run(appstreamcli validate --no-net "${metainfo}")
# The tree check also finds the desktop entry that the metainfo's launchable names.
run(appstreamcli validate-tree --no-net "${usr}")
message(STATUS "installed and valid: ${DESTDIR}")
