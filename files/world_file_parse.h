// Parsing of the six world-file numbers into a placement, apart from any user interface.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string_view>

#include "transform/transform_state.h"

// Six numbers and their lines; a file far larger is no world file.
constexpr std::size_t kLargestWorldFile = 1 << 20;

// The text of a world file, as GDAL reads one: the first six lines that are not blank, each read
// for the number it begins with (decimal or hexadecimal, a decimal point or comma, an exponent,
// blanks before it); whatever follows the number on its line, and what follows the sixth line,
// is not read. A UTF-8 byte-order mark and any line ends (LF, CR LF, CR). Converted with the
// image's pixelHeight. Returns false, with placement unchanged, for fewer than six numbers, a
// line that does not begin with a number, a value that is not finite, or a degenerate placement
// (U or V zero, or the two parallel); otherwise sets the x and y members of placement.
bool parseWorldFileText(std::string_view text, double pixelHeight, ImagePlacement& placement);

// The same for the rest of file, read as a whole; false also when it cannot be read or is far
// larger than any world file.
bool parseWorldFile(std::FILE* file, double pixelHeight, ImagePlacement& placement);
