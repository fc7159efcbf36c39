# Read by cpack once for each generator it runs. Without dpkg-shlibdeps, CPack's Debian generator
# only prints a note and builds a package whose Depends lacks every library the program is
# linked against: it installs cleanly and then cannot start. (Without `file` it stops by itself.)
if(CPACK_GENERATOR STREQUAL "DEB" AND CPACK_DEBIAN_PACKAGE_SHLIBDEPS)
  # A file that cannot be run is no tool, as CPack's own search also holds.
  cmake_policy(PUSH)
  cmake_policy(SET CMP0109 NEW)
  find_program(dpkg_shlibdeps dpkg-shlibdeps NO_CACHE)
  cmake_policy(POP)
  if(NOT dpkg_shlibdeps)
    message(FATAL_ERROR "dpkg-shlibdeps not found: the Debian package would not depend on the "
                        "libraries lotuswheel needs. Install dpkg-dev (scripts/setup --test).")
  endif()
endif()
