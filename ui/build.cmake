# The dialogs' generated resources and the help files delivered beside the module.

# Bitmaps: drawn by a script into real BMP files, embedded into the module as bytes.
find_program(TARVELIN_PYTHON NAMES python3 PATHS /usr/bin NO_DEFAULT_PATH)
if(NOT TARVELIN_PYTHON)
  find_program(TARVELIN_PYTHON NAMES python3 REQUIRED)
endif()
set(UI_GENERATED ${CMAKE_BINARY_DIR}/generated/ui)
set(UI_BITMAP_FILES
  ${UI_GENERATED}/bitmap131.bmp ${UI_GENERATED}/bitmap137.bmp
  ${UI_GENERATED}/bitmap138.bmp ${UI_GENERATED}/bitmap139.bmp)
add_custom_command(
  OUTPUT ${UI_GENERATED}/bitmaps.inc ${UI_BITMAP_FILES}
  COMMAND ${TARVELIN_PYTHON} ${CMAKE_SOURCE_DIR}/ui/make_bitmaps.py ${UI_GENERATED}
          ${UI_GENERATED}/bitmaps.inc
  DEPENDS ${CMAKE_SOURCE_DIR}/ui/make_bitmaps.py
  COMMENT "Drawing the dialog bitmaps")
add_custom_target(tarvelin_ui_bitmaps DEPENDS ${UI_GENERATED}/bitmaps.inc)
add_dependencies(tarvelin_objects tarvelin_ui_bitmaps)
set_source_files_properties(${CMAKE_SOURCE_DIR}/ui/resources.cpp PROPERTIES
  OBJECT_DEPENDS ${UI_GENERATED}/bitmaps.inc)

# The maker's web page opened by the logos. Not given: the built-in address; given empty: none.
if(DEFINED TARVELIN_MAKER_WEB_ADDRESS)
  set_property(SOURCE ${CMAKE_SOURCE_DIR}/ui/shell_actions.cpp APPEND PROPERTY
    COMPILE_DEFINITIONS "TARVELIN_MAKER_WEB_ADDRESS=\"${TARVELIN_MAKER_WEB_ADDRESS}\"")
endif()

# The compiled help Tarvelin.chm, built from the HTML sources, and the text help tarvelin.hlp,
# both beside the module.
find_program(TARVELIN_CHMCMD chmcmd REQUIRED)
file(GLOB UI_CHM_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/ui/help/chm/*)
set(UI_CHM_WORK ${CMAKE_BINARY_DIR}/generated/ui/chm)
add_custom_command(
  OUTPUT ${CMAKE_BINARY_DIR}/Tarvelin.chm
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${UI_CHM_WORK}
  COMMAND ${CMAKE_COMMAND} -E copy_directory ${CMAKE_SOURCE_DIR}/ui/help/chm ${UI_CHM_WORK}
  COMMAND ${CMAKE_COMMAND} -E chdir ${UI_CHM_WORK} ${TARVELIN_CHMCMD} --verbosity 0 Tarvelin.hhp
  COMMAND ${CMAKE_COMMAND} -E copy ${UI_CHM_WORK}/Tarvelin.chm ${CMAKE_BINARY_DIR}/Tarvelin.chm
  WORKING_DIRECTORY ${CMAKE_BINARY_DIR}
  DEPENDS ${UI_CHM_SOURCES}
  COMMENT "Compiling the help Tarvelin.chm")  # chmcmd writes beside its project file
add_custom_command(
  OUTPUT ${CMAKE_BINARY_DIR}/tarvelin.hlp
  COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_SOURCE_DIR}/ui/help/tarvelin.hlp
          ${CMAKE_BINARY_DIR}/tarvelin.hlp
  DEPENDS ${CMAKE_SOURCE_DIR}/ui/help/tarvelin.hlp)
add_custom_target(tarvelin_help ALL
  DEPENDS ${CMAKE_BINARY_DIR}/Tarvelin.chm ${CMAKE_BINARY_DIR}/tarvelin.hlp)
add_dependencies(Tarvelin tarvelin_help)
