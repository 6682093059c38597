# Fills the word lists of the editor files from `tarnwell --list-words`, so that the
# editors highlight exactly the words the program knows.
#   cmake -DPROGRAM=... -DSOURCE_DIR=... -DOUTPUT_DIR=... -P generate_editor_files.cmake

cmake_minimum_required(VERSION 3.22)

execute_process(COMMAND ${PROGRAM} --list-words
  OUTPUT_VARIABLE wordList RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${PROGRAM} --list-words failed: ${status}")
endif()

set(classes keyword type operator constant builtin host procedure)
foreach(class ${classes})
  set(words_${class} "")
endforeach()

string(REPLACE "\n" ";" lines "${wordList}")
foreach(line ${lines})
  if(NOT line MATCHES "^([a-z]+) ([A-Za-z_][A-Za-z0-9_]*)$")
    # The word goes into vim keyword lists and regular expressions unquoted.
    message(FATAL_ERROR "unexpected line of --list-words: '${line}'")
  endif()
  set(class ${CMAKE_MATCH_1})
  if(NOT class IN_LIST classes)
    message(FATAL_ERROR "unknown word class of --list-words: '${line}'")
  endif()
  list(APPEND words_${class} ${CMAKE_MATCH_2})
endforeach()

foreach(class ${classes})
  if(NOT words_${class})
    message(FATAL_ERROR "--list-words gave no word of the class ${class}")
  endif()
endforeach()

# The template placeholders: @KEYWORD_WORDS@ and so on; blanks between the words for
# vim, bars for the regular expressions of the TextMate grammar.
function(fill template output separator)
  foreach(class ${classes})
    string(TOUPPER ${class} name)
    list(JOIN words_${class} "${separator}" ${name}_WORDS)
  endforeach()
  configure_file(${SOURCE_DIR}/${template} ${OUTPUT_DIR}/${output} @ONLY)
endfunction()

fill(vim/syntax/twl.vim.in vim/syntax/twl.vim " ")
fill(textmate/twl.tmLanguage.json.in textmate/twl.tmLanguage.json "|")
