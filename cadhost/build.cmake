# Raster files: libtiff reads TIFF, stb's readers PNG, JPEG and BMP, and stb's writer makes the
# PNG that a plot embeds for a TIFF.
find_package(PkgConfig REQUIRED)
pkg_check_modules(CADHOST_RASTER REQUIRED IMPORTED_TARGET libtiff-4 stb)
target_link_libraries(cadhost_raster PUBLIC PkgConfig::CADHOST_RASTER)
# libvips reads TIFF, PNG and JPEG a region at a time and downsamples them: the view's tiles and
# the rasters of a plot.
pkg_check_modules(CADHOST_VIPS REQUIRED IMPORTED_TARGET vips)
target_link_libraries(cadhost_raster PUBLIC PkgConfig::CADHOST_VIPS)
# libgeotiff reads the GeoTIFF tags that place a raster (on the same libtiff).
find_path(GEOTIFF_INCLUDE_DIR geotiff/geotiffio.h REQUIRED)
find_library(GEOTIFF_LIBRARY geotiff REQUIRED)
target_link_libraries(cadhost_raster PUBLIC ${GEOTIFF_LIBRARY})
# The live view: cpp-httplib serves the page, which is compiled in from cadhost/view/page/.
pkg_check_modules(CADHOST_HTTP REQUIRED IMPORTED_TARGET cpp-httplib)
find_package(Threads REQUIRED)
target_link_libraries(cadhost_view PUBLIC PkgConfig::CADHOST_HTTP Threads::Threads)
include(${CMAKE_SOURCE_DIR}/cadhost/view/page.cmake)
