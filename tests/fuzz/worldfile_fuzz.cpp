// The world-file reader on arbitrary bytes: it either refuses them or yields a finite placement.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "files/world_file_parse.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  std::FILE* file = fmemopen(const_cast<std::uint8_t*>(data), size, "r");
  if (file == nullptr) return 0;
  ImagePlacement placement;
  const bool parsed = parseWorldFile(file, 4000, placement);
  std::fclose(file);
  const double values[] = {placement.origin.x,  placement.origin.y,  placement.uVector.x,
                           placement.uVector.y, placement.vVector.x, placement.vVector.y};
  for (double value : values)
    if (!std::isfinite(value)) std::abort();
  // A refusal leaves the placement as it was.
  if (!parsed && (placement.origin.x != 0 || placement.uVector.x != 1 || placement.vVector.y != 1))
    std::abort();
  return 0;
}
