// Fuzzes the reading of QGIS control-point files (GCPIMPORT) and of world files (IMAGEATTACH):
// any bytes are refused with a line number or read; what is read is written again and reads
// back to the same numbers; a world file that is read places pixels with an area.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "cadhost/commands/control_points.h"
#include "cadhost/raster/georeference.h"
#include "tests/fuzz/input_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace cadhost;
  const std::string text(reinterpret_cast<const char*>(data), size);
  const PointsFile file = parsePointsFile(text);
  if (file.error.empty()) {
    const PointsFile again = parsePointsFile(formatPointsFile(file.points));
    if (!again.error.empty() || again.points.size() != file.points.size()) std::abort();
    for (std::size_t i = 0; i < file.points.size(); ++i) {
      const ControlPoint &a = file.points[i], &b = again.points[i];
      if (a.mapX != b.mapX || a.mapY != b.mapY || a.pixelX != b.pixelX || a.pixelY != b.pixelY || a.enabled != b.enabled)
        std::abort();
    }
  } else if (!file.points.empty() || (file.error.rfind("line ", 0) != 0 && file.error.rfind("no header", 0) != 0)) {
    std::abort();
  }
  std::string reason;
  const auto& world = fuzzinput::writeInput("scan.tfw", data, size);
  if (const auto placement = readWorldFile(world, reason)) {
    const double* t = placement->t;
    for (int i = 0; i < 6; ++i)
      if (!std::isfinite(t[i])) std::abort();
    if (t[1] * t[5] - t[2] * t[4] == 0) std::abort();
  } else if (reason.empty()) {
    std::abort();
  }
  return 0;
}
