# cadhost's module hosting (loader, command stack, document manager, AutoLISP, fault guard)
# with the console and a stand-in editor: what the module-hosting suites compile.
set(MODULE_HOSTING_SOURCES
  ${CMAKE_SOURCE_DIR}/cadhost/lisp/reader.cpp
  ${CMAKE_SOURCE_DIR}/cadhost/lisp/printer.cpp
  ${CMAKE_SOURCE_DIR}/cadhost/lisp/evaluator.cpp
  ${CMAKE_SOURCE_DIR}/cadhost/lisp/entity_data.cpp
  ${CMAKE_SOURCE_DIR}/cadhost/lisp/module_functions.cpp
  ${CMAKE_SOURCE_DIR}/cadhost/lisp/lisp.cpp
  ${CMAKE_SOURCE_DIR}/cadhost/faults/fault_guard.cpp
  ${CMAKE_SOURCE_DIR}/cadhost/faults/fault_codes.cpp
  ${CMAKE_SOURCE_DIR}/cadhost/faults/test_hook.cpp
  ${CMAKE_SOURCE_DIR}/cadhost/modules/module_address.cpp
  ${CMAKE_SOURCE_DIR}/cadhost/modules/command_stack.cpp
  ${CMAKE_SOURCE_DIR}/cadhost/modules/doc_manager.cpp
  ${CMAKE_SOURCE_DIR}/cadhost/modules/dynamic_linker.cpp
  ${CMAKE_SOURCE_DIR}/cadhost/modules/loader.cpp
  ${CMAKE_SOURCE_DIR}/cadhost/modules/module_calls.cpp
  ${CMAKE_SOURCE_DIR}/cadhost/modules/module_files.cpp
  ${CMAKE_SOURCE_DIR}/cadhost/modules/sys_registry.cpp
  ${CMAKE_SOURCE_DIR}/cadhost/app/console.cpp
  ${CMAKE_SOURCE_DIR}/cadhost/app/terminal_text.cpp
  ${CMAKE_SOURCE_DIR}/cadhost/dxf/code_page.cpp
  ${CMAKE_SOURCE_DIR}/tests/lisp/fake_editor.cpp)
