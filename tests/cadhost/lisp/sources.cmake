# cadhost's module hosting (loader, command stack, document manager, AutoLISP, fault guard)
# with the console and a stand-in editor: what the module-hosting suites link. They load
# modules, so every host function of these rooms must be in them: their objects, not archives
# (the session and what it holds come as archives); the stand-in editor takes the place of
# api/'s selection sets and entity data.
if(NOT TARGET module_hosting_for_tests)
  add_library(module_hosting_for_tests INTERFACE)
  target_sources(module_hosting_for_tests INTERFACE
    $<TARGET_OBJECTS:cadhost_lisp> $<TARGET_OBJECTS:cadhost_faults> $<TARGET_OBJECTS:cadhost_modules>
    $<TARGET_OBJECTS:cadhost_io>
    ${CMAKE_SOURCE_DIR}/tests/cadhost/lisp/fake_editor.cpp
    ${CMAKE_SOURCE_DIR}/tests/cadhost/lisp/hosting_restores.cpp)
  target_include_directories(module_hosting_for_tests INTERFACE ${CMAKE_SOURCE_DIR} ${CMAKE_BINARY_DIR}/generated)
  target_link_libraries(module_hosting_for_tests INTERFACE cadhost_session ${CMAKE_DL_LIBS})
endif()
