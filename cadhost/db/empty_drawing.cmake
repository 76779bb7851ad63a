# The empty drawing is kept as a DXF file beside the code and compiled in as bytes: a header in
# the build folder, written again whenever the file changes.
set(EMPTY_DRAWING_DXF ${CMAKE_SOURCE_DIR}/cadhost/db/empty_drawing.dxf)
set(EMPTY_DRAWING_HEADER ${CMAKE_BINARY_DIR}/generated/cadhost/db/empty_drawing_bytes.h)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${EMPTY_DRAWING_DXF})
file(READ ${EMPTY_DRAWING_DXF} empty_drawing_hex HEX)
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," empty_drawing_hex "${empty_drawing_hex}")
string(REGEX REPLACE "(0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,)" "\\1\n"
       empty_drawing_hex "${empty_drawing_hex}")
file(CONFIGURE OUTPUT ${EMPTY_DRAWING_HEADER} CONTENT
"// Written by the build from cadhost/db/empty_drawing.dxf.
#pragma once
constexpr unsigned char kEmptyDrawingBytes[] = {
${empty_drawing_hex}};
" @ONLY)
include_directories(${CMAKE_BINARY_DIR}/generated)
