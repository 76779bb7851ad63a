// Control points as QGIS's georeferencer keeps them (".points" files), and the pixel positions of
// an IMAGE as QGIS counts them: from the top-left corner of the raster, x to the right, y upwards
// (so rows are negative).
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "cadhost/db/database.h"

namespace cadhost {

struct ControlPoint {
  double mapX = 0, mapY = 0;
  double pixelX = 0, pixelY = 0; // QGIS's source coordinates: column, minus the row
  bool enabled = true;
};

struct PointsFile {
  std::vector<ControlPoint> points;
  std::string error; // "line N: what is wrong"; empty when the whole file was read
};

// Reads a .points file: an optional "#CRS: ..." line (and other lines starting with #), the header
// naming mapX, mapY, pixelX or sourceX, pixelY or sourceY and optionally enable (later columns
// such as dX, dY and residual are ignored), then one point a line.
PointsFile parsePointsFile(std::string_view text);

// The .points text QGIS reads: the header, then one line a point with every digit needed to read
// the same doubles back.
std::string formatPointsFile(std::span<const ControlPoint> points);

// Where an IMAGE lies: its lower-left corner, one pixel along its bottom and up its left edge.
struct ImagePlacement {
  Vector3 insertion, u, v;
  double width = 0, height = 0; // pixels
};
std::optional<ImagePlacement> imagePlacement(const Database& db, const EntityName& image);

// The drawing position of a QGIS pixel position, and back (nullopt for an image without area).
Vector3 drawingPosition(const ImagePlacement& image, double pixelX, double pixelY);
std::optional<std::pair<double, double>> pixelPosition(const ImagePlacement& image, const Vector3& point);

} // namespace cadhost
