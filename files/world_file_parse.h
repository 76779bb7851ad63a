// Parsing of the six world-file numbers into a placement, apart from any user interface.
#pragma once

#include <cstdio>

#include "transform/transform_state.h"

// Reads six lines from file and converts them with the image's pixelHeight. Returns false, with
// placement unchanged, when a line is missing, does not begin with a number, or the placement
// would not be finite; otherwise sets the x and y members of placement.
bool parseWorldFile(std::FILE* file, double pixelHeight, ImagePlacement& placement);
