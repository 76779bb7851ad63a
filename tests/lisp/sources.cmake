# cadhost's module hosting (loader, command stack, document manager, AutoLISP, fault guard)
# with the console and a stand-in editor: what the module-hosting suites compile. They load
# modules, so every host function of these folders must be in them: sources, not an archive.
file(GLOB MODULE_HOSTING_SOURCES CONFIGURE_DEPENDS
  ${CMAKE_SOURCE_DIR}/cadhost/lisp/*.cpp
  ${CMAKE_SOURCE_DIR}/cadhost/faults/*.cpp
  ${CMAKE_SOURCE_DIR}/cadhost/modules/*.cpp)
list(APPEND MODULE_HOSTING_SOURCES
  ${CMAKE_SOURCE_DIR}/cadhost/io/console.cpp
  ${CMAKE_SOURCE_DIR}/cadhost/io/key_decoder.cpp
  ${CMAKE_SOURCE_DIR}/cadhost/io/progress_line.cpp
  ${CMAKE_SOURCE_DIR}/cadhost/io/terminal_text.cpp
  ${CMAKE_SOURCE_DIR}/cadhost/io/code_page.cpp
  ${CMAKE_SOURCE_DIR}/cadhost/io/outside_answers.cpp
  ${CMAKE_SOURCE_DIR}/tests/lisp/fake_editor.cpp
  ${CMAKE_SOURCE_DIR}/tests/lisp/hosting_restores.cpp)
