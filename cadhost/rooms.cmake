# cadhost's rooms as libraries. Each room is one archive of its folder (subfolders included) and
# links, PUBLIC, the rooms it uses; the list follows scripts/layers.sh's floors, bottom first, so
# a room can only name rooms already made. A call that runs up a floor is an undefined symbol:
# each room is also linked once as a shared object that must resolve every symbol against its
# own list (not in sanitizer or fuzz builds, whose runtimes live in the executable).
#
# cadhost_lib: every room as archives, for a test that links what it uses.
# cadhost_whole: every object of every room, for what loads a module: the module finds every
# host function, used by cadhost itself or not.
set(CADHOST_ROOMS)
function(cadhost_room room)
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/cadhost/${room}/*.cpp)
  add_library(cadhost_${room} STATIC ${sources})
  target_include_directories(cadhost_${room} PUBLIC ${CMAKE_SOURCE_DIR} ${CMAKE_BINARY_DIR}/generated)
  set(uses ${ARGN})
  list(TRANSFORM uses PREPEND cadhost_)
  target_link_libraries(cadhost_${room} PUBLIC ${uses})
  set(CADHOST_ROOMS ${CADHOST_ROOMS} ${room} PARENT_SCOPE)
endfunction()

cadhost_room(io)
cadhost_room(faults)
cadhost_room(raster)
cadhost_room(dxf io)
cadhost_room(db dxf io)
cadhost_room(session db dxf io)
cadhost_room(modules session faults io)
cadhost_room(registry modules db dxf io)
cadhost_room(dialogs modules io)
cadhost_room(help modules session io)
cadhost_room(shell help io)
cadhost_room(editor session db dxf io)
cadhost_room(api editor session db dxf io)
cadhost_room(plot editor db raster)
cadhost_room(recovery editor session db io)
# AutoLISP calls the host interface (entget, ssget) as a module does: above api/.
cadhost_room(lisp api modules faults io)
cadhost_room(view plot shell editor session db raster io)
cadhost_room(commands view plot recovery editor modules session db dxf raster io)
cadhost_room(app view commands recovery editor lisp registry modules session db faults io)
target_link_libraries(cadhost_modules PUBLIC ${CMAKE_DL_LIBS})

add_library(cadhost_lib INTERFACE)
add_library(cadhost_whole INTERFACE)
foreach(room ${CADHOST_ROOMS})
  target_link_libraries(cadhost_lib INTERFACE cadhost_${room})
  # The objects come first on the link line, so the archives behind them add nothing twice.
  target_sources(cadhost_whole INTERFACE $<TARGET_OBJECTS:cadhost_${room}>)
endforeach()
target_link_libraries(cadhost_whole INTERFACE cadhost_lib)

# Called once every room has its outside libraries (cadhost/build.cmake).
function(cadhost_room_link_checks)
  if(TARVELIN_SANITIZE OR TARVELIN_FUZZ)
    return()
  endif()
  # The one function that rooms take from above by design: the program's list of what a fault
  # restores (app/fault_recovery.cpp), declared by faults/ so that a program without it fails to
  # link. The checks below the program stand in for it.
  set(stand_in ${CMAKE_BINARY_DIR}/room_links/program_list_stand_in.cpp)
  file(CONFIGURE OUTPUT ${stand_in} CONTENT
    "#include \"cadhost/faults/fault_guard.h\"\nnamespace cadhost::faults {\nstd::span<const StateToRestore> statesToRestore() { return {}; }\n}\n")
  add_library(cadhost_program_list_stand_in OBJECT ${stand_in})
  target_include_directories(cadhost_program_list_stand_in PRIVATE ${CMAKE_SOURCE_DIR})
  foreach(room ${CADHOST_ROOMS})
    add_library(cadhost_${room}_links SHARED $<TARGET_OBJECTS:cadhost_${room}>)
    get_target_property(uses cadhost_${room} LINK_LIBRARIES)
    if(uses)
      target_link_libraries(cadhost_${room}_links PRIVATE ${uses})
    endif()
    target_link_options(cadhost_${room}_links PRIVATE LINKER:--no-undefined)
    if(NOT room STREQUAL "app")
      target_link_libraries(cadhost_${room}_links PRIVATE cadhost_program_list_stand_in)
    endif()
    set_target_properties(cadhost_${room}_links PROPERTIES LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/room_links)
  endforeach()
endfunction()
