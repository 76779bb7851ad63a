set(FUZZ_SOURCES_worldfile files/world_file_parse.cpp)
