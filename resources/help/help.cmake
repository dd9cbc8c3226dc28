# The program's help: the user's part of README.md, built into the program
# (shown in its own window) and installed next to it as markdown and, when
# pandoc or Debian's python3-markdown is there, as an HTML page the browser
# opens. F1 and Help > Tarvik Help look for, in order:
#   <program folder>/help/README.html              (the build tree)
#   <program folder>/../share/tarvik/help/README.html  (installed)
set(TARVIK_HELP_DIR ${CMAKE_BINARY_DIR}/help)
set(TARVIK_HELP_MD ${TARVIK_HELP_DIR}/README.md)
set(TARVIK_HELP_HTML ${TARVIK_HELP_DIR}/README.html)
file(MAKE_DIRECTORY ${TARVIK_HELP_DIR})
add_custom_command(OUTPUT ${TARVIK_HELP_MD}
  COMMAND ${CMAKE_COMMAND} -DREADME=${CMAKE_SOURCE_DIR}/README.md -DOUT=${TARVIK_HELP_MD}
          -P ${CMAKE_CURRENT_LIST_DIR}/extract_help.cmake
  DEPENDS ${CMAKE_SOURCE_DIR}/README.md ${CMAKE_CURRENT_LIST_DIR}/extract_help.cmake
  COMMENT "Extracting the help from README.md" VERBATIM)
set(tarvik_help_outputs ${TARVIK_HELP_MD})

find_program(TARVIK_PANDOC pandoc)
find_package(Python3 COMPONENTS Interpreter QUIET)
# Debian's python3-markdown belongs to /usr/bin/python3, which need not be
# the first python3 on the PATH.
set(tarvik_markdown_python "")
foreach(python IN ITEMS ${Python3_EXECUTABLE} /usr/bin/python3)
  if(NOT tarvik_markdown_python AND EXISTS ${python})
    execute_process(COMMAND ${python} -c "import markdown"
                    RESULT_VARIABLE tarvik_markdown_missing OUTPUT_QUIET ERROR_QUIET)
    if(tarvik_markdown_missing EQUAL 0)
      set(tarvik_markdown_python ${python})
    endif()
  endif()
endforeach()
if(TARVIK_PANDOC)
  add_custom_command(OUTPUT ${TARVIK_HELP_HTML}
    COMMAND ${TARVIK_PANDOC} -f gfm -t html5 --standalone --toc --metadata "title=Tarvik Help"
            -o ${TARVIK_HELP_HTML} ${TARVIK_HELP_MD}
    DEPENDS ${TARVIK_HELP_MD} COMMENT "Converting the help to HTML (pandoc)" VERBATIM)
  list(APPEND tarvik_help_outputs ${TARVIK_HELP_HTML})
elseif(tarvik_markdown_python)
  add_custom_command(OUTPUT ${TARVIK_HELP_HTML}
    COMMAND ${tarvik_markdown_python} ${CMAKE_CURRENT_LIST_DIR}/markdown_to_html.py ${TARVIK_HELP_MD} ${TARVIK_HELP_HTML}
    DEPENDS ${TARVIK_HELP_MD} ${CMAKE_CURRENT_LIST_DIR}/markdown_to_html.py
    COMMENT "Converting the help to HTML (python3-markdown)" VERBATIM)
  list(APPEND tarvik_help_outputs ${TARVIK_HELP_HTML})
else()
  message(STATUS "Neither pandoc nor python3-markdown found: the help is installed as markdown only")
endif()
# The README's pictures, where the page's relative links look for them.
file(GLOB tarvik_help_pictures CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/docs/*.png)
set(tarvik_help_picture_copies)
foreach(picture IN LISTS tarvik_help_pictures)
  get_filename_component(name ${picture} NAME)
  add_custom_command(OUTPUT ${TARVIK_HELP_DIR}/docs/${name}
    COMMAND ${CMAKE_COMMAND} -E copy_if_different ${picture} ${TARVIK_HELP_DIR}/docs/${name}
    DEPENDS ${picture} VERBATIM)
  list(APPEND tarvik_help_picture_copies ${TARVIK_HELP_DIR}/docs/${name})
endforeach()
add_custom_target(tarvik_help ALL DEPENDS ${tarvik_help_outputs} ${tarvik_help_picture_copies})
add_dependencies(tarvik_ui tarvik_help)

# Built in as well, so the help window works without any installed file.
set_source_files_properties(${TARVIK_HELP_MD} PROPERTIES GENERATED TRUE)
qt_add_resources(tarvik_ui tarvik_help PREFIX "/help" BASE ${TARVIK_HELP_DIR} FILES ${TARVIK_HELP_MD})

include(GNUInstallDirs)
install(FILES ${tarvik_help_outputs} DESTINATION ${CMAKE_INSTALL_DATADIR}/tarvik/help)
install(FILES ${tarvik_help_pictures} DESTINATION ${CMAKE_INSTALL_DATADIR}/tarvik/help/docs)
