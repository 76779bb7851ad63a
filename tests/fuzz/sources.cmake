set(FUZZ_SOURCES_raster tests/fuzz/stb_image_instrumented.c)
# Third-party code: its warnings are not ours to mend.
set_source_files_properties(stb_image_instrumented.c PROPERTIES COMPILE_OPTIONS "-w")
