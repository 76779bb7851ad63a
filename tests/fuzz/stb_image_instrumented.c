/* stb's image reader compiled into the raster fuzz target, so that its header parsing carries
   the fuzz build's coverage and sanitizers; the program takes these definitions before the
   library's. */
#define STB_IMAGE_IMPLEMENTATION
#include <stb_image.h>
