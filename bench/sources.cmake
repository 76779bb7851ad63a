# Module sources and libraries of the benchmarks that need more than cadhost's objects.
set(BENCH_SOURCES_solvers transform/solvers.cpp transform/placement.cpp)
# GDAL's GCP fit runs beside our solvers when GDAL's development files are there.
find_package(GDAL QUIET)
if(GDAL_FOUND)
  set(BENCH_LIBS_solvers GDAL::GDAL)
endif()
