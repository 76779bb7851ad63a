// Model space as the view's page draws it: one JSON text with what each entity draws (paths,
// filled areas, points, texts, images) in world coordinates and its colour, the points the
// object snaps use, and the temporary vectors.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "cadhost/db/database.h"
#include "cadhost/editor/temporary_graphics.h"

namespace cadhost::view {

struct Scene {
  std::string json;
  // The raster files of the images, by the index the JSON gives them; empty where none is found.
  std::vector<std::filesystem::path> rasters;
};

Scene buildScene(const Database& db, const std::filesystem::path& drawingPath,
                 const std::vector<TemporaryVector>& temporary);

// The colour of an AutoCAD colour index as "#rrggbb" (7 is white on the page's dark ground).
std::string aciColour(int index);

} // namespace cadhost::view
