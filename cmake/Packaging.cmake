# The Debian package: `cpack -G DEB` in a build directory packs everything that
# `cmake --install` installs, under /usr.

set(TARNWELL_PACKAGE_MAINTAINER "Tarnwell developers <tarnwell@localhost>"
  CACHE STRING "The Maintainer field of the Debian package")

set(CPACK_PACKAGE_NAME tarnwell)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Tarnwell developers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "run a command file of your own over a set of files")
# The extended description of the package, below the summary.
set(CPACK_PACKAGE_DESCRIPTION
  "Tarnwell collects the files that masks, directories and file names select,\n"
  "and calls the routines of a command file, written in Tarnwell's own small\n"
  "command language, for each directory and each file: to list, count, check,\n"
  "rename, clean up or report on whole trees of files. It comes as a\n"
  "command-line program and a desktop dialog, with a directory listing and\n"
  "other command files ready to run.")
string(JOIN "" CPACK_PACKAGE_DESCRIPTION ${CPACK_PACKAGE_DESCRIPTION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${TARNWELL_PACKAGE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
find_program(DPKG_SHLIBDEPS dpkg-shlibdeps)
if(DPKG_SHLIBDEPS)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
else()
  # What the programs link on Debian 12, for a machine without dpkg-dev. The command-line
  # program carries the C++ library inside itself (see TARNWELL_STATIC_CXX_RUNTIME), whose
  # parts call the C library of Debian 12 (2.36); the desktop program links the shared one.
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "libc6 (>= 2.36)")
  if(TARGET tarnwell-gui OR NOT TARNWELL_STATIC_CXX_RUNTIME)
    string(APPEND CPACK_DEBIAN_PACKAGE_DEPENDS ", libgcc-s1 (>= 3.0), libstdc++6 (>= 12)")
  endif()
  if(TARGET tarnwell-gui)
    string(APPEND CPACK_DEBIAN_PACKAGE_DEPENDS ", libqt6core6 (>= 6.4), libqt6gui6 (>= 6.4), libqt6widgets6 (>= 6.4)")
  endif()
endif()
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "bash-completion")

include(CPack)
