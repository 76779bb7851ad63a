#include "files/world_file_parse.h"

#include <cmath>

namespace {

constexpr int kLineBuffer = 256;

// The leading number of the next line; a longer line is read in pieces of 255 characters.
bool readNumber(std::FILE* file, double& value) {
  char line[kLineBuffer];
  if (std::fgets(line, sizeof line, file) == nullptr) return false;
  // "nan" and "inf" parse, but belong to no placement.
  return std::sscanf(line, "%lg", &value) == 1 && std::isfinite(value);
}

} // namespace

bool parseWorldFile(std::FILE* file, double H, ImagePlacement& placement) {
  double L[6];
  for (double& value : L)
    if (!readNumber(file, value)) return false;

  ImagePlacement read = placement;
  read.uVector.x = L[0];
  read.uVector.y = L[1];
  read.vVector.x = -L[2];
  read.vVector.y = -L[3];
  read.origin.x = (((-H) * read.vVector.x + L[4]) - 0.5 * L[0]) + 0.5 * read.vVector.x;
  read.origin.y = (((-H) * read.vVector.y + L[5]) - 0.5 * L[1]) + 0.5 * read.vVector.y;
  // Finite numbers can still overflow on the way to the insertion point.
  if (!std::isfinite(read.origin.x) || !std::isfinite(read.origin.y)) return false;
  placement = read;
  return true;
}
