# The view's page is kept as plain files beside the code and compiled in as bytes: a header in
# the build folder, written again whenever one of the files changes.
set(VIEW_PAGE_HEADER ${CMAKE_BINARY_DIR}/generated/cadhost/view/page_bytes.h)
set(view_page_content "// Written by the build from cadhost/view/page/.\n#pragma once\n")
foreach(pair "index.html;kPageHtml" "view.js;kPageScript" "view.css;kPageStyle")
  list(GET pair 0 file)
  list(GET pair 1 symbol)
  set(path ${CMAKE_SOURCE_DIR}/cadhost/view/page/${file})
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${path})
  file(READ ${path} hex HEX)
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," hex "${hex}")
  string(REGEX REPLACE "(0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,)" "\\1\n"
         hex "${hex}")
  string(APPEND view_page_content "constexpr unsigned char ${symbol}[] = {\n${hex}};\n")
endforeach()
file(CONFIGURE OUTPUT ${VIEW_PAGE_HEADER} CONTENT "${view_page_content}" @ONLY)
