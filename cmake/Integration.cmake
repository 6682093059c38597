# What makes Tarnwell at home on a Linux system: the manual pages, bash completion, the
# editor files, and for the desktop program its menu entry, its icon and the MIME type
# of command files. Included by the top-level CMakeLists.txt after the programs.

# Manual pages, with the project's version filled in; installed compressed, as Debian
# keeps them. The desktop program's page goes with the desktop program.
foreach(page tarnwell tarnwell-gui)
  configure_file(${PROJECT_SOURCE_DIR}/docs/man/${page}.1.in ${PROJECT_BINARY_DIR}/man/${page}.1 @ONLY)
  add_custom_command(OUTPUT ${PROJECT_BINARY_DIR}/man/${page}.1.gz
    COMMAND gzip -9 -n -k -f ${page}.1
    WORKING_DIRECTORY ${PROJECT_BINARY_DIR}/man
    DEPENDS ${PROJECT_BINARY_DIR}/man/${page}.1
    VERBATIM)
  list(APPEND TARNWELL_MAN_PAGES ${PROJECT_BINARY_DIR}/man/${page}.1.gz)
endforeach()
add_custom_target(man_pages ALL DEPENDS ${TARNWELL_MAN_PAGES})
install(FILES ${PROJECT_BINARY_DIR}/man/tarnwell.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
if(TARGET tarnwell-gui)
  install(FILES ${PROJECT_BINARY_DIR}/man/tarnwell-gui.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endif()
