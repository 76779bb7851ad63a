# Module sources and libraries of the benchmarks that need more than cadhost's objects.
set(BENCH_SOURCES_solvers transform/solvers.cpp transform/placement.cpp)
# GDAL's GCP fit runs beside our solvers when GDAL's development files are there.
find_package(GDAL QUIET)
if(GDAL_FOUND)
  set(BENCH_LIBS_solvers GDAL::GDAL)
endif()
# The DXF benchmark sets dxflib's parse of the same files beside the load (Debian's libdxflib-dev).
find_package(PkgConfig QUIET)
if(PkgConfig_FOUND)
  pkg_check_modules(DXFLIB QUIET IMPORTED_TARGET dxflib)
endif()
if(DXFLIB_FOUND)
  set(BENCH_LIBS_dxf PkgConfig::DXFLIB)
endif()
