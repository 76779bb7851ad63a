# Raster files: libtiff reads TIFF, stb's readers PNG, JPEG and BMP, and stb's writer makes the
# PNG that a plot embeds for a TIFF.
find_package(PkgConfig REQUIRED)
pkg_check_modules(CADHOST_RASTER REQUIRED IMPORTED_TARGET libtiff-4 stb)
target_link_libraries(cadhost_core PUBLIC PkgConfig::CADHOST_RASTER)
target_link_libraries(cadhost PRIVATE PkgConfig::CADHOST_RASTER)
list(APPEND CADHOST_LIBS PkgConfig::CADHOST_RASTER)
