set(FUZZ_SOURCES_worldfile files/world_file_parse.cpp)
set(FUZZ_SOURCES_raster tests/fuzz/stb_image_instrumented.c)
# Third-party code: its warnings are not ours to mend.
set_source_files_properties(stb_image_instrumented.c PROPERTIES COMPILE_OPTIONS "-w")
set(FUZZ_SOURCES_solvers transform/solvers.cpp transform/placement.cpp)
