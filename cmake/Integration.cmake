# What makes Tarnwell at home on a Linux system: the manual pages, shell completion, the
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

# Completion for bash, zsh and fish, made at build time from the templates in
# completion/ and the option tables and --help of both programs, so that an option
# added to a table is completed without touching the scripts.
add_executable(generate_completion ${PROJECT_SOURCE_DIR}/completion/generate_completion.cpp)
target_link_libraries(generate_completion PRIVATE tarnwell_host)
set(completionSource ${PROJECT_SOURCE_DIR}/completion)
set(completionBuild ${PROJECT_BINARY_DIR}/completion)
set(TARNWELL_COMPLETION_SCRIPTS "")
foreach(shellScript "bash;tarnwell.bash.in;tarnwell" "zsh;_tarnwell.in;_tarnwell" "fish;tarnwell.fish.in;tarnwell.fish")
  list(GET shellScript 0 shell)
  list(GET shellScript 1 template)
  list(GET shellScript 2 script)
  add_custom_command(OUTPUT ${completionBuild}/${script}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${completionBuild}
    COMMAND generate_completion ${shell} ${completionSource}/${template} ${completionBuild}/${script}
      ${TARNWELL_DATA_DIR} ${TARNWELL_DATA_FROM_PROGRAM}
    DEPENDS generate_completion ${completionSource}/${template}
    COMMENT "Making the ${shell} completion from the option tables"
    VERBATIM)
  list(APPEND TARNWELL_COMPLETION_SCRIPTS ${completionBuild}/${script})
endforeach()
add_custom_target(completion_scripts ALL DEPENDS ${TARNWELL_COMPLETION_SCRIPTS})

# Bash completion, where bash-completion loads it on demand: its completions directory
# taken relative to its own prefix, so that it lands under this installation's prefix.
# bash-completion and fish load a command's completion by the command's name, so the
# desktop program gets a copy under its own; zsh reads the #compdef line.
set(TARNWELL_COMPLETION_DIR ${CMAKE_INSTALL_DATADIR}/bash-completion/completions)
find_package(PkgConfig QUIET)
if(PKG_CONFIG_FOUND)
  pkg_check_modules(BASH_COMPLETION QUIET bash-completion)
  if(BASH_COMPLETION_FOUND)
    pkg_get_variable(completionsDirectory bash-completion completionsdir)
    pkg_get_variable(completionPrefix bash-completion prefix)
    string(LENGTH "${completionPrefix}/" prefixLength)
    string(SUBSTRING "${completionsDirectory}" 0 ${prefixLength} completionsStart)
    if(completionPrefix AND completionsStart STREQUAL "${completionPrefix}/")
      string(SUBSTRING "${completionsDirectory}" ${prefixLength} -1 TARNWELL_COMPLETION_DIR)
    endif()
  endif()
endif()
set(fishCompletionDirectory ${CMAKE_INSTALL_DATADIR}/fish/vendor_completions.d)
install(FILES ${completionBuild}/tarnwell DESTINATION ${TARNWELL_COMPLETION_DIR})
install(FILES ${completionBuild}/_tarnwell DESTINATION ${CMAKE_INSTALL_DATADIR}/zsh/vendor-completions)
install(FILES ${completionBuild}/tarnwell.fish DESTINATION ${fishCompletionDirectory})
if(TARGET tarnwell-gui)
  install(FILES ${completionBuild}/tarnwell DESTINATION ${TARNWELL_COMPLETION_DIR} RENAME tarnwell-gui)
  install(FILES ${completionBuild}/tarnwell.fish DESTINATION ${fishCompletionDirectory} RENAME tarnwell-gui.fish)
endif()

# Syntax highlighting for vim and TextMate grammars, made from the built program.
add_subdirectory(${PROJECT_SOURCE_DIR}/editors ${PROJECT_BINARY_DIR}/editors)

# The MIME type names command files for every file manager, with or without the
# desktop program; the menu entry and the icon go with the desktop program.
install(FILES ${PROJECT_SOURCE_DIR}/desktop/tarnwell.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/mime/packages)
if(TARGET tarnwell-gui)
  install(FILES ${PROJECT_SOURCE_DIR}/desktop/tarnwell-gui.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
  install(FILES ${PROJECT_SOURCE_DIR}/desktop/tarnwell.svg
    DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
endif()
